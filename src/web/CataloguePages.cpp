/*
 * Serves the readers' catalogue pages: the home page, search results, an item's details and its
 * cover picture. Each handler checks its query or path values, calls the catalogue logic through
 * the calling thread's database, and answers with one JSON object when the client asks for it, or
 * else fills a Data tree for the named template. Search and item pages both read the desk's
 * one-to-one setting on every request and pass it to the catalogue calls. Item links and page
 * links are built here in the same shapes that itemPage and searchPage read back.
 */
#include "Pages.h"

#include "catalogue/CatalogueSearch.h"
#include "circulation/DeskSettings.h"

#include <QJsonArray>
#include <QUrl>

namespace cangshu::web {

namespace {

// Hits per search page; the JSON answer reports it so a client can work out the page count.
constexpr int kPageSize = 20;
// Upper bound for both the requested page and the page count shown, so a huge total or page number
// stays within 10000 pages.
constexpr int kLastPage = 10000;

// Read from the desk settings on each call, so a change there shows on the next request; it steers
// both the search query and whether an item is reservable.
bool oneToOne(Database& db) {
    return loadDeskSettings(db, {}).oneToOne;
}

// A catalogue row as the search's JSON lists it.
QJsonObject hitJson(const CatalogueHit& h) {
    // Dereferences h.kind, so every hit passed in must carry a kind.
    return {{QStringLiteral("kind"), keyOfKind(*h.kind)},
            {QStringLiteral("id"), h.id},
            {QStringLiteral("number"), h.number},
            {QStringLiteral("title"), h.title},
            {QStringLiteral("author"), h.author},
            {QStringLiteral("publisher"), h.publisher},
            {QStringLiteral("year"), h.year},
            {QStringLiteral("callNumber"), h.callNumber},
            {QStringLiteral("location"), h.location},
            {QStringLiteral("copies"), h.copies},
            {QStringLiteral("onShelf"), h.onShelf},
            {QStringLiteral("state"), h.state}};
}

// Gives the path itemPage takes apart, e.g. id 42 of a kind whose key is k becomes "/item/k/42".
std::string itemPath(const ItemKind& kind, qint64 id) {
    return "/item/" + keyOfKind(kind).toStdString() + "/" + std::to_string(id);
}

// The search form's fields as the page shows them again.
Data searchForm(const QString& term, const std::string& kind, bool shelf) {
    Data form;
    form.set("q", str(term));
    // One option per catalogued kind; an empty kind selects none, which the form shows as all
    // kinds.
    Data kinds = Data::type::list;
    for (const ItemKind* k : ItemKind::catalogued()) {
        const std::string key = keyOfKind(*k).toStdString();
        Data option;
        option.set("key", key);
        option.set("caption", str(captionOfKind(*k)));
        option.set("selected", kind == key);
        kinds.push_back(option);
    }
    form.set("kinds", kinds);
    form.set("shelf", shelf);
    return form;
}

// Only the term is percent-encoded; kind is added as given, and searchPage only builds these links
// after kindOfKey has accepted it. The shelf filter is kept so paging does not drop it.
std::string searchUrl(const QString& term, const std::string& kind, bool shelf, int page) {
    std::string url = "/search?q=" + QUrl::toPercentEncoding(term).toStdString();
    if (!kind.empty())
        url += "&kind=" + kind;
    if (shelf)
        url += "&shelf=1";
    return url + "&page=" + std::to_string(page);
}

} // namespace

// JSON clients get only the library's name; browsers get the empty search form marked as the home
// page.
void homePage(Exchange& x) {
    if (x.wantsJson()) {
        x.sendJson(200, {{QStringLiteral("library"), x.app().settings().libraryName}});
        return;
    }
    Data data = searchForm({}, {}, false);
    data.set("home", true);
    x.sendPage(200, "search", QStringLiteral("馆藏查询"), data);
}

void searchPage(Exchange& x) {
    // Trimmed before the length check, so surrounding blanks do not count toward the limit.
    const QString term = x.query("q").trimmed();
    if (term.size() > kCatalogueTermMaxLength)
        return x.refuse(400,
                        QStringLiteral("查询内容不能超过%1个字！").arg(kCatalogueTermMaxLength));
    const std::string kindKey = x.query("kind").toStdString();
    // An empty kind means all catalogued kinds; a key given but not recognised is refused rather
    // than ignored.
    const ItemKind* only = kindKey.empty() ? nullptr : kindOfKey(kindKey);
    if (!kindKey.empty() && !only)
        return x.refuse(400, QStringLiteral("没有这种资料类型！"));
    // Only the exact value "1" turns the shelf filter on.
    const bool shelf = x.query("shelf") == u"1";
    bool numeric = false;
    // A missing or non-numeric page converts to 0 and is clamped to 1; "99999" becomes 10000.
    const int page = std::clamp(x.query("page").toInt(&numeric), 1, kLastPage);

    Database& db = WebApp::db();
    CatalogueQuery q;
    q.term = term;
    q.kinds = only ? QList<const ItemKind*>{only} : ItemKind::catalogued();
    q.onShelfOnly = shelf;
    q.oneToOne = oneToOne(db);
    q.page = page;
    q.pageSize = kPageSize;
    // The page number goes to the catalogue as requested, even past the last page of hits, which
    // then yields an empty list.
    const CataloguePage found = searchCatalogue(db, q);

    // The JSON answer gives total and pageSize rather than a page count, with hits in hitJson's
    // shape.
    if (x.wantsJson()) {
        QJsonArray items;
        for (const CatalogueHit& h : found.items)
            items.append(hitJson(h));
        x.sendJson(200, {{QStringLiteral("total"), found.total},
                         {QStringLiteral("page"), page},
                         {QStringLiteral("pageSize"), kPageSize},
                         {QStringLiteral("items"), items}});
        return;
    }
    Data data = searchForm(term, kindKey, shelf);
    data.set("searched", true);
    // The template receives numbers as strings, as with page and pages below.
    data.set("total", std::to_string(found.total));
    Data items = Data::type::list;
    for (const CatalogueHit& h : found.items) {
        Data item;
        item.set("url", itemPath(*h.kind, h.id));
        item.set("kind", str(captionOfKind(*h.kind)));
        item.set("title", str(h.title));
        item.set("author", str(h.author));
        item.set("publisher", str(h.publisher));
        item.set("year", str(h.year));
        item.set("callNumber", str(h.callNumber));
        item.set("location", str(h.location));
        item.set("availability", str(h.availability()));
        // Lets the template mark a hit with at least one copy on the shelf.
        item.set("available", h.onShelf > 0);
        items.push_back(item);
    }
    data.set("items", items);
    data.set("none", found.items.isEmpty());
    // Rounds up and never drops below one page: a total of 45 gives (45 + 19) / 20 = 3, a total of
    // 0 gives 1.
    const int pages = std::min(kLastPage, std::max(1, (found.total + kPageSize - 1) / kPageSize));
    data.set("page", std::to_string(page));
    data.set("pages", std::to_string(pages));
    // Previous and next links appear only when that page exists within 1 to pages.
    if (page > 1)
        data.set("previous", searchUrl(term, kindKey, shelf, page - 1));
    if (page < pages)
        data.set("next", searchUrl(term, kindKey, shelf, page + 1));
    x.sendPage(200, "search", QStringLiteral("查询结果"), data);
}

// A kind key that is not known and an id that is not a whole number both get the same generic 404,
// before the database is touched.
void itemPage(Exchange& x, const std::string& kindKey, const std::string& idText) {
    const ItemKind* kind = kindOfKey(kindKey);
    bool numeric = false;
    const qint64 id = QString::fromStdString(idText).toLongLong(&numeric);
    if (!kind || !numeric)
        return x.refuse(404, QStringLiteral("没有找到该资料！"));
    Database& db = WebApp::db();
    const bool single = oneToOne(db);
    // Passes the same one-to-one setting that decides reservable below; an id that matches nothing
    // gets the kind's own not-found message.
    const std::optional<CatalogueItem> item = catalogueItem(db, *kind, id, single);
    if (!item)
        return x.refuse(404, kind->messages.notFound);
    const CatalogueHit& h = item->summary;
    // A reader may reserve a copy on the shelf of a kind that takes reservations.
    const bool reservable = !kind->reservationTable.isEmpty() && single && h.onShelf > 0;

    if (x.wantsJson()) {
        QJsonArray copies;
        for (const CopyState& c : item->copies)
            copies.append(QJsonObject{{QStringLiteral("number"), c.number},
                                      {QStringLiteral("state"), c.state},
                                      {QStringLiteral("due"), isoDate(c.due)}});
        // The fields of the search's hit, with the item's own and its copies.
        QJsonObject o = hitJson(h);
        o.insert(QStringLiteral("published"), item->published);
        o.insert(QStringLiteral("isbn"), item->isbn);
        o.insert(QStringLiteral("classNumber"), item->classNumber);
        o.insert(QStringLiteral("className"), item->className);
        o.insert(QStringLiteral("price"), item->price);
        o.insert(QStringLiteral("reservable"), reservable);
        o.insert(QStringLiteral("copies"), copies);
        // Only kinds with an issue column carry a table of contents in JSON; the HTML branch lists
        // contents for every kind and drops the note field.
        if (!kind->issueColumn.isEmpty()) {
            QJsonArray articles;
            for (const contents::Article& a : item->contents)
                articles.append(QJsonObject{
                    {QStringLiteral("title"), a.value(QStringLiteral("标题")).toString()},
                    {QStringLiteral("author"), a.value(QStringLiteral("作者")).toString()},
                    {QStringLiteral("keywords"), a.value(QStringLiteral("关键词")).toString()},
                    {QStringLiteral("note"), a.value(QStringLiteral("备注")).toString()}});
            o.insert(QStringLiteral("contents"), articles);
        }
        x.sendJson(200, o);
        return;
    }

    Data data;
    data.set("kind", str(captionOfKind(*kind)));
    data.set("kindKey", kindKey);
    data.set("id", std::to_string(h.id));
    data.set("title", str(h.title));
    data.set("availability", str(h.availability()));
    Data fields = Data::type::list;
    // The order here is the order the fields appear on the page; each empty value is skipped by
    // the loop below.
    const std::pair<const char16_t*, QString> shown[] = {{u"编号", h.number},
                                                         {u"作者", h.author},
                                                         {u"ISBN/ISSN", item->isbn},
                                                         {u"出版社", h.publisher},
                                                         {u"出版日期", item->published},
                                                         {u"分类号", item->classNumber},
                                                         {u"分类名称", item->className},
                                                         {u"索书号", h.callNumber},
                                                         {u"馆藏地点", h.location},
                                                         {u"价格", item->price}};
    for (const auto& [caption, value] : shown) {
        if (value.isEmpty())
            continue;
        Data f;
        f.set("caption", str(QString::fromUtf16(caption)));
        f.set("value", str(value));
        fields.push_back(f);
    }
    data.set("fields", fields);
    // Loads the whole cover just to learn whether one exists; the picture itself is served by
    // coverPicture.
    data.set("hasCover", !itemCover(db, *kind, id, x.app().settings().coverFolder).isEmpty());
    Data copies = Data::type::list;
    for (const CopyState& c : item->copies) {
        Data copy;
        copy.set("number", str(c.number));
        copy.set("state", str(c.state));
        copy.set("due", str(isoDate(c.due)));
        copies.push_back(copy);
    }
    data.set("copies", copies);
    Data articles = Data::type::list;
    for (const contents::Article& a : item->contents) {
        Data article;
        article.set("title", str(a.value(QStringLiteral("标题")).toString()));
        article.set("author", str(a.value(QStringLiteral("作者")).toString()));
        article.set("keywords", str(a.value(QStringLiteral("关键词")).toString()));
        articles.push_back(article);
    }
    data.set("contents", articles);
    data.set("hasContents", !item->contents.isEmpty());
    data.set("reservable", reservable);
    // A signed-in reader gets the session's token for the page's forms; anyone else gets the
    // signed-out flag instead.
    if (const Session* s = x.reader())
        data.set("token", s->token);
    else
        data.set("signedOut", true);
    // The page title is the item's own title.
    x.sendPage(200, "item", h.title, data);
}

// Writes the picture straight into the response; a bad kind or id yields no bytes, which matches
// no picture type and so ends in the 404 below.
void coverPicture(Exchange& x, httplib::Response& response, const std::string& kindKey,
                  const std::string& idText) {
    const ItemKind* kind = kindOfKey(kindKey);
    bool numeric = false;
    const qint64 id = QString::fromStdString(idText).toLongLong(&numeric);
    const QByteArray bytes =
        kind && numeric ? itemCover(WebApp::db(), *kind, id, x.app().settings().coverFolder)
                        : QByteArray();
    // Only pictures go out, with the type their first bytes show.
    const char* type = bytes.startsWith("\xFF\xD8\xFF")                           ? "image/jpeg"
                       : bytes.startsWith("\x89PNG\r\n\x1A\n")                    ? "image/png"
                       : bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a") ? "image/gif"
                       : bytes.startsWith("BM")                                   ? "image/bmp"
                                                                                  : nullptr;
    if (!type)
        return x.refuse(404, QStringLiteral("没有封面图片！"));
    response.status = 200;
    // Browsers may reuse a cover for an hour without asking again.
    response.set_header("Cache-Control", "max-age=3600");
    response.set_content(bytes.toStdString(), type);
}

} // namespace cangshu::web
