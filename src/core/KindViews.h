#pragma once
#include "core/ListColumn.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// What the windows show of one item kind, by purpose: the column sets, their captions and
// formats, and the words of each list. Part of the kind's declaration (core/ItemKind.h); a
// view left empty (no title) is a window the kind does not have.
namespace cangshu {

// The captions of the counters under a catalogue list; an empty caption is not shown.
struct CatalogueCounterCaptions {
    QString rows;       // "总行数："
    QString holdings;   // "馆藏总量："
    QString lent;       // "借出数量："
    QString remaining;  // "剩余数量："
    QString kinds;      // "书籍种类:"
    QString totalValue; // "图书总价："
};

// A label template of the kind: printed over the rows listed, or opened in the designer.
struct LabelTemplate {
    QString name;          // bookCode
    QString printCaption;  // "打印书籍条形码"
    QString designCaption; // "设计书籍条形码"
};

// The catalogue window: the kind's management list beside its class tree.
struct CatalogueView {
    QString windowKey; // "Books"
    QString title;     // "书籍资料管理"
    QList<ListColumn> columns;
    bool rowNumbers = true;
    // The quick search over the grid (captioned columns), or a box per field.
    QList<SearchField> searchFields;
    int defaultSearchField = 0;
    QList<SearchBox> searchBoxes;
    // "高级查询" by fields instead of the condition builder.
    std::optional<FieldConditions> fieldConditions;
    QString layoutName; // empty: the kind's captions.layoutName
    QString reportTitle;
    QString allClassesText; // "全部图书", the tree's root; empty: the classes stand alone
    QString reducedColumns; // the column list of the reduced display without the picture
    QString addCaption;     // "添加新书"
    QString changeCaption;  // "修改资料"
    QString deleteCaption;  // "删除书籍"
    CatalogueCounterCaptions counters;
    // Deleting one row: copied to the kind's withdrawal table first, or deleted outright.
    bool withdrawOnDelete = true;
    QString outQuestion;    // "此书已经被借出！是否继续删除？"
    QString deleteQuestion; // "是否确定继续删除图书：《%1》？"
    QString questionTitle = QStringLiteral("提示"); // of both questions
    // "删除选中": the marked rows counted and withdrawn, or two plain questions.
    bool countedBatchDelete = true;
    QString footerLabel; // "本页合计"
    // The detail panel's tabs (the item's loans, its returns); none: no detail panel.
    QList<ListColumn> borrowerColumns;
    QList<ListColumn> returnColumns;
    // false: the whole list at once in this order, without paging bar and counters.
    bool paged = true;
    QString orderBy; // "[标准ISBN]", for an unpaged list
    // "设置列选" first among the commands; or, with lateColumnChoice set, that caption after
    // "显示全部"; or neither.
    bool columnChoice = true;
    QString lateColumnChoice; // "选择输出列"
    bool editCells = true;    // false: only the mark is edited in the grid
    // Rows edited in the grid and stored as a whole (see CatalogueWindow).
    bool editInGrid = false;
    QString editStartColumn; // where a new row's editing starts
    // Management and query share the window: in query mode the editing commands are hidden.
    bool queryMode = false;
    QString treeToggle; // "隐藏类型树": the command that hides the tree; empty: none
    // The current item's picture (its file) above the class tree.
    bool pictureBesideTree = false;
    // The status column is shown only where each row is one copy.
    bool statusOnlyOneToOne = false;
    QList<LabelTemplate> labels; // "打印条码" and "条码设计"; a drop-down for several
};

// The pick list of the kind's items ("选择书籍"); a choice returns the number. Its columns
// without the status column are those of the chooser among several rows found.
struct PickView {
    QString title;
    QList<ListColumn> columns;
    QStringList searchFields;
    int firstRows = 1000; // the opening list shows only this many rows (0 = all)
};

// The words and columns of the withdrawal dialog and management window of one kind.
struct WithdrawalTexts {
    QString dialogTitle;                            // 书籍注销
    QString infoGroup;                              // 书籍信息
    QString numberLabel;                            // 书籍编号:
    QList<std::pair<QString, QString>> shownFields; // caption, column of the item table
    QString lentQuestion;                           // 此书已经被借出！是否继续注销？
    QString nothingFound;                           // 请查找要注销的书籍！
    QString confirm;                                // 是否确定注销当前书籍？
    QString done;                                   // 书籍注销成功！
    QString managementTitle;                        // 书籍注销管理
    QString queryTitle;      // 书籍注销查询 (also the caption of "高级查询")
    QString searchLabel;     // 书籍编号或名称
    QString emptySearch;     // 请输入书籍编号或书籍名称！
    QString reshelveCaption; // 单个上架
    QString reshelveQuestion;
    QString reshelved;             // 书籍上架成功！
    bool batchReshelving = false;  // "批量上架"
    QString reportTitle;           // 书籍注销报表
    QList<ListColumn> gridColumns; // of the management grid
    QStringList editableColumns;   // in management mode
    // The columns "高级查询" offers: text columns and date columns.
    QStringList conditionText;
    QStringList conditionDates;
};

// One of the two history lists of a kind: its open loans or its returns, each joined with
// the item and the reader.
struct HistoryView {
    QString title;             // "书籍借阅查询"
    QString itemNumberMessage; // "请输入书籍编号！"
    QString reportTitle;       // "书籍借阅报表"
    QString layoutName;        // saved grid layout; empty: none
    QString todayTitle;   // "借出图书" of the day's list ("今日借出图书"); empty: none
    bool overdue = false; // "显示超期"
    bool orderedByReader = true;
    bool fullGrid = true; // "设置列选", the row numbers and the row painting
    QList<ListColumn> columns;
};

// The open loans whose due date has passed ("书籍未还超期查询").
struct OverdueView {
    QString title;
    QString reportTitle;
    QList<ListColumn> columns;
    bool staysOnTop = false; // opened over the main window right after a login
};

// The reader window's tabs of a reader's loans of the kind.
struct ReaderLoansView {
    QString loansCaption;   // "正在借阅的图书"
    QString historyCaption; // "借阅图书历史"
    QList<ListColumn> loanColumns;
    QList<ListColumn> historyColumns;
};

// A column of a list joined from the item, the reader and the loan.
struct JoinedColumn {
    enum class From { Item, Reader, Loan };
    From from;
    ListColumn column;
};

// The read-only catalogue query ("书籍资料查询") beside the class tree.
struct FindView {
    QString title;
    QList<ListColumn> columns;
    QList<SearchField> searchFields;
    QString layoutName;
    QString reportTitle;
};

// The lending ranking of the kind's items: all time from its lend counter, over a period
// from its returns.
struct RankingDeclaration {
    QString name;         // "books", as cangshu-admin names it
    QString title;        // "书籍借阅排行榜"
    QString isbnCaption;  // "ISBN"; empty: the column's name
    QString classCaption; // "分类号"
    // The code of the kind's ranking kept in lines (排行线.[排行]; its records' changes and its
    // returns are filed under it too): unique among the kinds and none of the readers' rankings'
    // (RankingLines); 0 when the ranking groups the kind's records as it is read.
    int keptLines = 0;
    // Whether the reader rankings count the returns of this kind (one kind does).
    bool countsForReaders = false;
};

struct GroupingChoice {
    QString caption; // "按书籍名称统计": the radio button and the menu item
    QString field;   // 书籍名称
};

// The classification statistics: the kind's totals grouped by one column.
struct GroupingDeclaration {
    QString name;        // "books"
    QString title;       // "书籍资料分类统计"
    QString reportTitle; // "书籍分类报表"
    QList<GroupingChoice> choices;
    // The copies on the shelf and lent, besides the value and the copies; hidden in one-to-one
    // mode, where a copy's shelf counts say nothing of availability.
    bool shelfFigures = true;
};

// The statistics of the kind's top-level classes.
struct ClassStatisticsView {
    QString title;       // "书籍分类统计"
    QString reportTitle; // "书籍分类报表"
    QString typeCaption; // "书籍类型": the class column's title
    QString storeTable;  // 书籍分类统计: where a run's rows are kept; empty: not kept
};

// The label print window over the kind's table.
struct LabelsView {
    QString title;                            // "书籍条码书标打印"
    QList<QPair<QString, QString>> templates; // caption, template
};

// The kind's lines in "今日数据" and its day's lists.
struct TodayView {
    QString enteredCommand; // "今日入库书籍": the day's accessions, in the query window
    QString enteredTitle;   // "入库书籍"
    QString enteredLabel;   // "今日入库书籍:"
    QString loansLabel;     // "今日借出书籍:"
    QString returnsLabel;   // "今日归还书籍:"
};

} // namespace cangshu
