/*
 * Removes the reservation rows that a condition picks and resets the books they held, all in one
 * transaction; the four public functions differ only in the conditions and values they pass to
 * release. release first touches the reserved books with a no-op update. It then returns to 在馆
 * those still 已被预定 that no remaining live reservation holds. The rows are deleted last, because
 * both updates find their books through a subquery on those same rows.
 */
#include "ReservationRelease.h"

namespace cangshu {

namespace {

// `picked` selects the rows to remove; `staying` (over the alias o, empty: none) the live
// reservations that keep a book reserved. Both are fixed text; the values are bound.
int release(Database& db, const QString& picked, const QVariantList& pickedValues,
            const QString& staying, const QVariantList& stayingValues) {
    const QString books = QStringLiteral("select [书籍索引] from [读者预定] where ") + picked;
    Transaction tx(db);
    // A no-op update that takes the write lock on each reserved book before any status is checked.
    db.execute(QStringLiteral("update [书籍资料] set [在馆状态]=[在馆状态] where "
                              "[在馆状态]='已被预定' and [ID] in (%1)")
                   .arg(books),
               pickedValues);
    QString held;
    // An empty staying condition, as releaseAllReservations passes, adds no exclusion, so every
    // book the picked rows name goes back to 在馆.
    if (!staying.isEmpty())
        held = QStringLiteral(" and not exists (select 1 from [读者预定] o where "
                              "o.[书籍索引]=[书籍资料].[ID] and (%1))")
                   .arg(staying);
    // The values follow the order of the placeholders: the picked values for the book subquery,
    // then the staying values for the exists clause.
    db.execute(QStringLiteral("update [书籍资料] set [在馆状态]='在馆' where "
                              "[在馆状态]='已被预定' and [ID] in (%1)%2")
                   .arg(books, held),
               pickedValues + stayingValues);
    const int removed =
        db.execute(QStringLiteral("delete from [读者预定] where ") + picked, pickedValues);
    tx.commit();
    return removed;
}

const QString kLive = QStringLiteral("o.[终止日期]>=? or o.[终止日期] is null");

} // namespace

int expireReservations(Database& db) {
    const QDate today = db.today();
    return release(db, QStringLiteral("[终止日期]<?"), {today}, kLive, {today});
}

bool releaseReservation(Database& db, qint64 key) {
    return release(db, QStringLiteral("[ID]=?"), {key},
                   QStringLiteral("o.[ID]<>? and (%1)").arg(kLive), {key, db.today()}) > 0;
}

bool releaseReaderReservation(Database& db, qint64 key, const QString& readerNumber) {
    return release(db, QStringLiteral("[ID]=? and [读者编号]=?"), {key, readerNumber},
                   QStringLiteral("o.[ID]<>? and (%1)").arg(kLive), {key, db.today()}) > 0;
}

int releaseAllReservations(Database& db) {
    return release(db, QStringLiteral("1=1"), {}, {}, {});
}

} // namespace cangshu
