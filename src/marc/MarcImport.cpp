#include "MarcImport.h"

#include "catalogue/CatalogueLookups.h"
#include "core/Database.h"
#include "core/ItemKind.h"
#include "core/Money.h"
#include "core/Numbering.h"
#include "core/Schema.h"
#include "core/TextRoutines.h"

#include <optional>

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
QVariant columnValue(const QString& table, const QString& column, const QString& text) {
    const ColumnDef* def = columnDef(table, column);
    const ColumnType type = def ? def->type : ColumnType::Text;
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

MarcPreview previewMarcRecords(const QList<QByteArray>& records, const QList<MarcMapping>& mappings,
                               ProgressSink* progress) {
    MarcPreview preview;
    if (progress)
        progress->setRange(int(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (progress) {
            progress->setLabel(QStringLiteral("系统正在进行数据分析预览... %1").arg(i + 1));
            progress->setValue(int(i + 1));
        }
        const MarcRecord record = MarcRecord::fromBytes(records[i]);
        if (!record.hasFields()) {
            preview.skipped.append({int(i), record.problemText()});
            continue;
        }
        MarcPreviewRow row;
        row.record = int(i);
        for (const auto& m : mappings)
            row.values << marcMappingValue(record, m);
        preview.rows.append(std::move(row));
    }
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

MarcImportOutcome importMarcPreview(Database& db, const MarcPreview& preview,
                                    const QList<MarcMapping>& mappings,
                                    const MarcImportOptions& options, ProgressSink* progress) {
    MarcImportOutcome outcome;
    if (preview.rows.isEmpty()) {
        outcome.refused = true;
        outcome.message = QStringLiteral("请先预览Marc数据！");
        return outcome;
    }
    const ItemKind& kind = kindOf(options.target);
    // Only a kind with a number generator gets numbers; the pre-catalogue gets none.
    const bool numbered = kind.numbering.has_value();
    const bool autoNumber = numbered && options.autoNumber;
    const int numberAt = numbered ? indexOfColumn(mappings, kind.numberColumn) : -1;
    if (numbered && !autoNumber && numberAt < 0) {
        outcome.refused = true;
        outcome.message = kind.messages.numberNotMapped;
        return outcome;
    }
    const bool callNumbers = !kind.callNumberColumn.isEmpty();
    const int priceAt = indexOfColumn(mappings, kind.priceColumn);
    const int classAt = indexOfColumn(mappings, kind.classColumn);
    const int sequenceAt = callNumbers ? indexOfColumn(mappings, kind.sequenceColumn) : -1;
    const QStringList targetColumns = db.columns(kind.itemTable);
    const bool pinyinMapped = indexOfColumn(mappings, QStringLiteral("拼音")) >= 0;
    // One number per record, issued in one statement before the import's transaction, so the
    // counter is locked for that statement only and parallel imports never share a number.
    // A number once issued is used up, whether or not its record can be stored.
    const QStringList issued =
        autoNumber ? Numbering(db).take(*kind.numbering, int(preview.rows.size())) : QStringList{};
    qsizetype recordAt = -1;
    std::optional<SequenceNumbers> sequences;
    if (callNumbers && options.autoCallNumber && classAt >= 0)
        sequences.emplace(db, storedKindCondition(db));

    if (progress)
        progress->setRange(int(preview.rows.size()));
    int done = 0;
    Transaction tx(db);
    for (const MarcPreviewRow& row : preview.rows) {
        if (progress && progress->isCancelled()) {
            // Nothing of a stopped import stays: the transaction is rolled back on return.
            MarcImportOutcome stopped;
            stopped.refused = true;
            stopped.cancelled = true;
            stopped.message = kMarcImportCancelledMessage;
            return stopped;
        }
        if (progress) {
            ++done;
            progress->setLabel(QStringLiteral("系统正在将Marc数据导入数据库... %1").arg(done));
            progress->setValue(done);
        }
        ++recordAt;
        auto value = [&row](int at) { return at >= 0 ? row.values.value(at) : QString(); };
        QString currentNumber;
        db.execute(QStringLiteral("savepoint marc_record"));
        try {
            // The copies: one with the next number, or one per number of the record's list
            // (created from the last to the first).
            QStringList copies;
            if (!numbered) {
                copies << QString();
            } else if (autoNumber) {
                copies << issued.at(recordAt);
            } else {
                const QStringList pieces = splitAt(value(numberAt), u',');
                for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
                    if (!it->trimmed().isEmpty())
                        copies << it->trimmed();
                }
                if (copies.isEmpty())
                    throw RecordRefused{QStringLiteral("没有【%1】").arg(kind.numberColumn)};
            }

            // Column values shared by the copies; a later mapping of the same column only
            // replaces an earlier one when it has a value.
            QStringList columns;
            QVariantList values;
            auto set = [&](const QString& column, const QVariant& v) {
                qsizetype at = -1;
                for (qsizetype i = 0; i < columns.size() && at < 0; ++i) {
                    if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
                        at = i;
                }
                if (at < 0) {
                    columns << column;
                    values << v;
                } else if (!v.isNull() && !v.toString().isEmpty()) {
                    values[at] = v;
                }
            };
            for (qsizetype i = 0; i < mappings.size(); ++i) {
                const QString& column = mappings[i].column;
                if (column.isEmpty() || !containsColumn(targetColumns, column) ||
                    column.compare(kind.priceColumn, Qt::CaseInsensitive) == 0 ||
                    column.compare(ItemKind::books().numberColumn, Qt::CaseInsensitive) == 0 ||
                    column.compare(ItemKind::periodicals().numberColumn, Qt::CaseInsensitive) == 0)
                    continue;
                set(column, columnValue(kind.itemTable, column, value(int(i))));
            }
            if (containsColumn(targetColumns, kind.priceColumn)) {
                Money price;
                if (options.importPrice && priceAt >= 0)
                    price = Money::parse(marcPriceDigits(value(priceAt))).value_or(Money());
                set(kind.priceColumn, price.toVariant());
            }
            const int titleAt = indexOfColumn(mappings, kind.titleColumn);
            if (!pinyinMapped && titleAt >= 0 &&
                containsColumn(targetColumns, QStringLiteral("拼音")))
                set(QStringLiteral("拼音"), pinyinInitials(value(titleAt)));
            // Pre-cataloguing rows carry no shelf values: not even the table's defaults.
            if (options.target == MarcImportTarget::PreCatalogue) {
                const ItemKind& b = ItemKind::books();
                for (const QString& c :
                     {b.statusColumn, b.totalColumn, b.stockColumn, b.lendCountColumn})
                    if (containsColumn(targetColumns, c))
                        set(c, QVariant());
            }
            if (kind.hasStockCounts()) {
                set(QStringLiteral("入库时间"), db.today());
                set(kind.statusColumn, QStringLiteral("在馆"));
                set(kind.totalColumn, 1);
                set(kind.stockColumn, 1);
            }
            // The call number: all copies of one record are one title and share it. A record
            // without a class gets none.
            const QString cls = value(classAt);
            if (callNumbers && classAt >= 0 && !cls.trimmed().isEmpty()) {
                if (sequences) {
                    const QString sequence = sequences->next(cls);
                    set(kind.sequenceColumn, sequence);
                    set(kind.callNumberColumn, callNumber(cls, sequence));
                } else if (sequenceAt >= 0) {
                    // Built from the mapped values as they are, an empty 种次号 included.
                    set(kind.callNumberColumn, callNumber(cls, value(sequenceAt).trimmed()));
                }
            }

            if (numbered) {
                columns.prepend(kind.numberColumn);
                values.prepend(QVariant());
            }
            QStringList marks;
            QStringList bracketed;
            for (const auto& c : columns) {
                bracketed << u'[' + c + u']';
                marks << QStringLiteral("?");
            }
            const QString sql = QStringLiteral("insert into [%1] (%2) values (%3)")
                                    .arg(kind.itemTable, bracketed.join(u','), marks.join(u','));
            QVariant lastId;
            for (const QString& number : copies) {
                currentNumber = number;
                if (numbered)
                    values[0] = number;
                lastId = db.insert(sql, values, QStringLiteral("ID"));
            }
            db.execute(QStringLiteral("release savepoint marc_record"));
            if (sequences && !cls.trimmed().isEmpty())
                sequences->stored(cls, lastId, columns, values);
            ++outcome.recordsImported;
            outcome.rowsWritten += int(copies.size());
        } catch (const RecordRefused& refusal) {
            db.execute(QStringLiteral("rollback to savepoint marc_record"));
            db.execute(QStringLiteral("release savepoint marc_record"));
            outcome.failures.append({row.record, currentNumber, refusal.reason});
        } catch (const DatabaseError& error) {
            db.execute(QStringLiteral("rollback to savepoint marc_record"));
            db.execute(QStringLiteral("release savepoint marc_record"));
            outcome.failures.append({row.record, currentNumber, error.message()});
        }
    }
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
