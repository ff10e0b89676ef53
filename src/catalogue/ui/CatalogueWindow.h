#pragma once
#include "RecordEditor.h"
#include "bibliography/ClassTree.h"
#include "catalogue/BookList.h"
#include "widgets/ListWindow.h"

#include <memory>

class QLabel;
class QPushButton;
class QTreeWidgetItem;
class QItemSelectionModel;

namespace cangshu {

class ClassTreeWidget;
class RecordEditor;
class RecordEditSession;
class ItemDetailPanel;

// What a catalogue window of a kind with abilities beyond its declaration adds to it: the
// commands bound to that window.
struct CatalogueExtras {
    QList<ListMenuEntry> markingEntries{}; // on "选中操作" after the marking entries
    QList<ListCommand> extraCommands{};    // after "退出操作"
    QList<ListMenuEntry> gridMenu{};
};

// The values a catalogue window reads when it is shown.
struct CatalogueSettings {
    bool fullMode = true; // ViewMode "61730"; "0" is the reduced mode
    bool oneToOne = true;
    QString kindCondition = QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN");
    QString operatorName;
};

// The catalogue window of an item kind, as its catalogue view declares it: the list window's
// grid, search bar, marking and commands, listing one page of the table at a time with its
// paging bar and counters (or the whole list), beside the class tree (under the current
// item's picture where the kind shows it there) and before the detail panel, with the record
// editor of the kind. A window for a kind with more to it (the book editor's lookups) derives
// from it and adds its commands.
class CatalogueWindow : public ListWindow {
    Q_OBJECT
public:
    CatalogueWindow(Database& db, const Home& home, const ItemKind& kind,
                    CatalogueExtras extras = {}, QWidget* parent = nullptr);
    ~CatalogueWindow() override;

    void setSettings(const CatalogueSettings& settings);
    const CatalogueSettings& settings() const { return m_settings; }
    void setEditorSettings(const RecordEditorSettings& settings) { m_editorSettings = settings; }
    const ItemKind& kind() const { return m_kind; }
    const CatalogueView& view() const { return m_kind.catalogue; }
    // Where management and query share the window: query mode hides the editing commands
    // (editingCommands()) and a double click opens nothing.
    void setMode(ListMode mode);
    bool isManagement() const { return m_management; }
    QStringList editingCommands() const;
    // The editor as the window opens it, on the window's session (made afresh at each
    // showing: the copy mode may have changed).
    RecordEditor* editor();
    RecordEditSession& session();

    ClassTreeWidget* classTree() const { return m_tree; }
    BookPager& pager() { return *m_pager; }
    QLabel* pageLabel() const { return m_pageLabel; }
    QLabel* counterLabel(const QString& caption) const;
    QString counterText(const QString& caption) const;
    const ListCondition& condition() const { return m_condition; }
    // The current item's picture above the class tree; null where the kind shows none there.
    QLabel* picture() const { return m_picture; }
    // The sort terms the list was asked for; none: the window's own order.
    const QStringList& order() const { return m_order; }
    // The cover and loan tabs beside the list; null when the window declares none.
    ItemDetailPanel* detailPanel() const { return m_detail; }

    // Commands.
    virtual void addRecord();
    virtual void changeRecord();
    void toggleClassTree();
    // Lists the rows under the condition in the order of the terms (none: by ID, or the
    // unpaged list's own order); a refused condition leaves the list as it was.
    bool list(const ListCondition& condition, const QStringList& order = {});
    bool classClicked(QTreeWidgetItem* item);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    bool deleteCurrent();
    bool deleteMarked() override;
    // The current row's ID, 0 when the list is empty.
    qint64 currentId() const;
    // Reloads the page shown (after an edit).
    void refreshPage();
    // "打印条码": the label template over the page shown (the whole list when unpaged).
    virtual void printLabels(const QString& templateName);
    // The label template over the page shown: its print preview, or the designer.
    void previewLabels(const QString& templateName);
    void designLabels(const QString& templateName);
    // Edit in grid: appends a new row with these values and starts editing it.
    bool appendRow(const QVariantMap& values);

protected:
    void showEvent(QShowEvent* event) override;
    bool listRows(const ListCondition& condition, const QStringList& order) override;
    // The session and the editor of the kind; a window with an editor of its own makes it.
    virtual std::unique_ptr<RecordEditSession> makeSession();
    virtual RecordEditor* makeEditor(RecordEditSession& session);
    const RecordEditorSettings& editorSettings() const { return m_editorSettings; }
    // Called when the current row changes: full mode shows it in the detail panel.
    virtual void currentRowChanged(qint64 id);
    // Marked items with open loans are refused, inside the deletion's transaction.
    void beforeDeleteMarked(Database& db) override;
    // The whole rows the window shows, in its order: the page shown, or the whole list of
    // an unpaged window.
    QList<QVariantMap> pageRows() const;
    // The editor on a new record (the list is redone when one was stored) or on the current
    // one (its page shown again).
    void addThrough(RecordEditor& editor, RecordEditSession& session);
    // A batch repair of the whole table behind the progress window, after the question
    // (none: no question); the page is shown again afterwards.
    bool runRepair(const QString& question,
                   const std::function<int(Database&, ProgressSink&)>& repair);
    void changeThrough(RecordEditor& editor, RecordEditSession& session);

private:
    static ListWindowSpec listSpec(const ItemKind& kind, const CatalogueExtras& extras,
                                   CatalogueWindow* self);
    static QList<GridColumn> columnsFor(const ItemKind& kind, bool oneToOne);
    QWidget* treePanel();
    void showCurrentPicture();
    QLayout* pagingBar();
    QWidget* counterBar();
    // Shows the page the pager moved to.
    void showPage();
    // The counters shown: those given, or counted now.
    void updateCounters(const std::optional<BookCounters>& counted = std::nullopt);
    void applyMode();
    void watchRows(QItemSelectionModel* selection);

    const ItemKind& m_kind;
    CatalogueSettings m_settings;
    RecordEditorSettings m_editorSettings;
    std::unique_ptr<RecordEditSession> m_session;
    RecordEditor* m_editor = nullptr;
    bool m_management = true;
    ListCondition m_condition;
    QStringList m_order;
    int m_pageSize = 100;
    std::unique_ptr<BookPager> m_pager;
    ClassTreeWidget* m_tree = nullptr;
    QWidget* m_treePanel = nullptr;
    QPushButton* m_treeButton = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_totalRows = nullptr;
    QLabel* m_totalValue = nullptr;
    QWidget* m_counters = nullptr;
    ItemDetailPanel* m_detail = nullptr;
    QList<QPushButton*> m_pagingButtons;
    QHash<QString, QLabel*> m_counterLabels;
    QObject* m_watchedSelection = nullptr;
};

} // namespace cangshu
