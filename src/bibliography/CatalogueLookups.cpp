/*
 * Works out 种次号 and call numbers for new catalogue records, and lets the cataloguing form recall
 * an earlier record with the same ISBN or title. The number of titles in a class sets the lowest
 * 种次号. The 种次号计数 table, when it exists, holds the next free number per class, and
 * takeSequenceRange moves it forward in a single upsert statement. The recall functions read whole
 * rows into maps keyed by column name and copy a fixed list of columns into the edited record.
 */
#include "CatalogueLookups.h"

#include "core/Schema.h"
#include "core/TextRoutines.h"

#include <QSqlField>

namespace cangshu {

namespace {

const QString kBooks = QStringLiteral("书籍资料");
const QString kSequenceCounter = QStringLiteral("种次号计数");

// The statement that counts the class's titles (its one parameter: the class).
QString titlesInClassSql(const Database& db, const QString& kindCondition) {
    // Rows that have equal values in every kind column count as one title; the outer count counts
    // those groups.
    QStringList grouped;
    for (const QString& c : kindColumns(db, kindCondition))
        grouped << u'[' + c + u']';
    return QStringLiteral("select count(*) from (select 1 as [k] from [书籍资料] where "
                          "[中图分类]=? group by %1) [titles]")
        .arg(grouped.join(u','));
}

} // namespace

QString nextSequenceNumber(const Database& db, const QString& classNumber,
                           const QString& kindCondition) {
    // With 12 titles in the class and a counter at 15, the result is 15; with no counter row or
    // table, it is 13.
    const qint64 titles =
        db.scalar(titlesInClassSql(db, kindCondition), {classNumber}, 0).toLongLong();
    const qint64 taken =
        db.hasTable(kSequenceCounter)
            ? db.scalar(QStringLiteral("select [下一号] from [%1] where [中图分类]=?")
                            .arg(kSequenceCounter),
                        {classNumber}, 0)
                  .toLongLong()
            : 0;
    return QString::number(qMax(titles + 1, taken));
}

QStringList takeSequenceNumbers(const Database& db, const QString& classNumber,
                                const QString& kindCondition, int count) {
    // A count of zero or less touches no counter and returns an empty list.
    if (count <= 0)
        return {};
    const qint64 first = takeSequenceRange(db, classNumber, kindCondition, count);
    QStringList out;
    for (qint64 n = first; n < first + count; ++n)
        out << QString::number(n);
    return out;
}

// The upsert computes max(counter, titles + 1) + count and returns that total minus count. With 12
// titles, no counter row and count 3, it inserts 12+1+3=16 and returns 13, so 13, 14 and 15 are
// taken. A later call for 2 with 15 titles gives excluded 18 and stores greatest(16, 18−2)+2 = 18,
// returning 16. The five parameters fill the placeholders in text order.
qint64 takeSequenceRange(const Database& db, const QString& classNumber,
                         const QString& kindCondition, int count) {
    // The counter holds the next free number: the first taken is the larger of it and the
    // rule's number, and it moves on by count.
    const QVariant after = db.scalar(
        QStringLiteral("insert into [%1] ([中图分类], [下一号]) values (?, (%2) + 1 + ?) "
                       "on conflict ([中图分类]) do update set [下一号] = %3([%1].[下一号], "
                       "excluded.[下一号] - ?) + ? returning [下一号]")
            .arg(kSequenceCounter, titlesInClassSql(db, kindCondition),
                 db.dialect().greatestFunction()),
        {classNumber, classNumber, count, count, count});
    // An empty result becomes a DatabaseError on the counter table instead of a number.
    if (after.isNull())
        throw DatabaseError(QStringLiteral("no 种次号 taken"), kSequenceCounter);
    return after.toLongLong() - count;
}

QString callNumber(const QString& classNumber, const QString& sequence) {
    return classNumber + u'/' + sequence;
}

std::optional<ClassMatch> lookupClass(const Database& db, const QString& classText,
                                      const QString& kindCondition) {
    ClassMatch m;
    if (auto r =
            db.row(QStringLiteral("select [分类号],[分类名称] from [图书类型] where [分类号]=?"),
                   {classText})) {
        m.number = r->value(0).toString();
        m.name = r->value(1).toString();
    } else if (auto z =
                   db.row(QStringLiteral("select [ztcode],[ztname] from [ztfl] where [ztcode]=?"),
                          {classText})) {
        m.number = z->value(0).toString();
        m.name = z->value(1).toString();
    } else {
        // An unknown class returns nothing, and no 种次号 is worked out for it.
        return std::nullopt;
    }
    m.sequence = nextSequenceNumber(db, classText, kindCondition);
    m.callNumber = callNumber(classText, m.sequence);
    return m;
}

QString priceDigits(const QString& text) {
    QString out;
    // 25.50元,2册 gives 25.50; every full stop is kept, so 1.2.3 stays 1.2.3.
    for (const QChar c : text) {
        if (c == u',' || c == u';')
            break;
        if ((c >= u'0' && c <= u'9') || c == u'.')
            out += c;
    }
    return out;
}

QVariantMap recordMap(const QSqlRecord& record) {
    QVariantMap out;
    for (int i = 0; i < record.count(); ++i) {
        QString name = record.fieldName(i);
        // The column named id in any casing becomes ID, so callers look it up one way on either
        // engine.
        if (name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            name = QStringLiteral("ID");
        out.insert(name, record.value(i));
    }
    return out;
}

QList<QVariantMap> recallCandidates(const Database& db, RecallBy by, const QString& value,
                                    const QString& table) {
    // The table name is spliced into the SQL text, so only these two names are accepted; any other
    // gives an empty list without running a query.
    if (table != kBooks && table != QStringLiteral("书籍预编"))
        return {};
    const QString column =
        by == RecallBy::Isbn ? QStringLiteral("标准ISBN") : QStringLiteral("书籍名称");
    QList<QVariantMap> out;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("select * from [%1] where [%2]=? order by [ID]").arg(table, column),
                 {value}))
        out.append(recordMap(r));
    return out;
}

const QStringList& recalledColumns(RecallBy by) {
    static const QStringList tail{
        QStringLiteral("作者信息"), QStringLiteral("书籍价格"), QStringLiteral("中图分类"),
        QStringLiteral("分类名称"), QStringLiteral("出版社名"), QStringLiteral("出版地点"),
        QStringLiteral("出版日期"), QStringLiteral("书籍页码"), QStringLiteral("存放位置"),
        QStringLiteral("密级"),     QStringLiteral("当前本数"), QStringLiteral("书籍开本"),
        QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("书籍版次"),
        QStringLiteral("所属丛书"), QStringLiteral("印刷版面"), QStringLiteral("备注信息"),
        QStringLiteral("内容简介"), QStringLiteral("图片"),     QStringLiteral("bookimage"),
        QStringLiteral("索书号"),   QStringLiteral("种次号")};
    // Each list leaves out the column that was matched: an ISBN recall copies the title and the
    // tail, and a title recall copies the ISBN and the tail. The lists are built once.
    static const QStringList byIsbn = QStringList{QStringLiteral("书籍名称")} + tail;
    static const QStringList byTitle = QStringList{QStringLiteral("标准ISBN")} + tail;
    return by == RecallBy::Isbn ? byIsbn : byTitle;
}

QString recallQuestion(RecallBy by) {
    return by == RecallBy::Isbn
               ? QStringLiteral("检测到系统中已经存在相同的ISBN,是否调出相应信息？")
               : QStringLiteral("检测到系统中已经存在相同名称的书籍,是否调出相应信息？");
}

void applyRecall(QVariantMap& edited, const QVariantMap& source, RecallBy by) {
    for (const QString& column : recalledColumns(by))
        if (source.contains(column))
            edited.insert(column, source.value(column));
}

} // namespace cangshu
