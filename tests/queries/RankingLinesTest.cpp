// The ranking lines kept in step by triggers rank as grouping the library's tables would,
// whatever another program changes in them and whenever the changes are folded.
#include "core/RankingLines.h"
#include "core/ItemKind.h"
#include "core/RankingLinesDetail.h"
#include "core/Schema.h"
#include "queries/Statistics.h"
#include "support/TestDatabase.h"

#include <QSqlRecord>

using namespace cangshu;
using namespace cangshu::test;
using namespace Qt::StringLiterals;

namespace {

QString bracketed(const QStringList& fields, const QString& prefix = {}) {
    QStringList out;
    for (const QString& f : fields)
        out << prefix + u'[' + f + u']';
    return out.join(u',');
}

QList<QStringList> rowsOf(const Database& db, const QString& sql, const QVariantList& params) {
    QList<QStringList> out;
    QSqlQuery q = db.run(sql, params);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? u"<null>"_s : q.value(i).toString());
        out << row;
    }
    return out;
}

// The ranking as the library's own tables give it, grouping every record or return.
QList<QStringList> grouped(const Database& db, const RankingView& v, int top,
                           const std::optional<Period>& period) {
    const QString groups = bracketed(v.groupFields);
    if (!period)
        return rowsOf(db,
                      u"select coalesce(sum([%1]),0),%2 from [%3] group by %2 order by 1 desc,%2 "
                      "limit ?"_s.arg(v.countField, groups, v.table),
                      {top});
    const QString t = bracketed(v.groupFields, u"t."_s);
    return rowsOf(
        db,
        u"select count(*),%1 from [%2] h join [%3] t on h.[%4]=t.[%5] where "
        "h.[归还日期]>=? and h.[归还日期]<=? group by %1 order by 1 desc,%1 limit ?"_s.arg(
            t, v.historyTable, v.table, v.historyKey, v.tableKey),
        {period->from, period->to, top});
}

QList<QStringList> kept(Database& db, const RankingView& v, int top,
                        const std::optional<Period>& period) {
    const StatisticsQuery q = rankingQuery(db, v, top, period);
    QStringList fields{v.countField};
    fields << v.groupFields;
    return rowsOf(
        db, u"select %1 from (%2) [r] order by %3"_s.arg(bracketed(fields), q.select, q.orderBy),
        q.params);
}

class Changes {
public:
    explicit Changes(Database& db, quint32 seed) : m_db(db), m_x(seed) {}

    // One change another program might make to the catalogue, the readers or the returns.
    void any() {
        const QVariant none(QMetaType::fromType<QString>());
        const auto text = [&](const QStringList& options) {
            const quint32 i = next(options.size() + 1);
            return i < options.size() ? QVariant(options[i]) : none;
        };
        const QStringList titles{u"甲"_s, u"乙"_s, u"丙"_s, u""_s};
        const QStringList isbns{u"111"_s, u"222"_s, u""_s};
        const QStringList names{u"张"_s, u"李"_s};
        const QStringList types{u"学生"_s, u"教师"_s};
        const QStringList departments{u"一班"_s, u"二班"_s, u""_s};
        const QVariant count =
            next(8) == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(int(next(9)) - 2);
        const QDate day = QDate(2024, 1, 20).addDays(next(100));
        switch (next(14)) {
        case 0:
            m_db.execute(u"insert into [书籍资料] ([书籍名称],[标准ISBN],[作者信息],[借出次数]) "
                         "values (?,?,?,?)"_s,
                         {text(titles), text(isbns), text(names), count});
            break;
        case 1: {
            // Several rows in one statement, as an import writes them.
            const QVariantList row{text(titles), text(isbns), text(names), count};
            m_db.execute(u"insert into [书籍资料] ([书籍名称],[标准ISBN],[作者信息],[借出次数]) "
                         "values (?,?,?,?), (?,?,?,?)"_s,
                         row + row);
            break;
        }
        case 2:
            m_db.execute(u"update [书籍资料] set [书籍名称]=? where [ID]=?"_s,
                         {text(titles), some(u"书籍资料"_s)});
            break;
        case 3:
            m_db.execute(
                u"update [书籍资料] set [借出次数]=coalesce([借出次数],0)+1 where [ID]=?"_s,
                {some(u"书籍资料"_s)});
            break;
        case 4:
            m_db.execute(u"delete from [书籍资料] where [ID]=?"_s, {some(u"书籍资料"_s)});
            break;
        case 5:
        case 6:
        case 7: {
            // Returns of any copy and reader, some of which do not exist (or no longer).
            const QVariant book = next(5) == 0 ? QVariant(9999) : some(u"书籍资料"_s);
            const QVariant reader = u"R%1"_s.arg(next(6));
            m_db.execute(u"insert into [书籍归还清单] ([书籍索引],[读者索引],[归还日期]) values "
                         "(?,?,?)"_s,
                         {book, reader, day});
            m_db.execute(u"insert into [期刊归还清单] ([期刊索引],[读者索引],[归还日期]) values "
                         "(?,?,?)"_s,
                         {some(u"期刊资料"_s), reader, day});
            break;
        }
        case 8:
            // One return or two in one statement.
            m_db.execute(u"delete from [书籍归还清单] where [序号] >= ? and [序号] < ? + 2"_s,
                         QVariantList(2, some(u"书籍归还清单"_s, u"序号"_s)));
            break;
        case 9:
            m_db.execute(u"update [书籍归还清单] set [归还日期]=?, [书籍索引]=? where [序号]=?"_s,
                         {day, some(u"书籍资料"_s), some(u"书籍归还清单"_s, u"序号"_s)});
            break;
        case 10:
            m_db.execute(
                u"insert into [读者资料] ([读者编号],[读者姓名],[读者类型],[单位部门],"
                "[借阅次数]) values (?,?,?,?,?)"_s,
                {u"R%1"_s.arg(m_readers++), text(names), text(types), text(departments), count});
            break;
        case 11:
            // A reader renumbered, changed type or counted one more lending.
            m_db.execute(
                u"update [读者资料] set [读者编号]=?, [读者类型]=?, [借阅次数]=[借阅次数]+1 "
                "where [ID]=?"_s,
                {u"R%1"_s.arg(next(8)), text(types), some(u"读者资料"_s)});
            break;
        case 12:
            m_db.execute(u"delete from [读者资料] where [ID]=?"_s, {some(u"读者资料"_s)});
            break;
        default:
            m_db.execute(u"insert into [期刊资料] ([期刊名称],[标准ISSN],[借出次数]) values "
                         "(?,?,?)"_s,
                         {text(titles), text(isbns), count});
            break;
        }
    }

private:
    quint32 next(qsizetype n) {
        m_x = m_x * 1103515245u + 12345u;
        return (m_x / 65536u) % quint32(n);
    }
    QVariant some(const QString& table, const QString& key = u"ID"_s) {
        const QList<QSqlRecord> keys =
            m_db.rows(u"select [%1] from [%2] order by [%1]"_s.arg(key, table));
        return keys.isEmpty() ? QVariant(0) : keys.at(next(keys.size())).value(0);
    }

    Database& m_db;
    quint32 m_x;
    int m_readers = 0;
};

} // namespace

class RankingLinesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        createSchema(db());
    }
    QStringList ranked(const RankingView& v, int top, const Period& period, qsizetype lookedUp) {
        QStringList out;
        for (const RankedLine& l :
             periodRanking(db(), *v.keptLines, top, period.from, period.to, lookedUp)) {
            QStringList row{QString::number(l.count)};
            for (const QVariant& value : l.values)
                row << (value.isNull() ? u"<null>"_s : value.toString());
            out << row.join(u'|');
        }
        return out;
    }
    void expectAsGrouped(const char* when) {
        // Whole months (read best first) with or without part months at the ends, and part
        // months alone (counted by day).
        const std::optional<Period> periods[] = {std::nullopt,
                                                 Period{{2024, 2, 1}, {2024, 4, 30}},
                                                 Period{{2024, 1, 25}, {2024, 4, 3}},
                                                 Period{{2024, 3, 1}, {2024, 4, 9}},
                                                 Period{{2024, 3, 10}, {2024, 3, 20}},
                                                 Period{{2024, 3, 15}, {2024, 3, 15}}};
        for (const RankingView* each : rankingViews()) {
            const RankingView& v = *each;
            for (const auto& period : periods)
                for (const int top : {1, 3, 1000}) {
                    SCOPED_TRACE(
                        u"%1: %2, %3, top %4"_s
                            .arg(QString::fromUtf8(when), v.name,
                                 period ? period->from.toString(Qt::ISODate) : u"all time"_s)
                            .arg(top)
                            .toStdString());
                    EXPECT_EQ(kept(db(), v, top, period), grouped(db(), v, top, period));
                    // Counting every day of the period instead of looking lines up ranks the
                    // same.
                    if (period) {
                        EXPECT_EQ(ranked(v, top, *period, 0), ranked(v, top, *period, 5000));
                    }
                }
        }
        // The ranking read the kept lines: what was queued is folded.
        EXPECT_EQ(db().scalar(u"select count(*) from [排行变动]"_s).toInt(), 0);
    }
};
CANGSHU_ENGINES(RankingLinesTest);

TEST_P(RankingLinesTest, KeptLinesRankAsGroupingTheTablesWouldWhateverChangesThem) {
    Changes changes(db(), 7);
    for (int round = 0; round < 6; ++round) {
        // Some changes fold one at a time, others many at once and in one transaction.
        const int count = round % 2 == 0 ? 3 : 40;
        {
            Transaction tx(db());
            for (int i = 0; i < count; ++i)
                changes.any();
            tx.commit();
        }
        // No fold ever finds the counts out of step (and makes them again).
        EXPECT_TRUE(foldRankingChanges(db()));
        expectAsGrouped(round % 2 == 0 ? "a few changes" : "many changes");
    }
    // Filled afresh from the tables, they rank the same.
    rebuildRankingLines(db());
    expectAsGrouped("rebuilt");
}

// A server's library made by an earlier release queued inserts and deletes by a row trigger;
// making the triggers again (as the upgrade does) leaves one trigger queuing each row.
TEST_P(RankingLinesTest, TheEarlierRowTriggerIsReplaced) {
    if (!db().isPostgres())
        GTEST_SKIP() << "only a server's library had it";
    db().execute(u"CREATE TRIGGER [排行_书籍资料_增删] AFTER INSERT OR DELETE ON [书籍资料] FOR "
                 "EACH ROW EXECUTE FUNCTION [排行_书籍资料_变动]()"_s);
    ensureRankingLines(db());
    db().execute(u"DELETE FROM [排行变动]"_s);
    db().execute(u"insert into [书籍资料] ([书籍名称]) values ('甲'), ('乙')"_s);
    db().execute(u"delete from [书籍资料] where [书籍名称] = '甲'"_s);
    EXPECT_EQ(db().scalar(u"select count(*) from [排行变动]"_s).toInt(), 3);
    EXPECT_TRUE(foldRankingChanges(db()));
}

// Databases made by earlier releases hold these codes in 排行线.[排行] and in the queue of
// changes: declaring a further kind or ranking must not renumber them.
TEST(RankingCodesTest, TheStoredCodesStayAsEarlierReleasesWroteThem) {
    const struct {
        RankingLines lines;
        int ranking, source, returns;
    } stored[] = {
        {*keptItemLines(ItemKind::books()), 1, 1, 11},
        {*keptItemLines(ItemKind::periodicals()), 2, 2, 12},
        {RankingLines::Readers, 3, 3, 13},
        {RankingLines::ReaderTypes, 4, 3, 13},
        {RankingLines::Departments, 5, 3, 13},
    };
    for (const auto& s : stored) {
        EXPECT_EQ(rankingCode(s.lines), s.ranking);
        EXPECT_EQ(ranking::sourceOf(s.lines).code, s.source) << s.ranking;
        EXPECT_EQ(ranking::historyOf(s.lines).code, s.returns) << s.ranking;
    }
    EXPECT_EQ(ranking::historyOf(RankingLines::Readers).table, ItemKind::books().historyTable);
    EXPECT_FALSE(keptItemLines(ItemKind::audioVisual()));
}
