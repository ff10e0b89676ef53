// Imports on several workstations at once, and an import that meets a busy database.
#include "core/Schema.h"
#include "core/Seed.h"
#include "marc/MarcImport.h"
#include "marc/MarcMappings.h"
#include "marc/MarcWriter.h"
#include "support/TestDatabase.h"

#include <QSet>
#include <atomic>
#include <thread>

using namespace cangshu;
using namespace cangshu::test;

namespace {

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QByteArray book(const QString& title, const QString& cls, const QString& number = {}) {
    MarcWriter w;
    w.controlField(S("001"), title)
        .dataField(S("200"), S("1 "), {{u'a', title}, {u'f', S("某某著")}})
        .dataField(S("690"), S("  "), {{u'a', cls}});
    if (!number.isEmpty())
        w.dataField(S("905"), S("  "), {{u'b', number}});
    return w.toIso2709();
}

// One library shared by several workstations: a SQLite file, or the PostgreSQL test database.
class MarcImportRaceTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        static int files = 0;
        if (GetParam() == Engine::SQLite)
            m_file = temporaryFolder() + QStringLiteral("/marc-race-%1.cab").arg(++files);
        else
            openEmpty(Engine::PostgreSQL);
        m_db = workstation();
        createSchema(*m_db);
        seedNewDatabase(*m_db);
        seedMarcMappings(*m_db);
    }
    std::unique_ptr<Database> workstation() const {
        auto db = openWorkstation(GetParam(), m_file);
        db->clock().setToday({2024, 3, 15});
        return db;
    }
    static MarcImportOutcome import(Database& db, const QList<QByteArray>& records,
                                    MarcImportOptions options = {}) {
        const MarcMappingLoad load = loadMarcMappings(db, options.target);
        const MarcRecordFile file(records);
        return importMarcPreview(db, file, previewMarcRecords(file, load.mappings), load.mappings,
                                 options);
    }
    QStringList callNumbers() {
        QStringList out;
        for (const auto& r : m_db->rows(S("select [索书号] from [书籍资料] order by [ID]")))
            out << r.value(0).toString();
        return out;
    }
    QString m_file;
    std::unique_ptr<Database> m_db;
};

} // namespace

// Distinct titles of one class imported on several workstations at once each get a call
// number of their own; importing the same file again gives further ones, never the same.
TEST_P(MarcImportRaceTest, ParallelImportsNeverShareACallNumber) {
    constexpr int kDesks = 4, kTitles = 5;
    std::vector<std::thread> desks;
    std::atomic<int> imported{0};
    for (int d = 0; d < kDesks; ++d) {
        desks.emplace_back([&, d] {
            auto db = workstation();
            QList<QByteArray> records;
            for (int t = 0; t < kTitles; ++t)
                records << book(S("书%1-%2").arg(d).arg(t), S("K825.6"));
            imported += import(*db, records).recordsImported;
        });
    }
    for (std::thread& t : desks)
        t.join();
    ASSERT_EQ(imported.load(), kDesks * kTitles);
    QStringList numbers = callNumbers();
    ASSERT_EQ(numbers.size(), kDesks * kTitles);
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size())
        << numbers.join(u' ').toStdString();

    const QList<QByteArray> again{book(S("书0-0"), S("K825.6")), book(S("书0-1"), S("K825.6"))};
    ASSERT_EQ(import(*m_db, again).recordsImported, 2);
    numbers = callNumbers();
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size())
        << numbers.join(u' ').toStdString();
}

// A database that stays busy is no fault of the records: the import fails as a whole and
// stores nothing, so the command line can say so (exit 3) instead of "imported 0".
TEST_P(MarcImportRaceTest, ABusyDatabaseFailsTheImport) {
    auto holder = workstation();
    Transaction hold(*holder);
    if (GetParam() == Engine::PostgreSQL) {
        holder->execute(S("LOCK TABLE [书籍资料] IN EXCLUSIVE MODE"));
        m_db->execute(S("SET lock_timeout = '200ms'"));
    } else {
        holder->execute(S("insert into [书籍资料] ([书籍编号]) values ('held')"));
        m_db->execute(S("PRAGMA busy_timeout = 200"));
    }
    MarcImportOptions options;
    options.autoNumber = false;
    options.autoCallNumber = false;
    QList<QByteArray> records;
    for (int i = 0; i < 5; ++i)
        records << book(S("书%1").arg(i), S("I247"), S("B%1").arg(i));
    try {
        const MarcImportOutcome r = import(*m_db, records, options);
        ADD_FAILURE() << "reported as an outcome: " << r.message.toStdString();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(isDatabaseFailure(e)) << e.message().toStdString();
    }
    hold.commit();
    EXPECT_EQ(m_db->scalar(S("select count(*) from [书籍资料] where [书籍编号] like 'B%'")).toInt(),
              0);
}

INSTANTIATE_TEST_SUITE_P(Engines, MarcImportRaceTest, ::testing::ValuesIn(engines()), engineName);
