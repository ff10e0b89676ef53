/*
 * Checks how ISO 2709 bytes are cut into records: from a buffer with splitMarcRecords, from a
 * whole file with readMarcFile, and by position through MarcRecordFile, which finds records once
 * when opened and then reads them again from the file. Records are built with MarcWriter, and the
 * titles helper reads 200$a back so that order and content can be compared. The cases cover 0x1D
 * terminators, one record per line without terminators, blanks around records, large files,
 * missing files, and a file that changed after it was opened.
 */
#include "MarcTestSupport.h"

#include "marc/MarcFile.h"
#include "marc/MarcRecord.h"
#include "support/TestDatabase.h"

#include <QFile>

using namespace cangshu;
using namespace cangshu::test;

namespace {

// Builds a minimal record whose 001 and 200$a both hold the title. Its ISO 2709 form ends in the
// 0x1D terminator that noTerminator strips.
QByteArray record(const char* title) {
    MarcWriter w;
    w.controlField(QStringLiteral("001"), QString::fromUtf8(title))
        .dataField(QStringLiteral("200"), QStringLiteral("1 "), {{u'a', QString::fromUtf8(title)}});
    return w.toIso2709();
}

// Parses each record and keeps its first 200$a, so a record that was cut wrongly shows up as a
// wrong or empty title.
QStringList titles(const QList<QByteArray>& records) {
    QStringList result;
    for (const auto& r : records)
        result << MarcRecord::fromBytes(r).firstSubfield(QStringLiteral("200"), u'a');
    return result;
}

} // namespace

TEST(MarcFileTest, SplitsAtTheRecordTerminatorOrAtLineEnds) {
    const QByteArray a = record("甲"), b = record("乙"), c = record("丙");
    // Drops the last byte, the 0x1D terminator, to make the one-record-per-line layout.
    auto noTerminator = [](QByteArray r) {
        r.chop(1);
        return r;
    };
    // Each layout holds the same three records, separated by terminators alone, by line ends of
    // either kind (including a blank line), or with blanks and tabs between them.
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"one line, terminators", a + b + c},
        {"one line, terminators, trailing newline", a + b + c + "\r\n"},
        {"a record per line with terminators", a + "\n" + b + "\r\n" + c + "\n"},
        {"a record per line without terminators",
         noTerminator(a) + "\r\n" + noTerminator(b) + "\n\n" + noTerminator(c)},
        {"blanks around records", "  " + a + " \n " + b + "\t" + c + "   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto records = splitMarcRecords(c.file);
        // The empty piece after the last terminator is no record.
        ASSERT_EQ(records.size(), 3);
        EXPECT_EQ(titles(records),
                  (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
        for (const auto& r : records) {
            // Every record comes out ending in 0x1D, including those taken from line ends without
            // a terminator, so the terminator is put back.
            EXPECT_TRUE(r.endsWith('\x1d'));
            EXPECT_TRUE(MarcRecord::fromBytes(r).hasFields()); // the last field's 0x1E stays
        }
    }
    // Empty input, and input of nothing but blanks, line ends and a lone terminator, both give no
    // records.
    EXPECT_TRUE(splitMarcRecords("").isEmpty());
    EXPECT_TRUE(splitMarcRecords(" \r\n\x1d\n").isEmpty());
}

TEST(MarcFileTest, ReadsAFileAndReportsAMissingOne) {
    const QString path = temporaryFolder() + QStringLiteral("/two.iso");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(record("一") + record("二"));
    file.close();
    QString error;
    EXPECT_EQ(readMarcFile(path, &error).size(), 2);
    // A missing file gives an empty list and leaves a non-empty message in error.
    EXPECT_TRUE(readMarcFile(path + QStringLiteral(".missing"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// Records cut across the reader's chunks come out whole, in both kinds of file.
TEST(MarcFileTest, ReadsLargeFilesAcrossChunks) {
    QList<QByteArray> written;
    // 300 records whose 330$a grows from 100 to 997 characters. This keeps record lengths uneven,
    // and the assertion below makes the file larger than 3 × 64 KiB.
    for (int i = 0; i < 300; ++i) {
        MarcWriter w;
        w.controlField(QStringLiteral("001"), QString::number(i))
            .dataField(QStringLiteral("330"), QStringLiteral("  "),
                       {{u'a', QString(100 + i * 3, QChar(u'文'))}});
        written << w.toIso2709();
    }
    // An empty separator concatenates the records with their terminators. "\r\n" puts one record
    // on each line with its terminator chopped.
    for (const char* separator : {"", "\r\n"}) {
        QByteArray contents;
        for (QByteArray r : written) {
            if (*separator)
                r.chop(1); // one record per line, no terminators
            contents += r + separator;
        }
        ASSERT_GT(contents.size(), 3 * 64 * 1024);
        const QString path = temporaryFolder() + QStringLiteral("/large.iso");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        QString error;
        const auto records = readMarcFile(path, &error);
        ASSERT_EQ(records.size(), written.size());
        // Comparing against written, which still has its terminators, requires each line's record
        // to come back with 0x1D restored.
        EXPECT_EQ(records, written);
    }
}

// A file's records are found once and read again from their places, one at a time or in order;
// a file changed since it was opened is not read as if it were the same.
TEST(MarcFileTest, RecordsAreReadAgainFromTheFileWhereTheyLie) {
    const QByteArray a = record("甲"), b = record("乙"), c = record("丙");
    auto noTerminator = [](QByteArray r) {
        r.chop(1);
        return r;
    };
    for (const QByteArray& contents :
         {a + b + c, "  " + a + " \n" + b + c + "\r\n",
          noTerminator(a) + "\r\n" + noTerminator(b) + "\n\n" + noTerminator(c) + "\n"}) {
        const QString path = temporaryFolder() + QStringLiteral("/again.iso");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        MarcRecordFile records;
        QString error;
        ASSERT_TRUE(records.open(path, &error)) << error.toStdString();
        // size() is the number of records found when the file was opened, before any record is
        // read.
        ASSERT_EQ(records.size(), 3);
        EXPECT_EQ(records.record(1), b);
        EXPECT_EQ(records.record(2), c);
        QList<QByteArray> inOrder;
        // read visits the records in file order and is given a callback that returns true each
        // time. It returns true when it gets through them all.
        EXPECT_TRUE(records.read([&](qsizetype, const QByteArray& r) {
            inOrder << r;
            return true;
        }));
        EXPECT_EQ(inOrder, (QList<QByteArray>{a, b, c}));

        // Appending a fourth record after open changes the file. read must then fail with a
        // message saying the file has changed, rather than return the old positions' bytes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(record("丁"));
        file.close();
        EXPECT_FALSE(records.read([](qsizetype, const QByteArray&) { return true; }, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("已经改变"))) << error.toStdString();
    }
}
