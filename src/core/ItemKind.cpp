/*
 * Hands out the four shipped kinds, each built once on first use and kept for the run, and keeps a
 * registry that lists them first and then the kinds added at run time, in the order they came.
 * Lookups walk that list, so the first match wins.
 */
#include "ItemKind.h"

#include "ShippedKinds.h"

#include <deque>

namespace cangshu {

using namespace Qt::StringLiterals;

ClassScheme ClassScheme::books() {
    return {u"图书类型"_s, u"excel/tree.txt"_s, u"图书类型设置"_s};
}

ClassScheme ClassScheme::audioVisual() {
    return {u"音像制品类型"_s, u"excel/treeyx.txt"_s, u"音像制品、电子出版物分类"_s};
}

const ItemKind& ItemKind::books() {
    static const ItemKind kind = bookKind();
    return kind;
}

const ItemKind& ItemKind::periodicals() {
    static const ItemKind kind = periodicalKind();
    return kind;
}

const ItemKind& ItemKind::audioVisual() {
    static const ItemKind kind = audioVisualKind();
    return kind;
}

const ItemKind& ItemKind::preCatalogue() {
    static const ItemKind kind = preCatalogueKind();
    return kind;
}

namespace {

// The kinds added at run time; a deque keeps their addresses while it grows.
struct Registry {
    std::deque<ItemKind> added;
    // Filled on the first call to registry(), so the shipped kinds are built then and always come
    // before any added kind.
    QList<const ItemKind*> all{&ItemKind::books(), &ItemKind::periodicals(),
                               &ItemKind::audioVisual(), &ItemKind::preCatalogue()};
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

QList<const ItemKind*> ItemKind::all() {
    return registry().all;
}

const ItemKind* ItemKind::named(const QString& name) {
    for (const ItemKind* k : registry().all)
        if (k->name == name)
            return k;
    return nullptr;
}

const ItemKind* ItemKind::ofTable(const QString& itemTable) {
    for (const ItemKind* k : registry().all)
        if (k->itemTable.compare(itemTable, Qt::CaseInsensitive) == 0)
            return k;
    return nullptr;
}

const ItemKind* ItemKind::add(ItemKind kind) {
    // A kind with an empty name, or with a name any listed kind already has, is refused with null
    // and nothing is stored.
    if (kind.name.isEmpty() || named(kind.name))
        return nullptr;
    Registry& r = registry();
    r.added.push_back(std::move(kind));
    r.all.append(&r.added.back());
    return &r.added.back();
}

} // namespace cangshu
