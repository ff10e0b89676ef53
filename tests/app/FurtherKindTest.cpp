// A kind the system does not ship, declared here and nowhere else: maps (地图资料) with their
// own loan, return and withdrawal tables. Every window, desk, list and command a kind has
// serves it, on both engines, with nothing changed outside this file.
#include "Commands.h"
#include "ModalAnswers.h"
#include "WindowWiring.h"
#include "catalogue/Withdrawal.h"
#include "catalogue/ui/CatalogueWindow.h"
#include "catalogue/ui/WithdrawalListWindow.h"
#include "circulation/DeskSettings.h"
#include "circulation/OverdueList.h"
#include "circulation/ui/LendWindow.h"
#include "circulation/ui/ReaderPanel.h"
#include "circulation/ui/ReturnWindow.h"
#include "core/KindColumns.h"
#include "core/Schema.h"
#include "core/ServerRole.h"
#include "core/Startup.h"
#include "labels/ui/LabelPrintWindow.h"
#include "queries/CirculationHistory.h"
#include "queries/Statistics.h"
#include "queries/TodayData.h"
#include "queries/ui/FindWindow.h"
#include "readers/ReaderStatus.h"
#include "stocktake/StocktakeResults.h"
#include "stocktake/StocktakeScan.h"
#include "stocktake/StocktakeSettle.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace cangshu::test {
namespace {

using namespace Qt::StringLiterals;

// ---- The declaration ---------------------------------------------------------------------

// Maps: lent for the books' periods and fines (their columns of 读者类型), never renewed,
// withdrawn into 地图注销, numbered by hand, classed by the book classes, a picture file each.
ItemKind mapKind() {
    using F = FooterKind;
    // Each column name set on the kind below is one that createMapTables gives 地图资料, so the two
    // functions have to change together; maps() registers the value returned here.
    ItemKind k;
    // The tests pass this name to cangshu-admin as `--kind map` when they lend, renew, return and
    // reshelve.
    k.name = u"map"_s;
    // The wiring test expects window keys such as MapLend, MapReturn, MapWithdraw and MapOverdue,
    // which share this prefix. The catalogue's key, Maps, is set on its own further down.
    k.keyPrefix = u"Map"_s;
    k.itemTable = u"地图资料"_s;
    k.numberColumn = u"地图编号"_s;
    k.titleColumn = u"地图名称"_s;
    k.isbnColumn = u"ISBN"_s;
    k.authorColumn = u"编制单位"_s;
    k.classColumn = u"分类号"_s;
    k.categoryColumn = u"分类名称"_s;
    k.priceColumn = u"价格"_s;
    k.publisherColumn = u"出版社名"_s;
    k.locationColumn = u"存放位置"_s;
    k.lendCountColumn = u"借出次数"_s;
    k.statusColumn = u"在馆状态"_s;
    k.totalColumn = u"总数量"_s;
    k.stockColumn = u"剩余数量"_s;
    k.loanTable = u"地图借阅清单"_s;
    k.historyTable = u"地图归还清单"_s;
    // The loan and return tables hold this column as an integer, and the queries in the tests
    // match it against the ID of 地图资料.
    k.indexColumn = u"地图索引"_s;
    k.withdrawalTable = u"地图注销"_s;
    // Copying the books' rules gives maps the books' lending period and fines. The tests expect a
    // due date 30 days after 2026-03-02, so 2026-04-01, and a fine of 1 when the map comes back on
    // day 40, ten days late.
    k.rules = ItemKind::books().rules;
    // With this false, the wiring test finds no MapRenew factory, and `renew --kind map` ends with
    // admin::Usage.
    k.renewable = false;
    // Because the classes are the books' classes, the class statistics below read the 图书类型 table.
    // Class K there takes in the maps filed under K9.
    k.classScheme = ClassScheme::books();
    k.pictureFileColumn = u"图片"_s;
    k.pictureFolder = u"bookpic"_s;
    k.captions = {u"地图"_s, u"地图编号："_s, u"map"_s};
    ItemKind::Messages& m = k.messages;
    m.numberMissing = u"请输入地图编号！"_s;
    m.titleMissing = u"请输入地图名称！"_s;
    m.priceInvalid = u"价格输入错误！"_s;
    // The chained assignment gives both messages the same text.
    m.notFoundByNumber = m.notFound = u"没有找到该地图编号！"_s;
    m.notOnShelf = u"此地图不在馆内！"_s;
    m.noStock = u"此地图剩余数量不足！"_s;
    m.alreadyPending = u"此地图已经在借阅列表中！"_s;
    m.nothingPending = u"请输入地图信息！"_s;
    m.lent = u"地图借阅成功！"_s;
    m.noOpenLoans = u"该读者还未借阅地图！"_s;
    m.notOnLoan = u"此地图还没有借出！"_s;
    m.returnNoReader = u"请先输入读者编号或地图编号！"_s;
    m.returnEmptyList = u"该读者没有借阅地图！"_s;
    m.returnNoneTicked = u"请选中要归还的地图！"_s;
    m.alreadyListed = u"此地图已经在归还列表中！"_s;
    m.alreadyReturned = u"此地图已经归还，请重新查询！"_s;
    m.returned = u"地图归还成功！"_s;
    m.lentRefusal = u"此地图已经被%1号读者%2借出，请先归还！"_s;
    m.readerHasLoans = u"此读者有地图未归还，不能删除！"_s;
    // This list fills the desk texts by position, so it must follow the member order of the desk
    // type. The one search it declares is by number under F3, and the lend and return desks get
    // that key pressed before a map number is typed.
    k.desks = {u"地图借阅"_s,
               {},
               u"地图归还"_s,
               u"地图信息"_s,
               u"地图编号【F3】"_s,
               u"地图"_s,
               u"地图租金罚款"_s,
               {{ItemSearch::ByNumber, u"地图编号【F3】"_s, true, u"请输入地图编号！"_s}}};
    // This is set after the aggregate, so it replaces whatever value the brace list gave the
    // member.
    k.desks.chooser = false;

    // 比例尺 and 入库时间 have no column member on the kind. They reach the catalogue, the pick list and
    // the find window only through this list.
    const QStringList fields{u"在馆状态"_s, u"地图编号"_s, u"地图名称"_s, u"比例尺"_s,
                             u"编制单位"_s, u"分类号"_s,   u"分类名称"_s, u"价格"_s,
                             u"总数量"_s,   u"剩余数量"_s, u"出版社名"_s, u"存放位置"_s,
                             u"借出次数"_s, u"入库时间"_s};
    // These three integer columns go to queryColumns as its second argument, and 价格 goes as its
    // third, at each of the three calls below.
    const QStringList summed{u"总数量"_s, u"剩余数量"_s, u"借出次数"_s};
    CatalogueView& c = k.catalogue;
    c.windowKey = u"Maps"_s;
    c.title = u"地图资料管理"_s;
    // The leading 40-wide column matches the 选中 yes/no column that createMapTables appends to
    // 地图资料.
    c.columns = QList<ListColumn>{column(u"选中"_s, 40)} + queryColumns(fields, summed, u"价格"_s);
    c.searchFields = {{u"按地图编号"_s, u"地图编号"_s}, {u"按地图名称"_s, u"地图名称"_s}};
    c.reportTitle = u"地图资料报表"_s;
    c.allClassesText = u"全部地图"_s;
    c.addCaption = u"添加地图"_s;
    c.changeCaption = u"修改资料"_s;
    c.deleteCaption = u"删除地图"_s;
    // The fifth entry is left empty. With three maps, each with a total of 1, the 馆藏总量： counter
    // reads 3 in the catalogue check.
    c.counters = {u"总行数："_s,  u"馆藏总量："_s, u"借出数量："_s, u"剩余数量："_s, {},
                  u"地图总价："_s};
    c.outQuestion = u"此地图已经被借出！是否继续删除？"_s;
    c.deleteQuestion = u"是否确定删除地图：《%1》？"_s;
    // The label key yxCode is the one the label window's preview choice names at k.labels.
    c.labels = {{u"yxCode"_s, {}, {}}};
    using E = FormField;
    k.editor.addTitle = u"添加地图"_s;
    k.editor.changeTitle = u"修改地图"_s;
    // Each field's third argument is the column of the field listed after it, and the last two
    // fields have none. The editor check types into the first three as QLineEdit controls, so they
    // must stay line edits.
    k.editor.fields = {E(u"地图编号："_s, u"地图编号"_s, u"地图名称"_s).key(),
                       E(u"地图名称："_s, u"地图名称"_s, u"比例尺"_s).key(),
                       E(u"比 例 尺："_s, u"比例尺"_s, u"价格"_s),
                       E(u"价    格："_s, u"价格"_s, u"分类号"_s),
                       E(u"分 类 号："_s, u"分类号"_s, u"分类名称"_s).with(FieldAid::ClassPicker),
                       E(u"分类名称："_s, u"分类名称"_s, u"总数量"_s),
                       E(u"总 数 量："_s, u"总数量"_s, u"剩余数量"_s),
                       E(u"剩余数量："_s, u"剩余数量"_s),
                       E(u"入库时间："_s, u"入库时间"_s).as(FieldControl::Date)};
    // The picker keeps the book-class title, in line with the book class scheme chosen above.
    k.editor.classPickerTitle = u"选择图书类型"_s;
    k.pick = {
        u"选择地图"_s, queryColumns(fields, summed, u"价格"_s), {u"地图编号"_s, u"地图名称"_s}};

    WithdrawalTexts& w = k.withdrawal;
    w.dialogTitle = u"地图注销"_s;
    w.infoGroup = u"地图信息"_s;
    w.numberLabel = u"地图编号:"_s;
    // 比例尺 is shown in the withdrawal dialog beside the name. Because it is also an item column
    // copied into 地图注销, it is still there after withdrawal.
    w.shownFields = {{u"地图名称:"_s, u"地图名称"_s}, {u"比 例 尺："_s, u"比例尺"_s}};
    w.lentQuestion = u"此地图已经被借出！是否继续注销？"_s;
    w.nothingFound = u"请查找要注销的地图！"_s;
    w.confirm = u"是否确定注销当前地图？"_s;
    w.done = u"地图注销成功！"_s;
    w.managementTitle = u"地图注销管理"_s;
    w.queryTitle = u"地图注销查询"_s;
    w.searchLabel = u"地图编号或名称"_s;
    w.emptySearch = u"请输入地图编号或地图名称！"_s;
    w.reshelveCaption = u"地图上架"_s;
    w.reshelveQuestion = u"是否确定把当前地图上架？"_s;
    w.reshelved = u"地图上架成功！"_s;
    w.reportTitle = u"地图注销报表"_s;
    w.gridColumns = queryColumns(
        {u"地图编号"_s, u"地图名称"_s, u"注销日期"_s, u"注销原因"_s, u"备注"_s, u"价格"_s}, {},
        u"价格"_s);
    // Only the reason and the remark can be edited in the withdrawal grid. The number, title, date
    // and price are for reading only.
    w.editableColumns = {u"注销原因"_s, u"备注"_s};
    // The withdrawal list check expects 注销原因 among these text conditions, with queryTitle as the
    // caption of its condition dialog.
    w.conditionText = {u"地图编号"_s, u"地图名称"_s, u"注销原因"_s, u"备注"_s};
    w.conditionDates = {u"注销日期"_s};

    // When `returns` is set, the date column is the return table's 归还日期; otherwise it is the loan
    // table's 应还日期. The map number is counted and the price summed in the footer.
    const auto item = [](bool returns) {
        return QList<ListColumn>{
            column(u"地图编号"_s, 90, F::Count), column(u"地图名称"_s, 200), column(u"借阅日期"_s),
            column(returns ? u"归还日期"_s : u"应还日期"_s), column(u"价格"_s, 80, F::Sum)};
    };
    // This is filled by position. It is copied whole into returnList, and only the members reset
    // below differ, so the missing-number message and the other two flags are shared by both
    // lists.
    k.loanList = {u"地图借阅查询"_s,
                  m.numberMissing,
                  u"地图借阅报表"_s,
                  u"mapLendfind"_s,
                  u"借出地图"_s,
                  true,
                  true,
                  true,
                  historyColumns(item(false), false, true)};
    k.returnList = k.loanList;
    k.returnList.title = u"地图归还查询"_s;
    k.returnList.reportTitle = u"地图归还报表"_s;
    k.returnList.layoutName = u"mapReturnfind"_s;
    k.returnList.todayTitle = u"归还地图"_s;
    k.returnList.overdue = false;
    k.returnList.columns = historyColumns(item(true), true, true);
    // overdueColumns reads k as filled so far, so this line must stay after the column members are
    // set.
    k.overdue = {u"地图未还超期查询"_s, u" 地图借阅超期报表"_s, overdueColumns(k, {}, {})};
    k.readerLoans = {u"正在借阅的地图"_s, u"借阅地图历史"_s, readerLoanColumns(item(false), false),
                     readerLoanColumns(item(true), true)};
    k.find = {u"地图资料查询"_s, queryColumns(fields, summed, u"价格"_s), c.searchFields,
              u"mapfind"_s, u"地图资料报表"_s};
    // The ranking orders the maps by number of loans. Over the period from the loan day to day 40,
    // the two maps lent once each come out as 中国地形图=1 and 北京市地图=1.
    k.ranking = {u"maps"_s, u"地图借阅排行榜"_s, {}, {}};
    // Grouping by 比例尺 sums 总数量 per scale. M1 and M3 are both 1:400万, so they give 1:400万=2, and M2
    // gives 1:10万=1.
    k.grouping = {u"maps"_s,
                  u"地图资料分类统计"_s,
                  u"地图分类报表"_s,
                  {{u"按地图名称统计"_s, u"地图名称"_s}, {u"按比例尺统计"_s, u"比例尺"_s}}};
    // 地图类型 becomes the heading of the first class-statistics column, which the statistics check
    // reads back.
    k.classStatistics = {u"地图分类统计"_s, u"地图分类报表"_s, u"地图类型"_s, {}};
    k.labels = {u"地图条码打印"_s, {{u"预览地图条形码"_s, u"yxCode"_s}}};
    // On day 40 the map figures read 0 in, because every map came in on the loan day, 0 lent, and
    // 1 returned, which is M1 through the command line.
    k.today = {u"今日入库地图"_s, u"入库地图"_s, u"今日入库地图:"_s, u"今日借出地图:"_s,
               u"今日归还地图:"_s};
    return k;
}

// ---- Its tables --------------------------------------------------------------------------

void createMapTables(Database& db) {
    // Columns default to text with no length and no default value, so only the columns that differ
    // pass more arguments.
    const auto col = [](const char16_t* name, ColumnType type = ColumnType::Text, int length = 0,
                        QVariant defaultValue = {}) {
        // The names are char16_t literals, not QString literals, so they are converted here.
        return ColumnDef{QString::fromUtf16(name), type, length, std::move(defaultValue)};
    };
    // The same item columns open both 地图资料 and 地图注销, so a withdrawn row keeps every column the map
    // had, 比例尺 included.
    const QList<ColumnDef> item{col(u"地图编号", ColumnType::Text, 50),
                                col(u"地图名称", ColumnType::Text, 100),
                                col(u"拼音", ColumnType::Text, 100),
                                col(u"比例尺", ColumnType::Text, 50),
                                col(u"ISBN", ColumnType::Text, 50),
                                col(u"编制单位", ColumnType::Text, 100),
                                col(u"分类号", ColumnType::Text, 50),
                                col(u"分类名称", ColumnType::Text, 50),
                                col(u"价格", ColumnType::Money),
                                col(u"出版社名", ColumnType::Text, 100),
                                col(u"存放位置", ColumnType::Text, 50),
                                col(u"借出次数", ColumnType::Integer, 0, 0),
                                col(u"在馆状态", ColumnType::Text, 20, u"在馆"_s),
                                col(u"总数量", ColumnType::Integer, 0, 1),
                                col(u"剩余数量", ColumnType::Integer, 0, 1),
                                col(u"入库时间", ColumnType::Date),
                                col(u"图片", ColumnType::Text, 200),
                                col(u"备注信息", ColumnType::Memo)};
    // Both keys are ColumnType::Key. The item and withdrawal tables use ID, and the two loan
    // tables use 序号.
    const ColumnDef key{u"ID"_s, ColumnType::Key};
    const ColumnDef serial{u"序号"_s, ColumnType::Key};
    // Each entry gives a table name, its columns and a list of indexes, each index one column.
    // 地图借阅清单 has no 归还日期 and 地图归还清单 has no 应还日期, which the item lambda above mirrors.
    const QList<TableDef> tables{
        {u"地图资料"_s,
         QList<ColumnDef>{key} + item + QList<ColumnDef>{col(u"选中", ColumnType::YesNo)},
         {{{u"地图编号"_s}}, {{u"分类号"_s}}, {{u"借出次数"_s}}}},
        {u"地图借阅清单"_s,
         {serial, col(u"读者索引", ColumnType::Text, 50), col(u"地图索引", ColumnType::Integer),
          col(u"借阅日期", ColumnType::Date), col(u"应还日期", ColumnType::Date),
          col(u"操作员", ColumnType::Text, 50)},
         {{{u"读者索引"_s}}, {{u"地图索引"_s}}}},
        {u"地图归还清单"_s,
         {serial, col(u"读者索引", ColumnType::Text, 50), col(u"地图索引", ColumnType::Integer),
          col(u"借阅日期", ColumnType::Date), col(u"归还日期", ColumnType::Date),
          col(u"借出天数", ColumnType::Number), col(u"租金金额", ColumnType::Money),
          col(u"超期天数", ColumnType::Text, 20), col(u"罚款金额", ColumnType::Money),
          col(u"操作员", ColumnType::Text, 50)},
         {{{u"读者索引"_s}}, {{u"地图索引"_s}}, {{u"归还日期"_s}}}},
        {u"地图注销"_s,
         QList<ColumnDef>{key} + item +
             QList<ColumnDef>{
                 col(u"注销日期", ColumnType::Date), col(u"注销原因", ColumnType::Text, 100),
                 col(u"备注", ColumnType::Text, 200), col(u"操作员", ColumnType::Text, 50)},
         {{{u"地图编号"_s}}}}};
    // A table's indexes are made right after the table itself, since each index refers to it.
    for (const TableDef& t : tables) {
        // The table SQL takes the database's dialect, so the same definitions build the tables on
        // every engine the suite runs.
        db.execute(createTableSql(db.dialect(), t));
        for (const IndexDef& i : t.indexes)
            db.execute(createIndexSql(t, i));
    }
}

// ---- The test ----------------------------------------------------------------------------

const ItemKind& maps() {
    // A function-local static runs ItemKind::add once per process, however many tests call maps(),
    // and its initialisation is thread-safe in C++11 and later.
    static const ItemKind* kind = ItemKind::add(mapKind());
    return *kind;
}

// This date is the "today" given to `init` and startUp, the loan day, and each map's intake date.
// Every later day in the tests is counted from it.
const QDate kLent(2026, 3, 2);
const QString kDay = kLent.toString(Qt::ISODate);

// QTreeWidget::topLevelItem returns null for a row out of range, so callers check the item count
// before reading cells.
QString cell(QTreeWidget* list, int row, int column) {
    return list->topLevelItem(row)->text(column);
}

// A home made by `cangshu-admin init` (on the engine under test), its library opened as the
// workstation opens it, the map tables beside the shipped ones, a reader and three maps.
class FurtherKindTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        ASSERT_NE(&maps(), nullptr);
        // Each test gets a new home in a temporary folder, so the files and the library start
        // fresh.
        m_home = Home(temporaryFolder());
        QStringList init{u"--home"_s, m_home.root(), u"--today"_s, kDay, u"init"_s};
        if (GetParam() == Engine::PostgreSQL) {
            openEmpty(Engine::PostgreSQL);
            const PostgresParams p = postgresParams();
            // The connection is a libpq keyword string. The password is added only when one is
            // set.
            QString connection = u"host=%1 port=%2 user=%3 dbname=%4"_s.arg(p.host).arg(p.port).arg(
                p.user, p.database);
            if (!p.password.isEmpty())
                connection += u" password="_s + p.password;
            // The connection goes into the process environment before `init --server` runs.
            qputenv("CANGSHU_PG", connection.toUtf8());
            init << u"--server"_s;
        }
        // init must succeed before startUp. startUp opens the library with the same day that was
        // passed to init.
        ASSERT_EQ(runCli(init), 0);
        m_startup = std::make_unique<StartupState>(startUp(m_home, kLent));
        // On failure, startUp's errors are shown joined by '|'.
        ASSERT_TRUE(m_startup->library) << m_startup->errors.join(u'|').toStdString();
        if (GetParam() == Engine::PostgreSQL) {
            // On a server the tables are the owner's to create; the server's roles then get
            // their rights on them as `init --server` gave them on the shipped ones.
            const std::unique_ptr<Database> owner = openWorkstation(Engine::PostgreSQL, {});
            // The owner's connection creates the tables and then reruns each server role's setup,
            // so the roles get rights on the new tables as well.
            createMapTables(*owner);
            for (const ServerRoleSetUp& role : serverRoles(*owner))
                role.setUp(*owner);
        } else {
            // Off the server, the tables are made directly in the library the workstation opened.
            createMapTables(db());
        }
        // R1's type 学生 selects the books' columns of 读者类型, which give the 30-day loan period
        // traced above.
        db().execute(
            u"insert into [读者资料] ([读者编号],[读者姓名],[读者类型],[读者状态],"
            "[无限制],[押金金额],[借阅次数]) values ('R1','张三','学生','正常','是',0,0)"_s);
        // All three maps are class K9 with one copy each. Two share the scale 1:400万, which the
        // filter, grouping and label checks depend on.
        for (const auto& [number, title, scale] :
             {std::tuple{u"M1"_s, u"中国地形图"_s, u"1:400万"_s},
              std::tuple{u"M2"_s, u"北京市地图"_s, u"1:10万"_s},
              std::tuple{u"M3"_s, u"长江流域图"_s, u"1:400万"_s}})
            db().execute(
                u"insert into [地图资料] ([地图编号],[地图名称],[比例尺],[分类号],[分类名称],"
                "[价格],[在馆状态],[总数量],[剩余数量],[借出次数],[入库时间]) values "
                "(?,?,?,'K9','地理',12.50,'在馆',1,1,0,?)"_s,
                {number, title, scale, kLent});
    }

    static int runCli(const QStringList& args) { return admin::runAdmin(args); }
    // The home and the day are put before the command's own arguments, so every call runs on this
    // test's home with a date that is controlled.
    int adminOn(const QDate& day, const QStringList& args) {
        return runCli(
            QStringList{u"--home"_s, m_home.root(), u"--today"_s, day.toString(Qt::ISODate)} +
            args);
    }
    // This is valid only after SetUp has asserted that the library opened.
    Database& db() { return *m_startup->library; }
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        return db().scalar(sql, params);
    }
    QStringList column(const QList<QVariantMap>& rows, const QString& field) {
        QStringList out;
        for (const QVariantMap& r : rows)
            out << r.value(field).toString();
        return out;
    }
    // This reads the grid's model by field name, so it does not depend on the column order shown.
    QStringList listed(const DataGrid* grid, const QString& field) {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->fieldValue(r, field).toString();
        return out;
    }

    Home m_home;
    std::unique_ptr<StartupState> m_startup;
};

// Every window of a kind is wired by its keys, with the kind's titles; renewal, which maps
// lack, is not.
TEST_P(FurtherKindTest, EveryWindowOfTheKindIsWired) {
    // Only wireWindows is called here, without addShellWindows, so every key checked must come
    // from the kind's own wiring.
    WindowFactories factories;
    wireWindows(factories);
    ShellContext context;
    context.startup = m_startup.get();
    context.session.loggedIn = true;
    context.session.operatorName = u"admin"_s;
    // Entries with an empty title are only created and prepared. The window for today's intake is
    // expected to open as the find window, with the find title.
    const QList<std::pair<QString, QString>> windows{{u"Maps"_s, u"地图资料管理"_s},
                                                     {u"MapEditor"_s, u"添加地图"_s},
                                                     {u"MapLend"_s, u"地图借阅"_s},
                                                     {u"MapReturn"_s, u"地图归还"_s},
                                                     {u"MapLendFind"_s, u"地图借阅查询"_s},
                                                     {u"MapReturnFind"_s, u"地图归还查询"_s},
                                                     {u"Today:今日借出地图"_s, {}},
                                                     {u"MapWithdraw"_s, u"地图注销"_s},
                                                     {u"MapWithdrawals"_s, u"地图注销管理"_s},
                                                     {u"MapOverdue"_s, u"地图未还超期查询"_s},
                                                     {u"MapFind"_s, u"地图资料查询"_s},
                                                     {u"Today:今日入库地图"_s, u"地图资料查询"_s},
                                                     {u"MapRanking"_s, u"地图借阅排行榜"_s},
                                                     {u"MapGrouping"_s, u"地图资料分类统计"_s},
                                                     {u"MapClassStatistics"_s, u"地图分类统计"_s},
                                                     {u"MapLabels"_s, u"地图条码打印"_s}};
    for (const auto& [key, title] : windows) {
        SCOPED_TRACE(key.toStdString());
        const WindowFactory* factory = factories.find(key);
        ASSERT_NE(factory, nullptr);
        std::unique_ptr<QWidget> window(factory->create(context, nullptr));
        ASSERT_NE(window, nullptr);
        // A minimal command, carrying the key and the management gate, is enough for prepare.
        Command command;
        command.windowKey = key;
        command.gate = Gate::Management;
        if (factory->prepare)
            factory->prepare(context, window.get(), command);
        if (!title.isEmpty()) {
            EXPECT_EQ(window->windowTitle(), title);
        }
    }
    EXPECT_EQ(factories.find(u"MapRenew"_s), nullptr);
}

// The catalogue window lists the maps by class and search; its editor stores a new one.
TEST_P(FurtherKindTest, CatalogueWindowAndEditor) {
    CatalogueWindow w(db(), m_home, maps());
    w.show();
    EXPECT_EQ(w.windowTitle(), u"地图资料管理"_s);
    // The grid lists the rows in number order before any filter is applied.
    EXPECT_EQ(listed(w.grid(), u"地图编号"_s), (QStringList{u"M1"_s, u"M2"_s, u"M3"_s}));
    EXPECT_EQ(w.counterText(u"馆藏总量："_s), u"3"_s);
    // The condition is passed with a placeholder and its parameter, and it keeps M1 and M3, the
    // two maps at 1:400万.
    ASSERT_TRUE(w.list({u"[比例尺]=?"_s, {u"1:400万"_s}}));
    EXPECT_EQ(listed(w.grid(), u"地图编号"_s), (QStringList{u"M1"_s, u"M3"_s}));

    RecordEditor* editor = w.editor();
    // An insert is begun before the editor is shown, so save stores a new row instead of changing
    // one.
    w.session().beginInsert();
    editor->show();
    for (const auto& [column, text] :
         {std::pair{u"地图编号"_s, u"M4"_s}, std::pair{u"地图名称"_s, u"世界政区图"_s},
          std::pair{u"比例尺"_s, u"1:3000万"_s}}) {
        auto* edit = qobject_cast<QLineEdit*>(editor->field(column));
        ASSERT_NE(edit, nullptr) << column.toStdString();
        edit->setText(text);
        // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand for the
        // editor to see the change.
        emit edit->textEdited(text);
    }
    {
        // The answers hold only while save runs, and they click Ok on the message boxes it raises.
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        ASSERT_TRUE(editor->save());
    }
    EXPECT_EQ(value(u"select [地图名称] from [地图资料] where [地图编号]='M4'"_s).toString(),
              u"世界政区图"_s);
    ASSERT_TRUE(w.showAll());
    // After the insert, the unfiltered catalogue shows four rows.
    EXPECT_EQ(w.grid()->model()->rowCount(), 4);
}

// Lent through cangshu-admin and at the desk, overdue, in the history lists, returned at the
// desk and through cangshu-admin with the books' fine; then ranked and counted.
TEST_P(FurtherKindTest, LentAndReturnedAtTheDeskAndThroughTheCommandLine) {
    // M1 is lent from the command line first, so the reader already has one map when the desk
    // lends M2.
    EXPECT_EQ(adminOn(kLent, {u"lend"_s, u"--kind"_s, u"map"_s, u"--reader"_s, u"R1"_s, u"M1"_s}),
              0);
    EXPECT_EQ(value(u"select [在馆状态] from [地图资料] where [地图编号]='M1'"_s).toString(),
              u"借出"_s);
    EXPECT_EQ(adminOn(kLent, {u"renew"_s, u"--kind"_s, u"map"_s, u"--reader"_s, u"R1"_s, u"M1"_s}),
              admin::Usage);

    // Keys go to the focused widget when there is one; otherwise they go to the window.
    const auto press = [](QWidget* w, Qt::Key key) {
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, key);
    };
    // The typed text goes to the focused widget, so a key that moves focus has to be pressed
    // first.
    const auto scan = [&](QWidget* w, const QString& text) {
        QTest::keyClicks(w->focusWidget(), text);
        press(w, Qt::Key_Return);
    };
    DeskSettings settings = loadDeskSettings(db(), u"admin"_s);
    {
        LendWindow lend(db(), maps(), settings);
        lend.show();
        // The window is activated and exposed before any key is pressed, so the key clicks reach
        // its focus widget.
        lend.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&lend));
        EXPECT_EQ(lend.windowTitle(), u"地图借阅"_s);
        // F2 moves to the reader number and F3 to the map number before each scan.
        press(&lend, Qt::Key_F2);
        scan(&lend, u"R1"_s);
        press(&lend, Qt::Key_F3);
        scan(&lend, u"M2"_s);
        ASSERT_EQ(lend.pendingList()->topLevelItemCount(), 1);
        EXPECT_EQ(cell(lend.pendingList(), 0, 1), u"北京市地图"_s);
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        // F5 commits the pending list. Its one message, the kind's lent text, is collected by
        // answers.
        press(&lend, Qt::Key_F5);
        EXPECT_EQ(answers.texts, QStringList{u"地图借阅成功！"_s});
    }
    // The books' 30 days of the reader's type.
    EXPECT_EQ(value(u"select [应还日期] from [地图借阅清单] where [地图索引]=(select [ID] from "
                    "[地图资料] where [地图编号]='M2')"_s)
                  .toDate(),
              kLent.addDays(30));

    {
        ReturnWindow back(db(), maps(), settings);
        back.show();
        back.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&back));
        EXPECT_EQ(back.windowTitle(), u"地图归还"_s);
        press(&back, Qt::Key_F3);
        scan(&back, u"M2"_s);
        QTreeWidget* list = back.returnList();
        ASSERT_EQ(list->topLevelItemCount(), 2); // both of the reader's maps, ticked
        // Unticking M1 leaves only M2 to return, so M1 stays lent for the overdue check.
        for (int r = 0; r < 2; ++r)
            if (cell(list, r, 0) == u"M1"_s)
                list->topLevelItem(r)->setCheckState(0, Qt::Unchecked);
        ModalAnswers answers;
        answers.button(QMessageBox::Ok);
        press(&back, Qt::Key_F5);
        EXPECT_EQ(answers.texts.last(), u"地图归还成功！"_s);
    }

    // Forty days on M1 is ten days overdue.
    const QDate later = kLent.addDays(40);
    // Moving the library's clock to day 40 puts M1 ten days past its 2026-04-01 due date.
    db().clock().setToday(later);
    const OverdueList overdue = OverdueList::of(maps());
    EXPECT_EQ(overdue.title, u"地图未还超期查询"_s);
    const ListQuery overdueQuery = overdue.query(db());
    QSqlQuery q = db().run(overdueQuery.sql(), overdueQuery.params());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(u"地图编号"_s).toString(), u"M1"_s);
    // M2 has been returned, so M1 is the only overdue row.
    EXPECT_FALSE(q.next());
    const HistoryQueries loans(db(), HistoryList::loansOf(maps()));
    const HistoryQuery byReader = loans.byReaderNumber(u"R1"_s);
    QSqlQuery open = db().run(byReader.query.sql(), byReader.query.params());
    ASSERT_TRUE(open.next());
    EXPECT_EQ(open.value(u"地图名称"_s).toString(), u"中国地形图"_s);
    EXPECT_FALSE(open.next());
    // While M1 is out, deleting R1 is refused with the kind's own readerHasLoans message.
    EXPECT_EQ(openLoansRefusal(db(), u"R1"_s), u"此读者有地图未归还，不能删除！"_s);

    // With no map number given, the return takes back every open map loan of R1, here only M1.
    EXPECT_EQ(adminOn(later, {u"return"_s, u"--kind"_s, u"map"_s, u"--reader"_s, u"R1"_s}), 0);
    EXPECT_EQ(value(u"select count(*) from [地图借阅清单]"_s).toInt(), 0);
    EXPECT_EQ(Money::fromVariant(value(u"select [罚款金额] from [地图归还清单] where [地图索引]="
                                       "(select [ID] from [地图资料] where [地图编号]='M1')"_s)),
              *Money::parse(u"1"_s));
    const HistoryQueries returns(db(), HistoryList::returnsOf(maps()));
    const ListQuery all = returns.all().query;
    QSqlQuery back = db().run(all.sql(), all.params());
    int returned = 0;
    while (back.next())
        ++returned;
    // There are two return rows: M2 from the desk and M1 from the command line.
    EXPECT_EQ(returned, 2);

    // Each map lent once: the ranking over the period of the returns, the today's figures of
    // the day of the return.
    const StatisticsQuery ranking =
        rankingQuery(db(), rankingView(maps()), 5, Period{kLent, later});
    QSqlQuery ranked = db().run(ranking.select + u" order by "_s + ranking.orderBy, ranking.params);
    QStringList titles;
    while (ranked.next())
        titles << ranked.value(u"地图名称"_s).toString() + u'=' + ranked.value(0).toString();
    // Both maps have the same count, so the rows are sorted before they are compared.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{u"中国地形图=1"_s, u"北京市地图=1"_s}));
    QStringList today;
    for (const TodayFigures::Line& l : readTodayFigures(db(), later).lines())
        if (l.label.contains(u"地图"_s))
            today << l.label + l.text;
    EXPECT_EQ(today, (QStringList{u"今日入库地图:0"_s, u"今日借出地图:0"_s, u"今日归还地图:1"_s}));
}

// The statistics, the query and label windows, withdrawal and its conditions.
TEST_P(FurtherKindTest, StatisticsQueriesLabelsAndWithdrawal) {
    const GroupingView& grouping = groupingView(maps());
    const StatisticsQuery byScale =
        groupingQuery(grouping, groupingChoiceIndex(grouping, u"比例尺"_s));
    QSqlQuery groups = db().run(byScale.select + u" order by "_s + byScale.orderBy);
    QStringList scales;
    while (groups.next())
        scales << groups.value(kGroupField).toString() + u'=' +
                      groups.value(u"总数量"_s).toString();
    EXPECT_EQ(scales, (QStringList{u"1:10万=1"_s, u"1:400万=2"_s}));

    // Class K has parent 0. The maps' class K9 is reported under it.
    db().execute(
        u"insert into [图书类型] ([分类号],[分类名称],[父号]) values ('K','历史地理',0)"_s);
    const ClassStatistics classes = classStatistics(db(), maps(), false, {});
    ASSERT_EQ(classes.rows.size(), 1);
    EXPECT_EQ(classes.rows.first().type, u"K-历史地理"_s);
    // All three maps fall under K. Their totals of 1 each make 3, and they are three distinct
    // items.
    EXPECT_EQ(classes.rows.first().total(), 3);
    EXPECT_EQ(classes.rows.first().kinds, 3);
    EXPECT_EQ(classStatisticsColumns(maps()).first().title, u"地图类型"_s);

    FindWindow find(db(), m_home, &maps());
    find.show();
    EXPECT_EQ(find.windowTitle(), u"地图资料查询"_s);
    EXPECT_EQ(find.grid()->model()->rowCount(), 3);

    report::LabelPrintWindow labels(db(), m_home, report::LabelPrintSpec::of(maps()));
    ASSERT_TRUE(labels.showAll());
    EXPECT_EQ(column(labels.rows(), u"地图编号"_s), (QStringList{u"M1"_s, u"M2"_s, u"M3"_s}));
    // listWhere takes the condition as SQL text, so only M2 remains.
    ASSERT_TRUE(labels.listWhere(u"[比例尺]='1:10万'"_s));
    EXPECT_EQ(column(labels.rows(), u"地图编号"_s), QStringList{u"M2"_s});

    WithdrawalDesk desk(db(), maps(), true);
    ASSERT_TRUE(desk.find(u"M3"_s).outcome.ok);
    // The withdrawal record gives the date, the reason 破损, no remark, and the operator.
    const Outcome withdrawn = desk.withdraw(u"M3"_s, {kLent, u"破损"_s, {}, u"admin"_s});
    EXPECT_EQ(withdrawn.message, u"地图注销成功！"_s);
    EXPECT_EQ(value(u"select [比例尺] from [地图注销] where [地图编号]='M3'"_s).toString(),
              u"1:400万"_s);
    WithdrawalListWindow list(db(), m_home, maps());
    list.show();
    EXPECT_EQ(list.windowTitle(), u"地图注销管理"_s);
    EXPECT_EQ(listed(list.grid(), u"地图编号"_s), QStringList{u"M3"_s});
    ASSERT_TRUE(list.definition().fieldConditions);
    EXPECT_EQ(list.definition().fieldConditions->caption, u"地图注销查询"_s);
    EXPECT_TRUE(list.definition().fieldConditions->textColumns.contains(u"注销原因"_s));
    // `reshelve --all` brings back every withdrawn map, after which 地图资料 holds one M3 row.
    EXPECT_EQ(adminOn(kLent, {u"reshelve"_s, u"--kind"_s, u"map"_s, u"--all"_s}), 0);
    EXPECT_EQ(value(u"select count(*) from [地图资料] where [地图编号]='M3'"_s).toInt(), 1);
}

// A stocktake of the kind: its items expected, a lent one scanned names the loan, the one not
// found is withdrawn into the kind's own withdrawal table, the lent one never.
TEST_P(FurtherKindTest, Stocktaking) {
    // M2 is lent first, so the stocktake meets a map that is out.
    ASSERT_EQ(adminOn(kLent, {u"lend"_s, u"--kind"_s, u"map"_s, u"--reader"_s, u"R1"_s, u"M2"_s}),
              0);
    const OpenedStocktake opened =
        openStocktake(db(), u"地图清点"_s, {{&maps()}, {}, {u"一楼"_s}, {u"K"_s}}, u"admin"_s);
    EXPECT_FALSE(opened.ok); // no map stands on that shelf
    // Once every map stands on 一楼, the same scope opens, and the class K takes in their K9.
    db().execute(u"update [地图资料] set [存放位置]='一楼'"_s);
    const OpenedStocktake s1 =
        openStocktake(db(), u"地图清点"_s, {{&maps()}, {}, {u"一楼"_s}, {u"K"_s}}, u"admin"_s);
    ASSERT_TRUE(s1.ok) << s1.message.toStdString();
    const StocktakeInfo s = *loadStocktake(db(), s1.id);
    EXPECT_EQ(s.scope.describe(), u"地图；存放位置：一楼；分类号：K"_s);

    StocktakeScanner scanner(db(), s, u"甲"_s, u"admin"_s);
    QStringList outcomes;
    // The scans are M1, then the lent M2, then M1 again, then a number the library does not have.
    for (const QString& n : {u"M1"_s, u"M2"_s, u"M1"_s, u"Z9"_s}) {
        const ScanResult r = scanner.scan(n);
        outcomes << n + u' ' + scanOutcomeText(r.result) + u' ' + r.detail;
    }
    EXPECT_EQ(outcomes, (QStringList{u"M1 已清点 "_s, u"M2 借出未还 读者：R1 张三"_s,
                                     u"M1 已清点过 "_s, u"Z9 无此编号 "_s}));

    // M1 was scanned and M2 is on loan, so only M3 is missing.
    const StocktakeList missing = stocktakeList(s, StocktakeListKind::Missing);
    QSqlQuery rows = db().run(missing.query.sql(), missing.query.params());
    QStringList numbers;
    while (rows.next())
        numbers << rows.value(u"编号"_s).toString();
    EXPECT_EQ(numbers, QStringList{u"M3"_s});

    const RowsOfNumbers lent = rowsOfNumbers(db(), s, {u"M2"_s});
    ASSERT_TRUE(lent.ok);
    // Settling M2 is refused because it is on loan, and no withdrawal row is written.
    EXPECT_FALSE(settleMissing(db(), s, lent.rows, {}, u"admin"_s).ok);
    const RowsOfNumbers notFound = rowsOfNumbers(db(), s, {u"M3"_s});
    ASSERT_TRUE(notFound.ok);
    // Settling M3 withdraws it into 地图注销 with the reason 清点未见, leaving that table with one row.
    const SettleResult settled = settleMissing(db(), s, notFound.rows, {}, u"admin"_s);
    EXPECT_TRUE(settled.ok) << settled.message.toStdString();
    EXPECT_EQ(value(u"select [注销原因] from [地图注销] where [地图编号]='M3'"_s).toString(),
              u"清点未见"_s);
    EXPECT_EQ(value(u"select count(*) from [地图注销]"_s).toInt(), 1);
}

// Each test runs once per engine from engines(), named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, FurtherKindTest, ::testing::ValuesIn(engines()), engineName);

} // namespace
} // namespace cangshu::test
