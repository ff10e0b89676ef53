#include "CatalogueSearch.h"
#include "SearchIndexDetail.h"
#include "SearchText.h"

#include <QRegularExpression>

namespace cangshu {

using namespace Qt::StringLiterals;
using namespace search_index;

namespace {

using Fields = QList<const FieldSpec*>;

Fields fieldsOf(const ItemKind& kind, bool codes) {
    Fields out;
    for (const FieldSpec& f : fields())
        if (f.isCode() == codes && !(kind.*(f.column)).isEmpty())
            out << &f;
    return out;
}

// The index's query language of each engine: FTS5's on SQLite, tsquery on PostgreSQL.
struct QueryText {
    bool postgres;

    // Every token in one of the fields.
    QString tokens(const QList<QueryToken>& tokens, const Fields& in) const {
        QStringList parts;
        if (!postgres) {
            for (const QueryToken& t : tokens)
                parts << u'"' + QString(t.text).replace(u'"', u"\"\""_s) + u'"' +
                             (t.prefix ? u"*"_s : QString());
            return u"{%1} : (%2)"_s.arg(columns(in), parts.join(u" AND "_s));
        }
        QString weights;
        for (const FieldSpec* f : in)
            weights += f->mark;
        if (weights.size() == 4)
            weights.clear(); // every field of words: no weight to check
        for (const QueryToken& t : tokens) {
            const QString flags = (t.prefix ? u"*"_s : QString()) + weights;
            parts << lexeme(t.text) + (flags.isEmpty() ? QString() : u':' + flags);
        }
        return u"(%1)"_s.arg(parts.join(u" & "_s));
    }

    // A part of a code: its runs of three characters one after the other, in one of the fields.
    QString code(const QString& code, const Fields& in) const {
        const QStringList runs = codeTrigrams(code);
        if (!postgres)
            return u"{%1} : \"%2\""_s.arg(columns(in), runs.join(u' ').replace(u'"', u"\"\""_s));
        QStringList parts;
        for (const FieldSpec* f : in) {
            QStringList tagged;
            for (const QString& r : runs)
                tagged << lexeme(f->tag() + r);
            parts << u'(' + tagged.join(u" <-> "_s) + u')';
        }
        return u"(%1)"_s.arg(parts.join(u" | "_s));
    }

    QString any(const QStringList& parts) const { return join(parts, postgres ? u"|" : u"OR"); }
    QString all(const QStringList& parts) const { return join(parts, postgres ? u"&" : u"AND"); }

    static QString columns(const Fields& in) {
        QStringList names;
        for (const FieldSpec* f : in)
            names << f->indexColumn;
        return names.join(u' ');
    }
    static QString join(const QStringList& parts, QStringView op) {
        if (parts.size() == 1)
            return parts.first();
        QStringList wrapped;
        for (const QString& p : parts)
            wrapped << u'(' + p + u')';
        return wrapped.join(u' ' + op.toString() + u' ');
    }
    static QString lexeme(QString s) {
        return u'\'' + s.replace(u'\\', u"\\\\"_s).replace(u'\'', u"''"_s) + u'\'';
    }
};

// The keys the query finds in the kind's index, as a select of one column named as the key.
SqlWithParams indexKeys(const Database& db, const ItemKind& kind, const QString& query) {
    if (db.isPostgres())
        return {u"SELECT [ID] AS [%1] FROM [%2] WHERE [%3] @@ lower(?)::tsquery"_s.arg(
                    kind.keyColumn, kind.searchTable, vectorColumn()),
                {query}};
    return {u"SELECT rowid AS [%1] FROM [%2] WHERE [%2] MATCH ?"_s.arg(kind.keyColumn,
                                                                       kind.searchTable),
            {query}};
}

QString containing(const Database& db, const QString& column) {
    return u"CAST([%1] AS TEXT) %2 ?"_s.arg(column, db.dialect().likeOperator());
}

QString contained(const QString& text) {
    return u'%' + text + u'%';
}

int length(const QString& s) {
    return int(s.toUcs4().size());
}

// Without an index: every word inside one of the columns.
SqlWithParams comparedColumns(const Database& db, const ItemKind& kind, const QStringList& words) {
    SqlWithParams out;
    QStringList all;
    for (const QString& w : words) {
        QStringList any;
        for (const FieldSpec& f : fields()) {
            const QString& c = kind.*(f.column);
            if (c.isEmpty())
                continue;
            any << containing(db, c);
            out.params << contained(w);
        }
        all << u'(' + any.join(u" OR "_s) + u')';
    }
    out.sql = all.join(u" AND "_s);
    return out;
}

// PostgreSQL: the items holding all the pairs of characters in one of the fields (none given:
// in any field of words), from the pairs' B-tree alone, counted and ordered by key. None where
// the table of pairs is missing or of an older form (an index not yet made again).
std::optional<SqlWithParams> pairKeys(const Database& db, const ItemKind& kind, QStringList pairs,
                                      const Fields& in = {}) {
    if (!db.isPostgres() || pairs.isEmpty())
        return std::nullopt;
    const QString table = pairTable(kind);
    if (!db.scalar(u"SELECT to_regclass(?) IS NOT NULL"_s,
                   {u'"' + db.dialect().storedName(table) + u'"'})
             .toBool() ||
        (!in.isEmpty() && !db.hasColumn(table, pairWeightColumn())))
        return std::nullopt;
    QString weights;
    for (const FieldSpec* f : in)
        weights += f->mark;
    // The pair in one of the fields: its weights hold one of theirs.
    const auto weighed = [&](const QString& row) {
        return weights.isEmpty() ? QString()
                                 : u" AND %1[%2] ~ '[%3]'"_s.arg(row, pairWeightColumn(), weights);
    };
    pairs.removeDuplicates();
    SqlWithParams out{u"SELECT [p].[ID] AS [%1] FROM [%2] [p] WHERE [p].[对] = ?%3"_s.arg(
                          kind.keyColumn, table, weighed(u"[p]."_s)),
                      {pairs.first()}};
    for (qsizetype i = 1; i < pairs.size(); ++i) {
        out.sql +=
            u" AND [p].[ID] IN (SELECT [ID] FROM [%1] WHERE [对] = ?%2)"_s.arg(table, weighed({}));
        out.params << pairs[i];
    }
    return out;
}

// A term whose every word is one pair of characters (most Chinese terms, too short for a part
// of a code): its pairs, else none.
std::optional<QStringList> termPairs(const ItemKind& kind, const QStringList& words) {
    if (words.isEmpty() || fieldsOf(kind, false).isEmpty())
        return std::nullopt;
    QStringList pairs;
    for (const QString& w : words) {
        const QList<QueryToken> tokens = queryTokens(w);
        if (tokens.size() != 1 || tokens.first().prefix || !isCharacterPair(tokens.first().text) ||
            length(searchCode(w)) >= kShortestCodePart)
            return std::nullopt;
        pairs << tokens.first().text;
    }
    return pairs;
}

// The term's keys as a select of the key column, with "1=0" when it holds nothing to look for.
SqlWithParams termKeys(Database& db, const ItemKind& kind, const QString& term) {
    static const QRegularExpression spaces(u"\\s+"_s);
    const QStringList words = term.split(spaces, Qt::SkipEmptyParts);
    const QString nothing =
        u"SELECT [%1] FROM [%2] WHERE 1=0"_s.arg(kind.keyColumn, kind.itemTable);
    if (!hasSearchIndex(db, kind)) {
        if (words.isEmpty())
            return {nothing, {}};
        const SqlWithParams c = comparedColumns(db, kind, words);
        return {u"SELECT [%1] FROM [%2] WHERE %3"_s.arg(kind.keyColumn, kind.itemTable, c.sql),
                c.params};
    }
    if (const auto pairs = termPairs(kind, words))
        if (const auto keys = pairKeys(db, kind, *pairs))
            return *keys;
    indexQueuedChanges(db);
    const QueryText q{db.isPostgres()};
    const Fields text = fieldsOf(kind, false), codes = fieldsOf(kind, true);
    QStringList all;
    for (const QString& w : words) {
        QStringList any;
        const QList<QueryToken> tokens = queryTokens(w);
        if (!text.isEmpty() && !tokens.isEmpty())
            any << q.tokens(tokens, text);
        const QString code = searchCode(w);
        if (!codes.isEmpty() && length(code) >= kShortestCodePart)
            any << q.code(code, codes);
        if (!any.isEmpty())
            all << q.any(any);
    }
    if (all.isEmpty())
        return {nothing, {}};
    return indexKeys(db, kind, q.all(all));
}

} // namespace

SqlWithParams catalogueSearchCondition(Database& db, const ItemKind& kind, const QString& term) {
    const SqlWithParams keys = termKeys(db, kind, term);
    return {u"[%1] IN (%2)"_s.arg(kind.keyColumn, keys.sql), keys.params};
}

SqlWithParams catalogueSearchKeys(Database& db, const ItemKind& kind, const QString& term) {
    return termKeys(db, kind, term);
}

std::optional<SqlWithParams> indexedContainsCondition(Database& db, const QString& table,
                                                      const QString& column, const QString& text) {
    const ItemKind* kind = ItemKind::ofTable(table);
    const std::optional<IndexedField> field =
        kind ? indexedFieldOf(*kind, column) : std::optional<IndexedField>();
    // A wildcard of LIKE stands for characters the index cannot know.
    if (!field || text.contains(u'%') || text.contains(u'_') || text.contains(u'\\'))
        return std::nullopt;
    const QueryText q{db.isPostgres()};
    const Fields in{&fieldSpec(*field)};
    QString query;
    QStringList pairs;
    if (isCodeField(*field)) {
        const QString code = searchCode(text);
        if (length(code) < kShortestCodePart)
            return std::nullopt;
        query = q.code(code, in);
    } else {
        // A column holding the text holds its pairs, its lone characters and its words, the
        // first of which it may hold as the end of a longer word, which the index cannot find.
        bool startsWithWord = false;
        const QList<QueryToken> tokens = queryTokens(text, &startsWithWord);
        if (tokens.isEmpty() || startsWithWord)
            return std::nullopt;
        query = q.tokens(tokens, in);
        // Text of pairs only (two characters, or four) is found in the field by its pairs from
        // the B-tree of pairs, without reading the vector of every item that holds them.
        for (const QueryToken& t : tokens)
            pairs << (!t.prefix && isCharacterPair(t.text) ? t.text : QString());
        if (pairs.contains(QString()))
            pairs.clear();
    }
    if (!hasSearchIndex(db, *kind))
        return std::nullopt;
    indexQueuedChanges(db);
    const std::optional<SqlWithParams> byPairs = pairKeys(db, *kind, pairs, in);
    const SqlWithParams keys = byPairs ? *byPairs : indexKeys(db, *kind, query);
    return SqlWithParams{
        u"[%1] IN (%2) AND %3"_s.arg(kind->keyColumn, keys.sql, containing(db, column)),
        keys.params + QVariantList{contained(text)}};
}

} // namespace cangshu
