#include "LendingDesk.h"
#include "DeskReader.h"

#include "core/Invariant.h"

#include <QMultiHash>
#include <QSet>

namespace cangshu {

QString searchFocus(ItemSearch by) {
    return by == ItemSearch::ByNumber ? focus::item
           : by == ItemSearch::ByIsbn ? QStringLiteral("isbn")
                                      : QStringLiteral("title");
}

namespace {

// An empty item field passes the focus on in the order of the kind's fields (for books:
// number → ISBN → title → number).
QString nextFieldAfter(const DeskRules& desks, ItemSearch by) {
    const auto& fields = desks.search;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields.at(i).by == by)
            return searchFocus(fields.at((i + 1) % fields.size()).by);
    return focus::item;
}
} // namespace

LendingDesk::LendingDesk(Database& db, const ItemKind& kind, DeskSettings settings)
    : m_db(db), m_kind(kind), m_settings(std::move(settings)) {}

void LendingDesk::clear() {
    m_reader.reset();
    m_rules = LoanRules();
    m_onLoan = 0;
    m_pending.clear();
}

void LendingDesk::removePending(int index) {
    if (index >= 0 && index < m_pending.size())
        m_pending.removeAt(index);
}

Outcome LendingDesk::identifyReader(const QString& numberText) {
    clear();
    DeskReader found = vetDeskReader(m_db, m_kind, numberText, ExpiryRule::Checked);
    if (!found.check.passed())
        return found.check.outcome;
    m_reader = std::move(found.check.reader);
    m_onLoan = found.onLoan;
    m_rules = found.rules;
    return Outcome::done({}, focus::item);
}

LendingDesk::AddResult LendingDesk::addItem(ItemSearch by, const QString& text) {
    if (!m_reader)
        return {Outcome::refused(QStringLiteral("请先输入读者编号！"), focus::reader), {}};
    if (m_rules.maxItems <= m_onLoan + m_pending.size())
        return {limitReached(by), {}};
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) {
        const DeskSearchField* field = m_kind.desks.field(by);
        if (field && !field->emptyMessage.isEmpty())
            return {Outcome::refused(field->emptyMessage, searchFocus(by), Reason::EmptyField), {}};
        return {Outcome::refused({}, nextFieldAfter(m_kind.desks, by), Reason::EmptyField), {}};
    }
    QList<ItemRow> found = findItems(m_db, m_kind, by, wanted);
    if (found.isEmpty())
        return {Outcome::refused(by == ItemSearch::ByNumber ? m_kind.messages.notFoundByNumber
                                                            : m_kind.messages.notFound,
                                 searchFocus(by), Reason::NotFound),
                {}};
    if (found.size() > 1 && m_kind.desks.chooser)
        return {Outcome::refused({}, searchFocus(by)), found};
    return {addFound(found.first(), by), {}};
}

Outcome LendingDesk::addChosen(qint64 itemId) {
    if (!m_reader)
        return Outcome::refused(QStringLiteral("请先输入读者编号！"), focus::reader);
    if (m_rules.maxItems <= m_onLoan + m_pending.size())
        return limitReached(ItemSearch::ByNumber);
    const std::optional<ItemRow> item = findItemById(m_db, m_kind, itemId);
    if (!item)
        return Outcome::refused(m_kind.messages.notFoundByNumber, focus::item, Reason::NotFound);
    return addFound(*item, ItemSearch::ByNumber);
}

// A full reader goes back to the field used, or to the number field for kinds that keep the
// scanned text.
Outcome LendingDesk::limitReached(ItemSearch by) const {
    return Outcome::refused(m_kind.messages.limitReached,
                            m_kind.desks.keepsScannedText ? focus::item : searchFocus(by),
                            Reason::LimitReached);
}

bool LendingDesk::reservedForOther(qint64 itemId, QString* otherReader) const {
    // Items are looked at only for the reader identified first.
    CANGSHU_ASSERT(m_reader.has_value());
    if (m_kind.reservationTable.isEmpty())
        return false;
    const auto rows =
        m_db.rows(QStringLiteral("select [读者编号] from [%1] where [%2]=? order by [ID]")
                      .arg(m_kind.reservationTable, m_kind.indexColumn),
                  {itemId});
    for (const QSqlRecord& r : rows)
        if (r.value(0).toString() == m_reader->number)
            return false; // this reader's own reservation
    if (rows.isEmpty())
        return false;
    *otherReader = rows.first().value(0).toString();
    return true;
}

Outcome LendingDesk::checkAvailable(const ItemRow& item) const {
    if (!m_settings.oneToOne) {
        if (item.stock < 1)
            return Outcome::refused(m_kind.messages.noStock, focus::item, Reason::Unavailable);
        return Outcome::done();
    }
    if (item.status == QStringLiteral("在馆"))
        return Outcome::done();
    // Only kinds that keep reservations lend a reserved copy (to its reader).
    if (item.status == QStringLiteral("已被预定") && !m_kind.reservationTable.isEmpty()) {
        QString other;
        if (reservedForOther(item.id, &other))
            return Outcome::refused(m_kind.messages.reservedBy.arg(other), focus::item,
                                    Reason::Unavailable);
        return Outcome::done();
    }
    return Outcome::refused(m_kind.messages.notOnShelf, focus::item, Reason::Unavailable);
}

Outcome LendingDesk::addFound(const ItemRow& item, ItemSearch by) {
    const auto sameItem = std::count_if(m_pending.cbegin(), m_pending.cend(),
                                        [&](const PendingLoan& p) { return p.item.id == item.id; });
    if (sameItem > 0 && m_settings.oneToOne)
        return Outcome::refused(m_kind.messages.alreadyPending, searchFocus(by),
                                Reason::AlreadyListed);
    if (!m_settings.oneToOne && sameItem >= item.stock)
        return Outcome::refused(m_kind.messages.noStock, focus::item, Reason::Unavailable);
    Outcome available = checkAvailable(item);
    if (!available.ok) {
        available.focus = searchFocus(by);
        return available;
    }
    m_pending.append({item, m_db.today().addDays(m_rules.loanDays)});
    return Outcome::done({}, searchFocus(by));
}

QString LendingDesk::itemLabel(const ItemRow& item) const {
    return QStringLiteral("%1《%2》").arg(item.number, item.title);
}

// The statements of a commit, built from the pending list.
struct LendingDesk::Statements {
    QString insertLoans; // returns the item and the key of each new loan
    QVariantList loanValues;
    QString take; // returns the ID of each item taken
    QVariantList takeParams;
    QVariantList itemIds; // each listed item once
    QString takeReader;   // returns kReaderCheckColumns of the reader's row once held
    QString countLoans;   // the reader's loans of the kind
    QDate today;
};

LendingDesk::Statements LendingDesk::statements() const {
    const ItemKind& k = m_kind;
    Statements s;
    s.today = m_db.today();
    QStringList rows;
    for (const PendingLoan& p : std::as_const(m_pending)) {
        s.loanValues << m_reader->number << p.item.id << s.today << p.due
                     << m_settings.operatorName;
        if (k.renewable) {
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?, 0)");
            s.loanValues << m_rules.renewals;
        } else {
            rows << QStringLiteral("(?, ?, ?, ?, ?)");
        }
    }
    const QString columns =
        k.renewable ? QStringLiteral("[读者索引], [%1], [借阅日期], [应还日期], [操作员], "
                                     "[允许续借], [已经续借]")
                    : QStringLiteral("[读者索引], [%1], [借阅日期], [应还日期], [操作员]");
    s.insertLoans =
        QStringLiteral("insert into [%1] (%2) values %3 returning [%4], [序号]")
            .arg(k.loanTable, columns.arg(k.indexColumn), rows.join(u','), k.indexColumn);
    QList<qint64> ids;
    for (const PendingLoan& p : std::as_const(m_pending))
        ids << p.item.id;
    const ListedItems listed = listedItems(m_db, k, ids);
    s.itemIds = listed.rowParams;
    if (m_settings.oneToOne) {
        s.take = QStringLiteral("update [%1] set [%2]=?, [%3]=coalesce([%3],0)+1 "
                                "where %4 and [%2]=? returning [ID]")
                     .arg(k.itemTable, k.statusColumn, k.lendCountColumn, listed.rows);
        s.takeParams << QStringLiteral("借出") << listed.rowParams << QStringLiteral("在馆");
    } else {
        s.take = QStringLiteral("update [%1] set [%2]=[%2]-%4, [%3]=coalesce([%3],0)+%4 "
                                "where %5 and [%2]>=%4 returning [ID]")
                     .arg(k.itemTable, k.stockColumn, k.lendCountColumn, listed.times, listed.rows);
        s.takeParams << listed.timesParams << listed.timesParams << listed.rowParams
                     << listed.timesParams;
    }
    s.takeReader = QStringLiteral("update [读者资料] set [借阅次数]=coalesce([借阅次数],0)+1 "
                                  "where [读者编号]=? returning %1")
                       .arg(kReaderCheckColumns);
    s.countLoans = QStringLiteral("select count(*) from [%1] where [读者索引]=?").arg(k.loanTable);
    return s;
}

QString LendingDesk::reservationsGone(const QString& items) const {
    return QStringLiteral("delete from [%1] where [%2] in (%3)")
        .arg(m_kind.reservationTable, m_kind.indexColumn, items);
}

namespace {
QString placeholders(qsizetype n) {
    return QStringList(n, QStringLiteral("?")).join(u',');
}
} // namespace

std::optional<Outcome> LendingDesk::takeReader(const Statements& s) {
    const std::optional<QSqlRecord> holder = m_db.row(s.takeReader, {m_reader->number});
    if (!holder) {
        clear();
        return Outcome::refused(QStringLiteral("没有找到该读者编号！"), focus::reader);
    }
    const ReaderCheck again = checkReader(readerFromRecord(*holder), ExpiryRule::Checked, s.today);
    if (!again.passed()) {
        clear();
        return again.outcome;
    }
    return std::nullopt;
}

std::optional<Outcome> LendingDesk::settleUntaken(QSet<qint64>& taken, QVariantList* reserved) {
    const ItemKind& k = m_kind;
    QList<PendingLoan> byId = m_pending;
    std::stable_sort(byId.begin(), byId.end(), [](const PendingLoan& a, const PendingLoan& b) {
        return a.item.id < b.item.id;
    });
    for (const PendingLoan& p : std::as_const(byId)) {
        if (taken.contains(p.item.id))
            continue;
        if (m_settings.oneToOne && !k.reservationTable.isEmpty()) {
            // A reserved copy goes only to its reader (or to anyone when no reservation
            // holds it). The copy is taken first and its reservations read after, in a
            // statement of their own: only so does a reservation that another workstation
            // committed while this one waited for the copy count.
            const bool held =
                m_db.execute(QStringLiteral("update [%1] set [%2]=?, [%3]=coalesce([%3],0)+1 "
                                            "where [ID]=? and [%2]=?")
                                 .arg(k.itemTable, k.statusColumn, k.lendCountColumn),
                             {QStringLiteral("借出"), p.item.id, QStringLiteral("已被预定")}) == 1;
            QString other;
            if (held && reservedForOther(p.item.id, &other))
                return Outcome::refused(itemLabel(p.item) + QStringLiteral("：") +
                                            k.messages.reservedBy.arg(other),
                                        focus::item, Reason::Unavailable);
            if (held) {
                taken.insert(p.item.id);
                reserved->append(p.item.id);
                continue;
            }
        }
        const std::optional<ItemRow> now = findItemById(m_db, k, p.item.id);
        QString why = m_settings.oneToOne ? k.messages.notOnShelf : k.messages.noStock;
        if (!now) {
            why = k.messages.notFoundByNumber;
        } else {
            const Outcome check = checkAvailable(*now);
            if (!check.ok)
                why = check.message;
        }
        return Outcome::refused(itemLabel(p.item) + QStringLiteral("：") + why, focus::item,
                                Reason::Unavailable);
    }
    return std::nullopt;
}

Outcome LendingDesk::commit() {
    if (!m_reader)
        return Outcome::refused(QStringLiteral("请先输入读者编号！"), focus::reader);
    if (m_pending.isEmpty())
        return Outcome::refused(m_kind.messages.nothingPending, focus::item);

    const ItemKind& k = m_kind;
    const QString readerNumber = m_reader->number;
    const bool keepsReservations = !k.reservationTable.isEmpty();
    const Statements s = statements();
    QMultiHash<qint64, qint64> keys; // item -> loan
    QSet<qint64> taken;
    QVariantList reserved; // copies taken from their reservation
    {
        Transaction tx(m_db);
        int onLoan = 0;
        if (m_db.isPostgres()) {
            // On a server every row another desk may want is held from its statement to the
            // commit, and the desk waits between statements for its turn on a core, so the
            // transaction is kept to two statements: the reader first (every desk serving that
            // reader waits for the row), then in one statement the loans, the items (in ID
            // order, as every desk takes them), the lent items' reservations and the count of
            // the reader's loans. The count's snapshot is taken once the reader's row is held,
            // so it sees the loans of a desk that lent to the reader meanwhile; it does not see
            // the loans of its own statement, which are added.
            if (const auto refused = takeReader(s))
                return *refused;
            QString gone;
            if (keepsReservations)
                gone = QStringLiteral(", [预定已借] as (%1)")
                           .arg(reservationsGone(QStringLiteral("select [ID] from [取走]")));
            for (const QSqlRecord& r :
                 m_db.rows(QStringLiteral("with [新借] as (%1), [取走] as (%2)%3 select "
                                          "n.[%4], n.[序号], exists (select 1 from [取走] t "
                                          "where t.[ID]=n.[%4]), (%5) from [新借] n")
                               .arg(s.insertLoans, s.take, gone, k.indexColumn, s.countLoans),
                           s.loanValues + s.takeParams + QVariantList{readerNumber})) {
                keys.insert(r.value(0).toLongLong(), r.value(1).toLongLong());
                if (r.value(2).toBool())
                    taken.insert(r.value(0).toLongLong());
                onLoan = r.value(3).toInt();
            }
            onLoan += int(m_pending.size());
            if (const auto refused = settleUntaken(taken, &reserved))
                return *refused;
            if (!reserved.isEmpty())
                m_db.execute(reservationsGone(placeholders(reserved.size())), reserved);
        } else {
            // The loans come first, their keys read back by item: new rows, which no other
            // desk waits for. That first statement is a write, so on an engine that locks the
            // whole file the checks below see what other desks committed. Then the items in
            // ID order, as every desk takes them, their reservations, and the reader last:
            // its row is the one every desk serving that reader waits for. The loans are
            // counted once it is held.
            for (const QSqlRecord& r : m_db.rows(s.insertLoans, s.loanValues))
                keys.insert(r.value(0).toLongLong(), r.value(1).toLongLong());
            for (const QSqlRecord& r : m_db.rows(s.take, s.takeParams))
                taken.insert(r.value(0).toLongLong());
            if (const auto refused = settleUntaken(taken, &reserved))
                return *refused;
            if (keepsReservations)
                m_db.execute(reservationsGone(placeholders(s.itemIds.size())), s.itemIds);
            if (const auto refused = takeReader(s))
                return *refused;
            onLoan = m_db.scalar(s.countLoans, {readerNumber}, 0).toInt();
        }
        if (m_rules.maxItems < onLoan)
            return limitReached(ItemSearch::ByNumber);
        tx.commit();
    }
    QList<LoanRecord> written;
    for (const PendingLoan& p : std::as_const(m_pending)) {
        // Copies of one title share an item: each takes one of its loans.
        const auto it = keys.find(p.item.id);
        written << LoanRecord{it == keys.end() ? 0 : *it, p.item, s.today, p.due};
        if (it != keys.end())
            keys.erase(it);
    }
    m_lastLoans = written;
    clear();
    return Outcome::done(k.messages.lent);
}

} // namespace cangshu
