#pragma once
#include "core/Database.h"
#include "core/ItemKind.h"
#include "core/ListColumn.h"
#include "core/ListQuery.h"

namespace cangshu {

// The open loans of one kind whose due date has passed, joined with the item and the reader
// ("书籍未还超期查询"). A loan due today is not yet overdue.
struct OverdueList {
    const ItemKind* kind = nullptr;
    QString title;       // "书籍未还超期查询"
    QString reportTitle; // " 书籍借阅超期报表", with its leading blank
    QList<ListColumn> columns;

    // The overdue list of a kind that has one (its overdue view has a title).
    static OverdueList of(const ItemKind& kind);

    // The list as of the database's today, in reader order.
    ListQuery query(const Database& db) const;
};

} // namespace cangshu
