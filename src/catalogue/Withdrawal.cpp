/*
 * Withdraws, deletes and re-shelves catalogue items, and backs a single-item withdrawal desk.
 * Withdrawal copies an item into the kind's withdrawal table before deleting it, and re-shelving
 * moves it back. Batch operations run in one transaction, lock each row before checking it, and
 * stop at the first item on open loan, naming its number when several were asked for. The column
 * lists for copying between the two tables are built at run time from the columns both tables
 * share. The desk keeps the row found by find() or choose(), and withdraw() acts only when the
 * typed number matches that row.
 */
#include "Withdrawal.h"

#include "BookList.h"
#include "core/RowWrite.h"

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

bool isKey(const QString& column) {
    return column.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
}

// "[a],[b],..." of the columns of `from` that `to` has too, minus the excluded ones.
QStringList sharedColumns(const Database& db, const QString& from, const QString& to,
                          const QStringList& excluded) {
    // Keeps the source table's column order and matches names case-insensitively; ID is always
    // left out, so the key is never copied.
    const QStringList target = db.columns(to);
    QStringList out;
    for (const QString& c : db.columns(from)) {
        if (isKey(c) || excluded.contains(c, Qt::CaseInsensitive))
            continue;
        if (target.contains(c, Qt::CaseInsensitive))
            out << u'[' + c + u']';
    }
    return out;
}

QVariantMap toMap(const QSqlRecord& r) {
    QVariantMap m;
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i), r.value(i));
    return m;
}

QVariant valueOf(const QVariantMap& row, const QString& column) {
    // Matching ignores case because field names come back as the engine spells them. An absent
    // column gives an invalid QVariant, which toLongLong turns into 0.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

} // namespace

// Any loan row for the item means it is out, and the earliest by 序号 is reported. The reader's name
// is joined in and, when known, follows the reader index in full-width brackets inside the kind's
// lentRefusal text. A kind without a loan table never refuses.
std::optional<QString> openLoanRefusal(const Database& db, const ItemKind& kind, qint64 id) {
    if (kind.loanTable.isEmpty())
        return std::nullopt;
    const auto loan = db.row(QStringLiteral("select l.[读者索引], r.[读者姓名] from [%1] l left "
                                            "join [读者资料] r on r.[读者编号]=l.[读者索引] "
                                            "where l.[%2]=? order by l.[序号] limit 1")
                                 .arg(kind.loanTable, kind.indexColumn),
                             {id});
    if (!loan)
        return std::nullopt;
    const QString name = loan->value(1).toString();
    return kind.messages.lentRefusal.arg(loan->value(0).toString(),
                                         name.isEmpty() ? QString() : u"（"_s + name + u"）"_s);
}

namespace {

// A refusal with the item's number before it, for an operation over several items.
QString numbered(const Database& db, const ItemKind& kind, qint64 id, const QString& refusal) {
    // An item already gone gives an empty number, leaving only the separator before the refusal.
    const QString number = db.scalar(QStringLiteral("select [%1] from [%2] where [ID]=?")
                                         .arg(kind.numberColumn, kind.itemTable),
                                     {id})
                               .toString();
    return number + QStringLiteral("：") + refusal;
}

// Deletes the rows, copying each into the withdrawal table first when a note is given.
WithdrawalResult removeItems(Database& db, const ItemKind& kind, const QList<qint64>& ids,
                             const WithdrawalNote* note, ProgressSink* progress) {
    QString insert;
    // The insert selects the shared columns, minus 选中, from the item row by ID and adds the note's
    // date, reason, remark and operator.
    if (note) {
        const QString list =
            sharedColumns(db, kind.itemTable, kind.withdrawalTable, {u"选中"_s}).join(u',');
        insert = QStringLiteral("insert into [%1] (%2,[注销日期],[注销原因],[备注],[操作员]) "
                                "select %2,?,?,?,? from [%3] where [ID]=?")
                     .arg(kind.withdrawalTable, list, kind.itemTable);
    }
    const QString remove = QStringLiteral("delete from [%1] where [ID]=?").arg(kind.itemTable);
    if (progress)
        progress->setRange(int(ids.size()));
    WithdrawalResult result;
    Transaction tx(db);
    for (qint64 id : ids) {
        // The row's lock first, so that no desk lends it between the check and the deletion.
        if (!lockRow(db, kind.itemTable, kind.keyColumn, id))
            continue; // gone meanwhile: nothing to withdraw
        // One item on loan ends the whole batch with a count of 0, returning before the commit
        // even for items already handled in this loop.
        if (const auto refusal = openLoanRefusal(db, kind, id)) {
            const QString message = ids.size() > 1 ? numbered(db, kind, id, *refusal) : *refusal;
            return {Outcome::refused(message), 0};
        }
        // The copy must come before the delete, since the insert reads the row about to be
        // removed.
        if (note)
            db.execute(insert, {note->date, note->reason, note->remark, note->operatorName, id});
        db.execute(remove, {id});
        ++result.withdrawn;
        if (progress) {
            progress->setLabel(QStringLiteral("系统正在执行删除操作... %1").arg(result.withdrawn));
            progress->setValue(result.withdrawn);
        }
    }
    tx.commit();
    return result;
}

} // namespace

WithdrawalResult withdrawItems(Database& db, const ItemKind& kind, const QList<qint64>& ids,
                               const WithdrawalNote& note, ProgressSink* progress) {
    return removeItems(db, kind, ids, &note, progress);
}

WithdrawalResult deleteItems(Database& db, const ItemKind& kind, const QList<qint64>& ids,
                             ProgressSink* progress) {
    return removeItems(db, kind, ids, nullptr, progress);
}

// Checks the marked items before a batch operation: each is locked in turn, rows gone meanwhile
// are skipped, and the first one on open loan is reported with its number.
std::optional<QString> markedOnLoanRefusal(Database& db, const ItemKind& kind) {
    if (kind.loanTable.isEmpty())
        return std::nullopt;
    for (qint64 id : markedIds(db, kind)) {
        if (!lockRow(db, kind.itemTable, kind.keyColumn, id))
            continue;
        if (const auto refusal = openLoanRefusal(db, kind, id))
            return numbered(db, kind, id, *refusal);
    }
    return std::nullopt;
}

WithdrawalResult reshelveItems(Database& db, const ItemKind& kind, const QList<qint64>& ids,
                               ProgressSink* progress) {
    const QString date = u"入库时间"_s;
    // The withdrawal row's shared columns go back into the item table, with today's date and 在馆 in
    // place of the stored date and status. The note columns are left out of the list.
    const QString list = sharedColumns(db, kind.withdrawalTable, kind.itemTable,
                                       {u"注销日期"_s, u"注销原因"_s, u"备注"_s, u"操作员"_s, date,
                                        kind.statusColumn})
                             .join(u',');
    const QString insert =
        QStringLiteral("insert into [%1] (%2,[%3],[%4]) select %2,?,? from "
                       "[%5] where [ID]=?")
            .arg(kind.itemTable, list, date, kind.statusColumn, kind.withdrawalTable);
    const QString remove =
        QStringLiteral("delete from [%1] where [ID]=?").arg(kind.withdrawalTable);
    const QDate today = db.today();
    if (progress)
        progress->setRange(int(ids.size()));
    WithdrawalResult result;
    Transaction tx(db);
    int n = 0;
    for (qint64 id : ids) {
        // Progress advances for every requested ID, including IDs skipped because their row is
        // gone.
        ++n;
        if (progress) {
            progress->setLabel(QStringLiteral("系统正在执行上架操作... %1").arg(n));
            progress->setValue(n);
        }
        // Locked first: a second workstation re-shelving the same row waits, then skips it.
        if (!lockRow(db, kind.withdrawalTable, u"ID"_s, id))
            continue;
        db.execute(insert, {today, u"在馆"_s, id});
        db.execute(remove, {id});
        ++result.withdrawn;
    }
    tx.commit();
    // withdrawn here counts the items re-shelved.
    result.outcome = Outcome::done(withdrawalTexts(kind).reshelved);
    return result;
}

Outcome deleteWithdrawalRecord(Database& db, const ItemKind& kind, qint64 id) {
    db.execute(QStringLiteral("delete from [%1] where [ID]=?").arg(kind.withdrawalTable), {id});
    return Outcome::done();
}

WithdrawalDesk::FindResult WithdrawalDesk::find(const QString& numberText) {
    // Any earlier find is cleared first, so a failed lookup leaves nothing for withdraw to act on.
    m_found.reset();
    const QList<QSqlRecord> rows =
        m_db.rows(QStringLiteral("select * from [%1] where [%2]=? order by [ID]")
                      .arg(m_kind.itemTable, m_kind.numberColumn),
                  {numberText.trimmed()});
    if (rows.isEmpty())
        return {Outcome::refused(m_kind.messages.notFoundByNumber, u"number"_s), {}, false};
    // Several rows sharing the number are chosen from, where the kind's desks choose too;
    // otherwise the first row is taken.
    if (rows.size() > 1 && m_kind.desks.chooser) {
        FindResult r;
        for (const QSqlRecord& row : rows)
            r.candidates << toMap(row);
        return r;
    }
    // A single row, or several rows for a kind whose desks do not choose, settles on the row with
    // the lowest ID.
    return settle(toMap(rows.first()));
}

WithdrawalDesk::FindResult WithdrawalDesk::choose(qint64 id) {
    m_found.reset();
    const auto row =
        m_db.row(QStringLiteral("select * from [%1] where [ID]=?").arg(m_kind.itemTable), {id});
    if (!row)
        return {Outcome::refused(m_kind.messages.notFoundByNumber, u"number"_s), {}, false};
    return settle(toMap(*row));
}

WithdrawalDesk::FindResult WithdrawalDesk::settle(const QVariantMap& row) {
    const qint64 id = valueOf(row, u"ID"_s).toLongLong();
    // An item on open loan is refused and not kept; otherwise it is kept, and the result reports
    // whether isBookOut sees it as out.
    if (const auto refusal = openLoanRefusal(m_db, m_kind, id))
        return {Outcome::refused(*refusal, u"number"_s), {}, false};
    m_found = row;
    return {Outcome::done(), {}, isBookOut(row, m_oneToOne, m_kind)};
}

bool WithdrawalDesk::holds(const QString& typedNumber) const {
    const QString typed = typedNumber.trimmed();
    // The typed number must be non-empty and equal to the found row's number; otherwise nothing is
    // held.
    return m_found && !typed.isEmpty() && typed == m_found->value(m_kind.numberColumn).toString();
}

Outcome WithdrawalDesk::withdraw(const QString& typedNumber, const WithdrawalNote& note) {
    const WithdrawalTexts& t = withdrawalTexts(m_kind);
    if (!holds(typedNumber))
        return Outcome::refused(t.nothingFound, u"number"_s);
    const qint64 id = valueOf(*m_found, u"ID"_s).toLongLong();
    const WithdrawalResult r = withdrawItems(m_db, m_kind, {id}, note);
    if (!r.outcome.ok)
        return Outcome::refused(r.outcome.message, u"number"_s);
    // The found row is dropped once the withdrawal ran without refusal, so the same item cannot be
    // withdrawn twice. A count of 0 means the row was gone by the time it was locked.
    m_found.reset();
    if (r.withdrawn == 0)
        return Outcome::refused(m_kind.messages.notFoundByNumber, u"number"_s);
    return Outcome::done(t.done);
}

} // namespace cangshu
