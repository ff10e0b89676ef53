#include "MarcImport.h"

#include "bibliography/CatalogueLookups.h"
#include "core/BatchInsert.h"
#include "core/BoundedQueue.h"
#include "core/Database.h"
#include "core/DerivedTables.h"
#include "core/ItemKind.h"
#include "core/Money.h"
#include "core/Numbering.h"
#include "core/Schema.h"
#include "core/SqliteCache.h"
#include "core/TextRoutines.h"

#include <exception>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace cangshu {

const QString kMarcImportCancelledMessage = QStringLiteral("导入已取消，没有导入任何记录！");

namespace {

// The kind a target writes: books, the pre-catalogue or periodicals.
const ItemKind& kindOf(MarcImportTarget target) {
    switch (target) {
    case MarcImportTarget::Books:
        return ItemKind::books();
    case MarcImportTarget::PreCatalogue:
        return ItemKind::preCatalogue();
    case MarcImportTarget::Periodicals:
        break;
    }
    return ItemKind::periodicals();
}

// What the batched writer needs to know of a target, read from its kind.
struct TargetShape {
    QString table;
    QString numberColumn; // empty: the target gets no numbers
    NumberKind numberKind = NumberKind::Book;
    QString priceColumn;
    QString titleColumn;
    QStringList copyColumns; // set to 1 for a new row
    bool stockDefaults = false;
    bool callNumbers = false;
    QString missingNumberMessage;
};

TargetShape shapeOf(MarcImportTarget target) {
    const ItemKind& kind = kindOf(target);
    // The pre-catalogue holds no shelf values, not even the table's defaults.
    const bool shelved = kind.hasStockCounts() && target != MarcImportTarget::PreCatalogue;
    TargetShape shape;
    shape.table = kind.itemTable;
    if (kind.numbering) {
        shape.numberColumn = kind.numberColumn;
        shape.numberKind = *kind.numbering;
    }
    shape.priceColumn = kind.priceColumn;
    shape.titleColumn = kind.titleColumn;
    if (shelved)
        shape.copyColumns = {kind.totalColumn, kind.stockColumn};
    shape.stockDefaults = shelved;
    shape.callNumbers = !kind.callNumberColumn.isEmpty();
    shape.missingNumberMessage = kind.messages.numberNotMapped;
    return shape;
}

QString mappingTable(MarcImportTarget target) {
    return target == MarcImportTarget::Periodicals ? QStringLiteral("marcqk")
                                                   : QStringLiteral("marc");
}

// The catalogue table whose columns a mapping may name: the pre-catalogue takes any column
// of the book table.
QString catalogueTable(MarcImportTarget target) {
    return kindOf(target == MarcImportTarget::PreCatalogue ? MarcImportTarget::Books : target)
        .itemTable;
}

bool containsColumn(const QStringList& columns, const QString& column) {
    return columns.contains(column, Qt::CaseInsensitive);
}

const ColumnDef* columnDef(const QString& table, const QString& column) {
    const TableDef* def = schemaTable(table);
    if (!def)
        return nullptr;
    for (const auto& c : def->columns) {
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// A record that cannot be stored, with the reason shown to the operator.
struct RecordRefused {
    QString reason;
};

// A mapped text as the column's type wants it; refuses text that is no value of that type.
QVariant columnValue(ColumnType type, const QString& column, const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = true;
    QVariant value;
    switch (type) {
    case ColumnType::Integer:
        value = trimmed.isEmpty() ? QVariant() : QVariant(trimmed.toLongLong(&ok));
        break;
    case ColumnType::Money: {
        const auto amount = Money::parse(trimmed);
        ok = trimmed.isEmpty() || amount.has_value();
        value = amount ? amount->toVariant() : QVariant();
        break;
    }
    case ColumnType::Number:
        value = trimmed.isEmpty() ? QVariant() : QVariant(trimmed.toDouble(&ok));
        break;
    case ColumnType::Date:
    case ColumnType::DateTime: {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        ok = trimmed.isEmpty() || date.isValid();
        value = trimmed.isEmpty() ? QVariant() : QVariant(date);
        break;
    }
    default:
        return text;
    }
    if (!ok)
        throw RecordRefused{QStringLiteral("【%1】的值“%2”无法导入").arg(column, text)};
    return value;
}

int indexOfColumn(const QList<MarcMapping>& mappings, const QString& column) {
    for (qsizetype i = 0; i < mappings.size(); ++i) {
        if (mappings[i].column.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

MarcMappingLoad loadMarcMappings(Database& db, MarcImportTarget target) {
    const QString table = mappingTable(target);
    const QString catalogue = catalogueTable(target);
    const QString caption = target == MarcImportTarget::Periodicals ? QStringLiteral("期刊字段")
                                                                    : QStringLiteral("图书字段");
    const QStringList columns = db.columns(catalogue);
    MarcMappingLoad load;
    QStringList refused;
    const auto rows = db.rows(QStringLiteral("select * from [%1] order by [序号]").arg(table));
    Transaction tx(db);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        MarcMapping m;
        m.tag = row.value(QStringLiteral("marc字段")).toString().trimmed();
        m.code = row.value(QStringLiteral("标识")).toString().trimmed();
        m.caption = row.value(caption).toString();
        m.width = row.value(QStringLiteral("列宽")).toInt();
        m.column = row.value(QStringLiteral("导入数据库字段")).toString().trimmed();
        if (!m.column.isEmpty()) {
            const ColumnDef* def = columnDef(catalogue, m.column);
            const bool storable = def && def->type != ColumnType::Key &&
                                  def->type != ColumnType::Image && def->type != ColumnType::YesNo;
            if (!containsColumn(columns, m.column) || !storable)
                refused << m.column;
        }
        if (row.value(QStringLiteral("导入标识")).toInt() != i ||
            row.value(QStringLiteral("导入标识")).isNull())
            db.execute(QStringLiteral("update [%1] set [导入标识]=? where [ID]=?").arg(table),
                       {int(i), row.value(QStringLiteral("ID"))});
        load.mappings.append(m);
    }
    tx.commit();
    if (!refused.isEmpty()) {
        load.error =
            QStringLiteral("Marc对照表【%1】中的导入数据库字段【%2】在【%3】中不存在或不能导入！")
                .arg(table, refused.join(QStringLiteral("、")), catalogue);
    }
    return load;
}

QString marcMappingValue(const MarcRecord& record, const MarcMapping& mapping) {
    QString collected;
    bool any = false;
    auto add = [&](QStringView value) {
        if (!any) {
            collected = value.toString();
            any = true;
        } else if (value != collected) {
            collected += u',';
            collected += value;
        }
    };
    const bool leading = mapping.code == QStringLiteral("@");
    const QChar code = mapping.code.isEmpty() ? QChar() : mapping.code[0];
    for (const auto& field : record.fields()) {
        if (field.tag != mapping.tag)
            continue;
        if (leading) {
            add(field.leadingText);
            continue;
        }
        for (const auto& subfield : field.subfields) {
            if (subfield.code == code)
                add(subfield.value());
        }
    }
    return collected;
}

std::optional<QStringList> marcPreviewValues(const QByteArray& bytes,
                                             const QList<MarcMapping>& mappings, QString* reason) {
    const MarcRecord record = MarcRecord::fromBytes(bytes);
    if (!record.hasFields()) {
        if (reason)
            *reason = record.problemText();
        return std::nullopt;
    }
    QStringList values;
    values.reserve(mappings.size());
    for (const auto& m : mappings)
        values << marcMappingValue(record, m);
    return values;
}

MarcPreview previewMarcRecords(const MarcRecordFile& records, const QList<MarcMapping>& mappings,
                               ProgressSink* progress) {
    MarcPreview preview;
    if (progress)
        progress->setRange(int(records.size()));
    records.read([&](qsizetype i, const QByteArray& bytes) {
        if (progress) {
            progress->setLabel(QStringLiteral("系统正在进行数据分析预览... %1").arg(i + 1));
            progress->setValue(int(i + 1));
        }
        const MarcRecord record = MarcRecord::fromBytes(bytes);
        if (record.hasFields())
            preview.rows.append(int(i));
        else if (++preview.skippedCount <= kMarcSkippedNamed)
            preview.skipped.append({int(i), record.problemText()});
        return true;
    });
    return preview;
}

QString marcPriceDigits(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c == u',' || c == u';')
            break;
        if ((c >= u'0' && c <= u'9') || c == u'.')
            digits += c;
    }
    return digits;
}

namespace {

// Reads the previewed records from the file again, in their order, handing each to `use` (which
// returns false to stop); *count says how many it was handed. False with the reason when the
// file cannot be read.
bool readPreviewed(const MarcRecordFile& records, const MarcPreview& preview,
                   const std::function<bool(qsizetype, const QByteArray&)>& use, qsizetype* count,
                   QString* error) {
    qsizetype next = 0;
    const bool read = records.read(
        [&](qsizetype index, const QByteArray& bytes) {
            if (next >= preview.rows.size())
                return false;
            if (index != preview.rows[next])
                return true;
            ++next;
            return use(index, bytes);
        },
        error);
    *count = next;
    return read;
}

// What of a record's row depends on no record before it: its mapped values as their columns'
// types want them, its price and the pinyin of its title.
struct PreparedValues {
    QVariantList stored; // one per mapping stored as it is
    QVariant price;
    QString pinyin;
    QString refusal; // a value its column cannot take: the record is refused
};

// A previewed record read again: its values and what was prepared of them, or why it no
// longer reads.
struct ImportRow {
    int record = 0;
    std::optional<QStringList> values;
    QString reason;
    PreparedValues prepared;
};

using PrepareValues = std::function<PreparedValues(const QStringList&)>;

// Reads the previewed records again, takes their values and prepares them on a thread of its
// own, a few hundred records ahead of the writer: the file, the records' cutting and the
// values' conversion then cost the import no time while the database works on another core. Records
// are handed over in small groups, which the two threads wait for less often than for each one.
class RecordsReadAhead {
public:
    // prepare runs on that thread: it must read nothing that changes meanwhile.
    RecordsReadAhead(const MarcRecordFile& records, const MarcPreview& preview,
                     const QList<MarcMapping>& mappings, PrepareValues prepare)
        : m_prepare(std::move(prepare)) {
        // A thread that cannot be had (its stack not mapped) is memory the process lacks.
        try {
            m_thread = std::thread(
                [this, records, rows = preview, mappings] { run(records, rows, mappings); });
        } catch (const std::system_error&) {
            throw std::bad_alloc();
        }
    }
    ~RecordsReadAhead() {
        m_queue.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    RecordsReadAhead(const RecordsReadAhead&) = delete;
    RecordsReadAhead& operator=(const RecordsReadAhead&) = delete;

    // The next record; none once all were read or the reading failed.
    std::optional<ImportRow> next() {
        if (m_at >= m_group.size()) {
            std::optional<Group> group = m_queue.pop();
            if (!group)
                return std::nullopt;
            m_group = std::move(*group);
            m_at = 0;
        }
        return std::move(m_group[m_at++]);
    }

    struct End {
        bool read = false; // false: the file could not be read (error says why)
        qsizetype count = 0;
        QString error;
    };
    // After next() gave none: how the reading ended. Throws what the reading threw (a record
    // too large for the memory left).
    End end() {
        if (m_thread.joinable())
            m_thread.join();
        if (m_failure)
            std::rethrow_exception(m_failure);
        return m_end;
    }

private:
    using Group = std::vector<ImportRow>;
    static constexpr std::size_t kGroup = 64, kGroupsAhead = 4;

    void run(const MarcRecordFile& records, const MarcPreview& preview,
             const QList<MarcMapping>& mappings) {
        try {
            Group group;
            m_end.read = readPreviewed(
                records, preview,
                [&](qsizetype index, const QByteArray& bytes) {
                    ImportRow r{int(index), std::nullopt, {}, {}};
                    r.values = marcPreviewValues(bytes, mappings, &r.reason);
                    if (r.values)
                        r.prepared = m_prepare(*r.values);
                    group.push_back(std::move(r));
                    if (group.size() < kGroup)
                        return true;
                    return m_queue.push(std::exchange(group, {}));
                },
                &m_end.count, &m_end.error);
            if (!group.empty())
                m_queue.push(std::move(group));
        } catch (...) {
            m_failure = std::current_exception();
        }
        m_queue.close();
    }

    PrepareValues m_prepare;
    BoundedQueue<Group> m_queue{kGroupsAhead};
    Group m_group; // the group being handed out, from m_at on
    std::size_t m_at = 0;
    End m_end;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

// One record made ready to store: its rows share every value but the number.
struct RecordRows {
    QStringList columns; // the number column first when the target is numbered
    QVariantList values;
    QStringList copies; // the copies' numbers (one empty entry when unnumbered)
    QString classNumber;
};

// Turns previewed records into rows, issuing numbers and 种次号 as it goes.
class RecordBuilder {
public:
    RecordBuilder(Database& db, const QList<MarcMapping>& mappings,
                  const MarcImportOptions& options, const MarcRecordFile& records,
                  const MarcPreview& preview)
        : m_db(db), m_mappings(mappings), m_options(options), m_shape(shapeOf(options.target)) {
        m_numbered = !m_shape.numberColumn.isEmpty();
        m_autoNumber = m_numbered && options.autoNumber;
        m_numberAt = m_numbered ? indexOfColumn(mappings, m_shape.numberColumn) : -1;
        m_priceAt = indexOfColumn(mappings, m_shape.priceColumn);
        m_classAt = indexOfColumn(mappings, QStringLiteral("中图分类"));
        m_sequenceAt = indexOfColumn(mappings, QStringLiteral("种次号"));
        m_titleAt = indexOfColumn(mappings, m_shape.titleColumn);
        m_targetColumns = db.columns(m_shape.table);
        m_pinyinMapped = indexOfColumn(mappings, QStringLiteral("拼音")) >= 0;
        m_today = db.today();
        // The mappings stored as they are, with their columns' types and slots, looked up once.
        for (qsizetype i = 0; i < mappings.size(); ++i) {
            const QString& column = mappings[i].column;
            if (column.isEmpty() || !containsColumn(m_targetColumns, column) ||
                column.compare(m_shape.priceColumn, Qt::CaseInsensitive) == 0 ||
                column.compare(QStringLiteral("书籍编号"), Qt::CaseInsensitive) == 0 ||
                column.compare(QStringLiteral("期刊编号"), Qt::CaseInsensitive) == 0)
                continue;
            const ColumnDef* def = columnDef(m_shape.table, column);
            m_stored.append({int(i), def ? def->type : ColumnType::Text, slot(column)});
        }
        for (const QString& c :
             {m_shape.priceColumn, QStringLiteral("拼音"), QStringLiteral("在馆状态"),
              QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("借出次数"),
              QStringLiteral("入库时间"), QStringLiteral("种次号"), QStringLiteral("索书号")})
            slot(c);
        for (const QString& c : std::as_const(m_shape.copyColumns))
            slot(c);
        // The columns every record sets besides its mappings, by their slots (-1: not set).
        if (containsColumn(m_targetColumns, m_shape.priceColumn))
            m_priceSlot = slot(m_shape.priceColumn);
        if (!m_pinyinMapped && m_titleAt >= 0 &&
            containsColumn(m_targetColumns, QStringLiteral("拼音")))
            m_pinyinSlot = slot(QStringLiteral("拼音"));
        if (m_options.target == MarcImportTarget::PreCatalogue) {
            for (const QString& c : {QStringLiteral("在馆状态"), QStringLiteral("藏书总量"),
                                     QStringLiteral("馆内剩余"), QStringLiteral("借出次数")})
                if (containsColumn(m_targetColumns, c))
                    m_unshelvedSlots.push_back(slot(c));
        }
        if (m_shape.stockDefaults) {
            m_shelvedSlot = slot(QStringLiteral("入库时间"));
            m_stateSlot = slot(QStringLiteral("在馆状态"));
            for (const auto& c : std::as_const(m_shape.copyColumns))
                m_copySlots.push_back(slot(c));
        }
        m_sequenceSlot = slot(QStringLiteral("种次号"));
        m_callNumberSlot = slot(QStringLiteral("索书号"));
        // One number per record, issued in one statement before the import's transaction, so
        // the counter is locked for that statement only and parallel imports never share a
        // number. A number once issued is used up, whether or not its record can be stored.
        // Only the first is kept: the others follow it.
        if (m_autoNumber)
            m_firstNumber = Numbering(db).takeRange(m_shape.numberKind, int(preview.rows.size()));
        // The 种次号 likewise: one statement per class, for its records in their order. Only
        // the classes are read from the file for that, a record at a time.
        if (m_shape.callNumbers && options.autoCallNumber && m_classAt >= 0) {
            m_sequencing = true;
            QMap<QString, int> perClass;
            const QList<MarcMapping> classOnly{mappings[m_classAt]};
            qsizetype seen = 0;
            const bool read = readPreviewed(
                records, preview,
                [&](qsizetype, const QByteArray& bytes) {
                    const std::optional<QStringList> cls = marcPreviewValues(bytes, classOnly);
                    if (cls && !cls->first().trimmed().isEmpty())
                        ++perClass[cls->first()];
                    return true;
                },
                &seen, &m_refusal);
            if (!read)
                return;
            const QString kinds = storedKindCondition(db);
            for (auto it = perClass.cbegin(); it != perClass.cend(); ++it)
                m_sequences.insert(it.key(), takeSequenceRange(db, it.key(), kinds, it.value()));
        }
    }

    const TargetShape& shape() const { return m_shape; }
    // The refusal of the whole import, when the numbers cannot be had.
    QString refusal() const {
        if (!m_refusal.isEmpty())
            return m_refusal;
        return m_numbered && !m_autoNumber && m_numberAt < 0 ? m_shape.missingNumberMessage
                                                             : QString();
    }

    // Where numbering and 种次号 stand, to go back to when a batch is undone.
    struct Mark {
        qsizetype recordAt;
        QHash<QString, int> sequencesUsed;
    };
    Mark mark() const { return {m_recordAt, m_sequencesUsed}; }
    void reset(const Mark& m) {
        m_recordAt = m.recordAt;
        m_sequencesUsed = m.sequencesUsed;
    }

    // What of the record's row depends on no other record. Reads only what the constructor
    // set, so it may run on another thread while records are built.
    PreparedValues prepare(const QStringList& values) const;
    // The record's rows; throws RecordRefused for a value its column cannot take.
    RecordRows build(const ImportRow& row);
    // A column name's slot: names that differ only in case share one. Looked up by hash,
    // as every record sets some twenty columns.
    int slot(const QString& column) {
        const auto it = m_slotOf.constFind(column);
        if (it != m_slotOf.constEnd())
            return *it;
        int found = -1;
        for (qsizetype i = 0; i < m_slotNames.size() && found < 0; ++i) {
            if (m_slotNames[i].compare(column, Qt::CaseInsensitive) == 0)
                found = int(i);
        }
        if (found < 0) {
            found = int(m_slotNames.size());
            m_slotNames << column;
        }
        m_slotOf.insert(column, found);
        return found;
    }

    // The record is done with, stored or not: the next one takes the next number.
    void issued() { ++m_recordAt; }

private:
    Database& m_db;
    const QList<MarcMapping>& m_mappings;
    MarcImportOptions m_options;
    TargetShape m_shape;
    bool m_numbered = false, m_autoNumber = false, m_pinyinMapped = false;
    int m_numberAt = -1, m_priceAt = -1, m_classAt = -1, m_sequenceAt = -1, m_titleAt = -1;
    QStringList m_targetColumns;
    QString m_refusal;         // the file could not be read again
    NumberShape m_firstNumber; // the number of the first record; the others follow it
    qsizetype m_recordAt = 0;
    QDate m_today;
    struct StoredMapping {
        int at;
        ColumnType type;
        int slot;
    };
    QList<StoredMapping> m_stored;
    int m_priceSlot = -1, m_pinyinSlot = -1, m_shelvedSlot = -1, m_stateSlot = -1;
    int m_sequenceSlot = -1, m_callNumberSlot = -1;
    std::vector<int> m_unshelvedSlots, m_copySlots;
    QStringList m_slotNames;
    QHash<QString, int> m_slotOf;
    std::vector<int> m_lastSlots; // the columns of the last record, by slot
    QStringList m_lastColumns;    // and by name, shared by the records that set the same
    bool m_sequencing = false;
    QHash<QString, qint64> m_sequences; // class -> the first 种次号 taken for its records
    QHash<QString, int> m_sequencesUsed;
};

PreparedValues RecordBuilder::prepare(const QStringList& values) const {
    auto value = [&values](int at) { return at >= 0 ? values.value(at) : QString(); };
    PreparedValues out;
    out.stored.reserve(m_stored.size());
    try {
        for (const StoredMapping& m : m_stored)
            out.stored << columnValue(m.type, m_mappings[m.at].column, value(m.at));
    } catch (const RecordRefused& refusal) {
        out.refusal = refusal.reason;
    }
    if (m_priceSlot >= 0) {
        Money price;
        if (m_options.importPrice && m_priceAt >= 0)
            price = Money::parse(marcPriceDigits(value(m_priceAt))).value_or(Money());
        out.price = price.toVariant();
    }
    if (m_pinyinSlot >= 0)
        out.pinyin = pinyinInitials(value(m_titleAt));
    return out;
}

RecordRows RecordBuilder::build(const ImportRow& row) {
    auto value = [&row](int at) { return at >= 0 ? row.values->value(at) : QString(); };
    RecordRows out;
    // The copies: one with the next number, or one per number of the record's list
    // (created from the last to the first).
    if (!m_numbered) {
        out.copies << QString();
    } else if (m_autoNumber) {
        NumberShape number = m_firstNumber;
        number.counter += m_recordAt;
        out.copies << Numbering::format(number);
    } else {
        const QStringList pieces = splitAt(value(m_numberAt), u',');
        for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
            if (!it->trimmed().isEmpty())
                out.copies << it->trimmed();
        }
        if (out.copies.isEmpty())
            throw RecordRefused{QStringLiteral("没有【%1】").arg(m_shape.numberColumn)};
    }

    // Column values shared by the copies; a later mapping of the same column only
    // replaces an earlier one when it has a value. Columns go by their slots, looked up once.
    std::vector<int> used;
    used.reserve(m_slotNames.size());
    QVariantList& values = out.values;
    values.reserve(m_slotNames.size() + 1);
    std::vector<int> position(m_slotNames.size(), -1); // slot -> index in values
    auto setSlot = [&](int s, const QVariant& v) {
        if (s >= int(position.size()))
            position.resize(size_t(s) + 1, -1);
        const int at = position[size_t(s)];
        if (at < 0) {
            position[size_t(s)] = int(values.size());
            used.push_back(s);
            values << v;
        } else if (!v.isNull() && !v.toString().isEmpty()) {
            values[at] = v;
        }
    };
    const PreparedValues& prepared = row.prepared;
    if (!prepared.refusal.isEmpty())
        throw RecordRefused{prepared.refusal};
    for (qsizetype i = 0; i < m_stored.size(); ++i)
        setSlot(m_stored[i].slot, prepared.stored[i]);
    if (m_priceSlot >= 0)
        setSlot(m_priceSlot, prepared.price);
    if (m_pinyinSlot >= 0)
        setSlot(m_pinyinSlot, prepared.pinyin);
    // Pre-cataloguing rows carry no shelf values: not even the table's defaults.
    for (const int s : m_unshelvedSlots)
        setSlot(s, QVariant());
    if (m_shape.stockDefaults) {
        setSlot(m_shelvedSlot, m_today);
        setSlot(m_stateSlot, QStringLiteral("在馆"));
        for (const int s : m_copySlots)
            setSlot(s, 1);
    }
    // The call number: all copies of one record are one title and share it. A record
    // without a class gets none.
    out.classNumber = value(m_classAt);
    const QString& cls = out.classNumber;
    if (m_shape.callNumbers && m_classAt >= 0 && !cls.trimmed().isEmpty()) {
        if (m_sequencing) {
            const auto first = m_sequences.constFind(cls);
            const QString sequence = first == m_sequences.cend()
                                         ? QString()
                                         : QString::number(*first + m_sequencesUsed[cls]++);
            setSlot(m_sequenceSlot, sequence);
            setSlot(m_callNumberSlot, callNumber(cls, sequence));
        } else if (m_sequenceAt >= 0) {
            // Built from the mapped values as they are, an empty 种次号 included.
            setSlot(m_callNumberSlot, callNumber(cls, value(m_sequenceAt).trimmed()));
        }
    }
    // Records that set the same columns share one list of them: the batch tells them apart
    // from others by a glance at the list.
    if (used != m_lastSlots) {
        QStringList columns;
        if (m_numbered)
            columns << m_shape.numberColumn;
        for (const int s : used)
            columns << m_slotNames[s];
        m_lastSlots = used;
        m_lastColumns = columns;
    }
    out.columns = m_lastColumns;
    if (m_numbered)
        values.prepend(QVariant());
    return out;
}

// Records go in batches: their rows are written by a few multi-row statements under one
// savepoint. A batch the database refuses is undone and written again record by record,
// each under its own savepoint, so that only the records at fault are skipped.
class RecordWriter {
public:
    RecordWriter(Database& db, RecordBuilder& builder, MarcImportOutcome& outcome)
        : m_db(db), m_builder(builder), m_outcome(outcome), m_batch(db, builder.shape().table) {}

    void add(const ImportRow& row) {
        if (m_rows.isEmpty()) {
            m_mark.emplace(m_builder.mark());
            m_db.execute(QStringLiteral("savepoint marc_batch"));
        }
        m_rows << row;
        try {
            const RecordRows r = m_builder.build(row);
            for (const QString& number : r.copies) {
                QVariantList values = r.values;
                if (!number.isNull())
                    values[0] = number;
                m_batch.add(r.columns, values);
            }
            m_pending.imported += 1;
            m_pending.rows += int(r.copies.size());
        } catch (const RecordRefused& refusal) {
            m_pending.failures.append({row.record, QString(), refusal.reason});
        } catch (const DatabaseError& e) {
            if (isDatabaseFailure(e))
                throw;   // not this record's fault: the import fails as a whole
            undoBatch(); // a statement of the batch was refused
            return;
        }
        m_builder.issued();
        if (m_rows.size() >= kRecordsPerBatch)
            finish();
    }

    // A record that no longer reads: reported, and its number used up like any other.
    void unreadable(int record, const QString& reason) {
        finish();
        m_outcome.failures.append({record, QString(), reason});
        m_builder.issued();
    }

    // Writes the open batch.
    void finish() {
        if (m_rows.isEmpty())
            return;
        try {
            m_batch.flush();
            m_db.execute(QStringLiteral("release savepoint marc_batch"));
        } catch (const DatabaseError& e) {
            if (isDatabaseFailure(e))
                throw;
            undoBatch();
            return;
        }
        m_outcome.recordsImported += m_pending.imported;
        m_outcome.rowsWritten += m_pending.rows;
        m_outcome.failures += m_pending.failures;
        m_rows.clear();
        m_pending = {};
    }

private:
    static constexpr int kRecordsPerBatch = 500;

    void undoBatch() {
        m_batch.clear();
        m_db.execute(QStringLiteral("rollback to savepoint marc_batch"));
        m_db.execute(QStringLiteral("release savepoint marc_batch"));
        m_builder.reset(*m_mark);
        const QList<ImportRow> rows = std::move(m_rows);
        m_rows.clear();
        m_pending = {};
        for (const ImportRow& row : rows)
            storeAlone(row);
    }

    void storeAlone(const ImportRow& row) {
        QString currentNumber;
        m_db.execute(QStringLiteral("savepoint marc_record"));
        try {
            const RecordRows r = m_builder.build(row);
            QStringList bracketed;
            for (const auto& c : r.columns)
                bracketed << u'[' + c + u']';
            const QString sql =
                QStringLiteral("insert into [%1] (%2) values (%3)")
                    .arg(m_builder.shape().table, bracketed.join(u','),
                         QStringList(r.columns.size(), QStringLiteral("?")).join(u','));
            QVariantList values = r.values;
            for (const QString& number : r.copies) {
                currentNumber = number;
                if (!number.isNull())
                    values[0] = number;
                m_db.insert(sql, values, QStringLiteral("ID"));
            }
            m_db.execute(QStringLiteral("release savepoint marc_record"));
            ++m_outcome.recordsImported;
            m_outcome.rowsWritten += int(r.copies.size());
        } catch (const RecordRefused& refusal) {
            m_db.execute(QStringLiteral("rollback to savepoint marc_record"));
            m_db.execute(QStringLiteral("release savepoint marc_record"));
            m_outcome.failures.append({row.record, currentNumber, refusal.reason});
        } catch (const DatabaseError& error) {
            if (isDatabaseFailure(error))
                throw;
            m_db.execute(QStringLiteral("rollback to savepoint marc_record"));
            m_db.execute(QStringLiteral("release savepoint marc_record"));
            m_outcome.failures.append({row.record, currentNumber, error.message()});
        }
        m_builder.issued();
    }

    struct Pending {
        int imported = 0;
        int rows = 0;
        QList<MarcImportFailure> failures;
    };

    Database& m_db;
    RecordBuilder& m_builder;
    MarcImportOutcome& m_outcome;
    BatchInsert m_batch;
    QList<ImportRow> m_rows; // the open batch
    Pending m_pending;
    std::optional<RecordBuilder::Mark> m_mark; // where the open batch began
};

} // namespace

MarcImportOutcome importMarcPreview(Database& db, const MarcRecordFile& records,
                                    const MarcPreview& preview, const QList<MarcMapping>& mappings,
                                    const MarcImportOptions& options, ProgressSink* progress) {
    MarcImportOutcome outcome;
    if (preview.rows.isEmpty()) {
        outcome.refuse(QStringLiteral("请先预览Marc数据！"), Reason::NothingToDo);
        return outcome;
    }
    RecordBuilder builder(db, mappings, options, records, preview);
    if (!builder.refusal().isEmpty()) {
        outcome.refuse(builder.refusal(), Reason::BadValue);
        return outcome;
    }

    if (progress)
        progress->setRange(int(preview.rows.size()));
    // More of the one transaction's pages stay in memory than SQLite's default 2 MB holds, so
    // that fewer spill to the file and are written again as the indexes grow. A larger cache
    // saves little more time and costs the workstation its memory (measured on a hundred
    // thousand records: 16 MB and 48 MB take the same time).
    const SqliteCacheSize cache(db, 16);
    const auto refused = [](const QString& message, Reason reason) {
        MarcImportOutcome stopped;
        stopped.refuse(message, reason);
        return stopped;
    };
    Transaction tx(db);
    BulkItemInsert bulk(db, kindOf(options.target), preview.rows.size());
    {
        RecordWriter writer(db, builder, outcome);
        qsizetype done = 0;
        RecordsReadAhead ahead(records, preview, mappings, [&builder](const QStringList& values) {
            return builder.prepare(values);
        });
        // The records come from the file again, one at a time, as the preview found them.
        while (const std::optional<ImportRow> r = ahead.next()) {
            // Nothing of a stopped import stays: the transaction is rolled back on return.
            if (progress && progress->isCancelled())
                return refused(kMarcImportCancelledMessage, Reason::Cancelled);
            ++done;
            if (progress) {
                progress->setLabel(QStringLiteral("系统正在将Marc数据导入数据库... %1").arg(done));
                progress->setValue(int(done));
            }
            if (r->values)
                writer.add(*r);
            else
                writer.unreadable(r->record, r->reason);
        }
        const RecordsReadAhead::End end = ahead.end();
        if (!end.read)
            return refused(end.error, Reason::BadFile);
        if (end.count < preview.rows.size())
            return refused(QStringLiteral("Marc文件已经改变，请重新打开！"), Reason::BadFile);
        writer.finish();
    }
    bulk.finish();
    tx.commit();

    if (outcome.failures.isEmpty())
        outcome.message = QStringLiteral("导入数据成功！");
    else
        outcome.message = QStringLiteral("导入数据完成：成功导入%1条记录，%2条记录导入失败！")
                              .arg(outcome.recordsImported)
                              .arg(outcome.failures.size());
    return outcome;
}

} // namespace cangshu
