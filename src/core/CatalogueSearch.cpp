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

    // The tokens next to each other in one of the fields, the last one as the start of a word
    // unless it is a character of its own.
    QString phrase(const QStringList& tokens, const Fields& in) const {
        const bool prefix = !isSingleCharacterToken(tokens.last());
        if (!postgres) {
            QStringList columns;
            for (const FieldSpec* f : in)
                columns << f->indexColumn;
            return u"{%1} : \"%2\"%3"_s.arg(columns.join(u' '), quoted(tokens.join(u' ')),
                                            prefix ? u"*"_s : QString());
        }
        QString weights;
        for (const FieldSpec* f : in)
            weights += f->mark;
        if (weights.size() == 4)
            weights.clear(); // every field of words
        QStringList parts;
        for (qsizetype i = 0; i < tokens.size(); ++i)
            parts << lexeme(tokens[i]) + (i + 1 == tokens.size() && prefix ? u":*"_s + weights
                                          : weights.isEmpty()              ? QString()
                                                                           : u':' + weights);
        return u"(%1)"_s.arg(parts.join(u" <-> "_s));
    }

    // A part of the code at the start of one of its indexed endings, in one of the fields.
    QString code(const QString& code, const Fields& in) const {
        if (!postgres) {
            QStringList columns;
            for (const FieldSpec* f : in)
                columns << f->indexColumn;
            return u"{%1} : \"%2\"*"_s.arg(columns.join(u' '), quoted(code));
        }
        QStringList parts;
        for (const FieldSpec* f : in)
            parts << lexeme(f->tag() + code) + u":*"_s;
        return u"(%1)"_s.arg(parts.join(u" | "_s));
    }

    QString any(const QStringList& parts) const { return join(parts, postgres ? u"|" : u"OR"); }
    QString all(const QStringList& parts) const { return join(parts, postgres ? u"&" : u"AND"); }

    static QString join(const QStringList& parts, QStringView op) {
        if (parts.size() == 1)
            return parts.first();
        QStringList wrapped;
        for (const QString& p : parts)
            wrapped << u'(' + p + u')';
        return wrapped.join(u' ' + op.toString() + u' ');
    }
    static QString quoted(QString s) { return s.replace(u'"', u"\"\""_s); }
    static QString lexeme(QString s) {
        return u'\'' + s.replace(u'\\', u"\\\\"_s).replace(u'\'', u"''"_s) + u'\'';
    }
};

SqlWithParams keyIn(const Database& db, const ItemKind& kind, const QString& query) {
    if (db.isPostgres())
        return {u"[%1] IN (SELECT [ID] FROM [%2] WHERE [%3] @@ lower(?)::tsquery)"_s.arg(
                    kind.keyColumn, kind.searchTable, vectorColumn()),
                {query}};
    return {u"[%1] IN (SELECT rowid FROM [%2] WHERE [%2] MATCH ?)"_s.arg(kind.keyColumn,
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

} // namespace

SqlWithParams catalogueSearchCondition(Database& db, const ItemKind& kind, const QString& term) {
    static const QRegularExpression spaces(u"\\s+"_s);
    const QStringList words = term.split(spaces, Qt::SkipEmptyParts);
    if (!hasSearchIndex(db, kind))
        return words.isEmpty() ? SqlWithParams{u"1=0"_s, {}} : comparedColumns(db, kind, words);
    indexQueuedChanges(db);
    const QueryText q{db.isPostgres()};
    const Fields text = fieldsOf(kind, false), codes = fieldsOf(kind, true);
    QStringList all;
    for (const QString& w : words) {
        QStringList any, phrases;
        if (!text.isEmpty())
            for (const QStringList& p : searchPhrases(w))
                phrases << q.phrase(p, text);
        if (!phrases.isEmpty())
            any << q.all(phrases);
        const QString code = searchCode(w);
        if (!codes.isEmpty() && length(code) >= kShortestCodePart)
            any << q.code(code, codes);
        if (!any.isEmpty())
            all << q.any(any);
    }
    if (all.isEmpty())
        return {u"1=0"_s, {}};
    return keyIn(db, kind, q.all(all));
}

std::optional<SqlWithParams> indexedContainsCondition(Database& db, const QString& table,
                                                      const QString& column, const QString& text) {
    const ItemKind* kind = nullptr;
    for (const ItemKind* k : indexedKinds())
        if (k->itemTable.compare(table, Qt::CaseInsensitive) == 0)
            kind = k;
    const std::optional<SearchField> field =
        kind ? searchFieldOf(*kind, column) : std::optional<SearchField>();
    // A wildcard of LIKE stands for characters the index cannot know.
    if (!field || text.contains(u'%') || text.contains(u'_') || text.contains(u'\\'))
        return std::nullopt;
    const QueryText q{db.isPostgres()};
    const Fields in{&spec(*field)};
    QString query;
    if (isCodeField(*field)) {
        const QString code = searchCode(text);
        if (length(code) < kShortestCodePart)
            return std::nullopt;
        query = q.code(code, in);
    } else {
        // The text's tokens lie next to each other in the column's; only a first token that
        // is a character of its own is sure to begin one of them.
        const QStringList tokens = searchTokens(text);
        if (tokens.isEmpty() || !isSingleCharacterToken(tokens.first()))
            return std::nullopt;
        query = q.phrase(tokens, in);
    }
    if (!hasSearchIndex(db, *kind))
        return std::nullopt;
    indexQueuedChanges(db);
    SqlWithParams out = keyIn(db, *kind, query);
    out.sql += u" AND "_s + containing(db, column);
    out.params << contained(text);
    return out;
}

} // namespace cangshu
