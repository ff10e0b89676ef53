#pragma once
#include "core/KindViews.h"
#include "core/ListColumn.h"
#include "core/Numbering.h"
#include "core/RecordForm.h"

#include <QList>
#include <QString>
#include <optional>

// Item kinds: books, periodicals, audio-visual items, pre-catalogued books and any kind
// declared after them. A kind is one declaration, an ItemKind value: its tables and columns,
// what it can do, its messages and the column sets and words of every window that shows it.
// Windows, desks, lists, statistics, labels and cangshu-admin take a kind and read it; none
// names an item table or asks which kind it has.
//
// How to add a kind:
//  1. Create its tables beside the others: the item table (with the columns the declaration
//     names), and where it is lent a loan table and a return table shaped as the books' are
//     (读者索引, the index column, 借阅日期, 应还日期, 归还日期, 操作员 ...), and a withdrawal
//     table when it is withdrawn.
//  2. Write its declaration: an ItemKind filled in as core/BookKind.cpp fills the books'. Say
//     what it can do by its fields: renewable, charged, stock counts (totalColumn and
//     stockColumn) or one status per copy, a picture kept as bytes (pictureColumn) or as a
//     file (pictureFileColumn), contents (contentsTable, issueColumn), reader-type rules (rules). A
//     view it does not declare (no title) is a window it does not have.
//  3. Register it once at start-up, before the windows are wired: ItemKind::add(kind). The
//     catalogue window and editor, the desks, history lists, withdrawal, overdue list,
//     ranking, statistics, labels, today's counts and `cangshu-admin --kind <name>` then
//     serve it. A window with abilities beyond the declaration (the book editor's ISBN
//     search) is registered by its subsystem for that kind's window key.
namespace cangshu {

// A classification table with its cache file under the home.
struct ClassScheme {
    QString table;       // 图书类型
    QString cacheFile;   // excel/tree.txt
    QString windowTitle; // "图书类型设置": the window that keeps the classes
    static ClassScheme books();
    static ClassScheme audioVisual();
};

// The columns of 读者类型 that hold one kind's loan rules; all empty for a kind lent
// without consulting reader types.
struct ReaderRuleColumns {
    QString maxItems;    // 书籍借出册数 / 杂志借出册数
    QString loanDays;    // 书籍借出天数 / 杂志借出天数
    QString renewals;    // 书籍续借次数 / 期刊续借次数
    QString renewalDays; // 书籍续借天数 / 期刊续借天数
    QString rent;        // 书籍每日租金 / 期刊每日租金
    QString fine;        // 书籍超期罚款 / 期刊超期罚款
    bool none() const { return maxItems.isEmpty(); }
};

// The item fields of a lending desk.
enum class ItemSearch {
    ByNumber, // the number
    ByIsbn,   // the ISBN or ISSN
    ByTitle,  // the title
};

// One item field of a lending desk, in the order the focus passes on.
struct DeskSearchField {
    ItemSearch by = ItemSearch::ByNumber;
    QString caption;      // "书籍编号【F3】"
    bool exact = true;    // the whole text; otherwise any value containing it
    QString emptyMessage; // refused with it when empty; none: the focus passes on silently
};

// Where the lending, renewal and return desks of one kind differ; the windows and the desk
// logic are the same for every kind.
struct DeskRules {
    QString lendTitle;           // "书籍借阅"
    QString renewTitle;          // "书籍续借"; empty: the kind is not renewed at a desk
    QString returnTitle;         // "书籍归还"
    QString itemGroup;           // "书籍信息", the lending desk's group of item fields
    QString returnNumberCaption; // "书籍编号【F3】" at the return desk
    QString columnNoun;          // "书籍" in the list titles "书籍编号", "书籍名称"…
    QString depositRemark;       // "书籍租金罚款", the deduction of a return's charges
    QList<DeskSearchField> search;
    bool chooser = true;           // several rows found: the operator chooses; else the first
    bool keepsScannedText = false; // after an addition the field's text stays selected (a
                                   // number field is otherwise emptied), and a full reader
                                   // goes back to the number field
    bool listsLocation = false;    // the return list starts with "存放位置"
    bool listsSecrecy = false;     // the lending list ends with "密级"
    bool heldLoans = false;        // the lending desk shows the reader's loans ("已借信息")
    bool nameByEnter = true; // Enter in the reader's name takes it; else only a click in the list

    // The field searching that way, or null when the desk has none.
    const DeskSearchField* field(ItemSearch by) const {
        for (const DeskSearchField& f : search)
            if (f.by == by)
                return &f;
        return nullptr;
    }
};

// One kind of item of the catalogue. Every name here is fixed text of the schema, never
// operator input, so it may stand in SQL text. An empty column name means the kind has no
// such column.
struct ItemKind {
    // How it is found: cangshu-admin's --kind and the registry take `name`; the windows'
    // keys are keyPrefix + purpose ("BookLend", "BookReturnFind"), the catalogue window's
    // catalogue.windowKey.
    QString name;      // book
    QString keyPrefix; // Book

    // The item table and its columns.
    QString itemTable;                        // 书籍资料
    QString keyColumn = QStringLiteral("ID"); // what loans and histories refer to
    QString numberColumn;     // 书籍编号: the number or barcode scanned at the desk
    QString titleColumn;      // 书籍名称
    QString volumeColumn;     // 当前本数, shown after the title in circulation lists
    QString isbnColumn;       // 标准ISBN
    QString authorColumn;     // 作者信息
    QString classColumn;      // 中图分类: the class number
    QString categoryColumn;   // 分类名称: the class name
    QString priceColumn;      // 书籍价格
    QString publisherColumn;  // 出版社名
    QString locationColumn;   // 存放位置
    QString holdingColumn;    // 馆藏地: the library or branch holding it, before the shelf
    QString secrecyColumn;    // 密级
    QString lendCountColumn;  // 借出次数
    QString sequenceColumn;   // 种次号; with callNumberColumn only where call numbers are kept
    QString callNumberColumn; // 索书号
    // 书籍检索: the catalogue's text index (core/SearchIndex) over the title, author,
    // publisher, class name, number, ISBN and class number columns above, a table of ours kept
    // in step with the item table; empty: the kind is searched without one.
    QString searchTable;
    QString enteredColumn = QStringLiteral("入库时间"); // the accession date
    QString publishedColumn; // 出版日期: when it was published, as typed
    QString issueColumn;     // 期刊刊次: the issue, which ties a periodical to its contents
    QString contentsTable;   // 期刊目录: the articles of an issue, by title and issue

    // Stock: with 一对一 = 1 each row is one copy and statusColumn tells whether it is on the
    // shelf; otherwise a row is a title and the two counts tell.
    QString statusColumn; // 在馆状态
    QString totalColumn;  // 藏书总量
    QString stockColumn;  // 馆内剩余: copies on the shelf

    // Circulation and withdrawal.
    QString loanTable;          // 书籍借阅清单
    QString historyTable;       // 书籍归还清单
    QString indexColumn;        // 书籍索引: the item's key in both
    QString reservationTable;   // 读者预定, keyed by indexColumn
    QString returnRequestTable; // 申请归还: readers asking to return, keyed by indexColumn
    QString withdrawalTable;    // 书籍注销
    ReaderRuleColumns rules;
    bool renewable = true; // the loan table has 允许续借 and 已经续借
    bool charged = true;   // the history table has 租金金额, 超期天数 and 罚款金额
    // The operator's kind columns (系统信息's 种类, "书籍名称,出版社名,...") are columns of
    // this kind's table: its titles are counted by them.
    bool titleKinds = false;

    std::optional<NumberKind> numbering; // the counter of 系统信息 that issues numbers
    ClassScheme classScheme;
    QString pictureColumn;     // bookimage: the picture's bytes in the row; empty: none
    QString pictureFileColumn; // 图片: the picture's file name in pictureFolder
    QString pictureFolder;     // bookpic, under the home

    // Captions.
    struct Captions {
        QString noun;         // 书籍
        QString numberLabel;  // "书籍编号："
        QString layoutName;   // saved grid layout of the management window
        QString readers = {}; // 图书: its name in the readers' web catalogue (else noun)
    } captions;

    // The system's messages for this kind.
    struct Messages {
        QString numberMissing; // 请输入书籍编号！
        QString titleMissing;  // 请输入书籍名称！
        QString priceInvalid;  // 书籍价格输入错误！
        QString numberNotMapped; // 系统没有检测到【书籍编号】字段，请选择 书籍自动编号！
        QString limitReached = QStringLiteral("借阅数量已经到达可借数量！");
        QString notFoundByNumber; // 没有找到该书籍编号！
        QString notFound;         // 没有找到该书籍！
        QString reservedBy;       // 此书已经被%1号读者预定！
        QString notOnShelf;       // 此书不在馆内或者不允许借出！
        QString noStock;          // 此书馆内剩余不足！
        QString alreadyPending;   // a copy already in the pending list
        QString nothingPending;   // 请输入书籍信息！
        QString lent;             // 书籍借阅成功！
        QString noOpenLoans;      // 该读者还未借阅书籍！
        QString notOnLoan;        // 此书还没有借出！
        QString returnNoReader;   // 请先输入读者编号或书籍编号！
        QString returnEmptyList;  // 该读者没有借阅图书！
        QString returnNoneTicked; // 请选中要归还的书籍！
        QString alreadyListed;    // a loan already in the return list
        QString alreadyReturned;  // a listed loan that another desk took back meanwhile
        QString returned;         // 书籍归还成功！
        QString renewEmptyList;   // 该读者没有续借图书信息！
        QString renewNoneTicked; // 请选中要续借的书籍！达到续借次数的书籍将不能续借！
        QString renewGone; // a listed loan that was returned or renewed meanwhile
        QString renewed;   // 书籍续借成功！
        QString lentRefusal; // 此书已经被%1号读者%2借出，请先归还！ (withdrawal, deletion)
        QString readerHasLoans; // 此读者有书籍未归还，不能删除！
    } messages;

    DeskRules desks;

    // What the windows show of the kind, by purpose.
    CatalogueView catalogue;
    RecordForm editor;
    RecordRules recordRules;
    PickView pick;
    WithdrawalTexts withdrawal;
    HistoryView loanList;
    HistoryView returnList;
    OverdueView overdue;
    ReaderLoansView readerLoans;
    QList<JoinedColumn> heldLoans; // "已借信息" at the lending desk
    FindView find;
    RankingDeclaration ranking;
    GroupingDeclaration grouping;
    ClassStatisticsView classStatistics;
    LabelsView labels;
    TodayView today;

    bool hasStockCounts() const { return !totalColumn.isEmpty(); }
    bool lendable() const { return !loanTable.isEmpty(); }
    bool withdrawable() const { return !withdrawalTable.isEmpty(); }
    // The key of one of its windows: keyPrefix + purpose ("Lend", "Renew", "Return",
    // "LendFind", "ReturnFind", "Overdue", "Withdraw", "Withdrawals", "Find", "Ranking",
    // "Grouping", "ClassStatistics", "Labels", "Editor").
    QString windowKey(const char* purpose) const { return keyPrefix + QLatin1String(purpose); }

    static const ItemKind& books();
    static const ItemKind& periodicals();
    static const ItemKind& audioVisual();
    static const ItemKind& preCatalogue();

    // Every kind, the shipped ones first, then those added, in the order they came.
    static QList<const ItemKind*> all();
    // The kind of that name or item table; null when none has it.
    static const ItemKind* named(const QString& name);
    static const ItemKind* ofTable(const QString& itemTable);
    // Registers a further kind, for the rest of the run; its reference stays valid. A kind of
    // a name already taken replaces nothing and is refused (null).
    static const ItemKind* add(ItemKind kind);
    // The kinds whose copies stand on the shelves (all but records prepared ahead), in the
    // order of all(): what the readers' catalogue shows.
    static QList<const ItemKind*> catalogued();
};

} // namespace cangshu
