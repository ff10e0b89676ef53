#include "TodayData.h"

namespace cangshu {

namespace {

QVariant firstValue(const Database& db, const QString& sql, const QDate& day) {
    try {
        return db.scalar(sql, {day});
    } catch (const DatabaseError&) {
        return {};
    }
}

qint64 count(const Database& db, const QString& sql, const QDate& day) {
    return firstValue(db, sql, day).toLongLong();
}

Money sum(const Database& db, const QString& sql, const QDate& day) {
    return Money::fromVariant(firstValue(db, sql, day));
}

} // namespace

TodayFigures readTodayFigures(const Database& db, const QDate& day) {
    TodayFigures f;
    f.day = day;
    f.booksIn =
        count(db, QStringLiteral("select sum([藏书总量]) from [书籍资料] where [入库时间]=?"), day);
    f.periodicalsIn =
        count(db, QStringLiteral("select sum([馆藏总量]) from [期刊资料] where [入库时间]=?"), day);
    f.readersIn =
        count(db, QStringLiteral("select count(*) from [读者资料] where [办证日期]=?"), day);
    f.bookLoans =
        count(db, QStringLiteral("select count(*) from [书籍借阅清单] where [借阅日期]=?"), day);
    f.bookReturns =
        count(db, QStringLiteral("select count(*) from [书籍归还清单] where [归还日期]=?"), day);
    f.periodicalLoans =
        count(db, QStringLiteral("select count(*) from [期刊借阅清单] where [借阅日期]=?"), day);
    f.periodicalReturns =
        count(db, QStringLiteral("select count(*) from [期刊归还清单] where [归还日期]=?"), day);
    f.overdueFines =
        sum(db, QStringLiteral("select sum([罚款金额]) from [书籍归还清单] where [归还日期]=?"),
            day) +
        sum(db, QStringLiteral("select sum([罚款金额]) from [期刊归还清单] where [归还日期]=?"),
            day);
    f.lossFines =
        sum(db, QStringLiteral("select sum([罚款金额]) from [丢失罚款] where [罚款日期]=?"), day);
    return f;
}

QString fineTotalText(Money amount) {
    const QString text = amount.toString();
    return text.contains(u'.') ? text : text + QStringLiteral(".0");
}

QList<TodayFigures::Line> TodayFigures::lines() const {
    const QString copies = QStringLiteral("本");
    const QString yuan = QStringLiteral("元");
    return {
        {QStringLiteral("今日入库书籍:"), copies, QString::number(booksIn)},
        {QStringLiteral("今日入库期刊:"), copies, QString::number(periodicalsIn)},
        {QStringLiteral("今日办证读者:"), QStringLiteral("人"), QString::number(readersIn)},
        {QStringLiteral("今日借出书籍:"), copies, QString::number(bookLoans)},
        {QStringLiteral("今日归还书籍:"), copies, QString::number(bookReturns)},
        {QStringLiteral("今日借出期刊:"), copies, QString::number(periodicalLoans)},
        {QStringLiteral("今日归还期刊:"), copies, QString::number(periodicalReturns)},
        {QStringLiteral("今日超期罚款:"), yuan, fineTotalText(overdueFines)},
        {QStringLiteral("今日丢失罚款:"), yuan, lossFines.toString()},
    };
}

QList<PresetList> presetLists(const QDate& today) {
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    auto titled = [&](const QString& what) { return QStringLiteral("【%1】 %2").arg(day, what); };
    return {
        {QStringLiteral("今日入库书籍"),
         QStringLiteral("书籍资料"),
         QStringLiteral("[入库时间]=?"),
         {today},
         QStringLiteral("[书籍编号]"),
         titled(QStringLiteral("入库书籍"))},
        {QStringLiteral("今日入库期刊"),
         QStringLiteral("期刊资料"),
         QStringLiteral("[入库时间]=?"),
         {today},
         QStringLiteral("[期刊编号]"),
         titled(QStringLiteral("入库期刊"))},
        {QStringLiteral("今日登记读者"),
         QStringLiteral("读者资料"),
         QStringLiteral("[办证日期]=?"),
         {today},
         QStringLiteral("[读者编号]"),
         titled(QStringLiteral("办证读者"))},
        // Cards with an end date that lies before today; one ending today is still valid.
        {QStringLiteral("读者借阅证到期查询"),
         QStringLiteral("读者资料"),
         QStringLiteral("[无限制]=? and [截止日期]<?"),
         {QStringLiteral("否"), today},
         QStringLiteral("[读者编号]"),
         QStringLiteral("读者借阅证到期查询")},
    };
}

std::optional<PresetList> presetList(const QString& command, const QDate& today) {
    for (const PresetList& l : presetLists(today))
        if (l.command == command)
            return l;
    return std::nullopt;
}

} // namespace cangshu
