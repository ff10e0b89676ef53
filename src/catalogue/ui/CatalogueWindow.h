#pragma once
#include "catalogue/BookList.h"
#include "catalogue/ClassTree.h"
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

// The captions of the counters under a catalogue list; an empty caption is not shown.
struct CatalogueCounterCaptions {
    QString rows;       // "总行数："
    QString holdings;   // "馆藏总量："
    QString lent;       // "借出数量："
    QString remaining;  // "剩余数量："
    QString kinds;      // "书籍种类:"
    QString totalValue; // "图书总价："
};

// What a catalogue window declares. Its kind gives the table, the number, title, stock and
// class columns, the class scheme and the saved layout; the rest is what the catalogue
// windows (books, periodicals, pre-catalogued books) differ in.
struct CatalogueWindowSpec {
    const ItemKind* kind = &ItemKind::books();
    QString title;
    QList<GridColumn> columns;
    bool rowNumbers = true;
    QList<SearchField> searchFields;
    int defaultSearchField = 0;
    QString layoutName{}; // empty: the kind's
    QString reportTitle;
    QString allClassesText; // "全部图书"
    QString reducedColumns; // the column list of the reduced display without the picture
    QString addCaption;     // "添加新书"
    QString changeCaption;  // "修改资料"
    QString deleteCaption;  // "删除书籍"
    CatalogueCounterCaptions counters;
    // Deleting one row: copied to the kind's withdrawal table first, or deleted outright.
    bool withdrawOnDelete = true;
    QString outQuestion;    // "此书已经被借出！是否继续删除？"
    QString deleteQuestion; // "是否确定继续删除图书：《%1》？"
    // "删除选中": the marked rows counted and withdrawn, or two plain questions.
    bool countedBatchDelete = true;
    QList<ListMenuEntry> markingEntries{}; // on "选中操作" after the marking entries
    QList<ListCommand> labelCommands{};    // before "报表打印" ("打印条码", "条码设计")
    QList<ListCommand> extraCommands{};    // after "退出操作"
    QList<ListMenuEntry> gridMenu{};
    QString footerLabel{}; // "本页合计"
    // The detail panel's tabs (its loans, its returns); none: no detail panel.
    QList<GridColumn> borrowerColumns{};
    QList<GridColumn> returnColumns{};
    // false: the whole list at once in this order, without paging bar and counters.
    bool paged = true;
    QString orderBy{};        // "[标准ISBN]", for an unpaged list
    bool columnChoice = true; // "设置列选" first among the commands
    // Rows edited in the grid and stored as a whole: when the cursor leaves a row, on the
    // change command and before a listing; the add command appends a row to the grid.
    bool editInGrid = false;
    QString editStartColumn{}; // where a new row's editing starts
};

// The values a catalogue window reads when it is shown.
struct CatalogueSettings {
    bool fullMode = true; // ViewMode "61730"; "0" is the reduced mode
    bool oneToOne = true;
    QString kindCondition = QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN");
    QString operatorName;
};

// The catalogue window of an item kind: the list window's grid, search bar, marking and
// commands, listing one page of the table at a time with its paging bar and counters,
// beside the class tree and before the detail panel. A subclass supplies the record editor
// and fills the detail panel.
class CatalogueWindow : public ListWindow {
    Q_OBJECT
public:
    CatalogueWindow(Database& db, const Home& home, CatalogueWindowSpec definition,
                    QWidget* parent = nullptr);

    void setSettings(const CatalogueSettings& settings);
    const CatalogueSettings& settings() const { return m_settings; }

    ClassTreeWidget* classTree() const { return m_tree; }
    BookPager& pager() { return *m_pager; }
    QLabel* pageLabel() const { return m_pageLabel; }
    QLabel* counterLabel(const QString& caption) const;
    QString counterText(const QString& caption) const;
    const ListCondition& condition() const { return m_condition; }
    const CatalogueWindowSpec& catalogueSpec() const { return m_spec; }
    // The cover and loan tabs beside the list; null when the window declares none.
    ItemDetailPanel* detailPanel() const { return m_detail; }

    // Commands.
    bool list(const ListCondition& condition);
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
    // The label template over the page shown: its print preview, or the designer.
    void previewLabels(const QString& templateName);
    void designLabels(const QString& templateName);
    // Edit in grid: appends a new row with these values and starts editing it.
    bool appendRow(const QVariantMap& values);

protected:
    void showEvent(QShowEvent* event) override;
    bool listRows(const QString& whereText, const QVariantList& params,
                  const QString& orderBy) override;
    virtual void addRecord() = 0;
    virtual void changeRecord() = 0;
    // Called when the current row changes: full mode shows it in the detail panel.
    virtual void currentRowChanged(qint64 id);
    // Marked items with open loans are refused, inside the deletion's transaction.
    void beforeDeleteMarked(Database& db) override;
    // The whole rows of the page shown, in its order.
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
    static ListWindowSpec listSpec(const CatalogueWindowSpec& s, CatalogueWindow* self);
    QLayout* pagingBar();
    QWidget* counterBar();
    void showPage(const QList<QVariantMap>& rows);
    void updateCounters();
    void applyMode();
    bool guarded(const std::function<void()>& work);
    void watchRows(QItemSelectionModel* selection);

    CatalogueWindowSpec m_spec;
    CatalogueSettings m_settings;
    ListCondition m_condition;
    int m_pageSize = 100;
    std::unique_ptr<BookPager> m_pager;
    ClassTreeWidget* m_tree = nullptr;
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
