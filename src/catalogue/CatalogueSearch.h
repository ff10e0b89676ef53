#pragma once
#include "PeriodicalContents.h"
#include "core/ItemKind.h"

#include <QDate>

namespace cangshu {

// The longest search text a reader may give.
constexpr int kCatalogueTermMaxLength = 100;

// One catalogue row as a reader sees it in a list.
struct CatalogueHit {
    const ItemKind* kind = nullptr;
    qint64 id = 0;
    QString number;
    QString title; // with the volume, when there is one
    QString author;
    QString publisher;
    QString year;       // the year of publication when the date has one, else the date as typed
    QString callNumber; // 索书号, for kinds that keep one
    QString location;   // 馆藏地 and 存放位置
    QString state;      // 在馆状态 as stored
    int copies = 0;     // the copies the row stands for
    int onShelf = 0;    // of them on the shelf

    // "在馆 n/m" while a copy is on the shelf, else "已被预定" or "借出".
    QString availability() const;
};

struct CatalogueQuery {
    QString term; // empty: every row
    QList<const ItemKind*> kinds;
    bool onShelfOnly = false;
    bool oneToOne = true; // 参数设置.一对一: a row is one copy, its state tells
    int page = 1;         // from 1
    int pageSize = 20;
};

struct CataloguePage {
    int total = 0; // rows found over all pages
    QList<CatalogueHit> items;
};

// The rows that the query finds, kind after kind in the query's order, each kind's newest
// first. A term finds what the catalogue's text index finds for it (core/CatalogueSearch.h:
// the words of the title, author, publisher or class name, any part of a number, ISBN/ISSN
// or class number); each kind is counted and paged from the index's keys alone.
CataloguePage searchCatalogue(Database& db, const CatalogueQuery& query);

// A copy of an item as a reader may see it: never who holds it.
struct CopyState {
    QString number;
    QString state;
    QDate due; // when lent
};

// An item's page: its catalogue fields, its copies and a periodical issue's contents.
struct CatalogueItem {
    CatalogueHit summary;
    QString isbn;
    QString classNumber;
    QString className;
    QString price;
    QString published; // the publication date as typed
    QList<CopyState> copies;
    QList<contents::Article> contents;
};

std::optional<CatalogueItem> catalogueItem(const Database& db, const ItemKind& kind, qint64 id,
                                           bool oneToOne);

// The cover picture of an item, as the kind keeps it: the bytes in the row, or a file of the
// kind's picture folder (`pictureFolder`, the full path) named by the row. A name that is not
// a plain file of that folder (a path, "..", a link leading out of it) gives nothing.
QByteArray itemCover(const Database& db, const ItemKind& kind, qint64 id,
                     const QString& pictureFolder);

} // namespace cangshu
