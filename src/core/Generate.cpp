/*
 * Fills a database with reproducible sample data: readers, books, current loans, return histories,
 * periodicals and audio-visual items, all drawn from one seeded generator. generateData checks the
 * options and runs a Generator. The Generator seeds the database, decides every link between rows
 * in plan(), then writes each table in turn through a BatchInserter. Each table is bracketed by
 * startTable and endTable, which drop and remake an empty table's non-unique indexes and, for item
 * tables, hold a BulkItemInsert. Parts commit after a set number of rows. The keys that books and
 * periodicals return are what their loan and return rows point at.
 */
#include "Generate.h"
#include "ClassKindCounts.h"
#include "ClassTotals.h"
#include "DerivedTables.h"
#include "ItemKind.h"
#include "KindCounts.h"
#include "Money.h"
#include "Numbering.h"
#include "RankingLines.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "Seed.h"
#include "SqliteCache.h"
#include "TextRoutines.h"

#include <QHash>
#include <QSqlError>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// splitmix64: small, fast and the same on every platform, so a seed always gives the same data.
class Random {
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    // Each call advances the state by a fixed step and scrambles the result, so the sequence
    // depends on the seed alone.
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // n must be positive; the remainder of a 64-bit draw gives 0..n-1.
    qint64 below(qint64 n) { return qint64(next() % quint64(n)); }

private:
    quint64 m_state;
};

// A word with its pinyin initials, worked out once instead of once per row.
struct Word {
    QString text;
    QString pinyin;
};

// The initials are computed here, once for each word, and each row then only joins two of them.
std::vector<Word> words(std::initializer_list<const char16_t*> list) {
    std::vector<Word> out;
    for (const char16_t* w : list) {
        const QString s = QString::fromUtf16(w);
        out.push_back({s, pinyinInitials(s)});
    }
    return out;
}

const std::vector<Word>& titleWords() {
    static const auto w =
        words({u"中国", u"现代", u"古代", u"文学", u"历史", u"数学", u"物理", u"化学", u"计算机",
               u"网络", u"程序", u"设计", u"原理", u"基础", u"导论", u"概论", u"教程", u"研究",
               u"方法", u"应用", u"管理", u"经济", u"社会", u"文化", u"艺术", u"音乐", u"教育",
               u"心理", u"哲学", u"科学", u"技术", u"工程", u"系统", u"数据", u"分析", u"实践",
               u"理论", u"世界", u"故事", u"小说", u"诗歌", u"散文", u"人生", u"城市", u"乡村",
               u"自然", u"生命", u"时代", u"青春", u"旅行"});
    return w;
}

const std::vector<Word>& surnames() {
    static const auto w =
        words({u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵", u"吴", u"周",
               u"徐", u"孙", u"马", u"朱", u"胡", u"郭", u"何", u"高", u"林", u"罗"});
    return w;
}

const std::vector<Word>& givenNames() {
    static const auto w = words({u"伟", u"芳",   u"娜", u"敏", u"静", u"丽",   u"强",   u"磊",
                                 u"军", u"洋",   u"勇", u"艳", u"杰", u"娟",   u"涛",   u"明",
                                 u"超", u"秀兰", u"霞", u"平", u"刚", u"建华", u"晓东", u"文博"});
    return w;
}

struct Class {
    const char16_t* code;
    const char16_t* name;
};

// Each entry's code is written as a book's class and, with its sequence number, as its call
// number.
const Class kClasses[] = {
    {u"I24", u"小说"},
    {u"I22", u"诗歌、韵文"},
    {u"I26", u"散文"},
    {u"K20", u"通史"},
    {u"O13", u"高等数学"},
    {u"O4", u"物理学"},
    {u"TP311", u"程序设计、软件工程"},
    {u"TP312", u"程序语言、算法语言"},
    {u"TP393", u"计算机网络"},
    {u"G25", u"图书馆学、图书馆事业"},
    {u"F27", u"企业经济"},
    {u"B84", u"心理学"},
    {u"J2", u"绘画"},
    {u"H31", u"英语"},
    {u"D9", u"法律"},
    {u"R1", u"预防医学、卫生学"},
};

struct Publisher {
    const char16_t* prefix;
    const char16_t* name;
    const char16_t* place;
};

// The prefix is the publisher's part of the generated ISBNs; its length decides how many digits
// remain for the item.
const Publisher kPublishers[] = {
    {u"7-02", u"人民文学出版社", u"北京"},   {u"7-04", u"高等教育出版社", u"北京"},
    {u"7-101", u"中华书局", u"北京"},        {u"7-302", u"清华大学出版社", u"北京"},
    {u"7-5327", u"上海译文出版社", u"上海"}, {u"7-5447", u"译林出版社", u"南京"},
};

const char16_t* const kDepartments[] = {u"文学院", u"计算机学院", u"数学学院",
                                        u"图书馆", u"外国语学院", u"经济学院"};

struct ReaderType {
    QString name;
    int loanDays = 30;
    int renewals = 1;
    Money dailyRent;
    // These defaults are only placeholders; loadReaderTypes overwrites every field from the table.
    Money dailyFine = Money::parse(QStringLiteral("0.1")).value_or(Money());
};

// Readers of these types join the seeded ones, so the readers spread over several rules.
void ensureExtraReaderTypes(Database& db) {
    // Each entry gives a name, the number of books that may be out, and the loan and renewal days.
    const std::tuple<const char16_t*, int, int> extra[] = {{u"研究生", 8, 45}, {u"职工", 6, 30}};
    for (const auto& [name, count, days] : extra) {
        const QString n = QString::fromUtf16(name);
        // An existing type of the same name is left as it is, so a second run adds nothing.
        if (db.scalar(u"select count(*) from [读者类型] where [类型名称]=?"_s, {n}, 0).toInt() > 0)
            continue;
        db.execute(
            u"insert into [读者类型] ([类型名称],[书籍借出册数],[书籍借出天数],[书籍续借次数],"
            "[书籍续借天数],[杂志借出册数],[杂志借出天数],[期刊续借次数],[期刊续借天数],"
            "[书籍每日租金],[书籍超期罚款],[期刊每日租金],[期刊超期罚款],[无限制]) "
            "values (?,?,?,1,?,3,14,1,14,0,0.1,0,0.1,'否')"_s,
            {n, count, days, days});
    }
}

std::vector<ReaderType> loadReaderTypes(const Database& db) {
    std::vector<ReaderType> out;
    // Ordering by name keeps each type's index in the list the same from run to run, so a seed
    // always gives readers the same types.
    for (const QSqlRecord& r : db.rows(u"select * from [读者类型] order by [类型名称]"_s)) {
        ReaderType t;
        t.name = r.value(u"类型名称"_s).toString();
        // Clamped to at least one day, so a due date always falls after its lending date.
        t.loanDays = std::max(1, r.value(u"书籍借出天数"_s).toInt());
        t.renewals = r.value(u"书籍续借次数"_s).toInt();
        t.dailyRent = Money::fromVariant(r.value(u"书籍每日租金"_s));
        t.dailyFine = Money::fromVariant(r.value(u"书籍超期罚款"_s));
        out.push_back(t);
    }
    return out;
}

// Rows go to the database a batch at a time: one multi-row INSERT prepared once and executed
// for every full batch (and one more for the rest), which saves a round trip per row.
class BatchInserter {
public:
    using Returned = std::function<void(const QSqlQuery&)>;

    // `returning` names columns to read back from each inserted row, handed to `onReturned`
    // in whatever order the engine gives them.
    BatchInserter(const Database& db, const QString& table, const QStringList& columns,
                  const QString& returning = {}, Returned onReturned = {})
        : m_db(db), m_columnCount(int(columns.size())), m_returning(returning),
          m_onReturned(std::move(onReturned)) {
        QStringList names;
        for (const QString& c : columns)
            names << u'[' + c + u']';
        m_head = u"insert into [%1] (%2) values "_s.arg(table, names.join(u','));
        // SQLite finds each bound value by name among all of a statement's: keep them few.
        m_batchRows = std::max(1, std::min(100, (db.isPostgres() ? 2000 : 400) / m_columnCount));
        m_full = prepare(m_batchRows);
    }

    // The row must hold exactly one value per column, in the constructor's column order, because
    // values are bound by position.
    void add(const QVariantList& row) {
        m_pending += row;
        // A full batch goes out through the statement prepared once; a partial one waits.
        if (++m_pendingRows == m_batchRows)
            flush(m_full);
    }

    // No row waits for its batch: everything added has gone to the database.
    bool idle() const { return m_pendingRows == 0; }

    void finish() {
        if (m_pendingRows == 0)
            return;
        // The remaining rows need a statement of their own size, prepared just this once.
        QSqlQuery rest = prepare(m_pendingRows);
        flush(rest);
    }

private:
    QSqlQuery prepare(int rows) {
        // For 3 columns and 2 rows this builds "(?,?,?),(?,?,?)" after the INSERT head.
        const QString one = u'(' + QString(u"?,"_s).repeated(m_columnCount).chopped(1) + u')';
        QString sql = m_head + QString(one + u',').repeated(rows).chopped(1);
        if (!m_returning.isEmpty())
            sql += u" RETURNING "_s + m_returning;
        QSqlQuery q(m_db.handle());
        q.setForwardOnly(true);
        if (!q.prepare(m_db.dialect().rewrite(sql)))
            fail(q, sql);
        return q;
    }

    void flush(QSqlQuery& q) {
        // Positions run across the whole batch: row r's column c is value r*columns+c.
        for (int i = 0; i < m_pending.size(); ++i)
            q.bindValue(i, m_pending[i]);
        if (!q.exec())
            fail(q, m_head);
        // Any RETURNING rows are handed over before the batch is cleared, once per inserted row.
        while (m_onReturned && q.next())
            m_onReturned(q);
        m_pending.clear();
        m_pendingRows = 0;
    }

    [[noreturn]] static void fail(const QSqlQuery& q, const QString& sql) {
        const QSqlError e = q.lastError();
        // The engine's own message is preferred; Qt's combined text is used only when the engine's
        // is empty.
        throw DatabaseError(e.databaseText().isEmpty() ? e.text() : e.databaseText(), sql);
    }

    const Database& m_db;
    int m_columnCount;
    QString m_returning;
    Returned m_onReturned;
    QString m_head;
    int m_batchRows = 1;
    QSqlQuery m_full;
    QVariantList m_pending;
    int m_pendingRows = 0;
};

class Generator {
public:
    Generator(Database& db, const GenerateOptions& o, const GenerateProgress& progress)
        : m_db(db), m_o(o), m_progress(progress), m_random(o.seed), m_today(db.today()) {}

    GenerateSummary run() {
        // Opens the first part's transaction, which everything up to the first commit runs in.
        beginPart();
        // The ranking lines are filled once at the end rather than a change at a time.
        // Only the owner of the tables may take their triggers away; for another login they
        // stay and queue every change.
        const bool ranked = keepsRankingLines(m_db) && mayChangeSchema(m_db);
        if (ranked) {
            dropRankingTriggers(m_db);
            dropKindCountTriggers(m_db);
            dropClassKindCountTriggers(m_db);
        }
        // Seeding comes first, so that the reader types and numbering read next exist.
        seedNewDatabase(m_db);
        ensureExtraReaderTypes(m_db);
        m_types = loadReaderTypes(m_db);
        const Numbering numbering(m_db);
        m_readerShape = numbering.shape(NumberKind::Reader);
        m_bookShape = numbering.shape(NumberKind::Book);
        m_periodicalShape = numbering.shape(NumberKind::Periodical);

        plan();
        insertReaders();
        insertBooks();
        insertLoans();
        insertHistory();
        insertPeriodicals();
        insertPeriodicalHistory();
        insertAudioVisual();

        // Reader i used the counter plus i, so the counter plus the number generated is the first
        // number still free. Books and periodicals advance the same way.
        m_db.execute(u"update [系统信息] set [编号值]=?, [读者编号值]=?, [期刊编号值]=?"_s,
                     {m_bookShape.counter + m_o.books, m_readerShape.counter + m_o.readers,
                      m_periodicalShape.counter + m_o.periodicals});
        if (ranked) {
            // Rebuilt inside the last part's transaction, so the counts and the generated rows
            // commit together.
            ensureRankingLines(m_db);
            rebuildRankingLines(m_db);
            // Counted once rather than folded from a line per generated book.
            ensureClassTotals(m_db);
            ensureKindCounts(m_db);
            ensureClassKindCounts(m_db);
        }
        // This transaction belongs to the current part; earlier parts have already committed.
        m_tx->commit();
        m_summary.books = m_o.books;
        m_summary.readers = m_o.readers;
        m_summary.readerTypes = int(m_types.size());
        m_summary.loans = m_o.loans;
        m_summary.history = m_o.history;
        m_summary.periodicals = m_o.periodicals;
        m_summary.audioVisual = m_o.audioVisual;
        m_summary.periodicalHistory = m_o.periodicalHistory;
        return m_summary;
    }

private:
    struct Loan {
        qint64 book;
        qint64 reader;
        int lentDaysAgo;
    };
    struct Return {
        qint64 book;
        qint64 reader;
        int lentDaysAgo;
        int days;
    };

    // The rows go in one transaction, or with a part size in a new one after every so many
    // rows: a very large library then never holds more than a part in its transaction (nor
    // SQLite more than a part in its write-ahead log).
    void beginPart() {
        // Every part gets its own BulkItemInsert, because lifted triggers only last as long as the
        // transaction they were dropped in.
        m_tx.emplace(m_db);
        if (m_filling)
            m_bulk.emplace(m_db, *m_filling);
        m_partRows = 0;
    }

    void endPart() {
        // Catch-up for the lifted triggers runs before the commit, so the derived rows commit with
        // the items.
        if (m_bulk) {
            m_bulk->finish();
            m_bulk.reset();
        }
        m_tx->commit();
        m_tx.reset();
    }

    // Called after each row: past the part's size, once its batch is written, the part commits.
    void added(const BatchInserter& insert) {
        // A part can only end once its buffered batch is written. With 1000 rows per commit and
        // 16-row batches, the first row count where both hold is 1008, where the 63rd batch has
        // just flushed.
        if (m_o.rowsPerCommit <= 0 || ++m_partRows < m_o.rowsPerCommit || !insert.idle())
            return;
        endPart();
        beginPart();
    }

    // A table about to be filled. An item table's rows go in under BulkItemInsert, whose
    // derived rows are written a statement per part instead of a trigger per row. An empty
    // table loses its indexes until it is full: made once over all its rows they cost a
    // sort, where grown a row at a time they cost a random page write per row and index.
    void startTable(const QString& table, const ItemKind* kind = nullptr) {
        // beginPart reads this when a part ends mid-table, so the next part lifts triggers of the
        // same table.
        m_filling = kind;
        if (kind)
            m_bulk.emplace(m_db, *kind);
        m_indexed = {};
        // A table that already has rows, or a connection barred from changing the schema, keeps
        // its indexes.
        if (!mayChangeSchema(m_db) ||
            m_db.scalar(u"select count(*) from (select 1 from [%1] limit 1) t"_s.arg(table), {}, 0)
                    .toInt() > 0)
            return;
        for (const TableDef& t : schemaTables())
            if (t.name == table)
                m_indexed = t;
        // Unique indexes stay, because they must refuse a duplicate as each row comes. IF EXISTS
        // allows for a database that lacks one.
        for (const IndexDef& i : std::as_const(m_indexed.indexes))
            if (!i.unique)
                m_db.execute(u"DROP INDEX IF EXISTS [%1]"_s.arg(indexName(m_indexed, i)));
    }

    void endTable(BatchInserter& insert) {
        // Flushing the last rows first lets the trigger catch-up and the rebuilt indexes cover all
        // of them.
        insert.finish();
        if (m_bulk) {
            m_bulk->finish();
            m_bulk.reset();
        }
        m_filling = nullptr;
        for (const IndexDef& i : std::as_const(m_indexed.indexes))
            if (!i.unique)
                m_db.execute(createIndexSql(m_indexed, i));
        m_indexed = {};
    }

    // Everything that ties rows together is decided first, so each row is written once with
    // its final status and counts.
    void plan() {
        m_readerType.resize(size_t(m_o.readers));
        // Each reader gets an index into m_types, fixed here so loans and returns can use that
        // reader's rules.
        for (auto& t : m_readerType)
            t = int(m_random.below(qint64(m_types.size())));
        m_readerLendings.assign(size_t(m_o.readers), 0);
        m_bookLendings.assign(size_t(m_o.books), 0);
        m_lent.assign(size_t(m_o.books), false);
        m_loans.reserve(size_t(m_o.loans));
        for (qint64 i = 0; i < m_o.loans; ++i) {
            qint64 book = m_random.below(m_o.books);
            // Linear probing with wrap-around; since options keep loans at most equal to books, a
            // free copy is always found. With 5 books and book 4 taken, a draw of 4 moves to 0.
            while (m_lent[size_t(book)]) // a copy is lent to one reader at a time
                book = (book + 1) % m_o.books;
            m_lent[size_t(book)] = true;
            const qint64 reader = m_random.below(m_o.readers);
            // Current loans were lent 0 to 59 days ago.
            m_loans.push_back({book, reader, int(m_random.below(60))});
            ++m_bookLendings[size_t(book)];
            ++m_readerLendings[size_t(reader)];
        }
        m_returns.reserve(size_t(m_o.history));
        for (qint64 i = 0; i < m_o.history; ++i) {
            Return r{m_random.below(m_o.books), m_random.below(m_o.readers), 0, 0};
            const ReaderType& t = m_types[size_t(m_readerType[size_t(r.reader)])];
            // Returned loans were lent at least 60 days ago, so they lie before current loans.
            // Lengths run up to loanDays+19, so some are overdue. With 30 loan days, 45 days gives
            // 15 overdue.
            r.lentDaysAgo = 60 + int(m_random.below(1400));
            r.days = 1 + int(m_random.below(t.loanDays + 20));
            m_returns.push_back(r);
            // Lending counts include both current and returned loans; they become the books' and
            // readers' lending totals.
            ++m_bookLendings[size_t(r.book)];
            ++m_readerLendings[size_t(r.reader)];
        }
        m_periodicalLendings.assign(size_t(m_o.periodicals), 0);
        m_periodicalReturns.reserve(size_t(m_o.periodicalHistory));
        for (qint64 i = 0; i < m_o.periodicalHistory; ++i) {
            Return r{m_random.below(m_o.periodicals), m_random.below(m_o.readers), 0, 0};
            r.lentDaysAgo = 30 + int(m_random.below(1400));
            r.days = 1 + int(m_random.below(20));
            m_periodicalReturns.push_back(r);
            ++m_periodicalLendings[size_t(r.book)];
        }
        // Returns are recorded as they happen, oldest first: so the history's order is that of
        // a library in use, and its date indexes grow at their end.
        for (auto* returns : {&m_returns, &m_periodicalReturns})
            std::stable_sort(returns->begin(), returns->end(),
                             [](const Return& a, const Return& b) {
                                 // lentDaysAgo minus days is how long ago the item came back;
                                 // larger values sort first. Lent 100 days ago for 10 days sorts
                                 // before lent 60 days ago for 10. The stable sort keeps ties in
                                 // drawn order.
                                 return a.lentDaysAgo - a.days > b.lentDaysAgo - b.days;
                             });
    }

    // The same formula yields reader i's number in insertReaders and in loan and return rows, so
    // the two always match.
    QString readerNumber(qint64 i) const {
        NumberShape s = m_readerShape;
        s.counter += i;
        return Numbering::format(s);
    }

    void report(const QString& table, qint64 done, qint64 total) {
        // Progress is reported every 10,000 rows and at the last one. A total of 25,000 reports at
        // 10,000, 20,000 and 25,000.
        if (m_progress && (done % 10000 == 0 || done == total))
            m_progress(table, done, total);
    }

    void insertReaders() {
        startTable(u"读者资料"_s);
        BatchInserter insert(m_db, u"读者资料"_s,
                             {u"读者编号"_s, u"读者姓名"_s, u"拼音"_s, u"读者类型"_s, u"读者性别"_s,
                              u"单位部门"_s, u"押金金额"_s, u"办证日期"_s, u"截止日期"_s,
                              u"无限制"_s, u"联系电话"_s, u"读者状态"_s, u"借阅次数"_s, u"选中"_s});
        const auto& sn = surnames();
        const auto& gn = givenNames();
        for (qint64 i = 0; i < m_o.readers; ++i) {
            const Word& s = sn[size_t(m_random.below(qint64(sn.size())))];
            const Word& g = gn[size_t(m_random.below(qint64(gn.size())))];
            const QDate registered = m_today.addDays(-m_random.below(1500));
            insert.add({readerNumber(i), s.text + g.text, s.pinyin + g.pinyin,
                        m_types[size_t(m_readerType[size_t(i)])].name,
                        m_random.below(2) ? u"男"_s : u"女"_s,
                        QString::fromUtf16(kDepartments[m_random.below(std::size(kDepartments))]),
                        0, registered, registered.addDays(3 * 365), u"是"_s,
                        u"139%1"_s.arg(i % 100000000, 8, 10, QChar(u'0')), u"正常"_s,
                        m_readerLendings[size_t(i)], false});
            report(u"读者资料"_s, i + 1, m_o.readers);
            added(insert);
        }
        endTable(insert);
    }

    void insertBooks() {
        // New keys come back with their numbers, which are distinct within a batch.
        QHash<QString, qint64> batchIndex;
        startTable(u"书籍资料"_s, &ItemKind::books());
        BatchInserter insert(
            m_db, u"书籍资料"_s,
            {u"书籍编号"_s, u"书籍名称"_s, u"标准ISBN"_s, u"作者信息"_s, u"书籍价格"_s,
             u"中图分类"_s, u"分类名称"_s, u"种次号"_s,   u"索书号"_s,   u"出版社名"_s,
             u"出版地点"_s, u"出版日期"_s, u"书籍页码"_s, u"藏书总量"_s, u"馆内剩余"_s,
             u"存放位置"_s, u"馆藏地"_s,   u"所属语种"_s, u"入库时间"_s, u"在馆状态"_s,
             u"借出次数"_s, u"拼音"_s,     u"选中"_s,     u"收藏次数"_s},
            u"[ID], [书籍编号]"_s, [&](const QSqlQuery& q) {
                // The engine may return rows in any order, so the returned book number, not the
                // position, says whose key this is.
                m_bookIds[size_t(batchIndex.take(q.value(1).toString()))] = q.value(0).toLongLong();
            });
        const auto& tw = titleWords();
        const auto& sn = surnames();
        const auto& gn = givenNames();
        std::vector<int> sequence(std::size(kClasses), 0);
        m_bookIds.resize(size_t(m_o.books));
        NumberShape number = m_bookShape;
        for (qint64 i = 0; i < m_o.books; ++i, ++number.counter) {
            const Word& a = tw[size_t(m_random.below(qint64(tw.size())))];
            const Word& b = tw[size_t(m_random.below(qint64(tw.size())))];
            const Word& s = sn[size_t(m_random.below(qint64(sn.size())))];
            const Word& g = gn[size_t(m_random.below(qint64(gn.size())))];
            const qint64 c = m_random.below(std::size(kClasses));
            const Publisher& p = kPublishers[m_random.below(std::size(kPublishers))];
            const QString classCode = QString::fromUtf16(kClasses[c].code);
            // Sequence numbers count separately per class, so the call number of the third I24
            // book is I24/3.
            const QString seq = QString::number(++sequence[size_t(c)]);
            const QString prefix = QString::fromUtf16(p.prefix);
            // The publisher prefix and item digits fill eight positions. Prefix 7-5327 leaves 4
            // item digits, 7-02 leaves 6, and the index wraps at that power of ten.
            const int itemDigits = 8 - int(prefix.size() - 2);
            qint64 itemLimit = 1;
            for (int d = 0; d < itemDigits; ++d)
                itemLimit *= 10;
            const QString isbn = normalizeIsbn(
                u"7-%1-%2-0"_s.arg(prefix.mid(2)).arg(i % itemLimit, itemDigits, 10, QChar(u'0')));
            // A book out on loan has no copy left and is marked as lent.
            const bool lent = m_lent[size_t(i)];
            const QString bookNumber = Numbering::format(number);
            batchIndex.insert(bookNumber, i);
            insert.add({bookNumber,
                        a.text + b.text,
                        isbn,
                        s.text + g.text,
                        Money::fromMicros((1000 + m_random.below(9000)) * 10000).toVariant(),
                        classCode,
                        QString::fromUtf16(kClasses[c].name),
                        seq,
                        classCode + u'/' + seq,
                        QString::fromUtf16(p.name),
                        QString::fromUtf16(p.place),
                        QString::number(1990 + m_random.below(35)),
                        QString::number(80 + m_random.below(900)),
                        1,
                        lent ? 0 : 1,
                        u"一楼书库"_s,
                        u"总馆"_s,
                        u"中文"_s,
                        m_today.addDays(-m_random.below(3650)),
                        lent ? u"借出"_s : u"在馆"_s,
                        m_bookLendings[size_t(i)],
                        a.pinyin + b.pinyin,
                        false,
                        0});
            report(u"书籍资料"_s, i + 1, m_o.books);
            added(insert);
        }
        endTable(insert);
        if (!batchIndex.isEmpty())
            throw DatabaseError(u"inserted books did not all return their keys"_s, {});
    }

    void insertLoans() {
        startTable(u"书籍借阅清单"_s);
        BatchInserter insert(m_db, u"书籍借阅清单"_s,
                             {u"读者索引"_s, u"书籍索引"_s, u"借阅日期"_s, u"应还日期"_s,
                              u"操作员"_s, u"允许续借"_s, u"已经续借"_s});
        qint64 done = 0;
        for (const Loan& l : m_loans) {
            const ReaderType& t = m_types[size_t(m_readerType[size_t(l.reader)])];
            const QDate lent = m_today.addDays(-l.lentDaysAgo);
            // Due after the reader type's loan days. With 30 days, a book lent 45 days ago was due
            // 15 days ago and counts as overdue.
            const QDate due = lent.addDays(t.loanDays);
            insert.add({readerNumber(l.reader), m_bookIds[size_t(l.book)], lent, due, u"admin"_s,
                        t.renewals, 0});
            m_summary.overdueLoans += due < m_today;
            report(u"书籍借阅清单"_s, ++done, m_o.loans);
            added(insert);
        }
        endTable(insert);
    }

    void insertHistory() {
        startTable(u"书籍归还清单"_s);
        BatchInserter insert(m_db, u"书籍归还清单"_s,
                             {u"读者索引"_s, u"书籍索引"_s, u"借阅日期"_s, u"归还日期"_s,
                              u"借出天数"_s, u"租金金额"_s, u"超期天数"_s, u"罚款金额"_s,
                              u"操作员"_s});
        qint64 done = 0;
        for (const Return& r : m_returns) {
            const ReaderType& t = m_types[size_t(m_readerType[size_t(r.reader)])];
            const QDate lent = m_today.addDays(-r.lentDaysAgo);
            const int days = r.days;
            // Days past the loan period, or zero. Rent is charged for every day; the fine only for
            // overdue days.
            const int overdue = std::max(0, days - t.loanDays);
            insert.add({readerNumber(r.reader), m_bookIds[size_t(r.book)], lent, lent.addDays(days),
                        days, (t.dailyRent * days).toVariant(),
                        overdue > 0 ? QString::number(overdue) : u"未超期"_s,
                        (t.dailyFine * overdue).toVariant(), u"admin"_s});
            report(u"书籍归还清单"_s, ++done, m_o.history);
            added(insert);
        }
        endTable(insert);
    }

    // Issues of a few thousand titles, each title a run of consecutive issues.
    void insertPeriodicals() {
        // New keys come back with their numbers, as for the books.
        QHash<QString, qint64> batchIndex;
        startTable(u"期刊资料"_s, &ItemKind::periodicals());
        BatchInserter insert(m_db, u"期刊资料"_s,
                             {u"期刊编号"_s, u"期刊名称"_s, u"标准ISSN"_s, u"主编信息"_s,
                              u"期刊价格"_s, u"中图分类"_s, u"分类名称"_s, u"出版社名"_s,
                              u"出版地点"_s, u"期刊刊次"_s, u"总刊次数"_s, u"馆藏总量"_s,
                              u"馆内剩余"_s, u"期刊刊期"_s, u"所属语种"_s, u"存放位置"_s,
                              u"入库时间"_s, u"在馆状态"_s, u"借出次数"_s, u"拼音"_s,
                              u"选中"_s},
                             u"[ID], [期刊编号]"_s, [&](const QSqlQuery& q) {
                                 m_periodicalIds[size_t(batchIndex.take(q.value(1).toString()))] =
                                     q.value(0).toLongLong();
                             });
        m_periodicalIds.resize(size_t(m_o.periodicals));
        const auto& tw = titleWords();
        const auto& sn = surnames();
        const auto& gn = givenNames();
        NumberShape number = m_periodicalShape;
        const qint64 issuesPerTitle = 24;
        for (qint64 i = 0; i < m_o.periodicals; ++i, ++number.counter) {
            // Runs of 24 consecutive items share one title. Its name, class, publisher and ISSN
            // come from the title number alone, so each issue of a title repeats them.
            const qint64 title = i / issuesPerTitle;
            const Word& a = tw[size_t(title % qint64(tw.size()))];
            // With 50 title words, the two indices make 2,500 distinct title names before they
            // repeat.
            const Word& b = tw[size_t((title / qint64(tw.size())) % qint64(tw.size()))];
            const Word& s = sn[size_t(m_random.below(qint64(sn.size())))];
            const Word& g = gn[size_t(m_random.below(qint64(gn.size())))];
            const qint64 c = title % qint64(std::size(kClasses));
            const Publisher& p = kPublishers[title % qint64(std::size(kPublishers))];
            // Item 50 is title 2, issue 2: issue text 2000年第3期, cumulative issue 51, ISSN
            // 1002-0002.
            const qint64 issue = i % issuesPerTitle;
            const QString periodicalNumber = Numbering::format(number);
            batchIndex.insert(periodicalNumber, i);
            insert.add({periodicalNumber,
                        a.text + b.text + u"杂志"_s,
                        u"%1-%2"_s.arg(1000 + title % 9000, 4, 10, QChar(u'0'))
                            .arg(title % 10000, 4, 10, QChar(u'0')),
                        s.text + g.text,
                        Money::fromMicros((500 + m_random.below(4500)) * 10000).toVariant(),
                        QString::fromUtf16(kClasses[c].code),
                        QString::fromUtf16(kClasses[c].name),
                        QString::fromUtf16(p.name),
                        QString::fromUtf16(p.place),
                        u"%1年第%2期"_s.arg(2000 + issue / 12).arg(issue % 12 + 1),
                        QString::number(title * issuesPerTitle + issue + 1),
                        1,
                        1,
                        u"月刊"_s,
                        u"中文"_s,
                        u"二楼期刊室"_s,
                        m_today.addDays(-m_random.below(3650)),
                        u"在馆"_s,
                        m_periodicalLendings[size_t(i)],
                        a.pinyin + b.pinyin + u"zz"_s,
                        false});
            report(u"期刊资料"_s, i + 1, m_o.periodicals);
            added(insert);
        }
        endTable(insert);
        if (!batchIndex.isEmpty())
            throw DatabaseError(u"inserted periodicals did not all return their keys"_s, {});
    }

    void insertPeriodicalHistory() {
        startTable(u"期刊归还清单"_s);
        BatchInserter insert(m_db, u"期刊归还清单"_s,
                             {u"读者索引"_s, u"期刊索引"_s, u"借阅日期"_s, u"归还日期"_s,
                              u"借出天数"_s, u"租金金额"_s, u"超期天数"_s, u"罚款金额"_s,
                              u"操作员"_s});
        qint64 done = 0;
        for (const Return& r : m_periodicalReturns) {
            const QDate lent = m_today.addDays(-r.lentDaysAgo);
            const int days = r.days;
            // Periodical returns carry no rent or fine and are never overdue.
            insert.add({readerNumber(r.reader), m_periodicalIds[size_t(r.book)], lent,
                        lent.addDays(days), days, Money().toVariant(), u"未超期"_s,
                        Money().toVariant(), u"admin"_s});
            report(u"期刊归还清单"_s, ++done, m_o.periodicalHistory);
            added(insert);
        }
        endTable(insert);
    }

    // Numbered after the items already there, since audio-visual items have no counter.
    void insertAudioVisual() {
        // Without items to add, the table is not started, so its indexes and triggers stay
        // untouched.
        if (m_o.audioVisual == 0)
            return;
        static const char16_t* const media[][2] = {{u"YX1", u"CD"},       {u"YX2", u"DVD"},
                                                   {u"YX3", u"VCD"},      {u"YX4", u"磁带"},
                                                   {u"YX5", u"电子资料"}, {u"YX6", u"物品"}};
        startTable(u"音像制品"_s, &ItemKind::audioVisual());
        BatchInserter insert(m_db, u"音像制品"_s,
                             {u"编号"_s, u"名称"_s, u"主演"_s, u"导演"_s, u"价格"_s, u"分类号"_s,
                              u"分类名称"_s, u"出版社名"_s, u"总数量"_s, u"剩余数量"_s,
                              u"存放位置"_s, u"入库时间"_s, u"在馆状态"_s, u"借出次数"_s,
                              u"选中"_s});
        // With 5 items already present, the first new one is numbered YX0000006: the existing
        // count plus one, padded to seven digits.
        const qint64 first = m_db.scalar(u"select count(*) from [音像制品]"_s, {}, 0).toLongLong();
        const auto& tw = titleWords();
        const auto& sn = surnames();
        const auto& gn = givenNames();
        for (qint64 i = 0; i < m_o.audioVisual; ++i) {
            const Word& a = tw[size_t(m_random.below(qint64(tw.size())))];
            const Word& b = tw[size_t(m_random.below(qint64(tw.size())))];
            const Word& s = sn[size_t(m_random.below(qint64(sn.size())))];
            const Word& g = gn[size_t(m_random.below(qint64(gn.size())))];
            const auto* m = media[m_random.below(std::size(media))];
            const Publisher& p = kPublishers[m_random.below(std::size(kPublishers))];
            insert.add(
                {u"YX%1"_s.arg(first + i + 1, 7, 10, QChar(u'0')), a.text + b.text, s.text + g.text,
                 sn[size_t(m_random.below(qint64(sn.size())))].text + g.text,
                 Money::fromMicros((10 + m_random.below(90)) * 1000000).toVariant(),
                 QString::fromUtf16(m[0]), QString::fromUtf16(m[1]), QString::fromUtf16(p.name), 1,
                 1, u"音像室"_s, m_today.addDays(-m_random.below(3650)), u"在馆"_s, 0, false});
            report(u"音像制品"_s, i + 1, m_o.audioVisual);
            added(insert);
        }
        endTable(insert);
    }

    Database& m_db;
    const GenerateOptions& m_o;
    const GenerateProgress& m_progress;
    Random m_random;
    QDate m_today;
    std::vector<ReaderType> m_types;
    NumberShape m_readerShape, m_bookShape, m_periodicalShape;
    // Each reader's index into m_types, fixed by plan().
    std::vector<int> m_readerType;
    std::vector<int> m_readerLendings, m_bookLendings;
    // Books out on a current loan, so that no copy is lent twice.
    std::vector<bool> m_lent;
    std::vector<Loan> m_loans;
    std::vector<Return> m_returns;
    // Each book's database key by generation index, filled from RETURNING and used by loan and
    // return rows.
    std::vector<qint64> m_bookIds;
    std::vector<int> m_periodicalLendings;
    std::vector<Return> m_periodicalReturns;
    std::vector<qint64> m_periodicalIds;
    GenerateSummary m_summary;
    std::optional<Transaction> m_tx;
    const ItemKind* m_filling = nullptr; // the item table being filled
    std::optional<BulkItemInsert> m_bulk;
    TableDef m_indexed; // the table filled without its indexes, which it gets back at its end
    // Rows added in the current part, compared against the per-commit limit.
    qint64 m_partRows = 0;
};

} // namespace

QString checkGenerateOptions(const GenerateOptions& o) {
    if (o.books < 0 || o.readers < 0 || o.loans < 0 || o.history < 0 || o.periodicals < 0 ||
        o.audioVisual < 0)
        return u"数量不能为负数"_s;
    // Each copy can be on one loan at a time, and plan() needs a free copy for every loan.
    if (o.loans > o.books)
        return u"借阅数量不能多于书籍数量"_s;
    // plan() draws books and readers from ranges whose size must be positive.
    if ((o.loans > 0 || o.history > 0) && (o.books == 0 || o.readers == 0))
        return u"生成借阅和归还记录需要书籍和读者"_s;
    if (o.periodicalHistory < 0)
        return u"数量不能为负数"_s;
    if (o.periodicalHistory > 0 && (o.periodicals == 0 || o.readers == 0))
        return u"生成期刊归还记录需要期刊和读者"_s;
    // An empty result means the options are acceptable; otherwise it carries the message shown to
    // the user.
    return {};
}

GenerateSummary generateData(Database& db, const GenerateOptions& options,
                             const GenerateProgress& progress) {
    const QString problem = checkGenerateOptions(options);
    if (!problem.isEmpty())
        throw std::invalid_argument(problem.toStdString());
    // A large page cache keeps SQLite from writing pages of the indexes out and reading them
    // back between the rows of a part.
    const SqliteCacheSize cache(db, 1024);
    return Generator(db, options, progress).run();
}

} // namespace cangshu
