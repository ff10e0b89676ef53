/*
 * Turns the raw records of a Z39.50 retrieval into lines of the result list, and a chosen line
 * into the columns of a book or periodical record. webBookItems parses each byte array, skips and
 * counts those that fail, and builds each line with webBookItem. webBookItem reads fixed CNMARC
 * tag and subfield pairs in the order of the Column enum and the captions. bookFromWebItem and
 * periodicalFromWebItem map columns to database column names and trim each value; the book path
 * also normalises a hyphenated ISBN and fills the call number last.
 */
#include "WebBookItems.h"

#include "bibliography/CatalogueLookups.h"
#include "core/Money.h"
#include "core/TextRoutines.h"

namespace cangshu {

namespace {

// Each code adds its first subfield even when that is empty, so blanks can pile up: a="X", d="",
// e="Y" gives "X  Y". The editors trim the title later.
QString joined(const MarcRecord& r, std::initializer_list<QChar> codes, QStringView tag) {
    QStringList parts;
    for (QChar code : codes)
        parts << r.firstSubfield(tag, code);
    return parts.join(u' ');
}

// getJG of the subfield, "0" when nothing of a price is left.
QString priceColumn(const QString& text) {
    // An empty digit string becomes "0", so the price column never shows blank.
    const QString digits = priceDigits(text);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

// A price that cannot be stored in a money column counts as 0.
QVariant storablePrice(const QString& text) {
    // Parses the same digits the column shows; when parsing fails, a default-constructed Money is
    // stored instead.
    const auto m = Money::parseAmount(priceDigits(text));
    return (m ? *m : Money()).toVariant();
}

} // namespace

const QStringList& webBookCaptions() {
    static const QStringList captions{
        QStringLiteral("名称"),     QStringLiteral("出版社"),   QStringLiteral("作者"),
        QStringLiteral("出版地"),   QStringLiteral("出版年"),   QStringLiteral("价格"),
        QStringLiteral("页码"),     QStringLiteral("开本"),     QStringLiteral("语种"),
        QStringLiteral("版次"),     QStringLiteral("分类号"),   QStringLiteral("分类名"),
        QStringLiteral("简介"),     QStringLiteral("卷册号"),   QStringLiteral("所属丛书"),
        QStringLiteral("印刷版面"), QStringLiteral("附件"),     QStringLiteral("ISBN"),
        QStringLiteral("ISSN"),     QStringLiteral("期刊价格"), QStringLiteral("地址"),
        QStringLiteral("刊期"),     QStringLiteral("附注")};
    return captions;
}

WebBookItem webBookItem(const MarcRecord& r) {
    WebBookItem item;
    item.title = joined(r, {u'a', u'd', u'e'}, u"200");
    auto f = [&](QStringView tag, QChar code) { return r.firstSubfield(tag, code); };
    // Position i must hold the value for Column i, because the editors read columns by index:
    // 210$c is Publisher, 010$d is Price, and so on. A shorter list would make column() return
    // empty strings for the missing positions.
    item.columns = {f(u"210", u'c'),
                    joined(r, {u'f', u'g'}, u"200"),
                    f(u"210", u'a'),
                    f(u"210", u'd'),
                    priceColumn(f(u"010", u'd')),
                    f(u"215", u'a'),
                    f(u"215", u'd'),
                    f(u"101", u'a'),
                    f(u"205", u'a'),
                    f(u"690", u'a'),
                    f(u"606", u'a'),
                    f(u"330", u'a'),
                    f(u"200", u'h'),
                    f(u"225", u'a'),
                    f(u"010", u'b'),
                    f(u"215", u'e'),
                    f(u"010", u'a'),
                    f(u"011", u'a'),
                    priceColumn(f(u"011", u'd')),
                    f(u"210", u'b'),
                    f(u"326", u'a'),
                    f(u"327", u'a')};
    return item;
}

WebBookList webBookItems(const QList<QByteArray>& records, int search) {
    WebBookList out;
    for (const QByteArray& bytes : records) {
        const MarcRecord record = MarcRecord::fromBytes(bytes);
        // A record is dropped if it has no fields or if any parse problem is reported, even when
        // it has fields.
        if (!record.hasFields() || record.problem() != MarcProblem::None) {
            ++out.skipped;
            continue;
        }
        WebBookItem item = webBookItem(record);
        item.search = search;
        out.items << item;
    }
    return out;
}

void completeCallNumber(const Database& library, QVariantMap& book) {
    // The sequence number is taken for the trimmed class, so this must run after 中图分类 has been
    // filled.
    const QString cls = book.value(QStringLiteral("中图分类")).toString().trimmed();
    const QString sequence = nextSequenceNumber(library, cls, storedKindCondition(library));
    book[QStringLiteral("种次号")] = sequence;
    book[QStringLiteral("索书号")] = callNumber(cls, sequence);
}

QVariantMap bookFromWebItem(const Database& library, const WebBookItem& item) {
    using C = WebBookItem;
    // Title, Price and ISBN are left out of this table because each is handled on its own below.
    static const QList<std::pair<C::Column, const char16_t*>> columns{
        {C::Publisher, u"出版社名"}, {C::Author, u"作者信息"},   {C::PubPlace, u"出版地点"},
        {C::PubDate, u"出版日期"},   {C::Pages, u"书籍页码"},    {C::Size, u"书籍开本"},
        {C::Language, u"所属语种"},  {C::Edition, u"书籍版次"},  {C::ClassNumber, u"中图分类"},
        {C::ClassName, u"分类名称"}, {C::Abstract, u"内容简介"}, {C::Volume, u"当前本数"},
        {C::Series, u"所属丛书"},    {C::Printing, u"印刷版面"}, {C::Attachment, u"配送物品"}};
    QVariantMap book;
    book[QStringLiteral("书籍名称")] = item.title.trimmed();
    for (const auto& [column, name] : columns)
        book[QString::fromUtf16(name)] = item.column(column).trimmed();
    book[QStringLiteral("书籍价格")] = storablePrice(item.column(C::Price).trimmed());
    QString isbn = item.column(C::Isbn).trimmed();
    // Only an ISBN that contains a hyphen is normalised; any other ISBN is stored as it was typed,
    // trimmed.
    if (isbn.contains(u'-'))
        isbn = normalizeIsbn(isbn);
    book[QStringLiteral("标准ISBN")] = isbn;
    completeCallNumber(library, book);
    return book;
}

QVariantMap periodicalFromWebItem(const WebBookItem& item) {
    using C = WebBookItem;
    // Periodicals take Address for 出版地点, where books use PubPlace. No call number is built for a
    // periodical.
    static const QList<std::pair<C::Column, const char16_t*>> columns{
        {C::Issn, u"标准ISSN"},     {C::Publisher, u"出版社名"},   {C::Author, u"主编信息"},
        {C::Address, u"出版地点"},  {C::Pages, u"期刊页数"},       {C::Size, u"期刊开本"},
        {C::Language, u"所属语种"}, {C::ClassNumber, u"中图分类"}, {C::ClassName, u"分类名称"},
        {C::Note, u"备注信息"},     {C::Frequency, u"期刊刊期"},   {C::Attachment, u"配送物品"}};
    QVariantMap periodical;
    periodical[QStringLiteral("期刊名称")] = item.title.trimmed();
    for (const auto& [column, name] : columns)
        periodical[QString::fromUtf16(name)] = item.column(column).trimmed();
    periodical[QStringLiteral("期刊价格")] =
        storablePrice(item.column(C::PeriodicalPrice).trimmed());
    return periodical;
}

} // namespace cangshu
