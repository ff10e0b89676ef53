#pragma once
#include "BookEditor.h"
#include "CatalogueWindow.h"
#include "queries/CirculationHistory.h"

#include <functional>

class QLabel;
class QMenu;
class QTabWidget;

namespace cangshu {

class DataGrid;

// "书籍资料管理": the catalogue window over 书籍资料 with the book editor, the cover and
// the borrower and history tabs, the batch repairs and the label printing.
class BookWindow : public CatalogueWindow {
    Q_OBJECT
public:
    BookWindow(Database& db, const Home& home, QWidget* parent = nullptr);

    // The columns of format, language, supplements, edition, series and binding, in the
    // order the book lists show them.
    static QList<GridColumn> editionColumns();
    void setEditorSettings(const BookEditorSettings& settings) { m_editorSettings = settings; }
    // The editor as the window opens it (its session is this window's).
    BookEditor* editor();
    BookEditSession& session() { return *m_session; }
    DataGrid* borrowers() const;
    DataGrid* history() const;
    QLabel* cover() const;
    void addRecord() override;
    void changeRecord() override;
    bool repairPinyin(bool ask = true);
    bool repairIsbns(bool ask = true);
    void printLabels(const QString& templateName);
    void showCoverEnlarged();
    // "查询借阅者": the loan query on the current book, unless it is on the shelf.
    bool showBorrowers();
    // "查询历史借阅记录": the return query on the current book.
    bool showReturns();
    // "统计汇总": the book statistics over the list shown now.
    bool showSummary();

protected:
    void showEvent(QShowEvent* event) override;

private:
    static CatalogueWindowSpec declaration(BookWindow* self);
    bool showHistoryOf(HistoryKind kind, const QString& bookNumber);
    // The current book's columns read afresh; none for an empty list or a failed read (shown).
    std::optional<QVariantMap> currentBook(const QString& columns);

    BookEditorSettings m_editorSettings;
    std::unique_ptr<BookEditSession> m_session;
    BookEditor* m_editor = nullptr;
};

} // namespace cangshu
