/*
 * Describes and queries the two master catalogue tables, books and periodicals. For each kind it
 * gives the criteria, captions and list columns the search window shows. A criterion's index
 * selects the field that masterSearch binds the typed text against, and masterCount wraps that
 * search to count its rows. A chosen row is mapped onto the library's book or periodical columns.
 * createMasterCatalogue builds the book table from the same field list that the choice reads, so
 * the two agree.
 */
#include "MasterCatalogue.h"

#include "RemoteCatalogue.h"
#include "WebBookItems.h"
#include "core/Money.h"

namespace cangshu {

namespace {

// These thirteen fields are both the columns created for masterdb and the fields read from a
// chosen book row.
const QStringList& masterBookFields() {
    static const QStringList fields{
        QStringLiteral("BarCode"),   QStringLiteral("Title"),    QStringLiteral("TitleFirst"),
        QStringLiteral("ISBN"),      QStringLiteral("Author"),   QStringLiteral("Price"),
        QStringLiteral("ClassCode"), QStringLiteral("Keywords"), QStringLiteral("Publisher"),
        QStringLiteral("PubPlace"),  QStringLiteral("Pubdate"),  QStringLiteral("Page"),
        QStringLiteral("Abstract")};
    return fields;
}

} // namespace

// The order of each list defines the criterion indexes that masterSearch receives.
const QList<MasterCriterion>& masterCriteria(MasterKind kind) {
    static const QList<MasterCriterion> books{
        {QStringLiteral("条 形 码："), QStringLiteral("BarCode")},
        {QStringLiteral("书名拼音："), QStringLiteral("TitleFirst")},
        {QStringLiteral("书籍名称："), QStringLiteral("Title")},
        {QStringLiteral("ISBN："), QStringLiteral("ISBN")}};
    static const QList<MasterCriterion> periodicals{
        {QStringLiteral("ISSN："), QStringLiteral("ISSN")},
        {QStringLiteral("刊名拼音："), QStringLiteral("拼音")},
        {QStringLiteral("期刊名称："), QStringLiteral("期刊名称")},
        {QStringLiteral("统一刊号："), QStringLiteral("统一刊号")}};
    // Any kind other than Books selects the periodical list.
    return kind == MasterKind::Books ? books : periodicals;
}

QString masterTable(MasterKind kind) {
    return kind == MasterKind::Books ? QStringLiteral("masterdb") : QStringLiteral("masterdbqk");
}

QString masterWindowTitle(MasterKind kind) {
    return kind == MasterKind::Books ? QStringLiteral("超强版查询图书数据库")
                                     : QStringLiteral("超强版查询期刊数据库");
}

QString masterChooseText(MasterKind kind) {
    return kind == MasterKind::Books ? QStringLiteral("选中当前图书")
                                     : QStringLiteral("选中当前期刊");
}

// For example, Books with 12 rows gives "共找到 12 条图书！".
QString masterFoundMessage(MasterKind kind, qint64 rows) {
    return QStringLiteral("共找到 %1 条%2！")
        .arg(rows)
        .arg(kind == MasterKind::Books ? QStringLiteral("图书") : QStringLiteral("期刊"));
}

QList<ListColumn> masterColumns(MasterKind kind) {
    using C = ListColumn;
    // Book columns carry Chinese captions over the English field names. Periodical fields are
    // already Chinese, so they get none. In both cases the first column's footer counts rows.
    if (kind == MasterKind::Books)
        return {
            C::of(QStringLiteral("BarCode"), 110, FooterKind::Count, QStringLiteral("条形码")),
            C::of(QStringLiteral("Title"), 200, FooterKind::None, QStringLiteral("书名")),
            C::of(QStringLiteral("ISBN"), 110),
            C::of(QStringLiteral("Author"), 120, FooterKind::None, QStringLiteral("作者")),
            C::of(QStringLiteral("Price"), 70, FooterKind::None, QStringLiteral("价格")),
            C::of(QStringLiteral("ClassCode"), 80, FooterKind::None, QStringLiteral("中图分类")),
            C::of(QStringLiteral("Keywords"), 100, FooterKind::None, QStringLiteral("分类名称")),
            C::of(QStringLiteral("Publisher"), 140, FooterKind::None, QStringLiteral("出版社名")),
            C::of(QStringLiteral("PubPlace"), 80, FooterKind::None, QStringLiteral("出版地点")),
            C::of(QStringLiteral("Pubdate"), 80, FooterKind::None, QStringLiteral("出版日期")),
            C::of(QStringLiteral("Page"), 60, FooterKind::None, QStringLiteral("页码")),
            C::of(QStringLiteral("Abstract"), 200, FooterKind::None, QStringLiteral("摘要"))};
    return {C::of(QStringLiteral("ISSN"), 100, FooterKind::Count),
            C::of(QStringLiteral("拼音"), 90),
            C::of(QStringLiteral("期刊名称"), 200),
            C::of(QStringLiteral("统一刊号"), 100),
            C::of(QStringLiteral("主编信息"), 120),
            C::of(QStringLiteral("期刊价格"), 70),
            C::of(QStringLiteral("中图分类"), 80),
            C::of(QStringLiteral("分类名称"), 100),
            C::of(QStringLiteral("出版社名"), 140)};
}

// For periodicals this is the nine list fields plus six more, fifteen in all.
QStringList masterFields(MasterKind kind) {
    if (kind == MasterKind::Books)
        return masterBookFields();
    QStringList out;
    for (const ListColumn& c : masterColumns(kind))
        out << c.field;
    return out + QStringList{QStringLiteral("出版地点"), QStringLiteral("所属语种"),
                             QStringLiteral("期刊开本"), QStringLiteral("期刊刊期"),
                             QStringLiteral("订购号"),   QStringLiteral("地址")};
}

SqlWithParams masterSearch(const Database& master, MasterKind kind, int criterion,
                           const QString& text, bool fuzzy) {
    // The criterion is an index into masterCriteria for the same kind.
    const QString field = masterCriteria(kind).value(criterion).field;
    const QString table = masterTable(kind);
    // The typed text is escaped, wrapped in % and bound, so a typed % or _ matches literally.
    // "50%" is bound as "%50\%%". The operator comes from the dialect.
    if (fuzzy)
        return {QStringLiteral("select * from [%1] where [%2] %3 ? escape '\\'")
                    .arg(table, field, master.dialect().likeOperator()),
                {u'%' + likeLiteral(text) + u'%'}};
    return {QStringLiteral("select * from [%1] where [%2]=?").arg(table, field), {text}};
}

// The search becomes a derived table named found. The count falls back to 0 when the scalar query
// gives no value.
qint64 masterCount(const Database& master, const SqlWithParams& search) {
    return master
        .scalar(QStringLiteral("select count(*) from (%1) found").arg(search.sql), search.params, 0)
        .toLongLong();
}

QVariantMap bookFromMaster(const Database& library, const QVariantMap& row) {
    // BarCode, not ISBN, fills 标准ISBN, and Price is not mapped.
    static const QList<std::pair<const char16_t*, const char16_t*>> columns{
        {u"Title", u"书籍名称"},     {u"BarCode", u"标准ISBN"},  {u"Author", u"作者信息"},
        {u"Publisher", u"出版社名"}, {u"PubPlace", u"出版地点"}, {u"Pubdate", u"出版日期"},
        {u"Abstract", u"内容简介"},  {u"Page", u"书籍页码"},     {u"TitleFirst", u"拼音"},
        {u"ClassCode", u"中图分类"}, {u"Keywords", u"分类名称"}};
    QVariantMap book;
    // Every target column is set, and a column missing from the row becomes an empty string.
    for (const auto& [from, to] : columns)
        book[QString::fromUtf16(to)] = row.value(QString::fromUtf16(from)).toString();
    completeCallNumber(library, book);
    return book;
}

QVariantMap periodicalFromMaster(const QVariantMap& row) {
    static const QStringList same{
        QStringLiteral("期刊名称"), QStringLiteral("拼音"),     QStringLiteral("统一刊号"),
        QStringLiteral("主编信息"), QStringLiteral("中图分类"), QStringLiteral("分类名称"),
        QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("所属语种"),
        QStringLiteral("期刊开本"), QStringLiteral("期刊刊期"), QStringLiteral("订购号"),
        QStringLiteral("地址")};
    QVariantMap out;
    // Only the columns present in the row are copied, so absent ones stay unset.
    for (const QString& c : same)
        if (row.contains(c))
            out[c] = row.value(c);
    // The names of the periodical table where the catalogue names differ.
    if (row.contains(QStringLiteral("ISSN")))
        out[QStringLiteral("标准ISSN")] = row.value(QStringLiteral("ISSN"));
    if (row.contains(QStringLiteral("内容附注")))
        out[QStringLiteral("备注信息")] = row.value(QStringLiteral("内容附注"));
    if (row.contains(QStringLiteral("期刊价格"))) {
        // A price that does not parse is stored as a default Money.
        const auto price = Money::parse(row.value(QStringLiteral("期刊价格")).toString().trimmed());
        out[QStringLiteral("期刊价格")] = (price ? *price : Money()).toVariant();
    }
    return out;
}

void createMasterCatalogue(const Database& master) {
    const Dialect& d = master.dialect();
    QStringList books;
    // Abstract gets the memo type, the other fields 255-character text, and id the key column
    // type.
    for (const QString& f : masterBookFields())
        books << u'[' + f + QStringLiteral("] ") +
                     (f == QLatin1String("Abstract") ? d.memoType() : d.textType(255));
    books << QStringLiteral("[id] ") + d.keyColumnType();
    master.execute(
        QStringLiteral("create table if not exists [masterdb] (%1)").arg(books.join(u',')));
    // Indexes cover the four search criteria of masterCriteria.
    for (const QString& f : {QStringLiteral("BarCode"), QStringLiteral("TitleFirst"),
                             QStringLiteral("Title"), QStringLiteral("ISBN")})
        master.execute(
            QStringLiteral("create index if not exists [masterdb_%1] on [masterdb] ([%1])").arg(f));
    // The periodical table is created by createMasterPeriodicals, the same function used for the
    // remote catalogue.
    createMasterPeriodicals(master);
}

} // namespace cangshu
