/*
 * Supports editing a row that another workstation may change at the same time. sameValue compares
 * two values as an editor sees them, and changedColumns uses it to list the edited columns.
 * updateChangedColumns locks the row through lockRow and rereads only those columns. It refuses
 * when any of them differs from what the editor read, and otherwise writes only them.
 */
#include "RowWrite.h"

#include "Money.h"

#include <QDate>
#include <QDateTime>

namespace cangshu {

namespace {

bool isBlank(const QVariant& v) {
    // Blank means null, a string of only whitespace, or an empty byte array; a column missing from
    // a map reads as an invalid QVariant, which is null and so counts as blank.
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) ||
           (v.typeId() == QMetaType::QByteArray && v.toByteArray().isEmpty());
}

// Dates come back as text on SQLite and as dates on PostgreSQL.
QString dayText(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODate);
    return v.toString().trimmed();
}

std::optional<QString> truth(const QVariant& v) {
    // Accepts only a real bool or the text true or false in any case; other text such as "1"
    // yields nothing, and the caller falls through to the text comparison.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("true"))
        return QStringLiteral("1");
    if (t == QLatin1String("false"))
        return QStringLiteral("0");
    return std::nullopt;
}

} // namespace

bool lockRow(const Database& db, const QString& table, const QString& keyColumn,
             const QVariant& key) {
    return db.execute(
               QStringLiteral("update [%1] set [%2]=[%2] where [%2]=?").arg(table, keyColumn),
               {key}) > 0;
}

bool sameValue(const QVariant& a, const QVariant& b) {
    // When either side is blank, they are equal only if both are blank, so null and "  " agree but
    // null and "0" do not.
    if (isBlank(a) || isBlank(b))
        return isBlank(a) && isBlank(b);
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool) {
        const auto ta = truth(a), tb = truth(b);
        if (ta && tb)
            return *ta == *tb;
    }
    const QString ta = dayText(a), tb = dayText(b);
    if (ta == tb)
        return true;
    // Numbers come last: a Double is first turned into text through Money::fromVariant, then both
    // sides go through Money::parse, and they agree only when both parse and compare equal.
    const auto na =
        Money::parse(a.typeId() == QMetaType::Double ? Money::fromVariant(a).toString() : ta);
    const auto nb =
        Money::parse(b.typeId() == QMetaType::Double ? Money::fromVariant(b).toString() : tb);
    return na && nb && *na == *nb;
}

QStringList changedColumns(const QVariantMap& read, const QVariantMap& edited) {
    QStringList out;
    for (auto it = edited.cbegin(); it != edited.cend(); ++it)
        if (!sameValue(read.value(it.key()), it.value()))
            out << it.key();
    return out;
}

RowUpdate updateChangedColumns(const Database& db, const QString& table, const QString& keyColumn,
                               const QVariant& key, const QVariantMap& read,
                               const QVariantMap& changes) {
    // The lock comes first, so the reread below sees the row as it will stay until the commit;
    // with no changes the call still tells Gone from Done.
    if (!lockRow(db, table, keyColumn, key))
        return RowUpdate::Gone;
    if (changes.isEmpty())
        return RowUpdate::Done;
    QStringList selected, sets;
    QVariantList params;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        selected << u'[' + it.key() + u']';
        sets << u'[' + it.key() + QStringLiteral("]=?");
        params << it.value();
    }
    const auto now = db.row(QStringLiteral("select %1 from [%2] where [%3]=?")
                                .arg(selected.join(u','), table, keyColumn),
                            {key});
    if (!now)
        return RowUpdate::Gone;
    int i = 0;
    // changes is a QVariantMap and is iterated in key order both times, so column i of the reread
    // is the i-th key; the reread is compared with read, not with the new values.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it, ++i)
        if (!sameValue(now->value(i), read.value(it.key())))
            return RowUpdate::ChangedMeanwhile;
    // The key goes last, to bind the where placeholder after the set values.
    params << key;
    db.execute(
        QStringLiteral("update [%1] set %2 where [%3]=?").arg(table, sets.join(u','), keyColumn),
        params);
    return RowUpdate::Done;
}

} // namespace cangshu
