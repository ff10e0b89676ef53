#pragma once
// Shared by the index's upkeep (SearchIndex) and its searches (CatalogueSearch).
#include "SearchIndex.h"

namespace cangshu::search_index {

struct FieldSpec {
    IndexedField field;
    QString ItemKind::*column;
    QString indexColumn; // the column of SQLite's FTS5 table
    // PostgreSQL: the weight of a field of words (A to D), the tag letter of a code field.
    QChar mark;

    bool isCode() const { return isCodeField(field); }
    // "n:" before every ending of a number in the vector.
    QString tag() const { return QString(mark) + u':'; }
};

// In the order of the FTS5 columns and of the vector function's arguments.
const QList<FieldSpec>& fields();
const FieldSpec& fieldSpec(IndexedField field);
QString queueTable();
QString vectorColumn();
// PostgreSQL: the kind's pairs of characters in its fields of words, one row per pair and item
// ([对], [ID]) under a B-tree, so that a pair's items are counted and paged from the index alone
// (a GIN index cannot answer without reading each row it finds). The index also holds the
// weights of the fields the pair stands in (pairWeightColumn: "AC" for the first and third),
// for a search of some fields.
QString pairTable(const ItemKind& kind);
QString pairWeightColumn();

} // namespace cangshu::search_index
