/*
 * Helpers for the MARC tests: find the fixture folder from the CANGSHU_SOURCE_DIR environment
 * variable, read every record of every .dat and .mrc file in it, build a small Chinese book with
 * MarcWriter, and read or overwrite fixed-width digit fields of a written record. The byte helpers
 * follow the ISO 2709 layout: a 24-byte leader whose bytes 12–16 hold the base address of data,
 * then 12-byte directory entries of tag (3), field length (4) and starting position (5).
 */
#include "MarcTestSupport.h"

#include "marc/MarcFile.h"

#include <QDir>
#include <QFile>

namespace cangshu::test {

QString marcFixturesDir() {
    return qEnvironmentVariable("CANGSHU_SOURCE_DIR") + QStringLiteral("/tests/data/marc");
}

QList<QByteArray> allFixtureRecords() {
    QList<QByteArray> records;
    const QString dir = marcFixturesDir();
    if (dir.isEmpty())
        return records;
    // Files are listed by name, so the records come out in the same order on every run; only these
    // two extensions are read.
    const auto files = QDir(dir).entryList({QStringLiteral("*.dat"), QStringLiteral("*.mrc")},
                                           QDir::Files, QDir::Name);
    for (const auto& name : files) {
        // Each file's error text is dropped; whatever records readMarcFile returns, bad ones
        // included, are appended.
        QString error;
        records += readMarcFile(dir + u'/' + name, &error);
    }
    return records;
}

MarcWriter chineseBook() {
    MarcWriter w;
    w.controlField(QStringLiteral("001"), QStringLiteral("CAL 012000123456"))
        .dataField(
            QStringLiteral("010"), QStringLiteral("  "),
            {{u'a', QStringLiteral("978-7-02-000220-7")}, {u'd', QStringLiteral("CNY25.00")}})
        .dataField(QStringLiteral("101"), QStringLiteral("0 "), {{u'a', QStringLiteral("chi")}})
        .dataField(QStringLiteral("200"), QStringLiteral("1 "),
                   {{u'a', QStringLiteral("红楼梦")}, {u'f', QStringLiteral("曹雪芹著")}})
        .dataField(QStringLiteral("210"), QStringLiteral("  "),
                   {{u'a', QStringLiteral("北京")},
                    {u'c', QStringLiteral("人民文学出版社")},
                    {u'd', QStringLiteral("1996")}})
        .dataField(QStringLiteral("690"), QStringLiteral("  "),
                   {{u'a', QStringLiteral("I242.47")}, {u'v', QStringLiteral("4")}});
    return w;
}

qsizetype baseAddress(const QByteArray& record) {
    // The base address is five ASCII digits at leader bytes 12–16; toLongLong gives 0 if they are
    // not digits.
    return record.mid(12, 5).toLongLong();
}

qsizetype fieldStart(const QByteArray& record, int entry) {
    // Entry i begins at 24 + 12·i and its start digits sit at offset 7 within it, counted from the
    // base address; entry 2, for example, reads bytes 55–59.
    return baseAddress(record) + record.mid(24 + entry * 12 + 7, 5).toLongLong();
}

void setEntryLength(QByteArray& record, int entry, const QByteArray& digits) {
    // Digits of any width other than four grow or shrink the record and shift every later byte.
    record.replace(24 + entry * 12 + 3, 4, digits);
}

void setEntryStart(QByteArray& record, int entry, const QByteArray& digits) {
    record.replace(24 + entry * 12 + 7, 5, digits);
}

} // namespace cangshu::test
