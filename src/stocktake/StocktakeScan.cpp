/*
 * Decides what a scanned item number means within one stocktake, counts the copy, stores the scan
 * and keeps the stocktake's figures, either for a single scan in its own transaction or for many
 * queued in a caller's transaction. Both scan() and scanQueued() go through decide(), which locks
 * the stocktake's rows for the number, tries to count a copy with a conditional update and
 * otherwise classifies the number; withLoan() turns a counted or exhausted item into a loan
 * outcome. store() then writes or queues a 清点记录 row, and addToFigures() updates 馆藏清点 last.
 * Prepared statements are cached by SQL text in Statements and reused from scan to scan, and
 * m_firstInTransaction tells decide() whether SQLite still needs its first write.
 */
#include "StocktakeScan.h"

#include "core/BatchInsert.h"

#include <QSysInfo>
#include <algorithm>
#include <map>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// One list backs both directions of the mapping, so scanOutcomeText and scanOutcomeOf stay inverse
// to each other. The function-local static is built once, on first use.
const QList<std::pair<ScanOutcome, QString>>& outcomeTexts() {
    static const QList<std::pair<ScanOutcome, QString>> texts{
        {ScanOutcome::Counted, u"已清点"_s},
        {ScanOutcome::LentCounted, u"借出未还"_s},
        {ScanOutcome::Misplaced, u"位置不符"_s},
        {ScanOutcome::Unknown, u"无此编号"_s},
        {ScanOutcome::Repeated, u"已清点过"_s}};
    return texts;
}

// Column names of 清点记录, in the order store() builds its values list. The two lists must stay
// aligned position by position, fourteen entries each.
const QStringList kScanColumns{u"清点ID"_s,   u"工作站"_s, u"批次"_s,     u"行号"_s,     u"条码"_s,
                               u"结果"_s,     u"类别"_s,   u"项目索引"_s, u"清点项目"_s, u"计数"_s,
                               u"读者编号"_s, u"说明"_s,   u"清点时间"_s, u"操作员"_s};

// A key of zero or less means "none found" in Found, so it is stored as SQL null rather than 0.
// For example, a Misplaced scan has no stocktake row, so its row column is null.
QVariant keyOrNull(qint64 key) {
    return key > 0 ? QVariant(key) : QVariant();
}

// "总馆 / 二楼书库": where an item out of scope stands.
QString placeOf(const QString& holding, const QString& shelf) {
    QStringList parts;
    for (const QString& p : {holding, shelf})
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    // Blank or whitespace-only parts are dropped and the rest are trimmed. Holding "总馆 " with an
    // empty shelf gives "总馆"; when both are blank, the fixed no-place text is returned.
    return parts.isEmpty() ? u"（无位置）"_s : parts.join(u" / "_s);
}

// Lets the item lookup in decide() select a literal null where a kind has no holding or location
// column, so the result always has its four columns in fixed positions.
QString columnOrNull(const QString& column) {
    return column.isEmpty() ? u"null"_s : u'[' + column + u']';
}

} // namespace

// Linear search of outcomeTexts(); returns an empty string if no entry matches.
QString scanOutcomeText(ScanOutcome outcome) {
    for (const auto& [o, text] : outcomeTexts())
        if (o == outcome)
            return text;
    return {};
}

// Exact match on the stored text; any other text gives nullopt.
std::optional<ScanOutcome> scanOutcomeOf(const QString& text) {
    for (const auto& [o, t] : outcomeTexts())
        if (t == text)
            return o;
    return std::nullopt;
}

// An empty host name falls back to a fixed name, and a longer one is cut to its first 100
// characters.
QString thisWorkstation() {
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? u"本机"_s : name.left(100);
}

// What a scan settled on: the stocktake's row for the item (none for an item out of scope)
// and the loan found.
struct StocktakeScanner::Found {
    // Zero for row or item means none; store() turns zeros into nulls through keyOrNull.
    qint64 row = 0;
    const ItemKind* kind = nullptr;
    qint64 item = 0;
    // The reader index of the open loan, filled only by withLoan(); empty otherwise.
    QString reader;
};

// The statements a scan runs, prepared on first use and kept for the next scan.
struct StocktakeScanner::Statements {
    explicit Statements(const Database& db) : db(db) {}
    // Keyed by the SQL text itself, so statements built with .arg() for different item kinds each
    // get their own entry. operator[] inserts an empty pointer on first sight, and that entry is
    // then prepared.
    PreparedStatement& get(const QString& sql) {
        std::unique_ptr<PreparedStatement>& s = bySql[sql];
        if (!s)
            s = std::make_unique<PreparedStatement>(db, sql);
        return *s;
    }
    const Database& db;
    std::map<QString, std::unique_ptr<PreparedStatement>> bySql;
    // Created by store() on the first queued scan and kept for the scanner's lifetime;
    // flushScans() and discardQueued() act on it only once it exists.
    std::unique_ptr<BatchInsert> queued;
};

StocktakeScanner::StocktakeScanner(Database& db, StocktakeInfo stocktake, QString workstation,
                                   QString operatorName)
    : m_db(db), m_stocktake(std::move(stocktake)), m_workstation(std::move(workstation)),
      m_operator(std::move(operatorName)), m_statements(std::make_unique<Statements>(db)) {}

StocktakeScanner::~StocktakeScanner() = default;

// Returns the scan's outcome and fills *out with what store() needs. It writes counts to 清点项目 but
// neither stores the scan nor touches the figures. Order: lock, fast path for 一对一 on SQLite,
// expected rows by number, otherwise a catalogue lookup kind by kind, then one conditional count
// per candidate.
ScanResult StocktakeScanner::decide(const QString& number, Found* out) {
    Statements& st = *m_statements;
    const qint64 id = m_stocktake.id;
    ScanResult r;
    r.number = number;
    // The rows first, before anything is read: another workstation scanning the same number
    // waits here until this scan is stored, then sees it. SQLite locks the whole database
    // with a transaction's first write, so there only a transaction's first scan needs it.
    const bool rowLocks = m_db.isPostgres();
    if (rowLocks || m_firstInTransaction)
        st.get(u"update [清点项目] set [已清点]=[已清点] where [清点ID]=? and [编号]=?"_s)
            .execute({id, number});
    // Cleared after the first call, so later decide() calls in the same SQLite transaction skip
    // the no-op update; scan() and beginQueued() set it again.
    m_firstInTransaction = false;

    struct Candidate {
        qint64 row;
        const ItemKind* kind;
        qint64 item;
        int counted;
        QString title;
    };
    QList<Candidate> candidates;
    // Rows whose 类别 names no known kind are skipped. finish() releases the query so the cached
    // statement can run again.
    const auto read = [&](QSqlQuery& q) {
        while (q.next())
            if (const ItemKind* k = ItemKind::named(q.value(1).toString()))
                candidates.append({q.value(0).toLongLong(), k, q.value(2).toLongLong(),
                                   q.value(3).toInt(), q.value(4).toString()});
        q.finish();
    };
    Found& found = *out;
    // *out may hold an earlier scan's values; the reset keeps them out of this scan's stored row.
    found = Found();

    // The common case in one statement: a copy of this number still to be counted is counted.
    // Where rows are locked one by one (a server), the item's row is taken first, below.
    if (m_stocktake.oneToOne && !rowLocks) {
        // The subquery picks the lowest-ID row with this number that is uncounted and unsettled.
        // RETURNING yields that row only if the update happened, so an empty result sends the scan
        // on to the path below, which decides between repeated, misplaced and unknown.
        read(st.get(u"update [清点项目] set [已清点]=1 where [ID]=(select [ID] from [清点项目] "
                    "where [清点ID]=? and [编号]=? and [处理] is null and [已清点]=0 order by "
                    "[ID] limit 1) returning [ID],[类别],[项目索引],[已清点],[名称]"_s)
                 .run({id, number}));
        if (!candidates.isEmpty()) {
            const Candidate& c = candidates.first();
            found.row = c.row;
            found.kind = c.kind;
            found.item = c.item;
            r.title = c.title;
            r.counted = true;
            // A copy was counted in 一对一, so only a loan can change the outcome: withLoan() gives
            // LentCounted or Counted.
            return withLoan(r, found);
        }
    }

    // All unsettled rows with this number, lowest ID first. candidates is empty at this point,
    // because the fast path either returned or read nothing.
    read(st.get(u"select [ID],[类别],[项目索引],[已清点],[名称] from [清点项目] where "
                "[清点ID]=? and [编号]=? and [处理] is null order by [ID]"_s)
             .run({id, number}));
    if (candidates.isEmpty()) {
        // Not among the numbers expected: an item of the catalogue (renumbered since, or out
        // of scope), or no item at all.
        for (const ItemKind* k : std::as_const(m_stocktake.scope.kinds)) {
            const auto item =
                st.get(u"select [%1],[%2],%3,%4 from [%5] where [%6]=? order by [%1] limit 1"_s.arg(
                           k->keyColumn, k->titleColumn, columnOrNull(k->holdingColumn),
                           columnOrNull(k->locationColumn), k->itemTable, k->numberColumn))
                    .row({number});
            if (!item)
                continue;
            read(st.get(u"select [ID],[类别],[项目索引],[已清点],[名称] from [清点项目] where "
                        "[清点ID]=? and [类别]=? and [项目索引]=? and [处理] is null"_s)
                     .run({id, k->name, item->value(0)}));
            // The item exists but has no unsettled row in this stocktake. It is reported with its
            // title and place, and nothing is counted.
            if (candidates.isEmpty()) {
                r.result = ScanOutcome::Misplaced;
                r.title = item->value(1).toString();
                r.detail = placeOf(item->value(2).toString(), item->value(3).toString());
                found.kind = k;
                found.item = item->value(0).toLongLong();
                return r;
            }
            // On a server, the row found by item is locked here. For a renumbered item the lock by
            // number above matched no row.
            if (rowLocks)
                st.get(u"update [清点项目] set [已清点]=[已清点] where [ID]=?"_s)
                    .execute({candidates.first().row});
            // Stops at the first kind with rows; candidates then holds that item's rows, and the
            // scan falls through to counting.
            break;
        }
        // No scoped kind has the number: Unknown, with Found left empty, so the stored row has no
        // kind, item or stocktake row.
        if (candidates.isEmpty()) {
            r.result = ScanOutcome::Unknown;
            return r;
        }
    }

    // One statement counts a copy, on condition that one is still to be counted.
    const Candidate* counted = nullptr;
    // Candidates are tried in ID order, and the first one that accepts a count wins. A repeat, or
    // a title already counted in full, makes the conditional update change nothing (changed is 0),
    // which is not an error.
    for (const Candidate& c : std::as_const(candidates)) {
        // The item's row too, as a desk lending it takes it: a loan being written is waited
        // for and then seen.
        if (rowLocks)
            st.get(u"update [%1] set [%2]=[%2] where [%2]=?"_s.arg(c.kind->itemTable,
                                                                   c.kind->keyColumn))
                .execute({c.item});
        // Without 一对一, a row counts up to the largest stockColumn value for the item. With stock 3
        // and 已清点 2, the update raises it to 3 and returns 1; a further scan finds 3<3 false and
        // returns 0. A missing item gives a limit of 0 through coalesce.
        const int changed =
            m_stocktake.oneToOne
                ? st.get(u"update [清点项目] set [已清点]=1 where [ID]=? and [已清点]=0"_s)
                      .execute({c.row})
                : st.get(u"update [清点项目] set [已清点]=[已清点]+1 where [ID]=? and [已清点]<"
                         "(select coalesce(max([%1]),0) from [%2] where [%3]=?)"_s.arg(
                             c.kind->stockColumn, c.kind->itemTable, c.kind->keyColumn))
                      .execute({c.row, c.item});
        if (changed == 1) {
            counted = &c;
            break;
        }
    }
    // When nothing was counted, the first candidate still names the item, so a Repeated scan is
    // stored against its row and title.
    const Candidate& c = counted ? *counted : candidates.first();
    found.row = c.row;
    found.kind = c.kind;
    found.item = c.item;
    r.title = c.title;
    r.counted = counted != nullptr;

    // A copy counted where each row is one copy, or a title with no copy to count left on
    // the shelf: a loan still open means the return was missed.
    const bool noneCounted = std::all_of(candidates.cbegin(), candidates.cend(),
                                         [](const Candidate& x) { return x.counted == 0; });
    // In 一对一, only a counted copy asks for a loan. Otherwise a loan is asked only when nothing was
    // counted and every candidate still had 已清点 0, e.g. stock 0 makes the update refuse while the
    // row was never counted.
    const bool askLoan = m_stocktake.oneToOne ? r.counted : !r.counted && noneCounted;
    if (askLoan)
        return withLoan(r, found);
    r.result = r.counted ? ScanOutcome::Counted : ScanOutcome::Repeated;
    return r;
}

// A loan still open on the item found means the return was missed at the desk.
ScanResult StocktakeScanner::withLoan(ScanResult r, Found& found) {
    // found.kind is set here, because both callers fill Found from a candidate, and read keeps
    // only rows with a known kind. The loan with the lowest 序号 is taken, and the left join keeps a
    // loan whose reader has no 读者资料 row.
    const ItemKind& k = *found.kind;
    const auto loan =
        m_statements
            ->get(u"select l.[读者索引],r.[读者姓名] from [%1] l left join [读者资料] r on "
                  "r.[读者编号]=l.[读者索引] where l.[%2]=? order by l.[序号] limit 1"_s.arg(
                      k.loanTable, k.indexColumn))
            .row({found.item});
    if (loan) {
        r.result = ScanOutcome::LentCounted;
        found.reader = loan->value(0).toString();
        // trimmed() drops the trailing space left when the reader's name is empty.
        r.detail = u"读者：%1 %2"_s.arg(found.reader, loan->value(1).toString()).trimmed();
        return r;
    }
    // No open loan: a counted copy stays Counted, and an uncounted one is Repeated.
    r.result = r.counted ? ScanOutcome::Counted : ScanOutcome::Repeated;
    return r;
}

// Writes one 清点记录 row at once and puts its new ID in *record, or, when queued, adds it to the
// BatchInsert for flushScans(). In the queued case record is not touched and may be null.
void StocktakeScanner::store(const ScanResult& r, const Found& f, const QString& batch, int line,
                             bool queued, qint64* record) {
    const QVariantList values{m_stocktake.id,
                              m_workstation,
                              batch.isEmpty() ? QVariant() : QVariant(batch),
                              line > 0 ? QVariant(line) : QVariant(),
                              r.number,
                              scanOutcomeText(r.result),
                              f.kind ? QVariant(f.kind->name) : QVariant(),
                              keyOrNull(f.item),
                              keyOrNull(f.row),
                              r.counted ? 1 : 0,
                              f.reader.isEmpty() ? QVariant() : QVariant(f.reader),
                              r.detail.isEmpty() ? QVariant() : QVariant(r.detail.left(255)),
                              m_db.clock().now().toString(u"yyyy-MM-dd hh:mm:ss"_s),
                              m_operator};
    if (queued) {
        std::unique_ptr<BatchInsert>& b = m_statements->queued;
        if (!b)
            b = std::make_unique<BatchInsert>(m_db, u"清点记录"_s);
        b->add(kScanColumns, values);
        return;
    }
    // One placeholder per column, matching the bracketed column list.
    QStringList marks(kScanColumns.size(), u"?"_s);
    *record = m_db.insert(u"insert into [清点记录] ([%1]) values (%2)"_s.arg(
                              kScanColumns.join(u"],["_s), marks.join(u',')),
                          values, u"ID"_s);
}

// RETURNING gives a row only while 结束日期 is null, so no row means the stocktake was closed after it
// was loaded. The local copy then takes 应清点数 and 已清点数 as the database holds them, other
// workstations' counts included, while scans is only added locally. Negative arguments come from
// undoLast().
Outcome StocktakeScanner::addToFigures(int counted, int scans) {
    const auto figures =
        m_statements
            ->get(u"update [馆藏清点] set [已清点数]=[已清点数]+?,[扫描次数]=[扫描次数]+? where "
                  "[ID]=? and [结束日期] is null returning [应清点数],[已清点数]"_s)
            .row({counted, scans, m_stocktake.id});
    if (!figures)
        return Outcome::refused(stocktake::kClosed, {}, Reason::Gone);
    m_stocktake.expected = figures->value(0).toInt();
    m_stocktake.counted = figures->value(1).toInt();
    m_stocktake.scans += scans;
    return Outcome::done();
}

// Blank or over-long numbers, and a stocktake already closed in memory, are refused before any
// transaction. Then decide, store and the figures run in one transaction, with the figures last.
ScanResult StocktakeScanner::scan(const QString& text) {
    ScanResult r;
    r.number = text.trimmed();
    if (r.number.isEmpty()) {
        r.refuse(stocktake::kNumberMissing, Reason::EmptyField, u"number"_s);
        return r;
    }
    if (r.number.size() > stocktake::kNumberLength) {
        r.refuse(u"条码不能超过%1个字符！"_s.arg(stocktake::kNumberLength), Reason::BadValue,
                 u"number"_s);
        return r;
    }
    if (m_stocktake.isClosed()) {
        r.refuse(stocktake::kClosed, Reason::Gone, u"number"_s);
        return r;
    }
    Transaction tx(m_db);
    // Set for each scan, so that on SQLite decide() takes the number lock with this transaction's
    // first write.
    m_firstInTransaction = true;
    Found found;
    r = decide(r.number, &found);
    store(r, found, {}, 0, false, &r.record);
    const Outcome figures = addToFigures(r.counted ? 1 : 0, 1);
    // Returns before tx.commit(), so the count and the stored row are not committed. A fresh
    // result carries only the number and the refusal.
    if (!figures.ok) {
        ScanResult refused;
        refused.number = r.number;
        refused.refuse(figures.message, figures.reason, u"number"_s);
        return refused;
    }
    tx.commit();
    r.expected = m_stocktake.expected;
    r.countedTotal = m_stocktake.counted;
    r.message = scanOutcomeText(r.result);
    r.focus = u"number"_s;
    return r;
}

// The number is used as given: there is no trimming, length check or transaction here, and the
// figures are not touched. The caller runs this inside its own transaction after beginQueued(),
// then calls addToFigures() and flushScans() itself.
ScanResult StocktakeScanner::scanQueued(const QString& number, const QString& batch, int line) {
    Found found;
    ScanResult r = decide(number, &found);
    store(r, found, batch, line, true, nullptr);
    r.message = scanOutcomeText(r.result);
    return r;
}

void StocktakeScanner::flushScans() {
    if (m_statements->queued)
        m_statements->queued->flush();
}

// Drops the queued rows without writing them; the BatchInsert itself is kept for later scans.
void StocktakeScanner::discardQueued() {
    if (m_statements->queued)
        m_statements->queued->clear();
}

// Deletes this workstation's highest-ID scan of the stocktake and, if it counted a copy, takes one
// off its row, never below 0. The figures go down by the same amounts, all in one transaction.
UndoResult StocktakeScanner::undoLast() {
    UndoResult out;
    if (m_stocktake.isClosed()) {
        out.refuse(stocktake::kClosed, Reason::Gone);
        return out;
    }
    Transaction tx(m_db);
    const auto last = m_db.row(u"delete from [清点记录] where [ID]=(select max([ID]) from "
                               "[清点记录] where [清点ID]=? and [工作站]=?) returning [ID],"
                               "[清点项目],[计数],[条码]"_s,
                               {m_stocktake.id, m_workstation});
    if (!last) {
        out.refuse(stocktake::kNothingToUndo, Reason::NothingToDo);
        return out;
    }
    // 计数 is 1 only for a scan that counted; undoing a Repeated, Unknown or Misplaced scan takes
    // back only the scan count.
    const bool counted = last->value(2).toInt() == 1;
    if (counted)
        m_db.execute(u"update [清点项目] set [已清点]=[已清点]-1 where [ID]=? and [已清点]>0"_s,
                     {last->value(1)});
    const Outcome figures = addToFigures(counted ? -1 : 0, -1);
    if (!figures.ok) {
        out.refuse(figures.message, figures.reason);
        return out;
    }
    tx.commit();
    out.record = last->value(0).toLongLong();
    out.number = last->value(3).toString();
    out.expected = m_stocktake.expected;
    out.countedTotal = m_stocktake.counted;
    out.message = u"已撤销：%1"_s.arg(out.number);
    return out;
}

} // namespace cangshu
