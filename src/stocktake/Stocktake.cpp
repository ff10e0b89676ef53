/*
 * Opens, reads back and closes stocktakes. openStocktake cleans the requested scope and writes, in
 * one transaction, a header row in 馆藏清点, one 清点范围 row per scope value, and a snapshot in 清点项目 of
 * each kind's items matching StocktakeScope::condition. It commits only when at least one item row
 * was copied, after the expected count is stored. loadStocktake rebuilds a StocktakeInfo from the
 * header row and the scope rows, and closeStocktake sets the closing date once.
 */
#include "Stocktake.h"

#include "circulation/DeskSettings.h"

namespace cangshu {

using namespace Qt::StringLiterals;

// Keeps the order of ItemKind::all() and the same lendable filter that cleaned(scope) applies, so
// a scope built from this list passes cleaning unchanged.
QList<const ItemKind*> stocktakeKinds() {
    QList<const ItemKind*> out;
    for (const ItemKind* k : ItemKind::all())
        if (k->lendable())
            out << k;
    return out;
}

namespace {

// "[column] in (?,?)" over the values, or nothing when there are none; false when the kind
// lacks the column the values are for.
bool addIn(SqlWithParams& where, const QString& column, const QStringList& values) {
    // An empty list leaves the sort unrestricted. It returns true before the column check, so a
    // kind lacking the column is excluded only when values for it were given. Example: holdings
    // {"A","B"} on 馆藏地 appends " and [馆藏地] in (?,?)" and binds "A" then "B".
    if (values.isEmpty())
        return true;
    if (column.isEmpty())
        return false;
    where.sql += u" and [%1] in (%2)"_s.arg(column, QStringList(values.size(), u"?"_s).join(u','));
    for (const QString& v : values)
        where.params << v;
    return true;
}

// Trims each value and drops empties and repeats, keeping the first-seen order: {" I", "I", "",
// "K"} becomes {"I","K"}.
QStringList cleaned(const QStringList& values) {
    QStringList out;
    for (const QString& v : values)
        if (const QString t = v.trimmed(); !t.isEmpty() && !out.contains(t))
            out << t;
    return out;
}

// Drops null, non-lendable and repeated kinds, so an empty result means no usable kind was asked
// for.
StocktakeScope cleaned(const StocktakeScope& scope) {
    StocktakeScope s;
    for (const ItemKind* k : scope.kinds)
        if (k && k->lendable() && !s.kinds.contains(k))
            s.kinds << k;
    s.holdings = cleaned(scope.holdings);
    s.shelves = cleaned(scope.shelves);
    s.classPrefixes = cleaned(scope.classPrefixes);
    return s;
}

} // namespace

// Starting from "1=1" lets every condition begin with " and". Parameters are bound as holdings,
// then shelves, then class prefixes, the same order as their placeholders.
std::optional<SqlWithParams> StocktakeScope::condition(const ItemKind& kind) const {
    SqlWithParams where{u"1=1"_s, {}};
    if (!addIn(where, kind.holdingColumn, holdings) || !addIn(where, kind.locationColumn, shelves))
        return std::nullopt;
    if (!classPrefixes.isEmpty()) {
        if (kind.classColumn.isEmpty())
            return std::nullopt;
        // Compared as leading characters, so that no character of a prefix is a pattern.
        QStringList any;
        for (const QString& p : classPrefixes) {
            // substr takes the prefix's length in code points (toUcs4), not UTF-16 units. Prefixes
            // {"I","TP"} give " and (substr([c],1,1)=? or substr([c],1,2)=?)".
            any << u"substr([%1],1,%2)=?"_s.arg(kind.classColumn).arg(p.toUcs4().size());
            where.params << p;
        }
        where.sql += u" and ("_s + any.join(u" or "_s) + u')';
    }
    return where;
}

// The kind nouns come first, joined by 、, then one "caption：values" part per non-empty sort, all
// joined by ；. With no kinds the first part is an empty string.
QString StocktakeScope::describe() const {
    QStringList kindNouns;
    for (const ItemKind* k : kinds)
        kindNouns << k->captions.noun;
    QStringList parts{kindNouns.join(u'、')};
    const auto add = [&parts](const QString& caption, const QStringList& values) {
        if (!values.isEmpty())
            parts << caption + u'：' + values.join(u'、');
    };
    add(stocktake::kHoldingScope, holdings);
    add(stocktake::kShelfScope, shelves);
    add(stocktake::kClassScope, classPrefixes);
    return parts.join(u'；');
}

OpenedStocktake openStocktake(Database& db, const QString& name, const StocktakeScope& wanted,
                              const QString& operatorName) {
    OpenedStocktake out;
    const QString title = name.trimmed();
    if (title.isEmpty()) {
        out.refuse(stocktake::kNameMissing, Reason::EmptyField, u"name"_s);
        return out;
    }
    const StocktakeScope scope = cleaned(wanted);
    if (scope.kinds.isEmpty()) {
        out.refuse(stocktake::kNoKinds, Reason::EmptyField, u"kinds"_s);
        return out;
    }
    // 一对一 is read before the transaction and frozen into the stocktake's row, so changing the
    // setting later does not alter how this stocktake counts.
    const bool oneToOne = loadDeskSettings(db, operatorName).oneToOne;
    Transaction tx(db);
    // The counters start at zero. The name and the description are cut to 100 and 255 characters.
    const qint64 id = db.insert(
        u"insert into [馆藏清点] ([清点名称],[范围说明],[一对一],[应清点数],[已清点数],[扫描次数],"
        "[建立日期],[操作员]) values (?,?,?,0,0,0,?,?)"_s,
        {title.left(100), scope.describe().left(255), oneToOne ? 1 : 0, db.today(), operatorName},
        u"ID"_s);
    // One row per value, tagged with its sort. loadStocktake reads them back by ID, so the order
    // written here is the order restored.
    const auto addScope = [&](const QString& sort, const QStringList& values) {
        for (const QString& v : values)
            db.execute(u"insert into [清点范围] ([清点ID],[范围类型],[范围值]) values (?,?,?)"_s,
                       {id, sort, v});
    };
    QStringList kindNames;
    for (const ItemKind* k : scope.kinds)
        kindNames << k->name;
    addScope(stocktake::kKindScope, kindNames);
    addScope(stocktake::kHoldingScope, scope.holdings);
    addScope(stocktake::kShelfScope, scope.shelves);
    addScope(stocktake::kClassScope, scope.classPrefixes);

    qint64 expected = 0;
    for (const ItemKind* k : scope.kinds) {
        const std::optional<SqlWithParams> where = scope.condition(*k);
        // A kind lacking a column that a given sort needs adds no rows and nothing to expected.
        if (!where)
            continue;
        // An absent optional column becomes a typed NULL, so the insert's column list is the same
        // for every kind.
        const auto columnOrNull = [](const QString& column, int length) {
            return column.isEmpty() ? u"cast(null as varchar(%1))"_s.arg(length)
                                    : u'[' + column + u']';
        };
        // The id and kind name are bound before the condition's parameters, matching the
        // placeholder order. 已清点 starts at 0 and 选中 at FALSE.
        db.execute(u"insert into [清点项目] ([清点ID],[类别],[项目索引],[编号],[名称],[分类号],"
                   "[馆藏地],[存放位置],[价格],[已清点],[选中]) select ?,?,[%1],[%2],[%3],%4,%5,%6,"
                   "%7,0,FALSE from [%8] where %9"_s.arg(
                       k->keyColumn, k->numberColumn, k->titleColumn,
                       columnOrNull(k->classColumn, 50), columnOrNull(k->holdingColumn, 50),
                       columnOrNull(k->locationColumn, 50),
                       k->priceColumn.isEmpty() ? u"null"_s : u'[' + k->priceColumn + u']',
                       k->itemTable, where->sql),
                   QVariantList{id, k->name} + where->params);
        // Each row one copy; otherwise the copies on the shelf now.
        expected +=
            oneToOne ? db.scalar(u"select count(*) from [清点项目] where [清点ID]=? and [类别]=?"_s,
                                 {id, k->name}, 0)
                           .toLongLong()
                     : db.scalar(u"select sum([%1]) from [%2] where %3"_s.arg(
                                     k->stockColumn, k->itemTable, where->sql),
                                 where->params, 0)
                           .toLongLong();
    }
    // The refusal returns before tx.commit(), so none of the rows written above are committed.
    if (db.scalar(u"select count(*) from [清点项目] where [清点ID]=?"_s, {id}, 0).toLongLong() ==
        0) {
        out.refuse(stocktake::kNothingInScope, Reason::NotFound);
        return out;
    }
    // The total is known only after every kind has been copied, so it is written with a second
    // update.
    db.execute(u"update [馆藏清点] set [应清点数]=? where [ID]=?"_s, {expected, id});
    tx.commit();
    out.id = id;
    out.message = u"清点建立成功！应清点%1册。"_s.arg(expected);
    return out;
}

std::optional<StocktakeInfo> loadStocktake(const Database& db, qint64 id) {
    const auto r = db.row(u"select [ID],[清点名称],[一对一],[应清点数],[已清点数],[扫描次数],"
                          "[建立日期],[结束日期],[操作员] from [馆藏清点] where [ID]=?"_s,
                          {id});
    if (!r)
        return std::nullopt;
    StocktakeInfo s;
    s.id = r->value(0).toLongLong();
    s.name = r->value(1).toString();
    // Only a stored 1 reads as one-to-one.
    s.oneToOne = r->value(2).toInt() == 1;
    s.expected = r->value(3).toInt();
    s.counted = r->value(4).toInt();
    s.scans = r->value(5).toInt();
    s.opened = r->value(6).toDate();
    // A NULL closing date gives an invalid QDate, which isClosed() reads as still open.
    s.closed = r->value(7).isNull() ? QDate() : r->value(7).toDate();
    s.operatorName = r->value(8).toString();
    for (const QSqlRecord& c :
         db.rows(u"select [范围类型],[范围值] from [清点范围] where [清点ID]=? order by [ID]"_s,
                 {id})) {
        const QString sort = c.value(0).toString(), value = c.value(1).toString();
        if (sort == stocktake::kKindScope) {
            // A stored kind name that no longer resolves is skipped, so scope.kinds may hold fewer
            // kinds than were stored.
            if (const ItemKind* k = ItemKind::named(value))
                s.scope.kinds << k;
        } else if (sort == stocktake::kHoldingScope) {
            s.scope.holdings << value;
        } else if (sort == stocktake::kShelfScope) {
            s.scope.shelves << value;
        } else if (sort == stocktake::kClassScope) {
            s.scope.classPrefixes << value;
        }
    }
    return s;
}

Outcome closeStocktake(Database& db, qint64 id) {
    // Loading first is what tells "no such stocktake" apart from "already closed".
    const std::optional<StocktakeInfo> s = loadStocktake(db, id);
    if (!s)
        return Outcome::refused(stocktake::kNotFound, {}, Reason::NotFound);
    // The "is null" guard makes a second close touch zero rows, so it is refused as Gone and the
    // first closing date stays.
    if (db.execute(u"update [馆藏清点] set [结束日期]=? where [ID]=? and [结束日期] is null"_s,
                   {db.today(), id}) == 0)
        return Outcome::refused(stocktake::kClosed, {}, Reason::Gone);
    return Outcome::done(stocktake::kClosedNow);
}

} // namespace cangshu
