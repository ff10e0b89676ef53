#include "SchemaUpgrade.h"
#include "DerivedTables.h"
#include "Home.h"
#include "ItemKind.h"
#include "Schema.h"
#include "SearchIndex.h"
#include "Seed.h"
#include "ServerRole.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

struct Step {
    enum class Kind { AddColumns, CreateTable, MakeText50 };
    int number;
    Kind kind;
    QString table;
    QStringList columns;
};

QList<Step> steps() {
    using K = Step::Kind;
    return {
        {1, K::AddColumns, u"参数设置"_s, {u"还书"_s}},
        {2, K::AddColumns, u"参数设置"_s, {u"种类条件"_s}},
        {3, K::CreateTable, u"馆藏地"_s, {}},
        {4, K::CreateTable, u"单位部门"_s, {}},
        {5, K::AddColumns, u"书籍资料"_s, {u"bookimage"_s, u"馆藏地"_s}},
        {6,
         K::AddColumns,
         u"期刊目录"_s,
         {u"期刊名称"_s, u"期刊刊次"_s, u"标题"_s, u"关键词"_s, u"作者"_s, u"备注"_s, u"作者2"_s,
          u"作者3"_s}},
        {7, K::AddColumns, u"书籍注销"_s, {u"bookimage"_s, u"馆藏地"_s}},
        {8, K::MakeText50, u"期刊资料"_s, {u"期刊页数"_s}},
        {9, K::MakeText50, u"期刊注销"_s, {u"期刊页数"_s}},
        {10, K::CreateTable, u"申请归还"_s, {}},
        {11, K::CreateTable, u"音像借阅清单"_s, {}},
        {12, K::CreateTable, u"音像归还清单"_s, {}},
        {13, K::AddColumns, u"书籍资料"_s, {u"收藏次数"_s, u"类型"_s, u"年龄"_s}},
        {14, K::AddColumns, u"书籍注销"_s, {u"收藏次数"_s, u"类型"_s, u"年龄"_s}},
        {15, K::CreateTable, u"我的收藏"_s, {}},
        {16, K::CreateTable, u"我的借书车"_s, {}},
        {17, K::CreateTable, u"我的评论"_s, {}},
        {18, K::CreateTable, u"关于我们"_s, {}},
        {19, K::CreateTable, u"加入我们"_s, {}},
        {20, K::CreateTable, u"联系我们"_s, {}},
        {21, K::CreateTable, u"选书指南"_s, {}},
        {22, K::CreateTable, u"阅读讲堂"_s, {}},
        {23, K::CreateTable, u"常见问题"_s, {}},
        {24, K::CreateTable, u"userlogin"_s, {}},
        {25, K::AddColumns, u"公告栏"_s, {u"阅读次数"_s}},
        {26, K::AddColumns, u"读者资料"_s, {u"身份证号"_s}},
        {27,
         K::AddColumns,
         u"读者类型"_s,
         {u"书籍续借次数"_s, u"书籍续借天数"_s, u"期刊续借次数"_s, u"期刊续借天数"_s}},
        {28, K::AddColumns, u"书籍借阅清单"_s, {u"允许续借"_s, u"已经续借"_s}},
        {29, K::AddColumns, u"期刊借阅清单"_s, {u"允许续借"_s, u"已经续借"_s}},
    };
}

// What a column newly added to rows that already exist is filled with. Runs only right after
// the column was added, so a re-run never overwrites values set since.
struct Backfill {
    QString table, column, sql;
    QVariantList params;
};

const QList<Backfill>& backfills() {
    static const QList<Backfill> list{
        // Older databases behaved as 1 without the column: keep that behaviour.
        {u"参数设置"_s, u"还书"_s, u"update [参数设置] set [还书]=1"_s, {}},
        {u"参数设置"_s,
         u"种类条件"_s,
         u"update [参数设置] set [种类条件]=?"_s,
         {u"书籍名称,出版社名,作者信息,标准ISBN"_s}},
        {u"书籍资料"_s, u"收藏次数"_s, u"update [书籍资料] set [收藏次数]=0"_s, {}},
        {u"读者类型"_s, u"书籍续借次数"_s, u"update [读者类型] set [书籍续借次数]=1"_s, {}},
        {u"读者类型"_s,
         u"书籍续借天数"_s,
         u"update [读者类型] set [书籍续借天数]=[书籍借出天数]"_s,
         {}},
        {u"读者类型"_s, u"期刊续借次数"_s, u"update [读者类型] set [期刊续借次数]=1"_s, {}},
        {u"读者类型"_s,
         u"期刊续借天数"_s,
         u"update [读者类型] set [期刊续借天数]=[杂志借出天数]"_s,
         {}},
        {u"书籍借阅清单"_s, u"允许续借"_s, u"update [书籍借阅清单] set [允许续借]=1"_s, {}},
        {u"书籍借阅清单"_s, u"已经续借"_s, u"update [书籍借阅清单] set [已经续借]=0"_s, {}},
        {u"期刊借阅清单"_s, u"允许续借"_s, u"update [期刊借阅清单] set [允许续借]=1"_s, {}},
        {u"期刊借阅清单"_s, u"已经续借"_s, u"update [期刊借阅清单] set [已经续借]=0"_s, {}},
    };
    return list;
}

class Upgrader {
public:
    Upgrader(Database& db) : m_db(db) {}

    UpgradeReport run(const QString& homeRoot) {
        for (const Step& s : steps()) {
            switch (s.kind) {
            case Step::Kind::CreateTable:
                ensureTable(s.number, s.table);
                break;
            case Step::Kind::AddColumns:
                if (ensureTable(s.number, s.table))
                    for (const QString& c : s.columns)
                        addColumn(s.number, s.table, c);
                break;
            case Step::Kind::MakeText50:
                if (ensureTable(s.number, s.table))
                    makeText50(s.number, s.table, s.columns.first());
                break;
            }
        }
        ensureOwnTables();
        ensureIndexes();
        ensureDerived();
        // The roles are granted the tables there at that moment: the version table among them.
        if (!m_db.hasTable(kSchemaVersionTable))
            attempt(0, kSchemaVersionTable, [&] { createSchemaVersionTable(m_db); });
        ensureServerRoles(homeRoot);
        if (!homeRoot.isEmpty())
            ensureCoverFolder(homeRoot);
        if (m_report.ok()) {
            bool recorded = false;
            attempt(0, kSchemaVersionTable, [&] { recorded = recordSchemaVersion(m_db); });
            if (!recorded && m_report.ok())
                m_report.items.last().outcome = UpgradeItem::Outcome::AlreadyThere;
        }
        return m_report;
    }

private:
    void record(int step, const QString& target, UpgradeItem::Outcome outcome,
                const QString& error = {}) {
        m_report.items << UpgradeItem{step, target, outcome, error};
    }

    // Runs one change in its own transaction: it lands whole or is reported as failed.
    template <typename F> void attempt(int step, const QString& target, F&& change) {
        try {
            Transaction tx(m_db);
            change();
            tx.commit();
            record(step, target, UpgradeItem::Outcome::Applied);
        } catch (const DatabaseError& e) {
            record(step, target, UpgradeItem::Outcome::Failed, e.message());
        }
    }

    // Creates the table from the current definition when it is missing (a table that an
    // alter step needs, such as the web pages' 公告栏, is then created whole). Returns
    // whether the table was there before, so that its columns still need checking.
    bool ensureTable(int step, const QString& name) {
        if (m_db.hasTable(name)) {
            if (isCreateStep(step))
                record(step, name, UpgradeItem::Outcome::AlreadyThere);
            return true;
        }
        const TableDef* def = schemaTable(name);
        attempt(step, name, [&] {
            m_db.execute(createTableSql(m_db.dialect(), *def));
            fillCreatedTable(m_db, name);
        });
        return false;
    }

    // Tables this system added beside those the steps know (counters, stocktakes and the like).
    void ensureOwnTables() {
        QSet<QString> stepped;
        for (const Step& s : steps())
            stepped.insert(s.table);
        for (const TableDef& t : schemaTables())
            if (t.createdByUpgrade && !stepped.contains(t.name))
                ensureTable(0, t.name);
    }

    static bool isCreateStep(int step) {
        for (const Step& s : steps())
            if (s.number == step)
                return s.kind == Step::Kind::CreateTable;
        return false;
    }

    void addColumn(int step, const QString& table, const QString& column) {
        const QString target = table + u'.' + column;
        if (m_db.hasColumn(table, column)) {
            record(step, target, UpgradeItem::Outcome::AlreadyThere);
            return;
        }
        const ColumnDef* def = schemaTable(table)->column(column);
        attempt(step, target, [&] {
            m_db.execute(u"ALTER TABLE [%1] ADD COLUMN [%2] %3"_s.arg(
                table, column, columnTypeSql(m_db.dialect(), *def)));
            fillAddedColumn(m_db, table, column);
        });
    }

    // 期刊页数 becomes text of 50. SQLite keeps whatever a column is declared as (its
    // columns take any value), so only PostgreSQL needs the type changed.
    void makeText50(int step, const QString& table, const QString& column) {
        if (!m_db.hasColumn(table, column)) {
            addColumn(step, table, column);
            return;
        }
        const QString target = table + u'.' + column;
        if (!m_db.isPostgres() || isVarchar50(table, column)) {
            record(step, target, UpgradeItem::Outcome::AlreadyThere);
            return;
        }
        attempt(step, target, [&] {
            m_db.execute(
                u"ALTER TABLE [%1] ALTER COLUMN [%2] TYPE VARCHAR(50) USING [%2]::varchar"_s.arg(
                    table, column));
        });
    }

    bool isVarchar50(const QString& table, const QString& column) {
        const auto r =
            m_db.row(u"select data_type, character_maximum_length from information_schema.columns "
                     "where table_schema=current_schema() and table_name=? and column_name=?"_s,
                     {m_db.dialect().storedName(table), m_db.dialect().storedName(column)});
        return r && r->value(0).toString() == u"character varying"_s && r->value(1).toInt() == 50;
    }

    bool hasIndex(const QString& name) {
        const QString sql =
            m_db.isPostgres()
                ? u"select count(*) from pg_indexes where schemaname=current_schema() and indexname=?"_s
                : u"select count(*) from sqlite_master where type='index' and name=?"_s;
        return m_db.scalar(sql, {m_db.dialect().storedName(name)}, 0).toInt() > 0;
    }

    // The lookup indexes of the current schema, on every table and column that now exists.
    void ensureIndexes() {
        for (const TableDef& t : schemaTables()) {
            if (!m_db.hasTable(t.name))
                continue;
            for (const IndexDef& i : t.indexes) {
                bool columnsThere = true;
                for (const QString& c : i.columns)
                    columnsThere = columnsThere && m_db.hasColumn(t.name, c);
                const QString name = indexName(t, i);
                if (!columnsThere || hasIndex(name))
                    continue;
                attempt(0, name, [&] { m_db.execute(createIndexSql(t, i)); });
            }
        }
    }

    // The tables derived from the catalogue (text index, counters, ranking lines): made and filled
    // where missing, their triggers and functions replaced by the current ones.
    void ensureDerived() {
        if (hasSearchIndex(m_db, ItemKind::books()) && !mayChangeSchema(m_db)) {
            record(0, u"检索与合计"_s, UpgradeItem::Outcome::AlreadyThere);
            return;
        }
        QStringList made;
        attempt(0, u"检索与合计"_s, [&] { made = ensureDerivedTables(m_db); });
        if (m_report.items.last().outcome != UpgradeItem::Outcome::Applied)
            return;
        m_report.items.removeLast();
        if (made.isEmpty())
            record(0, u"检索与合计"_s, UpgradeItem::Outcome::AlreadyThere);
        for (const QString& table : made)
            record(0, table, UpgradeItem::Outcome::Applied);
        vacuumFilledTables(m_db, made);
    }

    // On a server, the roles of the workstations, of operator SQL and of the web catalogue,
    // with their rights on the tables there now; only the owner can, so another login leaves
    // them as they are. A web role created now logs in with a password kept in the home's
    // configuration, as init does.
    void ensureServerRoles(const QString& homeRoot) {
        if (!m_db.isPostgres() || !maySetUpServerRoles(m_db))
            return;
        for (const ServerRoleSetUp& role : serverRoles(m_db)) {
            try {
                Transaction tx(m_db);
                QString described = role.description;
                bool made = false;
                if (role.key == kWebRoleKey && !homeRoot.isEmpty()) {
                    const QString ini = Home(homeRoot).iniFile();
                    const WebRoleSetUp web = grantWebRoleForHome(m_db, ini, role.role);
                    made = web.created;
                    if (web.loginWritten)
                        described += u", its login written into %1 ([web] sa, pw)"_s.arg(ini);
                    else if (made)
                        described += u", without a password, as %1 names a web login already "
                                     "([web] sa)"_s.arg(ini);
                } else {
                    made = role.setUp(m_db);
                }
                tx.commit();
                record(0, described,
                       made ? UpgradeItem::Outcome::Applied : UpgradeItem::Outcome::AlreadyThere);
                if (role.key == kApplicationRoleKey || role.key == kWebRoleKey)
                    noteSharedRole(role.role);
            } catch (const DatabaseError& e) {
                record(0, role.description, UpgradeItem::Outcome::Failed, e.message());
            }
        }
    }

    // A role set up for several libraries before each had its own: their logins read this
    // library too. Parting them changes the workstations' login, which is the owner's to do.
    void noteSharedRole(const QString& role) {
        const QStringList others = otherDatabasesServed(m_db, role);
        if (!others.isEmpty())
            m_report.notes << u"role %1 serves the databases %2 as well, so their logins can read "
                              "this library's tables; the manual (多台工作站共用服务器) tells how "
                              "to give this library roles of its own"_s.arg(role,
                                                                            others.join(u", "_s));
    }

    void ensureCoverFolder(const QString& homeRoot) {
        const QString target = u"bookpic/x"_s;
        const QString path = QDir(homeRoot).filePath(target);
        if (QFileInfo(path).isDir()) {
            record(0, target, UpgradeItem::Outcome::AlreadyThere);
            return;
        }
        if (QDir().mkpath(path))
            record(0, target, UpgradeItem::Outcome::Applied);
        else
            record(0, target, UpgradeItem::Outcome::Failed, u"无法创建文件夹 "_s + path);
    }

    Database& m_db;
    UpgradeReport m_report;
};

} // namespace

QString UpgradeItem::describe() const {
    const QString where = step > 0 ? u"第%1步 %2"_s.arg(step).arg(target) : target;
    switch (outcome) {
    case Outcome::Applied:
        return where + u"：已完成"_s;
    case Outcome::AlreadyThere:
        return where + u"：已存在"_s;
    case Outcome::Failed:
        break;
    }
    return where + u"：失败："_s + error;
}

bool UpgradeReport::ok() const {
    return failures().isEmpty();
}

QList<UpgradeItem> UpgradeReport::applied() const {
    QList<UpgradeItem> out;
    for (const UpgradeItem& i : items)
        if (i.outcome == UpgradeItem::Outcome::Applied)
            out << i;
    return out;
}

QList<UpgradeItem> UpgradeReport::failures() const {
    QList<UpgradeItem> out;
    for (const UpgradeItem& i : items)
        if (i.outcome == UpgradeItem::Outcome::Failed)
            out << i;
    return out;
}

void fillCreatedTable(Database& db, const QString& table) {
    if (table.compare(u"联系我们"_s, Qt::CaseInsensitive) == 0)
        seedContactPage(db);
    else if (table.compare(u"userlogin"_s, Qt::CaseInsensitive) == 0)
        seedWebLogin(db);
}

void fillAddedColumn(Database& db, const QString& table, const QString& column) {
    for (const Backfill& b : backfills())
        if (b.table.compare(table, Qt::CaseInsensitive) == 0 &&
            b.column.compare(column, Qt::CaseInsensitive) == 0)
            db.execute(b.sql, b.params);
}

UpgradeReport upgradeSchema(Database& db, const QString& homeRoot) {
    UpgradeReport report = Upgrader(db).run(homeRoot);
    // Statements prepared before may name what changed.
    db.clearStatementCache();
    return report;
}

int storedSchemaVersion(const Database& db) {
    // A database made before versions were kept has no such table: the read fails.
    int version = 0;
    try {
        version =
            db.scalar(u"select max([版本]) from [%1]"_s.arg(kSchemaVersionTable), {}, 0).toInt();
    } catch (const DatabaseError&) {
        return 0;
    }
    return version;
}

void createSchemaVersionTable(Database& db) {
    if (!db.hasTable(kSchemaVersionTable))
        db.execute(u"CREATE TABLE [%1] ([ID] %2, [版本] INTEGER NOT NULL, [日期] %3)"_s.arg(
            kSchemaVersionTable, db.dialect().keyColumnType(), db.dialect().dateTimeType()));
}

bool recordSchemaVersion(Database& db) {
    Transaction tx(db);
    createSchemaVersionTable(db);
    const bool behind = storedSchemaVersion(db) < kSchemaVersion;
    if (behind)
        db.execute(u"insert into [%1] ([版本],[日期]) values (?,?)"_s.arg(kSchemaVersionTable),
                   {kSchemaVersion, QDateTime::currentDateTime()});
    tx.commit();
    return behind;
}

// Whether this connection may create tables and change the library's: on PostgreSQL the
// owner of the tables (or a member of its role) with the right to create in the schema.
bool mayChangeSchema(const Database& db) {
    if (!db.isPostgres())
        return true;
    return db
        .scalar(u"select has_schema_privilege(current_schema(), 'CREATE') and coalesce((select "
                "pg_has_role(tableowner, 'USAGE') from pg_tables where schemaname = "
                "current_schema() and tablename = ?), true)"_s,
                {ItemKind::books().itemTable}, false)
        .toBool();
}

SchemaCheck bringSchemaUpToDate(Database& db, const QString& homeRoot) {
    SchemaCheck check;
    if (storedSchemaVersion(db) >= kSchemaVersion)
        return check;
    if (!mayChangeSchema(db)) {
        check.state = SchemaCheck::State::NeedsAdministrator;
        const QString user = db.handle().userName();
        check.message =
            u"数据库的表结构是旧版本的，需要升级到当前版本；当前登录的数据库用户%1没有修改表结构的"
            "权限。请管理员（数据库的所有者）运行 cangshu-admin upgrade 升级数据库。"_s.arg(
                user.isEmpty() ? QString() : u"（"_s + user + u"）"_s);
        return check;
    }
    // Workstations starting together: the first upgrades, the others then find it done.
    if (db.isPostgres())
        db.execute(u"select pg_advisory_lock(?)"_s, {kSchemaVersion + 0x63616e67000LL});
    const auto unlock = qScopeGuard([&] {
        if (db.isPostgres())
            db.tryExecute(u"select pg_advisory_unlock(?)"_s, {kSchemaVersion + 0x63616e67000LL});
    });
    if (storedSchemaVersion(db) >= kSchemaVersion)
        return check;
    check.report = upgradeSchema(db, homeRoot);
    if (check.report.ok()) {
        check.state = SchemaCheck::State::Upgraded;
        check.message = u"数据库已升级到当前版本。"_s;
    } else {
        check.state = SchemaCheck::State::Failed;
        check.message = u"数据库升级没有完成：%1\n请管理员运行 cangshu-admin upgrade。"_s.arg(
            check.report.failures().first().describe());
    }
    return check;
}

} // namespace cangshu
