#pragma once
#include "core/Database.h"
#include "core/Money.h"

#include <QDate>
#include <QList>

namespace cangshu {

// "今日数据": what was catalogued, registered, lent, returned and fined on one day.
struct TodayFigures {
    QDate day;
    qint64 booksIn = 0;       // copies (藏书总量) of the book rows entered that day
    qint64 periodicalsIn = 0; // copies (馆藏总量) of the periodical rows
    qint64 readersIn = 0;
    qint64 bookLoans = 0; // loans dated that day still open
    qint64 bookReturns = 0;
    qint64 periodicalLoans = 0;
    qint64 periodicalReturns = 0;
    Money overdueFines; // fines taken at the returns of books and periodicals
    Money lossFines;

    struct Line {
        QString label; // "今日入库书籍:"
        QString unit;  // "本"
        QString text;  // as the box shows it
    };
    // The nine boxes in the window's order.
    QList<Line> lines() const;
};

// Each figure from its own statement; one that fails counts as 0.
TodayFigures readTodayFigures(const Database& db, const QDate& day);

// The amount as "今日超期罚款:" shows it: one decimal at least ("0.0", "12.5"), the cents
// when there are any ("3.25").
QString fineTotalText(Money amount);

// A day's list for a query window: the rows of a table under a condition, and the title the
// window then carries.
struct PresetList {
    QString command; // the caption of the command that opens it
    QString table;
    QString condition; // " where" text without the keyword, with ? for the values
    QVariantList params;
    QString orderBy;
    QString title;
};

// "今日入库书籍", "今日入库期刊", "今日登记读者" and "读者借阅证到期查询" (the lists of the
// catalogue and reader query windows; the circulation lists belong to the history windows).
QList<PresetList> presetLists(const QDate& today);
std::optional<PresetList> presetList(const QString& command, const QDate& today);

} // namespace cangshu
