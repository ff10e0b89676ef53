// libFuzzer entry for the spreadsheet readers: any bytes as a workbook file (.xlsx when they
// start like a zip archive, .xls otherwise), read to the last cell.
#include "listtools/Spreadsheet.h"

#include <QFile>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

using namespace cangshu;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The readers take a file name (the .xls library reads only files).
    static const QString path =
        QStringLiteral("/tmp/cangshu-sheet-fuzz-%1").arg(qint64(::getpid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    Sheet sheet;
    QString error;
    qsizetype touched = 0;
    if (readSpreadsheet(path, &sheet, &error)) {
        for (qsizetype i = 0; i < sheet.rows.size(); ++i) {
            touched += sheet.rowNumber(i);
            for (const QString& cell : sheet.rows.at(i))
                touched += cell.size();
        }
    } else {
        touched += error.size();
    }
    return touched < 0 ? 1 : 0;
}
