/*
 * Tests on PostgreSQL the rights grantWebRole gives kWebRole, by asking the server's privilege
 * functions about tables and columns. A table of table rights and a table of column UPDATE rights
 * each pair an object with whether the right must be granted. Finally the role must hold none of
 * the superuser, create-database or create-role attributes.
 */
#include "core/ItemKind.h"
#include "core/Schema.h"
#include "core/ServerRole.h"
#include "support/TestDatabase.h"

using namespace cangshu;
using namespace cangshu::test;

// The web catalogue's role reads what its pages show and writes only what a reader's request
// changes; nothing of the operators.
class WebRoleTest : public EngineTest {};

TEST_P(WebRoleTest, TheWebRoleHasWhatItsRequestsNeedAndNothingOfTheOperators) {
    if (!db().isPostgres())
        GTEST_SKIP() << "a server role";
    createSchema(db());
    grantWebRole(db());
    // The second call must return false and must not throw.
    EXPECT_FALSE(grantWebRole(db())); // twice is fine
    // The table name is double-quoted inside the public schema reference, so the server takes it
    // as written and does not fold its case.
    const auto table = [&](const char* name, const char* right) {
        return db()
            .scalar(QStringLiteral("select has_table_privilege(?, ?, ?)"),
                    {kWebRole, QStringLiteral("public.\"%1\"").arg(QString::fromUtf8(name)),
                     QString::fromLatin1(right)})
            .toBool();
    };
    const auto column = [&](const char* name, const char* col, const char* right) {
        return db()
            .scalar(QStringLiteral("select has_column_privilege(?, ?, ?, ?)"),
                    {kWebRole, QStringLiteral("public.\"%1\"").arg(QString::fromUtf8(name)),
                     QString::fromUtf8(col), QString::fromLatin1(right)})
            .toBool();
    };
    // Reading must be granted where pages show data, while changes to lending and to operator or
    // account tables such as 管理员 and userlogin must be denied.
    const struct {
        const char* table;
        const char* right;
        bool granted;
    } tables[] = {
        {"书籍资料", "SELECT", true},      {"期刊目录", "SELECT", true},
        {"音像归还清单", "SELECT", true},  {"读者预定", "INSERT", true},
        {"读者预定", "DELETE", true},      {"申请归还", "INSERT", true},
        {"申请归还", "DELETE", false},     {"书籍借阅清单", "INSERT", false},
        {"书籍借阅清单", "DELETE", false}, {"读者资料", "UPDATE", false},
        {"管理员", "SELECT", false},       {"userlogin", "SELECT", false},
        {"查询条件", "SELECT", false},     {"读者充押金", "INSERT", false},
        {"书籍检索", "SELECT", true},      {"书籍检索", "INSERT", false},
    };
    for (const auto& t : tables)
        EXPECT_EQ(table(t.table, t.right), t.granted) << t.table << ' ' << t.right;
    // Within a table only certain columns may be updated. For example, 在馆状态 of 书籍资料 is open to
    // updates but 书籍名称 is not.
    const struct {
        const char* table;
        const char* column;
        bool granted;
    } updates[] = {
        {"书籍资料", "在馆状态", true},     {"书籍资料", "书籍名称", false},
        {"书籍借阅清单", "应还日期", true}, {"书籍借阅清单", "读者索引", false},
        {"读者网上密码", "密码", true},     {"读者网上密码", "读者编号", false},
    };
    for (const auto& u : updates)
        EXPECT_EQ(column(u.table, u.column, "UPDATE"), u.granted) << u.table << '.' << u.column;
    EXPECT_FALSE(db().scalar(QStringLiteral("select rolsuper or rolcreatedb or rolcreaterole "
                                            "from pg_roles where rolname=?"),
                             {kWebRole})
                     .toBool());
}

CANGSHU_ENGINES(WebRoleTest);
