#pragma once
#include "Database.h"
#include "ItemKind.h"

#include <optional>

namespace cangshu {

// The items of the kind that a search term finds in the catalogue (the readers' web catalogue
// and any other one-box search). The term's words (separated by spaces) must all be found,
// each in one of the item's fields:
// - in the title, author, publisher or class name: its Chinese characters as they stand next
//   to each other ("楼梦" finds 红楼梦; a term of three or more characters, every pair of
//   neighbours of it), a single character anywhere; a Latin word or a number from its
//   beginning ("comp" finds "Computer", "puter" does not);
// - or inside the number, the ISBN/ISSN or the class number, any part of three characters or
//   more, with hyphens, spaces and letter case ignored ("5366-2133" and "53662133" find
//   9787536621336).
// The answer is a condition on the kind's key with its bound values, for
//   select ... from [kind.itemTable] where <sql> [and ...]
// It uses the kind's text index (on SQLite it first indexes what other programs changed since
// our last write), and compares the columns when the database has no index; a term with
// nothing to look for finds nothing. Throws DatabaseError when the database fails.
SqlWithParams catalogueSearchCondition(Database& db, const ItemKind& kind, const QString& term);

// The same items' keys as a select of one column named as the kind's key, read from the index
// alone: count them with "select count(*) from (<sql>) [k]" or take a page with
// "<sql> order by [ID] limit 20 offset ?", without reading the item table (much faster for a
// term that finds many); the condition above is for lists that filter further.
SqlWithParams catalogueSearchKeys(Database& db, const ItemKind& kind, const QString& term);

// "模糊查询" of one column in a list's quick search, narrowed by the text index: exactly the rows
// whose column contains the text (CAST(column AS TEXT) LIKE '%text%', the dialect's
// case-insensitive match), found through the index. None when the index cannot narrow it: the
// table or column is not indexed, or the text is too short for a number's part, begins with a
// Latin letter or digit (it may be the end of a longer word), or holds a wildcard.
std::optional<SqlWithParams> indexedContainsCondition(Database& db, const QString& table,
                                                      const QString& column, const QString& text);

} // namespace cangshu
