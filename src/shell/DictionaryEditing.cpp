/*
 * Reads and writes the simple dictionary tables, where each value column bears its table's name
 * and the key column is 编号. readDictionary fills each entry with its key and the value, stored
 * twice. storeDictionaryEntries checks every pending entry before writing anything. It then
 * inserts or updates them inside one transaction, each update guarded on the value last read.
 * Table names go into SQL only after a check against dictionaryTables().
 */
#include "DictionaryEditing.h"

#include "core/Dictionary.h"
#include "core/RowWrite.h"

namespace cangshu {

namespace {

// Compared against QString::size, which counts UTF-16 code units.
constexpr int kValueLength = 50; // the width of every dictionary column

} // namespace

// The tables offered for editing; the read and write functions check their table against
// dictionaryTables() instead.
const QStringList& dictionaryEditorTables() {
    static const QStringList names{
        QStringLiteral("馆藏地"),   QStringLiteral("存放位置"), QStringLiteral("所属语种"),
        QStringLiteral("书籍开本"), QStringLiteral("印刷版面"), QStringLiteral("单位部门"),
        QStringLiteral("区域类型"), QStringLiteral("商品类型"), QStringLiteral("密级")};
    return names;
}

QList<DictionaryEntry> readDictionary(const Database& db, const QString& table) {
    QList<DictionaryEntry> out;
    if (!dictionaryTables().contains(table))
        return out;
    QSqlQuery q =
        db.run(QStringLiteral("select [编号], [%1] from [%1] order by [编号]").arg(table));
    while (q.next()) {
        const QString value = q.value(1).isNull() ? QString() : q.value(1).toString();
        out.append({q.value(0), value, value});
    }
    return out;
}

Outcome storeDictionaryEntries(Database& db, const QString& table, QList<DictionaryEntry>* entries,
                               int* failedRow) {
    if (!dictionaryTables().contains(table))
        return Outcome::refused(QStringLiteral("没有这个数据字典：%1").arg(table));
    // All pending entries are validated before any write, so a refusal leaves the database and
    // entries untouched and reports the offending index through failedRow.
    for (int i = 0; i < entries->size(); ++i) {
        const DictionaryEntry& e = entries->at(i);
        if (!e.pending())
            continue;
        const QString refusal = e.value.trimmed().isEmpty() ? QStringLiteral("项目名称不能为空！")
                                : e.value.size() > kValueLength
                                    ? QStringLiteral("项目名称输入错误！")
                                    : QString();
        if (!refusal.isEmpty()) {
            if (failedRow)
                *failedRow = i;
            return Outcome::refused(refusal);
        }
    }
    // Works on a copy, so *entries changes only after the commit; returning early leaves the
    // caller's list as it was given.
    QList<DictionaryEntry> stored = *entries;
    Transaction tx(db);
    for (int i = 0; i < stored.size(); ++i) {
        DictionaryEntry& e = stored[i];
        if (!e.pending())
            continue;
        if (e.key.isNull()) {
            // The new row's key is read back from 编号 and kept, so a later store updates this row
            // instead of inserting it again.
            e.key = db.insert(QStringLiteral("insert into [%1] ([%1]) values (?)").arg(table),
                              {e.value}, QStringLiteral("编号"));
        } else {
            // Only while the row still holds what this editor read.
            // A null value reads as empty text.
            const QString still = e.read.isEmpty() ? QStringLiteral("([%1]=? or [%1] is null)")
                                                   : QStringLiteral("[%1]=?");
            const int changed =
                db.execute(QStringLiteral("update [%1] set [%1]=? where [编号]=? and ").arg(table) +
                               still.arg(table),
                           {e.value, e.key, e.read});
            // No row matched: the row was deleted or its value changed since it was read. The
            // index is reported, and the transaction is left uncommitted.
            if (changed == 0) {
                if (failedRow)
                    *failedRow = i;
                return Outcome::refused(kChangedMeanwhile);
            }
        }
        // Later stores compare against what was just written.
        e.read = e.value;
    }
    tx.commit();
    *entries = stored;
    return Outcome::done();
}

void deleteDictionaryEntry(Database& db, const QString& table, const QVariant& key) {
    // An unknown table or a null key, meaning a row never stored, does nothing.
    if (!dictionaryTables().contains(table) || key.isNull())
        return;
    db.execute(QStringLiteral("delete from [%1] where [编号]=?").arg(table), {key});
}

} // namespace cangshu
