#pragma once
#include "core/Database.h"
#include "core/Outcome.h"

#include <QList>

namespace cangshu {

// The dictionaries of "设置数据字典" in the order its tree lists them.
const QStringList& dictionaryEditorTables();

// One value of a dictionary: its key (null for a row not stored yet), the value as read and
// the value as it stands in the editor.
struct DictionaryEntry {
    QVariant key;
    QString read;
    QString value;

    bool pending() const { return key.isNull() || value != read; }
};

// The values in the order the database returns them; an unknown table gives none.
QList<DictionaryEntry> readDictionary(const Database& db, const QString& table);

// Stores the pending entries in one transaction: new ones are inserted (their keys filled
// in), changed ones updated only while they still hold what was read. An empty value is
// refused with "项目名称不能为空！" and *failedRow says which entry; nothing is stored then.
Outcome storeDictionaryEntries(Database& db, const QString& table, QList<DictionaryEntry>* entries,
                               int* failedRow = nullptr);

// Deletes one stored value; a value already gone counts as deleted.
void deleteDictionaryEntry(Database& db, const QString& table, const QVariant& key);

} // namespace cangshu
