/*
 * Reads and writes the remote catalogue service's tables. bookinfo holds book records, NotFind
 * holds ISBNs that found nothing, z39 holds server settings, and masterdbqk holds periodicals.
 * Queries name their columns explicitly and map each result row by position onto the same name
 * list. A DatabaseError becomes an empty result plus a message in the optional error string, and
 * uploads insert all their rows in one transaction. The file also creates these tables, escapes
 * text for LIKE, refuses short titles and converts a bookinfo row into the library's book columns.
 */
#include "RemoteCatalogue.h"

#include "bibliography/CatalogueLookups.h"
#include "core/Gbk.h"
#include "core/Money.h"
#include "core/TextRoutines.h"

namespace cangshu {

namespace {

// ["a","b"] gives "[a],[b]".
QString bracketedList(const QStringList& names) {
    QStringList out;
    for (const QString& n : names)
        out << u'[' + n + u']';
    return out.join(u',');
}

// When the names and the record's fields differ in count, the surplus on either side is dropped.
QList<QVariantMap> mapped(const QList<QSqlRecord>& records, const QStringList& names) {
    QList<QVariantMap> out;
    for (const QSqlRecord& r : records) {
        QVariantMap row;
        // Read by position: PostgreSQL folds the names of the service's mixed-case columns.
        for (int i = 0; i < names.size() && i < r.count(); ++i)
            row[names[i]] = r.value(i);
        out << row;
    }
    return out;
}

// A DatabaseError gives an empty list. Callers tell "no match" from "failure" by whether error was
// set. Other exceptions are not caught.
QList<QVariantMap> select(const Database& db, const QString& sql, const QVariantList& params,
                          const QStringList& names, QString* error) {
    try {
        return mapped(db.rows(sql, params), names);
    } catch (const DatabaseError& e) {
        if (error)
            *error = e.message();
        return {};
    }
}

// The order matters: it is the select list, the positional mapping and the source of the index
// numbers in createMasterPeriodicals.
const QStringList& periodicalColumns() {
    static const QStringList names{
        QStringLiteral("ISSN"),     QStringLiteral("期刊名称"), QStringLiteral("拼音"),
        QStringLiteral("统一刊号"), QStringLiteral("主编信息"), QStringLiteral("期刊价格"),
        QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
        QStringLiteral("出版地点"), QStringLiteral("所属语种"), QStringLiteral("期刊开本"),
        QStringLiteral("期刊刊期"), QStringLiteral("订购号"),   QStringLiteral("地址"),
        QStringLiteral("内容附注")};
    return names;
}

// Every row in one transaction: all of them or, with the engine's message, none.
bool insertAll(Database& remote, const QString& sql, const QList<QVariantList>& rows,
               QString* error) {
    try {
        Transaction tx(remote);
        // An empty rows list still commits and returns true.
        for (const QVariantList& row : rows)
            remote.execute(sql, row);
        tx.commit();
        return true;
    } catch (const DatabaseError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

// The service's other readers expect double quotes where the records had single ones.
QString unquoted(QString s) {
    // Trimming comes first, then O'Brien becomes O"Brien.
    return s.trimmed().replace(u'\'', u'"');
}

} // namespace

// Backslashes are doubled first, so the escapes added afterwards are not escaped again. "a_b%"
// becomes "a\_b\%". Queries pair this with escape '\'.
QString likeLiteral(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'%', QStringLiteral("\\%"));
    text.replace(u'_', QStringLiteral("\\_"));
    return text;
}

const QStringList& bookinfoColumns() {
    // This gives twenty names with id last, which is also the column order of the created table.
    static const QStringList names =
        QStringLiteral("IsbnNo,ISBN,Title,OtherTitle,Fjtitle,Fctitle,Author,"
                       "PubPlace,Publisher,Pubdate,Price,Page,BindingMode,"
                       "ClassCode,Size,SeriesName,Abstract,Keywords,Language,id")
            .split(u',');
    return names;
}

void createMasterPeriodicals(const Database& db) {
    const Dialect& d = db.dialect();
    QStringList periodicals;
    for (const QString& c : periodicalColumns())
        periodicals << u'[' + c + QStringLiteral("] ") + d.textType(255);
    periodicals << QStringLiteral("[id] ") + d.keyColumnType();
    // Every periodical column is 255-character text, plus a key id.
    db.execute(
        QStringLiteral("create table if not exists [masterdbqk] (%1)").arg(periodicals.join(u',')));
    // Index names use the column's position rather than its name: ISSN gives masterdbqk_0 and 统一刊号
    // gives masterdbqk_3.
    for (const QString& c : {QStringLiteral("ISSN"), QStringLiteral("拼音"),
                             QStringLiteral("期刊名称"), QStringLiteral("统一刊号")})
        db.execute(
            QStringLiteral("create index if not exists [masterdbqk_%1] on [masterdbqk] ([%2])")
                .arg(periodicalColumns().indexOf(c))
                .arg(c));
}

void createRemoteCatalogue(const Database& remote) {
    const Dialect& d = remote.dialect();
    QStringList bookinfo;
    for (const QString& c : bookinfoColumns()) {
        // id gets the key type and Abstract the memo type. All other columns are 255-character
        // text.
        if (c == QLatin1String("id"))
            bookinfo << QStringLiteral("[id] ") + d.keyColumnType();
        else if (c == QLatin1String("Abstract"))
            bookinfo << u'[' + c + QStringLiteral("] ") + d.memoType();
        else
            bookinfo << u'[' + c + QStringLiteral("] ") + d.textType(255);
    }
    // Each table is created before its indexes. The z39 table holds the address, database, port,
    // user and password fields of two servers as text.
    const QStringList statements{
        QStringLiteral("create table if not exists [bookinfo] (%1)").arg(bookinfo.join(u',')),
        QStringLiteral("create index if not exists [bookinfo_isbnno] on [bookinfo] ([IsbnNo])"),
        QStringLiteral("create index if not exists [bookinfo_title] on [bookinfo] ([Title])"),
        QStringLiteral("create table if not exists [NotFind] ([ISBN] %1, [GetTime] %1, [id] %2)")
            .arg(d.textType(50), d.keyColumnType()),
        QStringLiteral("create table if not exists [z39] (ip1 %1, db1 %1, port1 %1, user1 %1, "
                       "pass1 %1, ip2 %1, db2 %1, port2 %1, user2 %1, pass2 %1)")
            .arg(d.textType(100))};
    // The first failing statement throws, and any later ones are not run.
    for (const QString& s : statements)
        remote.execute(s);
    createMasterPeriodicals(remote);
}

QList<QVariantMap> bookinfoByIsbn(const Database& remote, const QString& isbn, QString* error) {
    // Only an ISBN containing a hyphen is normalized. Others are matched exactly as trimmed.
    QString key = isbn.trimmed();
    if (key.contains(u'-'))
        key = normalizeIsbn(key);
    return select(remote,
                  QStringLiteral("select %1 from [bookinfo] where [IsbnNo]=? order by [id]")
                      .arg(bracketedList(bookinfoColumns())),
                  {key}, bookinfoColumns(), error);
}

// The trimmed title is escaped and matched as a prefix, returning at most thirty rows in id order.
QList<QVariantMap> bookinfoByTitle(const Database& remote, const QString& title, QString* error) {
    return select(remote,
                  QStringLiteral("select %1 from [bookinfo] where [Title] like ? escape '\\' "
                                 "order by [id] limit 30")
                      .arg(bracketedList(bookinfoColumns())),
                  {likeLiteral(title.trimmed()) + u'%'}, bookinfoColumns(), error);
}

QString titleSearchRefusal(const QString& title) {
    const QString t = title.trimmed();
    if (t.isEmpty())
        return QStringLiteral("请输入书名！");
    // Length is measured in the size of toGbk's result, not in characters. Three or less is
    // refused.
    if (toGbk(t).size() <= 3)
        return QStringLiteral("书名太短！");
    return {};
}

QVariantMap bookFromBookinfo(const Database& library, const QVariantMap& row) {
    static const QList<std::pair<const char16_t*, const char16_t*>> columns{
        {u"IsbnNo", u"标准ISBN"},     {u"Title", u"书籍名称"},     {u"Publisher", u"出版社名"},
        {u"Author", u"作者信息"},     {u"PubPlace", u"出版地点"},  {u"Pubdate", u"出版日期"},
        {u"Page", u"书籍页码"},       {u"Size", u"书籍开本"},      {u"Language", u"所属语种"},
        {u"SeriesName", u"所属丛书"}, {u"ClassCode", u"中图分类"}, {u"Keywords", u"分类名称"},
        {u"Abstract", u"内容简介"},   {u"Fctitle", u"当前本数"}};
    QVariantMap book;
    // Every mapped column is set as trimmed text, and an absent one becomes empty. Fctitle fills
    // 当前本数.
    for (const auto& [from, to] : columns)
        book[QString::fromUtf16(to)] = row.value(QString::fromUtf16(from)).toString().trimmed();
    // The price goes through priceDigits before parsing. An unparsable price is stored as a
    // default Money.
    const auto price =
        Money::parseAmount(priceDigits(row.value(QStringLiteral("Price")).toString()));
    book[QStringLiteral("书籍价格")] = (price ? *price : Money()).toVariant();
    completeCallNumber(library, book);
    return book;
}

bool uploadToBookinfo(Database& remote, const QList<WebBookItem>& items, QString* error) {
    using C = WebBookItem;
    // Eighteen columns take eighteen placeholders, and each row below must list its values in this
    // order.
    const QString sql = QStringLiteral(
        "insert into [bookinfo]([IsbnNo],[ISBN],[Title],[Fjtitle],[Fctitle],[Author],[PubPlace],"
        "[Publisher],[Pubdate],[Price],[Page],[BindingMode],[ClassCode],[Size],[SeriesName],"
        "[Abstract],[Keywords],[Language]) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    QList<QVariantList> rows;
    for (const WebBookItem& item : items) {
        const QString isbn = item.column(C::Isbn).trimmed();
        // IsbnNo is normalized when hyphenated, and ISBN keeps the trimmed text. Fjtitle and
        // BindingMode stay empty. Title, author and abstract pass through unquoted.
        rows.append({isbn.contains(u'-') ? normalizeIsbn(isbn) : isbn, isbn, unquoted(item.title),
                     QString(), item.column(C::Volume).trimmed(), unquoted(item.column(C::Author)),
                     item.column(C::PubPlace).trimmed(), item.column(C::Publisher).trimmed(),
                     item.column(C::PubDate).trimmed(), item.column(C::Price).trimmed(),
                     item.column(C::Pages).trimmed(), QString(),
                     item.column(C::ClassNumber).trimmed(), item.column(C::Size).trimmed(),
                     item.column(C::Series).trimmed(), unquoted(item.column(C::Abstract)),
                     item.column(C::ClassName).trimmed(), item.column(C::Language).trimmed()});
    }
    return insertAll(remote, sql, rows, error);
}

bool reportNotFound(const Database& remote, const QString& isbn, const QDateTime& when,
                    QString* error) {
    // GetTime is stored as text in yyyy-MM-dd hh:mm:ss form. The return value is tryExecute's
    // success, and any failure goes into error.
    return remote.tryExecute(QStringLiteral("insert into [NotFind]([ISBN],[GetTime]) values (?,?)"),
                             {isbn.trimmed(), when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                             error);
}

QList<QVariantMap> masterPeriodicalsByIssn(const Database& remote, const QString& issn,
                                           QString* error) {
    // The ISSN is matched exactly after trimming, with no hyphen added here.
    return select(remote,
                  QStringLiteral("select %1 from [masterdbqk] where [ISSN]=?")
                      .arg(bracketedList(periodicalColumns())),
                  {issn.trimmed()}, periodicalColumns(), error);
}

QList<QVariantMap> masterPeriodicalsByTitle(const Database& remote, const QString& title,
                                            QString* error) {
    // This is a prefix match on the escaped title, at most ten rows in ISSN order.
    return select(remote,
                  QStringLiteral("select %1 from [masterdbqk] where [期刊名称] like ? escape '\\' "
                                 "order by [ISSN] limit 10")
                      .arg(bracketedList(periodicalColumns())),
                  {likeLiteral(title.trimmed()) + u'%'}, periodicalColumns(), error);
}

bool uploadToMasterPeriodicals(Database& remote, const QList<WebBookItem>& items, QString* error) {
    using C = WebBookItem;
    const QString sql = QStringLiteral(
        "insert into [masterdbqk]([ISSN],[期刊名称],[主编信息],[出版社名],[出版地点],[期刊价格],"
        "[中图分类],[分类名称],[期刊开本],[期刊刊期],[所属语种],[内容附注]) "
        "values (?,?,?,?,?,?,?,?,?,?,?,?)");
    QList<QVariantList> rows;
    for (const WebBookItem& item : items) {
        // An unparsable price is inserted as a default Money.
        const auto price = Money::parse(item.column(C::PeriodicalPrice).trimmed());
        // The Address column fills 出版地点 and Note fills 内容附注. Title, author and note pass through
        // unquoted.
        rows.append({item.column(C::Issn).trimmed(), unquoted(item.title),
                     unquoted(item.column(C::Author)), item.column(C::Publisher).trimmed(),
                     item.column(C::Address).trimmed(), (price ? *price : Money()).toVariant(),
                     item.column(C::ClassNumber).trimmed(), item.column(C::ClassName).trimmed(),
                     item.column(C::Size).trimmed(), item.column(C::Frequency).trimmed(),
                     item.column(C::Language).trimmed(), unquoted(item.column(C::Note))});
    }
    return insertAll(remote, sql, rows, error);
}

} // namespace cangshu
