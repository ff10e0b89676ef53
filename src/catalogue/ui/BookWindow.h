#pragma once
#include "BookEditor.h"
#include "CatalogueWindow.h"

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

    // The editor as the window opens it (its session is this window's).
    BookEditor* editor();
    BookEditSession& session();
    DataGrid* borrowers() const;
    DataGrid* history() const;
    QLabel* cover() const;
    bool repairPinyin(bool ask = true);
    bool repairIsbns(bool ask = true);
    // The spine labels of a range of numbers, or of the page shown.
    void printLabels(const QString& templateName) override;
    void showCoverEnlarged();
    // "查询借阅者": the loan query on the current book, unless it is on the shelf.
    bool showBorrowers();
    // "查询历史借阅记录": the return query on the current book.
    bool showReturns();
    // "统计汇总": the book statistics over the list shown now.
    bool showSummary();

protected:
    std::unique_ptr<RecordEditSession> makeSession() override;
    RecordEditor* makeEditor(RecordEditSession& session) override;

private:
    static CatalogueExtras extras(BookWindow* self);
    // The loan (or return) query of the book, opened through the shell.
    bool showHistoryOf(bool returns, const QString& bookNumber);
    // The current book's columns read afresh; none for an empty list or a failed read (shown).
    std::optional<QVariantMap> currentBook(const QString& columns);
};

} // namespace cangshu
