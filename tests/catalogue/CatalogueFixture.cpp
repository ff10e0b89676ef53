/*
 * Test helpers for the catalogue suites. CatalogueTest builds the schema, seeds it and pins the
 * clock to today(). It adds rows through parameterized inserts and reads single numbers back.
 * TwoWorkstationsTest prepares one shared database per engine, and each other() call opens a
 * further connection to it with the same today.
 */
#include "CatalogueFixture.h"

#include "core/Schema.h"
#include "core/Seed.h"

namespace cangshu::test {

void CatalogueTest::SetUp() {
    EngineTest::SetUp();
    // The schema must exist before seedNewDatabase writes its rows into it.
    createSchema(db());
    seedNewDatabase(db());
    db().clock().setToday(today());
}

// Each map key becomes a bracketed column name and its value a ? placeholder, appended in the same
// loop so names and values stay aligned; {A:1, B:2} gives ([A],[B]) values (?,?) bound to 1, 2.
qint64 CatalogueTest::addBook(const QVariantMap& columns) {
    QStringList names, marks;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << u'[' + it.key() + u']';
        marks << QStringLiteral("?");
        values << it.value();
    }
    return db().insert(QStringLiteral("insert into [书籍资料] (%1) values (%2)")
                           .arg(names.join(u','), marks.join(u',')),
                       values, QStringLiteral("ID"));
}

qint64 CatalogueTest::addClass(qint64 parent, const QString& number, const QString& name,
                               const QString& table) {
    return db().insert(
        QStringLiteral("insert into [%1] ([父号],[分类号],[分类名称]) values (?,?,?)").arg(table),
        {parent, number, name}, QStringLiteral("ID"));
}

// Returns the first value of the query as a number, so it also serves for reading a single column
// value rather than a count.
qint64 CatalogueTest::count(const QString& sql, const QVariantList& params) {
    return db().scalar(sql, params, 0).toLongLong();
}

void TwoWorkstationsTest::SetUp() {
    // The static counter gives each SQLite test its own file (shared-1.cab, shared-2.cab, …) so no
    // test opens another's; on PostgreSQL m_file stays empty.
    static int files = 0;
    if (GetParam() == Engine::SQLite)
        m_file = temporaryFolder() + QStringLiteral("/shared-%1.cab").arg(++files);
    else
        openEmpty(Engine::PostgreSQL); // empties the test database
    // The first workstation is just another other() connection, created before the schema so both
    // share it.
    m_db = other();
    createSchema(*m_db);
    seedNewDatabase(*m_db);
}

void TwoWorkstationsTest::TearDown() {
    m_db.reset();
}

std::unique_ptr<Database> TwoWorkstationsTest::other() const {
    auto db = openWorkstation(GetParam(), m_file);
    db->clock().setToday(today());
    return db;
}

qint64 TwoWorkstationsTest::count(const QString& sql, const QVariantList& params) {
    return m_db->scalar(sql, params, 0).toLongLong();
}

} // namespace cangshu::test
