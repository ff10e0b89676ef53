/*
 * Builds the SQL queries behind a stocktake's result lists. The missing, lent, misplaced and
 * summary lists join one branch per kind of the scope with UNION ALL through unionOf, appending
 * each branch's parameters in branch order. The fragments missingCopies, shelfCopies, openLoan,
 * itemExists and rowsOf compute, per 清点项目 row aliased p, the copies that should be on the shelf
 * and those still missing, with one formula for 一对一 stocktakes and another for the rest.
 * stocktakeList dispatches by kind and then sets the list's kind, name and titles; scanJournal
 * sets these itself.
 */
#include "StocktakeResults.h"

#include "StocktakeScan.h"

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// By default a column is 90 wide, has no footer and the plain look.
ListColumn col(const QString& field, int width = 90, FooterKind footer = FooterKind::None,
               ColumnLook look = ColumnLook::Plain) {
    return ListColumn::of(field, width, footer).looking(look);
}

// Every kind of the stocktake, one branch each, put together with UNION ALL; each branch
// gets the values it binds after those given before it.
template <typename Branch> SqlWithParams unionOf(const StocktakeInfo& s, Branch&& branch) {
    // Branches follow scope.kinds. Appending each branch's parameters right after the previous
    // ones keeps them aligned with the placeholders in the joined SQL. With no kinds the SQL is
    // empty.
    QStringList parts;
    QVariantList params;
    for (const ItemKind* k : s.scope.kinds) {
        const SqlWithParams b = branch(*k);
        parts << b.sql;
        params << b.params;
    }
    return {parts.join(u" union all "_s), params};
}

// The noun is bound as a parameter and cast to varchar(20), so the 类别 column has the same type in
// every branch.
QString kindNoun() {
    return u"cast(? as varchar(20))"_s;
}

// An open loan of the stocktake row's item.
QString openLoan(const ItemKind& k) {
    // Correlated on p.[项目索引], so it works only inside a query that aliases 清点项目 as p, as rowsOf
    // does.
    return u"exists (select 1 from [%1] l where l.[%2]=p.[项目索引])"_s.arg(k.loanTable,
                                                                            k.indexColumn);
}

// The stocktake row's item is still in the catalogue. Asked row by row by its key, not as a
// join or an EXISTS: a server would hash the whole item table for the few rows left uncounted.
QString itemExists(const ItemKind& k) {
    // Also correlated on alias p.
    return u"(select count(*) from [%1] x where x.[%2]=p.[项目索引])>0"_s.arg(k.itemTable,
                                                                              k.keyColumn);
}

// The copies of a stocktake row still missing: those the operator settled; else, each row one
// copy, the row not scanned and not lent; otherwise the copies on the shelf not counted.
QString missingCopies(const StocktakeInfo& s, const ItemKind& k) {
    // In one-to-one mode, a settled row counts its 注销数量, or 1 when that is NULL. An unsettled row
    // counts 1 only when it was never scanned, its item still exists and it is not lent.
    // Otherwise, a settled row counts 注销数量 or 0, a row whose item is gone counts 0, and any other
    // row counts stock minus counted, floored at 0: stock 5 and counted 3 give 2, counted 6 gives
    // 0.
    if (s.oneToOne)
        return u"(case when p.[处理] is not null then coalesce(p.[注销数量],1) when p.[已清点]=0 "
               "and %1 and not %2 then 1 else 0 end)"_s.arg(itemExists(k), openLoan(k));
    return u"(case when p.[处理] is not null then coalesce(p.[注销数量],0) when i.[%1] is null "
           "or coalesce(i.[%2],0)<=p.[已清点] then 0 else coalesce(i.[%2],0)-p.[已清点] end)"_s.arg(
               k.keyColumn, k.stockColumn);
}

// The copies that should be on the shelf now.
QString shelfCopies(const StocktakeInfo& s, const ItemKind& k) {
    // In one-to-one mode this is 1 when the item exists and is not lent. Otherwise it is the
    // item's current stock, or 0 when the item is gone.
    if (s.oneToOne)
        return u"(case when %1 and not %2 then 1 else 0 end)"_s.arg(itemExists(k), openLoan(k));
    return u"coalesce(i.[%1],0)"_s.arg(k.stockColumn);
}

// The left join keeps rows whose item was deleted after opening, with i's columns NULL. Its two
// placeholders take the stocktake id and then the kind name.
QString rowsOf(const ItemKind& k) {
    return u"[清点项目] p left join [%1] i on i.[%2]=p.[项目索引] where p.[清点ID]=? and "
           "p.[类别]=?"_s.arg(k.itemTable, k.keyColumn);
}

StocktakeList missing(const StocktakeInfo& s) {
    StocktakeList l;
    l.columns = {col(u"选中"_s, 40),
                 col(u"类别"_s, 50, FooterKind::Label),
                 col(u"编号"_s, 100, FooterKind::Count),
                 col(u"名称"_s, 200),
                 col(u"分类号"_s, 80),
                 col(u"馆藏地"_s, 80),
                 col(u"存放位置"_s, 90),
                 col(u"价格"_s, 80, FooterKind::None, ColumnLook::Money),
                 col(u"应在架"_s, 60, FooterKind::Sum),
                 col(u"已清点"_s, 60, FooterKind::Sum, ColumnLook::Blue),
                 col(u"未见"_s, 60, FooterKind::Sum, ColumnLook::Red),
                 col(u"未见金额"_s, 90, FooterKind::Sum, ColumnLook::RedMoney),
                 col(u"处理"_s, 100)};
    // The bound values are the noun, the id and the kind name, in the order of kindNoun's
    // placeholder and then rowsOf's two.
    const SqlWithParams u = unionOf(s, [&s](const ItemKind& k) -> SqlWithParams {
        const QString miss = missingCopies(s, k);
        QString shelf = shelfCopies(s, k), listed = miss, uncounted;
        if (s.oneToOne) {
            // Where each row is one copy, only rows never counted can miss: the index finds
            // them. A row listed and not settled is one copy on the shelf, missing: the
            // catalogue and the loans are asked once per row, by the condition.
            uncounted = u" and p.[已清点]=0"_s;
            // Unsettled rows show 1; settled rows fall back to the per-row shelf test.
            shelf = u"(case when p.[处理] is null then 1 else %1 end)"_s.arg(shelf);
            // A settled row whose 注销数量 is NULL shows 1 under 未见.
            listed = u"(case when p.[处理] is not null then coalesce(p.[注销数量],1) else 1 end)"_s;
        }
        // The trailing "%6>0" keeps only rows with a missing copy, and 未见金额 is the price times the
        // listed count. Outside one-to-one, the listed count is the same expression as the missing
        // count.
        return {u"select p.[ID] as [ID],p.[选中] as [选中],%1 as [类别],p.[编号] as [编号],"
                "p.[名称] as [名称],p.[分类号] as [分类号],p.[馆藏地] as [馆藏地],p.[存放位置] "
                "as [存放位置],p.[价格] as [价格],%2 as [应在架],p.[已清点] as [已清点],%3 as "
                "[未见],p.[价格]*%3 as [未见金额],p.[处理] as [处理] from %4%5 and %6>0"_s.arg(
                    kindNoun(), shelf, listed, rowsOf(k), uncounted, miss),
                {k.captions.noun, s.id, k.name}};
    });
    l.query = ListQuery::over(u.sql, u.params, {orderTerm(u"编号"_s)});
    return l;
}

// Lists the scans recorded as LentCounted. Each is joined to the loan-table row with the lowest 序号
// for its item, so an item with several loan rows appears once per scan. An item scanned twice
// appears twice. The reader is left-joined, so a loan without a reader record still shows.
StocktakeList lent(const StocktakeInfo& s) {
    StocktakeList l;
    l.columns = {col(u"类别"_s, 50, FooterKind::Label),
                 col(u"编号"_s, 100, FooterKind::Count),
                 col(u"名称"_s, 200),
                 col(u"读者编号"_s, 90),
                 col(u"读者姓名"_s, 80),
                 col(u"借阅日期"_s, 90),
                 col(u"应还日期"_s, 90),
                 col(u"馆藏地"_s, 80),
                 col(u"存放位置"_s, 90),
                 col(u"清点时间"_s, 140),
                 col(u"工作站"_s, 100),
                 col(u"类别代码"_s, 60).hidden(),
                 col(u"项目索引"_s, 60).hidden()};
    const SqlWithParams u = unionOf(s, [&s](const ItemKind& k) -> SqlWithParams {
        // The values bound are the noun, the id, the kind name and the LentCounted result text, in
        // that order.
        return {u"select c.[ID] as [ID],%1 as [类别],p.[编号] as [编号],p.[名称] as [名称],"
                "l.[读者索引] as [读者编号],r.[读者姓名] as [读者姓名],l.[借阅日期] as "
                "[借阅日期],l.[应还日期] as [应还日期],p.[馆藏地] as [馆藏地],p.[存放位置] as "
                "[存放位置],c.[清点时间] as [清点时间],c.[工作站] as [工作站],c.[类别] as "
                "[类别代码],c.[项目索引] as [项目索引] from [清点记录] c join [清点项目] p on "
                "p.[ID]=c.[清点项目] join [%2] l on l.[序号]=(select min(x.[序号]) from [%2] x "
                "where x.[%3]=c.[项目索引]) left join [读者资料] r on r.[读者编号]=l.[读者索引] "
                "where c.[清点ID]=? and c.[类别]=? and c.[结果]=?"_s.arg(kindNoun(), k.loanTable,
                                                                         k.indexColumn),
                {k.captions.noun, s.id, k.name, scanOutcomeText(ScanOutcome::LentCounted)}};
    });
    l.query = ListQuery::over(u.sql, u.params, {orderTerm(u"编号"_s)});
    return l;
}

// Groups the Misplaced scans into one row per item, with the lowest scan ID, the number of scans
// and the earliest scan time. The inner join to the item table drops items no longer in the
// catalogue, and the item's fields are read as they are now, not from the 清点项目 snapshot.
StocktakeList misplaced(const StocktakeInfo& s) {
    StocktakeList l;
    l.columns = {col(u"类别"_s, 50, FooterKind::Label),
                 col(u"编号"_s, 100, FooterKind::Count),
                 col(u"名称"_s, 200),
                 col(u"分类号"_s, 80),
                 col(u"馆藏地"_s, 80),
                 col(u"存放位置"_s, 90),
                 col(u"次数"_s, 50, FooterKind::Sum),
                 col(u"首次清点"_s, 140)};
    const SqlWithParams u = unionOf(s, [&s](const ItemKind& k) -> SqlWithParams {
        // An absent column becomes a typed NULL so every branch has the same columns.
        const auto orNull = [](const QString& column) {
            return column.isEmpty() ? u"cast(null as varchar(50))"_s : u"i.["_s + column + u']';
        };
        return {u"select m.[ID] as [ID],%1 as [类别],i.[%2] as [编号],i.[%3] as [名称],%4 as "
                "[分类号],%5 as [馆藏地],%6 as [存放位置],m.[次数] as [次数],m.[首次清点] as "
                "[首次清点] from (select min([ID]) as [ID],[项目索引],count(*) as [次数],"
                "min([清点时间]) as [首次清点] from [清点记录] where [清点ID]=? and [类别]=? and "
                "[结果]=? group by [项目索引]) m join [%7] i on i.[%8]=m.[项目索引]"_s.arg(
                    kindNoun(), k.numberColumn, k.titleColumn, orNull(k.classColumn),
                    orNull(k.holdingColumn), orNull(k.locationColumn), k.itemTable, k.keyColumn),
                {k.captions.noun, s.id, k.name, scanOutcomeText(ScanOutcome::Misplaced)}};
    });
    l.query = ListQuery::over(u.sql, u.params, {orderTerm(u"编号"_s)});
    return l;
}

// Not split by kind: scans of unknown numbers are grouped by barcode over the whole stocktake. 工作站
// is the largest value in the group.
StocktakeList unknown(const StocktakeInfo& s) {
    StocktakeList l;
    l.columns = {col(u"条码"_s, 140, FooterKind::Count), col(u"次数"_s, 50, FooterKind::Sum),
                 col(u"首次清点"_s, 140), col(u"最后清点"_s, 140), col(u"工作站"_s, 100)};
    l.query = ListQuery::over(
        u"select min([ID]) as [ID],[条码] as [条码],count(*) as [次数],min([清点时间]) as "
        "[首次清点],max([清点时间]) as [最后清点],max([工作站]) as [工作站] from [清点记录] "
        "where [清点ID]=? and [结果]=? group by [条码]"_s,
        {s.id, scanOutcomeText(ScanOutcome::Unknown)}, {orderTerm(u"条码"_s)});
    return l;
}

// Builds the per-row table r once, then groups it three times: by the first character of the class
// number, by holding location and by shelf. Each grouping is tagged 1 to 3 and sorted by that tag,
// then by name. Every row is counted in all three groupings, so the groups do not add up to a
// grand total.
StocktakeList summary(const StocktakeInfo& s) {
    StocktakeList l;
    l.columns = {col(u"分组"_s, 70, FooterKind::Label),
                 col(u"名称"_s, 120),
                 col(u"应有"_s, 70),
                 col(u"已清点"_s, 70, FooterKind::None, ColumnLook::Blue),
                 col(u"借出"_s, 70),
                 col(u"未见"_s, 70, FooterKind::None, ColumnLook::Red),
                 col(u"未见金额"_s, 100, FooterKind::None, ColumnLook::RedMoney),
                 col(u"总金额"_s, 100, FooterKind::None, ColumnLook::Money)};
    // Per expected row: its class, places, copies held and lent, counted and missing.
    const SqlWithParams rows = unionOf(s, [&s](const ItemKind& k) -> SqlWithParams {
        // Outside one-to-one, a row whose item is gone holds its settled 注销数量, or 0.
        const QString held = s.oneToOne
                                 ? u"1"_s
                                 : u"(case when i.[%1] is null then coalesce(p.[注销数量],0) "
                                   "else coalesce(i.[%2],0) end)"_s.arg(k.keyColumn, k.totalColumn);
        // Outside one-to-one, lent is total minus stock, floored at 0: total 5 and stock 3 give 2.
        const QString lentCopies =
            s.oneToOne ? u"(case when %1 then 1 else 0 end)"_s.arg(openLoan(k))
                       : u"(case when coalesce(i.[%1],0)>coalesce(i.[%2],0) then "
                         "coalesce(i.[%1],0)-coalesce(i.[%2],0) else 0 end)"_s.arg(k.totalColumn,
                                                                                   k.stockColumn);
        // Only the first character of the class number forms the group, so "TP312" falls under
        // "T". NULL places become '' and group together.
        return {u"select coalesce(substr(p.[分类号],1,1),'') as c,coalesce(p.[馆藏地],'') as h,"
                "coalesce(p.[存放位置],'') as s,%1 as n,%2 as lent,p.[已清点] as counted,%3 as "
                "miss,coalesce(p.[价格],0) as price from %4"_s.arg(held, lentCopies,
                                                                   missingCopies(s, k), rowsOf(k)),
                {s.id, k.name}};
    });
    // The caption is spliced into the SQL as a quoted literal, not bound. arg(order) fills %1
    // first, then caption and by fill %2 and the two %3.
    const auto grouped = [](int order, const QString& caption, const QString& by) {
        return u"select %1 as [序],'%2' as [分组],%3 as [名称],sum(n) as [应有],sum(counted) as "
               "[已清点],sum(lent) as [借出],sum(miss) as [未见],sum(price*miss) as [未见金额],"
               "sum(price*n) as [总金额] from r group by %3"_s.arg(order)
                   .arg(caption, by);
    };
    // Only the row branches bind values, so rows.params serve the whole statement even though r is
    // used three times.
    l.query = ListQuery::over(u"with r as (%1) %2 union all %3 union all %4"_s.arg(
                                  rows.sql, grouped(1, u"分类"_s, u"c"_s),
                                  grouped(2, stocktake::kHoldingScope, u"h"_s),
                                  grouped(3, stocktake::kShelfScope, u"s"_s)),
                              rows.params, {orderTerm(u"序"_s), orderTerm(u"名称"_s)});
    return l;
}

} // namespace

// Scans, and any value outside the enum, fall through to the journal's title.
QString stocktakeListTitle(StocktakeListKind kind) {
    switch (kind) {
    case StocktakeListKind::Summary:
        return u"清点汇总"_s;
    case StocktakeListKind::Missing:
        return u"清点未见馆藏"_s;
    case StocktakeListKind::Misplaced:
        return u"位置不符馆藏"_s;
    case StocktakeListKind::Lent:
        return u"借出未还馆藏"_s;
    case StocktakeListKind::Unknown:
        return u"无此编号条码"_s;
    case StocktakeListKind::Scans:
        break;
    }
    return u"清点记录"_s;
}

// Scans is left out, so stocktakeListNamed never returns it.
QList<StocktakeListKind> stocktakeListKinds() {
    using K = StocktakeListKind;
    return {K::Missing, K::Misplaced, K::Lent, K::Unknown, K::Summary};
}

namespace {
QString nameOf(StocktakeListKind kind) {
    switch (kind) {
    case StocktakeListKind::Summary:
        return u"summary"_s;
    case StocktakeListKind::Missing:
        return u"missing"_s;
    case StocktakeListKind::Misplaced:
        return u"misplaced"_s;
    case StocktakeListKind::Lent:
        return u"lent"_s;
    case StocktakeListKind::Unknown:
        return u"unknown"_s;
    case StocktakeListKind::Scans:
        break;
    }
    return u"scans"_s;
}
} // namespace

// A linear search by command-line name. "scans" and any other unmatched name give nullopt.
std::optional<StocktakeListKind> stocktakeListNamed(const QString& name) {
    for (StocktakeListKind k : stocktakeListKinds())
        if (nameOf(k) == name)
            return k;
    return std::nullopt;
}

// With a batch, the list gains a 行号 column, keeps only that batch's scans and is ordered by line.
// Without one it is ordered by ID with the flag set. The left join keeps scans with no 清点项目 row,
// such as unknown numbers, with an empty 名称.
StocktakeList scanJournal(const StocktakeInfo& stocktake, const QString& batch) {
    StocktakeList l;
    l.kind = StocktakeListKind::Scans;
    l.name = u"scans"_s;
    l.title =
        batch.isEmpty() ? stocktakeListTitle(StocktakeListKind::Scans) : u"采集器数据导入结果"_s;
    l.reportTitle = stocktake.name + u' ' + l.title;
    if (!batch.isEmpty())
        l.columns << col(u"行号"_s, 60, FooterKind::Label);
    l.columns << col(u"条码"_s, 120, FooterKind::Count) << col(u"结果"_s, 80) << col(u"名称"_s, 200)
              << col(u"说明"_s, 160) << col(u"工作站"_s, 100) << col(u"清点时间"_s, 140)
              << col(u"操作员"_s, 80);
    QString select = u"select c.[ID] as [ID],c.[行号] as [行号],c.[条码] as [条码],c.[结果] as "
                     "[结果],p.[名称] as [名称],c.[说明] as [说明],c.[工作站] as [工作站],"
                     "c.[清点时间] as [清点时间],c.[操作员] as [操作员] from [清点记录] c left "
                     "join [清点项目] p on p.[ID]=c.[清点项目] where c.[清点ID]=?"_s;
    QVariantList params{stocktake.id};
    if (!batch.isEmpty()) {
        select += u" and c.[批次]=?"_s;
        params << batch;
    }
    l.query = ListQuery::over(select, params,
                              {batch.isEmpty() ? orderTerm(u"ID"_s, true) : orderTerm(u"行号"_s)});
    return l;
}

// Scans returns straight away because scanJournal sets its own kind, name and titles.
StocktakeList stocktakeList(const StocktakeInfo& stocktake, StocktakeListKind kind) {
    StocktakeList l;
    switch (kind) {
    case StocktakeListKind::Summary:
        l = summary(stocktake);
        break;
    case StocktakeListKind::Missing:
        l = missing(stocktake);
        break;
    case StocktakeListKind::Misplaced:
        l = misplaced(stocktake);
        break;
    case StocktakeListKind::Lent:
        l = lent(stocktake);
        break;
    case StocktakeListKind::Unknown:
        l = unknown(stocktake);
        break;
    case StocktakeListKind::Scans:
        return scanJournal(stocktake);
    }
    // The builders leave these four fields at their defaults; they are filled here for every kind
    // but Scans.
    l.kind = kind;
    l.name = nameOf(kind);
    l.title = stocktakeListTitle(kind);
    l.reportTitle = stocktake.name + u' ' + l.title;
    return l;
}

} // namespace cangshu
