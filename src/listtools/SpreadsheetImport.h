#pragma once
#include "ProgressSink.h"
#include "Spreadsheet.h"
#include "core/Database.h"
#include "core/Outcome.h"

namespace cangshu {

// The tables a spreadsheet may be imported into, in the order the window offers them.
const QStringList& importTargets();

struct ColumnMatch {
    QString tableColumn;
    int sheetColumn; // 0-based column of the sheet
};

// Pairs each table column with the leftmost sheet column of the same trimmed name, letter case
// ignored. The key column ID never receives a value; unmatched table columns are left out.
QList<ColumnMatch> matchColumns(const QStringList& tableColumns, const QStringList& sheetTitles);

// Refused for the input to fix (focus "file" or "table"), for a row the database refused
// (DatabaseFailed) or Cancelled; done with the rows imported. The message is the system's.
struct ImportOutcome : Outcome {
    int failingRow = 0;    // spreadsheet row number (title row = 1) of a failed import
    QString failingColumn; // the column whose cell holds no value of its type
    QString detail;        // the database's reason for a failed row
    int imported = 0;
    // Rows with values only in sheet columns that match no column of the table: skipped
    // like blank rows, never stored as empty records.
    int skipped = 0;
};

extern const QString kImportNoFileMessage;
extern const QString kImportNoTableMessage;
extern const QString kImportErrorMessage;
extern const QString kImportDoneMessage;
extern const QString kImportCancelledMessage;
extern const QString kImportNoColumnMatched;

// The success notice with the counts: "导入数据成功！" and, when rows were skipped, how many.
QString importSummary(const ImportOutcome& outcome);

// Appends every data row of the sheet to the table, all in one transaction: either every
// row lands or none does. Cells are stored as their text, untrimmed; an empty cell leaves a
// non-text column null. A row whose matched cells are all blank is skipped and counted; a
// sheet none of whose titles names a column is refused. A cancel through the progress sink
// stores nothing.
ImportOutcome importSheet(Database& db, const Sheet& sheet, const QString& table,
                          ProgressSink* progress = nullptr);

// `cangshu-admin import-excel`: reads the file and imports it.
ImportOutcome importSpreadsheet(Database& db, const QString& file, const QString& table,
                                ProgressSink* progress = nullptr);

} // namespace cangshu
