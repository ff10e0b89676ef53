/*
 * Runs the return counter for one item kind, in the mode set by DeskSettings.returnMode. In
 * list-all mode, any entered item leads to its first borrower, and all of that reader's open loans
 * are listed, ticked. In card-then-book mode (0), the reader comes first, and each item number
 * adds that reader's loans of it. Every line is priced by computeFee from the reader's rules and
 * today's date. commit deletes the ticked loans, writes them to the history table and puts the
 * items back, all in one transaction, then clears the desk.
 */
#include "ReturnDesk.h"
#include "DeskReader.h"

namespace cangshu {

ReturnDesk::ReturnDesk(Database& db, const ItemKind& kind, DeskSettings settings)
    : m_db(db), m_kind(kind), m_settings(std::move(settings)) {}

// m_lastReturned survives, so the last return can still be shown after clearing.
void ReturnDesk::clear() {
    m_reader.reset();
    m_rules = LoanRules();
    m_onLoan = 0;
    m_lines.clear();
}

// Reads the reader's open loans, optionally only those of one item row, in loan-key order, and
// prices each as if it were returned today. m_rules must already hold this reader's rules, because
// the fee uses them.
QList<ReturnLine> ReturnDesk::loansOf(const QString& readerNumber,
                                      std::optional<qint64> itemId) const {
    const ItemKind& k = m_kind;
    QString sql =
        QStringLiteral("select %1, l.[序号], l.[借阅日期], l.[应还日期] from [%2] b, [%3] l "
                       "where b.[ID]=l.[%4] and l.[读者索引]=?")
            .arg(itemColumns(k, QStringLiteral("b")), k.itemTable, k.loanTable, k.indexColumn);
    QVariantList params{readerNumber};
    if (itemId) {
        sql += QStringLiteral(" and l.[%1]=?").arg(k.indexColumn);
        params << *itemId;
    }
    sql += QStringLiteral(" order by l.[序号]");
    const QDate today = m_db.today();
    QList<ReturnLine> out;
    for (const QSqlRecord& r : m_db.rows(sql, params)) {
        ReturnLine line;
        line.loanKey = r.value(QStringLiteral("序号")).toLongLong();
        line.item = itemFromRecord(k, r);
        line.lentOn = r.value(QStringLiteral("借阅日期")).toDate();
        line.due = r.value(QStringLiteral("应还日期")).toDate();
        // This fee is only a preview for the list and totals; commit prices every loan again from
        // the row it deletes.
        line.fee = computeFee(line.lentOn, line.due, today, m_rules.dailyRent, m_rules.overdueFine);
        out << line;
    }
    return out;
}

Outcome ReturnDesk::identifyReader(const QString& numberText) {
    clear();
    // ExpiryRule::Ignored: a reader with an expired card can still return.
    DeskReader found = vetDeskReader(m_db, m_kind, numberText, ExpiryRule::Ignored);
    if (!found.check.passed())
        return found.check.outcome;
    m_reader = std::move(found.check.reader);
    m_rules = found.rules;
    m_onLoan = found.onLoan;
    // The reader stays in m_reader even though refused, but the list stays empty.
    if (m_onLoan == 0)
        return Outcome::refused(m_kind.messages.noOpenLoans, focus::reader, Reason::NothingOnLoan);
    // In card-then-book mode the list starts empty and grows one entered item at a time.
    if (m_settings.returnMode != 0)
        m_lines = loansOf(m_reader->number, std::nullopt);
    return Outcome::done({}, focus::item);
}

ReturnDesk::EntryResult ReturnDesk::enterItem(const QString& numberText) {
    const QString number = numberText.trimmed();
    // Only card-then-book mode needs the reader first; list-all mode finds the reader from the
    // item.
    if (m_settings.returnMode == 0 && !m_reader)
        return {Outcome::refused(QStringLiteral("请先输入读者编号！"), focus::reader), {}};
    const QList<ItemRow> found = findItems(m_db, m_kind, ItemSearch::ByNumber, number);
    if (m_settings.returnMode == 0) {
        if (found.isEmpty())
            return {
                Outcome::refused(m_kind.messages.notFoundByNumber, focus::item, Reason::NotFound),
                {}};
        // Card then book: the reader's loans of every row with that number.
        QList<ReturnLine> add;
        // Every catalogue row with that number contributes, since one number can match several
        // rows.
        for (const ItemRow& item : found)
            add << loansOf(m_reader->number, item.id);
        int fresh = 0;
        // Loans already listed are skipped by loan key. Scanning the same book twice adds nothing,
        // and the second scan is refused with alreadyListed.
        for (const ReturnLine& line : std::as_const(add)) {
            const bool listed =
                std::any_of(m_lines.cbegin(), m_lines.cend(),
                            [&](const ReturnLine& l) { return l.loanKey == line.loanKey; });
            if (!listed) {
                m_lines << line;
                ++fresh;
            }
        }
        if (!add.isEmpty() && fresh == 0)
            return {
                Outcome::refused(m_kind.messages.alreadyListed, focus::item, Reason::AlreadyListed),
                {}};
        // Lent to another reader, it adds nothing; lent to nobody, the operator is told.
        if (add.isEmpty() && firstBorrower(found).isNull())
            return {Outcome::refused(m_kind.messages.notOnLoan, focus::item, Reason::NotOnLoan),
                    {}};
        return {Outcome::done({}, focus::item), {}};
    }
    // Kinds without a choice take the first loan of any row with that number.
    if (!m_kind.desks.chooser)
        return {listLoansOf(found), {}};
    if (found.isEmpty())
        return {Outcome::refused(m_kind.messages.notFoundByNumber, focus::item, Reason::NotFound),
                {}};
    // Several rows come back as candidates, with an empty message. The window lets the operator
    // pick one and continues with enterChosen.
    if (found.size() > 1)
        return {Outcome::refused({}, focus::item), found};
    return {listLoansOf({found.first()}), {}};
}

Outcome ReturnDesk::enterChosen(qint64 itemId) {
    const std::optional<ItemRow> item = findItemById(m_db, m_kind, itemId);
    if (!item)
        return Outcome::refused(m_kind.messages.notFoundByNumber, focus::item, Reason::NotFound);
    if (m_settings.returnMode == 0) {
        if (!m_reader)
            return Outcome::refused(QStringLiteral("请先输入读者编号！"), focus::reader);
        // This searches by number again, so every row sharing the chosen row's number adds its
        // loans, not only the chosen ID.
        return enterItem(item->number).outcome;
    }
    return listLoansOf({*item});
}

Outcome ReturnDesk::enterLoanOf(qint64 itemId) {
    const std::optional<ItemRow> item = findItemById(m_db, m_kind, itemId);
    if (!item)
        return Outcome::refused(m_kind.messages.notFoundByNumber, focus::item, Reason::NotFound);
    const QVariant borrower = firstBorrower({*item});
    if (borrower.isNull())
        return Outcome::refused(m_kind.messages.notOnLoan, focus::item, Reason::NotOnLoan);
    if (m_settings.returnMode == 0) {
        // Switches the desk to the item's borrower, which clears any current list, then adds that
        // item's loans as if it had been scanned.
        const Outcome reader = identifyReader(borrower.toString());
        if (!reader.ok)
            return reader;
        return enterChosen(itemId);
    }
    return listLoansOf({*item});
}

// Picks the loan with the lowest 序号 among all the given items. An empty list gives null without
// querying.
QVariant ReturnDesk::firstBorrower(const QList<ItemRow>& items) const {
    if (items.isEmpty())
        return {};
    QStringList marks;
    QVariantList ids;
    for (const ItemRow& item : items) {
        marks << QStringLiteral("?");
        ids << item.id;
    }
    return m_db.scalar(QStringLiteral("select [读者索引] from [%1] where [%2] in (%3) "
                                      "order by [序号] limit 1")
                           .arg(m_kind.loanTable, m_kind.indexColumn, marks.join(u',')),
                       ids);
}

Outcome ReturnDesk::listLoansOf(const QList<ItemRow>& items) {
    const QVariant borrower = firstBorrower(items);
    if (borrower.isNull())
        return Outcome::refused(m_kind.messages.notOnLoan, focus::item, Reason::NotOnLoan);
    // identifyReader clears the desk, so in list-all mode each entered item replaces whichever
    // reader was shown before.
    return identifyReader(borrower.toString());
}

void ReturnDesk::setTicked(int index, bool ticked) {
    if (index >= 0 && index < m_lines.size())
        m_lines[index].ticked = ticked;
}

void ReturnDesk::tickAll(bool ticked) {
    for (ReturnLine& l : m_lines)
        l.ticked = ticked;
}

// Only ticked lines count; unticking a line drops its fine and rent from both sums.
ReturnTotals ReturnDesk::totals() const {
    ReturnTotals t;
    for (const ReturnLine& l : m_lines) {
        if (!l.ticked)
            continue;
        t.fines += l.fee.fine;
        t.rents += l.fee.rent;
    }
    return t;
}

Outcome ReturnDesk::commit() {
    if (!m_reader)
        return Outcome::refused(m_kind.messages.returnNoReader, focus::reader);
    if (m_lines.isEmpty())
        return Outcome::refused(m_kind.messages.returnEmptyList, focus::reader);
    QList<ReturnLine> ticked;
    for (const ReturnLine& l : std::as_const(m_lines))
        if (l.ticked)
            ticked << l;
    if (ticked.isEmpty())
        return Outcome::refused(m_kind.messages.returnNoneTicked);

    const ItemKind& k = m_kind;
    const QString readerNumber = m_reader->number;
    const QDate today = m_db.today();
    {
        Transaction tx(m_db);
        // The loans are taken and read back in one statement, so the fees come from the rows
        // as they are now (a renewal at another desk moved a due date); a loan that is gone
        // rolls it all back.
        QVariantList params{readerNumber};
        for (const ReturnLine& l : std::as_const(ticked))
            params << l.loanKey;
        QHash<qint64, QSqlRecord> taken;
        // The delete matches only this reader's rows. A loan that another desk returned or handed
        // over is missing from taken, and the check below catches it.
        for (const QSqlRecord& r : m_db.rows(
                 QStringLiteral("delete from [%1] where [读者索引]=? and [序号] in (%2) "
                                "returning [序号], [借阅日期], [应还日期]")
                     .arg(k.loanTable, QStringList(ticked.size(), QStringLiteral("?")).join(u',')),
                 params))
            taken.insert(r.value(0).toLongLong(), r);
        QStringList rows;
        QVariantList values;
        for (ReturnLine& l : ticked) {
            const auto loan = taken.constFind(l.loanKey);
            // Returning here skips tx.commit(), so none of the deletions are kept.
            if (loan == taken.constEnd())
                return Outcome::refused(
                    QStringLiteral("%1《%2》：%3")
                        .arg(l.item.number, l.item.title, k.messages.alreadyReturned),
                    focus::reader, Reason::Gone);
            l.lentOn = loan->value(1).toDate();
            l.due = loan->value(2).toDate();
            l.fee = computeFee(l.lentOn, l.due, today, m_rules.dailyRent, m_rules.overdueFine);
            // The values follow the insert's column order: reader, item index, lent date, return
            // date and days lent. Charged kinds then add rent, overdue text and fine, and every
            // row ends with the operator. That gives 9 placeholders for charged kinds and 6
            // otherwise.
            values << readerNumber << l.item.id << l.lentOn << today << l.fee.daysLent;
            if (k.charged) {
                rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
                values << l.fee.rent.toVariant() << l.fee.overdueText() << l.fee.fine.toVariant();
            } else {
                rows << QStringLiteral("(?, ?, ?, ?, ?, ?)");
            }
            values << m_settings.operatorName;
        }
        const QString history =
            QStringLiteral("insert into [%1] ([读者索引], [%2], [借阅日期], [归还日期], "
                           "[借出天数], %3[操作员]) values %4")
                .arg(k.historyTable, k.indexColumn,
                     k.charged ? QStringLiteral("[租金金额], [超期天数], [罚款金额], ") : QString(),
                     rows.join(QStringLiteral(", ")));
        // The items go back last and in one statement, held the shortest time; they are
        // locked in ID order, as every desk takes them, so desks cannot deadlock.
        QList<qint64> items;
        for (const ReturnLine& l : std::as_const(ticked))
            items << l.item.id;
        const ListedItems listed = listedItems(m_db, k, items);
        QString putBack;
        QVariantList putBackParams;
        // With one row per copy, each row's status is set to 在馆; otherwise the stock column of
        // each row is raised by listed.times.
        if (m_settings.oneToOne) {
            putBack = QStringLiteral("update [%1] set [%2]=? where %3")
                          .arg(k.itemTable, k.statusColumn, listed.rows);
            putBackParams = QVariantList{QStringLiteral("在馆")} + listed.rowParams;
        } else {
            putBack = QStringLiteral("update [%1] set [%2]=coalesce([%2],0)+%3 where %4")
                          .arg(k.itemTable, k.stockColumn, listed.times, listed.rows);
            putBackParams = listed.timesParams + listed.rowParams;
        }
        // The history insert becomes a CTE of the item update. Its parameters are bound first, in
        // placeholder order, followed by those of the update.
        if (m_db.isPostgres()) {
            // On a server the history and the items go in one round trip.
            m_db.execute(QStringLiteral("with [归还记录] as (%1) %2").arg(history, putBack),
                         values + putBackParams);
        } else {
            m_db.execute(history, values);
            m_db.execute(putBack, putBackParams);
        }
        tx.commit();
    }
    // These lines carry the dates and fees recomputed at commit, not the previewed ones.
    m_lastReturned = ticked;
    clear();
    return Outcome::done(k.messages.returned);
}

} // namespace cangshu
