#pragma once
#include "core/Database.h"
#include "core/ItemKind.h"
#include "core/Money.h"

#include <QDate>
#include <QList>

namespace cangshu {

// "今日数据": what was catalogued, registered, lent, returned and fined on one day.
struct TodayFigures {
    QDate day;
    // The figures of one kind that counts in the day's data.
    struct OfKind {
        const ItemKind* kind = nullptr;
        qint64 entered = 0; // copies (the total column) of the rows entered that day
        qint64 loans = 0;   // loans dated that day still open
        qint64 returns = 0;
    };
    QList<OfKind> kinds;
    qint64 readersIn = 0;
    Money overdueFines; // fines taken at the returns of the kinds charged
    Money lossFines;

    struct Line {
        QString label; // "今日入库书籍:"
        QString unit;  // "本"
        QString text;  // as the box shows it
    };
    // The boxes in the window's order: the kinds' accessions, the readers, the kinds' loans
    // and returns, the fines.
    QList<Line> lines() const;
    // Every line at zero (the kinds that count in the day's data), for laying out the boxes.
    static TodayFigures none();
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

// The kinds' accessions ("今日入库书籍", "今日入库期刊"), "今日登记读者" and "读者借阅证到期查询"
// (the lists of the catalogue and reader query windows; the circulation lists belong to the
// history windows).
QList<PresetList> presetLists(const QDate& today);
std::optional<PresetList> presetList(const QString& command, const QDate& today);

} // namespace cangshu
