/*
 * Loads, checks and stores the one row of 参数设置 as box texts plus two 0/1 flags, and the 图书馆名称 and
 * 预约天数 values of 系统信息. fieldChecks names each parameter with its refusal texts. check runs a text
 * through valid, and fieldText/setFieldText map a field name to its SystemParameters member.
 * Saving checks again, converts the texts with columnValues, and then either inserts a row when
 * none was read or updates the read row through updateChangedColumns against the values read. A
 * row that changed meanwhile gives kChangedMeanwhile. setSystemParameter loads, changes one field
 * and writes only that column.
 */
#include "SystemParameters.h"

#include "core/Money.h"
#include "core/RowWrite.h"
#include "core/Schema.h"
#include "core/TextRoutines.h"
#include "workstation/OperatorSession.h"

#include <QSqlRecord>

namespace cangshu {

namespace {

// These are the table names that the updates and the column check pass on.
const QString kParameters = QStringLiteral("参数设置");
const QString kInfo = QStringLiteral("系统信息");
const QString kSaved = QStringLiteral("保存成功！");

// Bounds of the counts: a card valid for a century at most keeps its end date a real date.
constexpr int kMaxCardYears = 100;
constexpr int kMaxPageSize = 100000;
constexpr int kMaxReservationDays = 999;
// This is counted in QString units of the untrimmed text.
constexpr int kLibraryNameLength = 100;

QVariant valueOf(const QSqlRecord& r, const QString& column) {
    const int i = r.indexOf(column);
    return i < 0 ? QVariant() : r.value(i);
}

// Integer and money columns read back as numbers; the boxes show them as typed.
QString boxText(const QVariant& v) {
    // NULL shows as an empty box.
    if (v.isNull())
        return {};
    // Only doubles go through Money. An integer such as 5 shows as "5", and text is only trimmed.
    if (v.typeId() == QMetaType::Double)
        return Money::fromVariant(v).toString();
    return v.toString().trimmed();
}

// "0.10" as stored shows as "0.1"; text that is no number shows as it is.
QString moneyText(const QVariant& v) {
    const QString text = boxText(v);
    // A value that does not parse is shown raw, so it fails its check at the next save instead of
    // being lost.
    const auto m = Money::parse(text);
    return m ? m->toString() : text;
}

std::optional<int> wholeNumber(const QString& text, int max) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // The accepted range is 1 to max. For example " 12 " with max 100 gives 12, while "0", "101"
    // or "abc" give nullopt.
    if (!ok || n < 1 || n > max)
        return std::nullopt;
    return n;
}

std::optional<Money> amount(const QString& text) {
    const auto m = Money::parseAmount(text.trimmed());
    // A negative amount is refused here like unparsable text.
    if (!m || m->isNegative())
        return std::nullopt;
    return m;
}

// An empty missing text means a blank box is not refused as missing and instead meets the wrong
// text.
struct FieldCheck {
    QString field;
    QString missing; // "请输入…"
    QString wrong;   // "…输入错误！"
};

const QList<FieldCheck>& fieldChecks() {
    // This order decides which failure checkSystemParameters reports first and the order of
    // systemParameterFields. 显示超期 uses one text for both cases.
    static const QList<FieldCheck> checks{
        {QStringLiteral("有效期"), QStringLiteral("请输入读者证有效期！"),
         QStringLiteral("读者证有效期输入错误！")},
        {QStringLiteral("书籍罚款"), QStringLiteral("请输入书籍超期罚款金额！"),
         QStringLiteral("书籍超期罚款金额输入错误！")},
        {QStringLiteral("期刊罚款"), QStringLiteral("请输入期刊超期罚款金额！"),
         QStringLiteral("期刊超期罚款金额输入错误！")},
        {QStringLiteral("分页记录"), QStringLiteral("请输入每页显示记录数！"),
         QStringLiteral("每页显示记录数输入错误！")},
        {QStringLiteral("显示超期"), QStringLiteral("请选择软件启动时是否显示到期超期记录！"),
         QStringLiteral("请选择软件启动时是否显示到期超期记录！")},
        {QStringLiteral("种类条件"), QStringLiteral("请选择书籍种类条件！"),
         QStringLiteral("书籍种类输入错误！")},
        {QStringLiteral("一对一"), {}, QStringLiteral("编号条码与馆藏数量对应关系输入错误！")},
        {QStringLiteral("还书"), {}, QStringLiteral("还书方式输入错误！")},
    };
    return checks;
}

// A column as the schema spells it (PostgreSQL hands back "标准isbn").
QString canonicalBookColumn(const QString& column) {
    // Names are matched case-insensitively. An unknown table or column returns the input
    // unchanged.
    if (const TableDef* t = schemaTable(QStringLiteral("书籍资料")))
        for (const ColumnDef& c : t->columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return c.name;
    return column;
}

// The kind list's names as real columns of 书籍资料 (brackets around a name allowed), or
// nullopt when one is not: the list goes into group-by clauses, so nothing else may pass.
std::optional<QStringList> kindColumnsOf(const Database& db, const QString& kindList) {
    // The real columns come from the live database, matched without regard to case, and are then
    // respelled as the schema has them.
    const QStringList real = db.columns(QStringLiteral("书籍资料"));
    QStringList out;
    for (QString name : splitAt(kindList.trimmed(), u',')) {
        name = name.trimmed();
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2).trimmed();
        const auto found = std::find_if(real.cbegin(), real.cend(), [&](const QString& c) {
            return c.compare(name, Qt::CaseInsensitive) == 0;
        });
        // Any empty or unknown name rejects the whole list instead of being dropped.
        if (name.isEmpty() || found == real.cend())
            return std::nullopt;
        out << canonicalBookColumn(*found);
    }
    return out;
}

// Dispatches on the field name. check has already trimmed the text.
bool valid(const Database& db, const QString& field, const QString& text) {
    if (field == QStringLiteral("有效期"))
        return wholeNumber(text, kMaxCardYears).has_value();
    if (field == QStringLiteral("书籍罚款") || field == QStringLiteral("期刊罚款"))
        return amount(text).has_value();
    if (field == QStringLiteral("分页记录"))
        return wholeNumber(text, kMaxPageSize).has_value();
    // Only the exact strings "是" or "否" pass.
    if (field == QStringLiteral("显示超期"))
        return text == QStringLiteral("是") || text == QStringLiteral("否");
    if (field == QStringLiteral("种类条件"))
        return kindColumnsOf(db, text).has_value();
    // 一对一 and 还书 are 1 or 0.
    return text == QLatin1String("1") || text == QLatin1String("0");
}

Outcome check(const Database& db, const FieldCheck& c, const QString& text) {
    // 一对一 and 还书 have no missing text, so a blank value there is refused with their wrong text.
    if (!c.missing.isEmpty() && text.trimmed().isEmpty())
        return Outcome::refused(c.missing, c.field);
    // Validity is judged on the trimmed text, so " 5 " passes as 5.
    if (!valid(db, c.field, text.trimmed()))
        return Outcome::refused(c.wrong, c.field);
    return Outcome::done();
}

QString fieldText(const SystemParameters& p, const QString& field);

// An unknown field changes nothing. The two flags are parsed to int, so non-numeric text gives 0,
// and the other fields keep the text untrimmed.
void setFieldText(SystemParameters* p, const QString& field, const QString& text) {
    if (field == QStringLiteral("有效期"))
        p->cardYears = text;
    else if (field == QStringLiteral("书籍罚款"))
        p->bookFine = text;
    else if (field == QStringLiteral("期刊罚款"))
        p->periodicalFine = text;
    else if (field == QStringLiteral("分页记录"))
        p->pageSize = text;
    else if (field == QStringLiteral("显示超期"))
        p->showOverdue = text;
    else if (field == QStringLiteral("种类条件"))
        p->kindList = text;
    else if (field == QStringLiteral("一对一"))
        p->oneToOne = text.trimmed().toInt();
    else if (field == QStringLiteral("还书"))
        p->returnMode = text.trimmed().toInt();
}

QString fieldText(const SystemParameters& p, const QString& field) {
    if (field == QStringLiteral("有效期"))
        return p.cardYears;
    if (field == QStringLiteral("书籍罚款"))
        return p.bookFine;
    if (field == QStringLiteral("期刊罚款"))
        return p.periodicalFine;
    if (field == QStringLiteral("分页记录"))
        return p.pageSize;
    if (field == QStringLiteral("显示超期"))
        return p.showOverdue;
    if (field == QStringLiteral("种类条件"))
        return p.kindList;
    if (field == QStringLiteral("一对一"))
        return QString::number(p.oneToOne);
    // Every field not matched above, known or not, yields returnMode.
    return QString::number(p.returnMode);
}

// What a save binds for each column (checked values only).
QVariantMap columnValues(const Database& db, const SystemParameters& p) {
    // These use the same parsers as valid. The value_or defaults are reached only for text that
    // did not pass the check.
    QVariantMap v;
    v.insert(QStringLiteral("有效期"), wholeNumber(p.cardYears, kMaxCardYears).value_or(0));
    v.insert(QStringLiteral("书籍罚款"), amount(p.bookFine).value_or(Money()).toVariant());
    v.insert(QStringLiteral("期刊罚款"), amount(p.periodicalFine).value_or(Money()).toVariant());
    v.insert(QStringLiteral("分页记录"), wholeNumber(p.pageSize, kMaxPageSize).value_or(0));
    v.insert(QStringLiteral("显示超期"), p.showOverdue.trimmed());
    v.insert(QStringLiteral("一对一"), p.oneToOne);
    v.insert(QStringLiteral("还书"), p.returnMode);
    // A database without the 种类条件 column still saves the other columns. The list is stored
    // comma-joined in schema spelling, without brackets.
    if (db.hasColumn(kParameters, QStringLiteral("种类条件")))
        v.insert(QStringLiteral("种类条件"), normalizedKindList(db, p.kindList));
    return v;
}

} // namespace

SystemParameters loadSystemParameters(const Database& db) {
    SystemParameters p;
    // The default list stays when there is no row or no 种类条件 column.
    p.kindList = OperatorSession::defaultKindColumns();
    const auto row = db.row(QStringLiteral("select * from [参数设置]"));
    // No row leaves rowKey null, which later makes store insert one.
    if (!row)
        return p;
    p.rowKey = valueOf(*row, QStringLiteral("ID"));
    // Every column's raw value is kept for the change detection at save time.
    for (int i = 0; i < row->count(); ++i)
        p.read.insert(row->fieldName(i), row->value(i));
    p.cardYears = boxText(valueOf(*row, QStringLiteral("有效期")));
    p.bookFine = moneyText(valueOf(*row, QStringLiteral("书籍罚款")));
    p.periodicalFine = moneyText(valueOf(*row, QStringLiteral("期刊罚款")));
    p.pageSize = boxText(valueOf(*row, QStringLiteral("分页记录")));
    p.showOverdue = boxText(valueOf(*row, QStringLiteral("显示超期")));
    if (row->indexOf(QStringLiteral("种类条件")) >= 0)
        p.kindList = boxText(valueOf(*row, QStringLiteral("种类条件")));
    // Any stored value other than 1 becomes 0.
    p.oneToOne = valueOf(*row, QStringLiteral("一对一")).toInt() == 1 ? 1 : 0;
    const QVariant mode = valueOf(*row, QStringLiteral("还书"));
    // Only an explicit 0 gives 0. For example NULL gives 1 and 2 gives 1.
    p.returnMode = !mode.isNull() && mode.toInt() == 0 ? 0 : 1;
    return p;
}

Outcome checkSystemParameters(const Database& db, const SystemParameters& p) {
    // Stops at the first failing field, in fieldChecks order.
    for (const FieldCheck& c : fieldChecks()) {
        const Outcome o = check(db, c, fieldText(p, c.field));
        if (!o.ok)
            return o;
    }
    return Outcome::done();
}

Outcome checkSystemParameter(const Database& db, const QString& field, const QString& value) {
    for (const FieldCheck& c : fieldChecks())
        if (c.field == field)
            return check(db, c, value);
    // An unknown field is refused without a focus field.
    return Outcome::refused(QStringLiteral("没有这个参数：%1").arg(field));
}

QString normalizedKindList(const Database& db, const QString& kindList) {
    // A list that fails the check yields an empty string.
    return kindColumnsOf(db, kindList).value_or(QStringList()).join(u',');
}

namespace {

// Writes the given columns of the checked parameters (all of them for a new row).
Outcome store(Database& db, const SystemParameters& p, const QStringList& onlyColumns) {
    QVariantMap values = columnValues(db, p);
    // The column filter applies only when updating an existing row; a new row gets every column.
    if (!p.rowKey.isNull() && !onlyColumns.isEmpty())
        for (const QString& column : values.keys())
            if (!onlyColumns.contains(column))
                values.remove(column);
    Transaction tx(db);
    // The count runs inside the transaction, and a refusal returns before commit().
    if (p.rowKey.isNull()) {
        // A library without its row gets one, unless another workstation made it meanwhile.
        if (db.scalar(QStringLiteral("select count(*) from [参数设置]"), {}, 0).toInt() > 0)
            return Outcome::refused(kChangedMeanwhile);
        QStringList columns, marks;
        QVariantList binds;
        // The map iterates in key order, so the columns, marks and binds stay lined up.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            columns << u'[' + it.key() + u']';
            marks << QStringLiteral("?");
            binds << it.value();
        }
        db.execute(QStringLiteral("insert into [参数设置] (%1) values (%2)")
                       .arg(columns.join(u','), marks.join(u',')),
                   binds);
        tx.commit();
        return Outcome::done(kSaved);
    }
    QVariantMap changes;
    // Only the columns changedColumns reports against what was read are passed on.
    for (const QString& column : changedColumns(p.read, values))
        changes.insert(column, values.value(column));
    // Gone and ChangedMeanwhile both end in the same refusal without commit().
    switch (
        updateChangedColumns(db, kParameters, QStringLiteral("ID"), p.rowKey, p.read, changes)) {
    case RowUpdate::Done:
        tx.commit();
        return Outcome::done(kSaved);
    case RowUpdate::Gone:
    case RowUpdate::ChangedMeanwhile:
        break;
    }
    return Outcome::refused(kChangedMeanwhile);
}

} // namespace

Outcome saveSystemParameters(Database& db, const SystemParameters& p) {
    // The check is repeated even if the caller has already checked.
    if (const Outcome o = checkSystemParameters(db, p); !o.ok)
        return o;
    return store(db, p, {});
}

Outcome setSystemParameter(Database& db, const QString& field, const QString& value) {
    if (const Outcome o = checkSystemParameter(db, field, value); !o.ok)
        return o;
    SystemParameters p = loadSystemParameters(db);
    // Without a row, store would insert every column, so the single change is allowed only when
    // the loaded defaults pass the full check.
    if (p.rowKey.isNull() && !checkSystemParameters(db, p).ok)
        return Outcome::refused(QStringLiteral("参数设置表没有记录，请在系统参数设置中保存！"));
    // The other fields keep the loaded values. Field names equal column names, so {field} limits
    // the write to this column.
    setFieldText(&p, field, value);
    return store(db, p, {field});
}

QStringList systemParameterFields() {
    QStringList out;
    for (const FieldCheck& c : fieldChecks())
        out << c.field;
    return out;
}

QString systemParameterText(const SystemParameters& p, const QString& field) {
    return fieldText(p, field);
}

QString librarySettingColumn(LibrarySetting setting) {
    // Every value other than LibraryName maps to 预约天数.
    return setting == LibrarySetting::LibraryName ? QStringLiteral("图书馆名称")
                                                  : QStringLiteral("预约天数");
}

LibrarySettingValue loadLibrarySetting(const Database& db, LibrarySetting setting) {
    LibrarySettingValue v;
    const auto row = db.row(QStringLiteral("select * from [系统信息]"));
    if (!row)
        return v;
    v.rowKey = valueOf(*row, QStringLiteral("ID"));
    v.read = valueOf(*row, librarySettingColumn(setting));
    // NULL shows as empty text, while read keeps the raw value for the conflict check.
    v.text = v.read.isNull() ? QString() : v.read.toString();
    return v;
}

Outcome checkLibrarySetting(LibrarySetting setting, const QString& text) {
    if (setting == LibrarySetting::LibraryName) {
        if (text.trimmed().isEmpty())
            return Outcome::refused(QStringLiteral("请输入图书馆名称！"),
                                    QStringLiteral("图书馆名称"));
        if (text.size() > kLibraryNameLength)
            return Outcome::refused(QStringLiteral("图书馆名称输入错误！"),
                                    QStringLiteral("图书馆名称"));
        return Outcome::done();
    }
    if (text.trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("请输入预约天数！"), QStringLiteral("预约天数"));
    // The accepted range is 1 to 999 days, so "0" or "1000" is refused.
    if (!wholeNumber(text, kMaxReservationDays))
        return Outcome::refused(QStringLiteral("预约天数输入错误！"), QStringLiteral("预约天数"));
    return Outcome::done();
}

Outcome saveLibrarySetting(Database& db, LibrarySetting setting, const LibrarySettingValue& value) {
    if (const Outcome o = checkLibrarySetting(setting, value.text); !o.ok)
        return o;
    const QString column = librarySettingColumn(setting);
    // The name is stored as typed; the days as a number.
    const QVariant stored = setting == LibrarySetting::LibraryName
                                ? QVariant(value.text)
                                : QVariant(value.text.trimmed().toInt());
    // The row check comes after validation, so invalid text reports its own error first.
    if (value.rowKey.isNull())
        return Outcome::refused(QStringLiteral("系统信息表没有记录，无法保存！"));
    Transaction tx(db);
    const QVariantMap read{{column, value.read}};
    QVariantMap changes;
    // An unchanged value leaves changes empty.
    if (!sameValue(value.read, stored))
        changes.insert(column, stored);
    // Any result other than Done is refused and never committed.
    if (updateChangedColumns(db, kInfo, QStringLiteral("ID"), value.rowKey, read, changes) !=
        RowUpdate::Done)
        return Outcome::refused(kChangedMeanwhile);
    tx.commit();
    return Outcome::done(kSaved);
}

} // namespace cangshu
