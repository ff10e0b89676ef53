#include "SearchIndex.h"
#include "CatalogueTotalsDetail.h"
#include "DerivedTables.h"
#include "SearchIndexDetail.h"
#include "SearchText.h"
#include "SqliteStatement.h"

#include <future>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace search_index {

const QList<FieldSpec>& fields() {
    static const QList<FieldSpec> list{
        {IndexedField::Title, &ItemKind::titleColumn, u"题名"_s, u'A'},
        {IndexedField::Author, &ItemKind::authorColumn, u"责任者"_s, u'B'},
        {IndexedField::Publisher, &ItemKind::publisherColumn, u"出版者"_s, u'C'},
        {IndexedField::ClassName, &ItemKind::categoryColumn, u"类名"_s, u'D'},
        {IndexedField::Number, &ItemKind::numberColumn, u"编号"_s, u'n'},
        {IndexedField::StandardNumber, &ItemKind::isbnColumn, u"标准号"_s, u'i'},
        {IndexedField::ClassNumber, &ItemKind::classColumn, u"分类号"_s, u'c'},
    };
    return list;
}

const FieldSpec& fieldSpec(IndexedField field) {
    for (const FieldSpec& f : fields())
        if (f.field == field)
            return f;
    return fields().first();
}

QString queueTable() {
    return u"检索队列"_s;
}

QString vectorColumn() {
    return u"词"_s;
}

QString pairTable(const ItemKind& kind) {
    return kind.searchTable + u"_词对"_s;
}

QString pairWeightColumn() {
    return u"权"_s;
}

} // namespace search_index

using namespace search_index;

std::optional<IndexedField> indexedFieldOf(const ItemKind& kind, const QString& column) {
    for (const FieldSpec& f : fields()) {
        const QString& c = kind.*(f.column);
        if (!c.isEmpty() && c.compare(column, Qt::CaseInsensitive) == 0)
            return f.field;
    }
    return std::nullopt;
}

bool isCodeField(IndexedField field) {
    return field == IndexedField::Number || field == IndexedField::StandardNumber ||
           field == IndexedField::ClassNumber;
}

QList<const ItemKind*> indexedKinds() {
    QList<const ItemKind*> out;
    for (const ItemKind* k : ItemKind::all())
        if (!k->searchTable.isEmpty())
            out << k;
    return out;
}

namespace {

QString literal(QString text) {
    return u'\'' + text.replace(u'\'', u"''"_s) + u'\'';
}

// The kind's column of the field in an expression ("NEW.[书籍名称]::text"), NULL when the kind
// has none.
QString columnOf(const ItemKind& kind, const FieldSpec& f, const QString& row, bool postgres) {
    const QString& c = kind.*(f.column);
    if (c.isEmpty())
        return postgres ? u"NULL::text"_s : u"NULL"_s;
    const QString ref = (row.isEmpty() ? QString() : row + u'.') + u'[' + c + u']';
    return postgres ? ref + u"::text"_s : ref;
}

QStringList columnsOf(const ItemKind& kind, const QString& row, bool postgres) {
    QStringList out;
    for (const FieldSpec& f : fields())
        out << columnOf(kind, f, row, postgres);
    return out;
}

// The update trigger's columns and WHEN: one of the indexed columns (or the key) changed.
QString changedCondition(const Database& db, const ItemKind& kind) {
    QStringList columns{kind.keyColumn};
    for (const FieldSpec& f : fields())
        if (const QString& c = kind.*(f.column); !c.isEmpty())
            columns << c;
    return totals::updateEventOf(db, kind, columns);
}

bool isPostgresUtf8(const Database& db) {
    return db.scalar(u"select current_setting('server_encoding')"_s).toString() == u"UTF8"_s;
}

QString triggerName(const ItemKind& kind, const QString& what) {
    return kind.searchTable + u'_' + what;
}

const QStringList kTriggers{u"增"_s, u"删"_s, u"改"_s};
// PostgreSQL only: a TRUNCATE of the item table fires no row or delete trigger.
const QString kTruncateTrigger = u"清"_s;

// --- SQLite ---

QString ftsColumns() {
    QStringList names;
    for (const FieldSpec& f : fields())
        names << f.indexColumn;
    return names.join(u", "_s);
}

void createSqliteObjects(Database& db, const ItemKind& kind, bool table) {
    if (table)
        db.execute(
            u"CREATE VIRTUAL TABLE [%1] USING fts5(%2, tokenize='ascii', columnsize=0)"_s.arg(
                kind.searchTable, ftsColumns()));
    const QString queue = u"INSERT INTO [%1]([表名],[记录]) "_s.arg(queueTable());
    const QString name = literal(kind.itemTable);
    for (const QString& t : kTriggers)
        db.execute(u"DROP TRIGGER IF EXISTS [%1]"_s.arg(triggerName(kind, t)));
    db.execute(u"CREATE TRIGGER [%1] AFTER INSERT ON [%2] BEGIN %3VALUES (%4, NEW.[%5]); END"_s.arg(
        triggerName(kind, kTriggers[0]), kind.itemTable, queue, name, kind.keyColumn));
    db.execute(u"CREATE TRIGGER [%1] AFTER DELETE ON [%2] BEGIN %3VALUES (%4, OLD.[%5]); END"_s.arg(
        triggerName(kind, kTriggers[1]), kind.itemTable, queue, name, kind.keyColumn));
    db.execute(u"CREATE TRIGGER [%1] %2 BEGIN %3VALUES (%4, NEW.[%5]); %3SELECT %4, OLD.[%5] "
               "WHERE OLD.[%5] IS NOT NEW.[%5]; END"_s.arg(triggerName(kind, kTriggers[2]),
                                                           changedCondition(db, kind), queue, name,
                                                           kind.keyColumn));
}

// A row's fields as the index keeps them: tokens or runs of a code, between spaces, in UTF-8.
QList<QByteArray> indexedTexts(const QStringList& texts) {
    QList<QByteArray> utf8;
    utf8.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        utf8 << (fields().at(i).isCode() ? codeTrigrams(searchCode(text)) : indexTokens(text))
                    .join(u' ')
                    .toUtf8();
    }
    return utf8;
}

// Rows of the item table on their way into the index, a block at a time.
struct IndexBlock {
    QList<qint64> keys;
    QList<QStringList> texts;     // as read
    QList<QList<QByteArray>> cut; // as the index keeps them
};

IndexBlock cutBlock(IndexBlock block) {
    block.cut.reserve(block.texts.size());
    for (const QStringList& texts : std::as_const(block.texts))
        block.cut << indexedTexts(texts);
    block.texts.clear();
    return block;
}

// Indexes the item rows the select returns (key first, then the fields' columns). The text of
// a block of rows is cut on another thread while this one reads the next block and writes
// the one before into the FTS5 table (through SQLite's own interface: QtSql's binding of
// values costs as much again as FTS5's work). An import indexes a hundred thousand rows at
// once, and cutting their text is a third of the work.
void indexRows(Database& db, const ItemKind& kind, const QString& where,
               const QVariantList& params) {
    constexpr qsizetype kBlock = 500;
    SqliteStatement insert(db, u"INSERT INTO [%1](rowid, %2) VALUES (%3)"_s.arg(
                                   kind.searchTable, ftsColumns(),
                                   QStringList(fields().size() + 1, u"?"_s).join(u',')));
    QSqlQuery rows =
        db.run(u"SELECT [%1], %2 FROM [%3]%4"_s.arg(
                   kind.keyColumn, columnsOf(kind, {}, false).join(u", "_s), kind.itemTable, where),
               params);
    const auto read = [&] {
        IndexBlock block;
        while (block.keys.size() < kBlock && rows.next()) {
            if (rows.value(0).isNull())
                continue;
            QStringList texts(fields().size());
            for (qsizetype i = 0; i < texts.size(); ++i)
                texts[i] = rows.value(int(i + 1)).toString();
            block.keys << rows.value(0).toLongLong();
            block.texts << std::move(texts);
        }
        return block;
    };
    const auto write = [&](const IndexBlock& done) {
        for (qsizetype i = 0; i < done.keys.size(); ++i)
            insert.runUtf8(done.keys[i], done.cut[i]);
    };
    IndexBlock first = read();
    // A few rows (the queue of a desk's commit) are cut here: a thread costs more than it saves.
    if (first.keys.size() < kBlock) {
        write(cutBlock(std::move(first)));
        return;
    }
    // Where no thread can be had, the block is cut here when it is wanted.
    constexpr auto kBeside = std::launch::async | std::launch::deferred;
    std::future<IndexBlock> cutting = std::async(kBeside, cutBlock, std::move(first));
    for (;;) {
        IndexBlock next = read();
        const IndexBlock done = cutting.get();
        const bool more = !next.keys.isEmpty();
        if (more)
            cutting = std::async(kBeside, cutBlock, std::move(next));
        write(done);
        if (!more)
            return;
    }
}

void rebuildSqlite(Database& db, const ItemKind& kind) {
    db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(kind.searchTable));
    createSqliteObjects(db, kind, true);
    db.execute(u"DELETE FROM [%1] WHERE [表名]=?"_s.arg(queueTable()), {kind.itemTable});
    indexRows(db, kind, {}, {});
    // One segment: a search reads one list per token instead of one per batch written.
    db.execute(u"INSERT INTO [%1]([%1]) VALUES ('optimize')"_s.arg(kind.searchTable));
}

// --- PostgreSQL ---

// The text (NULL as empty) in its compatibility form, as SearchText reads it. Most catalogue
// text is in that form already, and checking costs a fraction of converting.
QString compatibilityForm(const QString& text) {
    return u"CASE WHEN coalesce(%1, '') IS NFKC NORMALIZED THEN coalesce(%1, '') ELSE "
           "normalize(%1, NFKC) END"_s.arg(text);
}

// The vectors' lexemes are written into their text quoted but not escaped: the quote and the
// backslash are separators, which no word, character or part of a code holds.

// A code's runs of three characters at their positions, tagged by field, as a SELECT of one
// tsvector from the SQL expressions of the tag and the text. The hyphens (an ISBN's) go first
// by a plain replace: the regular expression costs again for every place it matches.
QString codeVectorSelect(const QString& tag, const QString& text) {
    return u"SELECT coalesce(string_agg('''' || %1 || substr([s].[c], [g].[i], %3) || ''':' || "
           "[g].[i], ' '), '')::tsvector FROM (SELECT regexp_replace(replace(lower(%2), '-', ''), "
           "'%4+', '', 'g') AS [c]) [s], generate_series(1, greatest(length([s].[c]) - %5, 1)) AS "
           "[g]([i]) WHERE [s].[c] <> ''"_s.arg(
               tag, compatibilityForm(text), QString::number(kShortestCodePart),
               separatorClassRegex(), QString::number(kShortestCodePart - 1));
}

// The functions that cut text as SearchText does (the same character ranges): a field's
// words, characters and pairs; a code's runs of three characters at their positions, tagged
// by field.
void createPostgresFunctions(Database& db) {
    // Made afresh: another release's may take or give other types.
    for (const QString& f : {u"[检索向量]"_s, u"[检索代码]"_s, u"[检索词]"_s})
        db.execute(u"DROP FUNCTION IF EXISTS %1"_s.arg(f));
    const QString sep = separatorClassRegex(), single = singleCharacterClassRegex();
    // A field's runs without a separator; in each its words (what lies between characters of
    // their own), and the characters and pairs of the runs of those characters: a run cut
    // apart once instead of every character and pair of the text matched against the class.
    db.execute(u"CREATE OR REPLACE FUNCTION [检索词](t text) RETURNS SETOF text LANGUAGE sql "
               "IMMUTABLE PARALLEL SAFE AS $f$ SELECT x.w FROM (SELECT regexp_split_to_table("
               "lower(%3), '%1+') AS g) s, LATERAL (SELECT "
               "regexp_split_to_table(s.g, '%2+') AS w UNION ALL SELECT substr(r.run, i, n) FROM "
               "(SELECT array_to_string(regexp_matches(s.g, '%2+', 'g'), '') AS run) r, (VALUES "
               "(1), (2)) AS "
               "k(n), generate_series(1, length(r.run) - n + 1) i) x WHERE x.w <> '' $f$"_s.arg(
                   sep, single, compatibilityForm(u"t"_s)));
    db.execute(u"CREATE OR REPLACE FUNCTION [检索代码](tag text, t text) RETURNS tsvector "
               "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ %1 $f$"_s.arg(
                   codeVectorSelect(u"tag"_s, u"t"_s)));
}

// The vectors of rows as "SELECT key, vector FROM ...": the words, characters and pairs of
// each field of words under its weight, at the field's own position (a weight needs one, and
// a lexeme of two fields at one position would keep one field's weight only), and
// the tagged runs of the codes. The rows are those of the source, aliased r, or with no source
// the trigger's row NEW. Written out in each statement rather than called as a function of
// ours: PostgreSQL runs the same work over a joined set of rows a hundred times faster than
// through a function called once per row (which starts an executor for every call).
QString vectorsSelect(const ItemKind& kind, const QString& source) {
    const QString row = source.isEmpty() ? u"NEW"_s : u"r"_s;
    QStringList weighted, tagged;
    for (const FieldSpec& f : fields()) {
        const QString column = columnOf(kind, f, row, true);
        if (f.isCode())
            tagged << u'(' + codeVectorSelect(literal(f.tag()), column) + u')';
        else
            weighted << u"('%1', %2, %3)"_s.arg(f.mark).arg(weighted.size() + 1).arg(column);
    }
    const QString words =
        u"(SELECT string_agg('''' || [w] || ''':' || [x].[at] || [x].[weight], ' ')::tsvector "
        "AS [v] FROM (VALUES %1) AS [x]([weight], [at], [txt]), [检索词]([x].[txt]) AS [w]) AS "
        "[q]"_s.arg(weighted.join(u", "_s));
    const QString vector =
        (QStringList{u"coalesce([q].[v], ''::tsvector)"_s} + tagged).join(u" || "_s);
    const QString key = row + u".["_s + kind.keyColumn + u']';
    if (source.isEmpty())
        return u"SELECT %1, %2 FROM %3"_s.arg(key, vector, words);
    return u"SELECT %1, %2 FROM %3 AS r CROSS JOIN LATERAL %4 WHERE %1 IS NOT NULL"_s.arg(
        key, vector, source, words);
}

QString upsert(const ItemKind& kind) {
    return u" ON CONFLICT ([ID]) DO UPDATE SET [%1] = EXCLUDED.[%1]"_s.arg(vectorColumn());
}

// The pairs of the vectors of the search table's rows that the condition on [v] selects: the
// entries of two characters of their own, each with the weights of the fields it stands in.
// The codes' entries are tagged and the words hold no such character, so an entry of two
// characters is a pair when its first one is of its own: a comparison of its code point
// instead of a regular expression for each.
QString pairsSelect(const ItemKind& kind, const QString& where) {
    return u"SELECT [u].[l], [v].[ID], array_to_string([u].[w], '') FROM [%1] [v] CROSS JOIN "
           "unnest([v].[%2]) AS [u]([l], [p], [w]) WHERE (%3) AND length([u].[l]) = 2 AND %4"_s.arg(
               kind.searchTable, vectorColumn(), where, isSingleCharacterSql(u"ascii([u].[l])"_s));
}

QString insertPairs(const ItemKind& kind, const QString& where) {
    return u"INSERT INTO [%1]([对], [ID], [%2]) %3"_s.arg(pairTable(kind), pairWeightColumn(),
                                                          pairsSelect(kind, where));
}

// The pairs of the items the select of keys gives, taken away before their vectors change and
// added from the new ones after. Found through the vectors they came from, key by key of the
// pairs' table: a condition on the item alone would read the whole table, which a search needs
// keyed by pair first.
QString dropPairs(const ItemKind& kind, const QString& keys) {
    return u"DELETE FROM [%1] [p] USING [%2] [v] CROSS JOIN unnest(tsvector_to_array([v].[%3])) "
           "AS [u]([l]) WHERE [v].[ID] IN (%4) AND length([u].[l]) = 2 AND [p].[对] = [u].[l] AND "
           "[p].[ID] = [v].[ID];"_s.arg(pairTable(kind), kind.searchTable, vectorColumn(), keys);
}

QString addPairs(const ItemKind& kind, const QString& keys) {
    return insertPairs(kind, u"[v].[ID] IN (%1)"_s.arg(keys)) + u';';
}

// A statement of a trigger function planned each time it runs, for the tables as large as they
// are then: PL/pgSQL keeps the plan it made first, and a plan made when an import began into
// small tables reads them whole for every later batch.
QString plannedEachTime(const QString& statement) {
    return u"EXECUTE $q$ "_s + statement + u" $q$;"_s;
}

void createPostgresTable(Database& db, const ItemKind& kind) {
    db.execute(u"CREATE TABLE [%1] ([ID] INTEGER PRIMARY KEY, [%2] TSVECTOR NOT NULL)"_s.arg(
        kind.searchTable, vectorColumn()));
}

void createPostgresIndex(Database& db, const ItemKind& kind) {
    db.execute(u"CREATE INDEX IF NOT EXISTS [ix_%1_%2] ON [%1] USING gin ([%2])"_s.arg(
        kind.searchTable, vectorColumn()));
}

// Whole statements index what they insert or delete (an import is one statement per batch);
// a row's update is indexed only when an indexed column changed, so the desks' changes of
// status and counts never reach it.
void createPostgresTriggers(Database& db, const ItemKind& kind) {
    const QString function =
        u"CREATE OR REPLACE FUNCTION [%1]() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
        "SET search_path FROM CURRENT "_s +
        triggerFunctionSettings() + u" AS $f$ BEGIN %2 RETURN NULL; END $f$"_s;
    const QString key = kind.keyColumn;
    const QString inserted = u"SELECT [%1] FROM [检索_新行]"_s.arg(key);
    db.execute(function.arg(triggerName(kind, kTriggers[0]),
                            plannedEachTime(dropPairs(kind, inserted)) +
                                u"INSERT INTO [%1]([ID], [%2]) %3%4;"_s.arg(
                                    kind.searchTable, vectorColumn(),
                                    vectorsSelect(kind, u"[检索_新行]"_s), upsert(kind)) +
                                plannedEachTime(addPairs(kind, inserted))));
    db.execute(
        function.arg(triggerName(kind, kTriggers[1]),
                     plannedEachTime(dropPairs(kind, u"SELECT [%1] FROM [检索_旧行]"_s.arg(key))) +
                         u"DELETE FROM [%1] WHERE [ID] IN (SELECT [%2] FROM [检索_旧行]);"_s.arg(
                             kind.searchTable, key)));
    db.execute(function.arg(
        triggerName(kind, kTriggers[2]),
        u"IF OLD.[%3] IS DISTINCT FROM NEW.[%3] THEN %6 DELETE FROM [%1] WHERE [ID] = OLD.[%3]; "
        "END IF; IF NEW.[%3] IS NOT NULL THEN %7 INSERT INTO [%1]([ID], [%2]) %4%5; %8 END IF;"_s
            .arg(kind.searchTable, vectorColumn(), key, vectorsSelect(kind, {}), upsert(kind),
                 dropPairs(kind, u"SELECT OLD.[%1]"_s.arg(key)),
                 dropPairs(kind, u"SELECT NEW.[%1]"_s.arg(key)),
                 addPairs(kind, u"SELECT NEW.[%1]"_s.arg(key)))));
    const QString create = u"CREATE OR REPLACE TRIGGER [%1] %2 EXECUTE FUNCTION [%1]()"_s;
    db.execute(create.arg(triggerName(kind, kTriggers[0]),
                          u"AFTER INSERT ON [%1] REFERENCING NEW TABLE AS [检索_新行] FOR EACH "
                          "STATEMENT"_s.arg(kind.itemTable)));
    db.execute(create.arg(triggerName(kind, kTriggers[1]),
                          u"AFTER DELETE ON [%1] REFERENCING OLD TABLE AS [检索_旧行] FOR EACH "
                          "STATEMENT"_s.arg(kind.itemTable)));
    // A trigger's column list cannot change in place.
    db.execute(u"DROP TRIGGER IF EXISTS [%1] ON [%2]"_s.arg(triggerName(kind, kTriggers[2]),
                                                            kind.itemTable));
    db.execute(create.arg(triggerName(kind, kTriggers[2]), changedCondition(db, kind)));
    db.execute(function.arg(
        triggerName(kind, kTruncateTrigger),
        u"DELETE FROM [%1]; DELETE FROM [%2];"_s.arg(kind.searchTable, pairTable(kind))));
    db.execute(create.arg(triggerName(kind, kTruncateTrigger),
                          u"AFTER TRUNCATE ON [%1] FOR EACH STATEMENT"_s.arg(kind.itemTable)));
}

// The pairs' table: filled, then given its key. The weights ride in the key's index, so that
// a search of one field reads them there too.
void rebuildPairs(Database& db, const ItemKind& kind) {
    db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(pairTable(kind)));
    db.execute(u"CREATE TABLE [%1] ([对] TEXT COLLATE \"C\" NOT NULL, [ID] INTEGER NOT NULL, "
               "[%2] TEXT NOT NULL)"_s.arg(pairTable(kind), pairWeightColumn()));
    db.execute(insertPairs(kind, u"true"_s));
    db.execute(u"ALTER TABLE [%1] ADD PRIMARY KEY ([对], [ID]) INCLUDE ([%2])"_s.arg(
        pairTable(kind), pairWeightColumn()));
}

void rebuildPostgres(Database& db, const ItemKind& kind) {
    // Filled first and indexed after: building a GIN index whole is many times faster than
    // adding a million rows to it one by one.
    db.execute(u"DROP INDEX IF EXISTS [ix_%1_%2]"_s.arg(kind.searchTable, vectorColumn()));
    db.execute(u"TRUNCATE [%1]"_s.arg(kind.searchTable));
    db.execute(u"INSERT INTO [%1]([ID], [%2]) %3"_s.arg(
        kind.searchTable, vectorColumn(), vectorsSelect(kind, u'[' + kind.itemTable + u']')));
    db.execute(u"SET LOCAL maintenance_work_mem = '256MB'"_s);
    createPostgresIndex(db, kind);
    rebuildPairs(db, kind);
}

qint64 count(const Database& db, const QString& table) {
    return db.scalar(u"SELECT count(*) FROM [%1]"_s.arg(table), {}, 0).toLongLong();
}

} // namespace

bool hasSearchIndex(const Database& db, const ItemKind& kind) {
    if (kind.searchTable.isEmpty())
        return false;
    if (db.isPostgres())
        return db
            .scalar(u"SELECT to_regclass(?) IS NOT NULL"_s,
                    {u'"' + db.dialect().storedName(kind.searchTable) + u'"'})
            .toBool();
    return db.scalar(u"SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"_s,
                     {kind.searchTable}, 0)
               .toInt() > 0;
}

namespace {

// The form of what the index holds (how text is cut, what each engine keeps). A database whose
// index was made in another form has it made again. PostgreSQL's form 3 added the table of
// pairs, form 4 a position per field (one lexeme in two fields kept both weights no longer)
// and the pairs' weights; SQLite's index is unchanged since form 2, and a library's is not
// made again for it.
constexpr int kFormat = 4;
constexpr int kSqliteFormat = 2;

int currentFormat(const Database& db) {
    return db.isPostgres() ? kFormat : kSqliteFormat;
}

QString formatTable() {
    return u"检索格式"_s;
}

int storedFormat(const Database& db) {
    if (!db.hasTable(formatTable()))
        return 0;
    return db.scalar(u"SELECT max([格式]) FROM [%1]"_s.arg(formatTable()), {}, 0).toInt();
}

QStringList ensure(Database& db, bool rebuild) {
    QStringList built;
    if (db.isPostgres() && !isPostgresUtf8(db))
        return built; // searches fall back to comparing the columns
    Transaction tx(db);
    const int format = currentFormat(db);
    rebuild = rebuild || storedFormat(db) != format;
    db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(formatTable()));
    db.execute(u"CREATE TABLE [%1] ([格式] INTEGER)"_s.arg(formatTable()));
    db.execute(u"INSERT INTO [%1] VALUES (%2)"_s.arg(formatTable()).arg(format));
    if (db.isPostgres())
        createPostgresFunctions(db);
    else
        db.execute(u"CREATE TABLE IF NOT EXISTS [%1] ([序号] INTEGER PRIMARY KEY, [表名] TEXT "
                   "NOT NULL, [记录] INTEGER)"_s.arg(queueTable()));
    indexQueuedChanges(db);
    for (const ItemKind* kind : indexedKinds()) {
        if (!db.hasTable(kind->itemTable))
            continue;
        const bool made = !hasSearchIndex(db, *kind);
        if (db.isPostgres()) {
            if (made)
                createPostgresTable(db, *kind);
            createPostgresIndex(db, *kind);
            createPostgresTriggers(db, *kind);
        } else {
            createSqliteObjects(db, *kind, made);
        }
        const qint64 items = db.scalar(u"SELECT count(*) FROM [%1] WHERE [%2] IS NOT NULL"_s.arg(
                                           kind->itemTable, kind->keyColumn),
                                       {}, 0)
                                 .toLongLong();
        const bool behind = rebuild || count(db, kind->searchTable) != items ||
                            (db.isPostgres() && !db.hasTable(pairTable(*kind)));
        if (behind)
            db.isPostgres() ? rebuildPostgres(db, *kind) : rebuildSqlite(db, *kind);
        if (made || behind) {
            built << kind->searchTable;
            if (db.isPostgres())
                built << pairTable(*kind);
        }
    }
    if (db.isPostgres()) {
        QStringList readable{formatTable()};
        for (const ItemKind* kind : indexedKinds())
            if (hasSearchIndex(db, *kind))
                readable << kind->searchTable << pairTable(*kind);
        grantAsItemTables(db, readable, false);
    }
    tx.commit();
    vacuumFilledTables(db, built);
    return built;
}

} // namespace

QStringList ensureSearchIndex(Database& db) {
    return ensure(db, false);
}

void rebuildSearchIndex(Database& db) {
    ensure(db, true);
}

void dropSearchIndex(Database& db) {
    Transaction tx(db);
    for (const ItemKind* kind : indexedKinds()) {
        for (const QString& t : kTriggers + QStringList{kTruncateTrigger})
            dropItemTrigger(db, kind->itemTable, triggerName(*kind, t));
        db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(kind->searchTable));
        db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(pairTable(*kind)));
    }
    if (db.isPostgres())
        for (const QString& f : {u"[检索向量]"_s, u"[检索代码]"_s, u"[检索词]"_s})
            db.execute(u"DROP FUNCTION IF EXISTS %1"_s.arg(f));
    else
        db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(queueTable()));
    db.execute(u"DROP TABLE IF EXISTS [%1]"_s.arg(formatTable()));
    tx.commit();
}

bool isSearchIndexTable(const QString& table) {
    if (table.compare(queueTable(), Qt::CaseInsensitive) == 0 ||
        table.compare(formatTable(), Qt::CaseInsensitive) == 0)
        return true;
    for (const ItemKind* kind : indexedKinds()) {
        if (table.compare(kind->searchTable, Qt::CaseInsensitive) == 0 ||
            table.compare(pairTable(*kind), Qt::CaseInsensitive) == 0)
            return true;
        // FTS5 keeps its parts in tables named after it.
        for (const char* part : {"_data", "_idx", "_content", "_docsize", "_config"})
            if (table.compare(kind->searchTable + QLatin1String(part), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

QString searchInsertTrigger(const ItemKind& kind) {
    return kind.searchTable.isEmpty() ? QString() : triggerName(kind, kTriggers[0]);
}

void indexRowsAfter(Database& db, const ItemKind& kind, qint64 afterKey) {
    indexRows(db, kind, u" WHERE [%1] > ?"_s.arg(kind.keyColumn), {afterKey});
}

void indexQueuedChanges(Database& db) {
    if (db.isPostgres())
        return;
    qint64 last = 0;
    {
        // Cheap enough for every commit; a database without the queue has nothing to do.
        QSqlQuery q(db.handle());
        if (!q.exec(u"SELECT max([序号]) FROM [%1]"_s.arg(queueTable())) || !q.next() ||
            q.value(0).isNull())
            return;
        last = q.value(0).toLongLong();
    }
    Transaction tx(db);
    // A write first: what follows reads the database as it is now, not as it was when a
    // read of this transaction began (SQLite cannot write from an outdated view).
    db.execute(u"DELETE FROM [%1] WHERE [序号]<0"_s.arg(queueTable()));
    last = db.scalar(u"SELECT max([序号]) FROM [%1]"_s.arg(queueTable()), {}, last).toLongLong();
    const QString queued =
        u"SELECT [记录] FROM [%1] WHERE [表名]=? AND [序号]<=?"_s.arg(queueTable());
    for (const ItemKind* kind : indexedKinds()) {
        const QVariantList params{kind->itemTable, last};
        if (db.scalar(u"SELECT count(*) FROM (%1 LIMIT 1) [q]"_s.arg(queued), params, 0).toInt() ==
            0)
            continue;
        db.execute(u"DELETE FROM [%1] WHERE rowid IN (%2)"_s.arg(kind->searchTable, queued),
                   params);
        indexRows(db, *kind, u" WHERE [%1] IN (%2)"_s.arg(kind->keyColumn, queued), params);
    }
    db.execute(u"DELETE FROM [%1] WHERE [序号]<=?"_s.arg(queueTable()), {last});
    tx.commit();
}

} // namespace cangshu
