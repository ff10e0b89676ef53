/*
 * Reads, checks, adds, changes and deletes the articles of a periodical issue. Each article is
 * kept as a map from the six names of columns() to text. Every query builds its column list from
 * columns(), and reads take the values back by position. change writes only the columns that
 * differ from what was read, inside a transaction.
 */
#include "PeriodicalContents.h"

#include "core/RowWrite.h"

namespace cangshu::contents {

using namespace Qt::StringLiterals;

const QStringList& columns() {
    static const QStringList names{u"期刊名称"_s, u"期刊刊次"_s, u"标题"_s,
                                   u"关键词"_s,   u"作者"_s,     u"备注"_s};
    return names;
}

Outcome check(const Article& article) {
    const std::pair<const char16_t*, const char16_t*> required[] = {
        {u"期刊名称", u"请输入期刊名称！"},
        {u"期刊刊次", u"请输入期刊刊次！"},
        {u"标题", u"请输入期刊标题！"}};
    // Required columns are checked in this order. The first blank one, spaces counting as blank,
    // is refused with that column as the focus.
    for (const auto& [column, message] : required) {
        const QString name = QString::fromUtf16(column);
        if (article.value(name).toString().trimmed().isEmpty())
            return Outcome::refused(QString::fromUtf16(message), name);
    }
    return Outcome::done();
}

Article newArticle(const QString& periodical, const QString& issue) {
    Article a;
    for (const QString& c : columns())
        a.insert(c, QString());
    a.insert(u"期刊名称"_s, periodical);
    a.insert(u"期刊刊次"_s, issue);
    return a;
}

QList<Article> ofIssue(const Database& db, const QString& periodical, const QString& issue,
                       int limit) {
    QStringList bracketed;
    for (const QString& c : columns())
        bracketed << u'[' + c + u']';
    QList<Article> out;
    // The limit is bound as a parameter, and rows come in ID order.
    for (const QSqlRecord& r : db.rows(
             u"select %1 from [%2] where [期刊名称]=? and [期刊刊次]=? order by [ID] limit ?"_s.arg(
                 bracketed.join(u','), kTable),
             {periodical, issue, limit})) {
        Article a;
        for (int i = 0; i < columns().size(); ++i)
            a.insert(columns().at(i), r.value(i).toString());
        out << a;
    }
    return out;
}

std::optional<Article> read(const Database& db, qint64 id) {
    QStringList bracketed;
    for (const QString& c : columns())
        bracketed << u'[' + c + u']';
    const auto r =
        db.row(u"select %1 from [%2] where [ID]=?"_s.arg(bracketed.join(u','), kTable), {id});
    if (!r)
        return std::nullopt;
    Article a;
    for (int i = 0; i < columns().size(); ++i)
        a.insert(columns().at(i), r->value(i).toString());
    return a;
}

qint64 add(const Database& db, const Article& article) {
    QStringList bracketed, marks;
    QVariantList values;
    for (const QString& c : columns()) {
        bracketed << u'[' + c + u']';
        marks << u"?"_s;
        // A column missing from the map is written as an empty string.
        values << article.value(c).toString();
    }
    return db.insert(
        u"insert into [%1] (%2) values (%3)"_s.arg(kTable, bracketed.join(u','), marks.join(u',')),
        values, u"ID"_s);
}

Outcome change(Database& db, qint64 id, const Article& read, const Article& edited) {
    QVariantMap changes;
    // Only columns of columns() that differ between read and edited are written; when none differ,
    // nothing is touched. Any result but Done refuses with kChangedMeanwhile and leaves the
    // transaction uncommitted.
    for (const QString& c : changedColumns(read, edited))
        if (columns().contains(c))
            changes.insert(c, edited.value(c).toString());
    if (changes.isEmpty())
        return Outcome::done();
    Transaction tx(db);
    const RowUpdate r = updateChangedColumns(db, kTable, u"ID"_s, id, read, changes);
    if (r != RowUpdate::Done)
        return Outcome::refused(kChangedMeanwhile);
    tx.commit();
    return Outcome::done();
}

void remove(const Database& db, qint64 id) {
    db.execute(u"delete from [%1] where [ID]=?"_s.arg(kTable), {id});
}

} // namespace cangshu::contents
