/*
 * Checks the XML scanner token by token and the spreadsheet reader's refusal of a malformed sheet.
 * The helper flattens the scanner's tokens into one string so each case is a single comparison.
 * Each case is either a document whose tokens, names and decoded text are expected, or a broken
 * one whose output ends in the error marker.
 */
#include "listtools/XmlScanner.h"
#include "ListTables.h"
#include "listtools/Spreadsheet.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace cangshu;

namespace {

// The scanner's tokens as one line: <name a=v>, </name>, "text"; "!" and the error at the end.
QString tokens(const QByteArray& xml) {
    XmlScanner s(xml);
    QString out;
    // Scanning stops only at EndOfDocument, so any other token kind, an error included, falls to
    // the default branch and ends the string with "!".
    for (auto t = s.next(); t != XmlScanner::EndOfDocument; t = s.next()) {
        switch (t) {
        case XmlScanner::StartElement:
            out += u'<' + QString::fromUtf8(s.name());
            if (s.hasAttribute("a"))
                out += QStringLiteral(" a=") + s.attribute("a");
            out += u'>';
            break;
        case XmlScanner::EndElement:
            out += QStringLiteral("</") + QString::fromUtf8(s.name()) + u'>';
            break;
        case XmlScanner::Text: {
            QString text;
            // appendText fails on an entity it cannot decode, and the case with an unknown named
            // entity expects exactly this marker.
            if (!s.appendText(&text))
                return out + QStringLiteral("!entity");
            out += u'"' + text + u'"';
            break;
        }
        default:
            return out + u'!';
        }
    }
    return out;
}

} // namespace

TEST(XmlScanner, TokensEntitiesAndErrors) {
    struct Case {
        QByteArray xml;
        QString expected;
    };
    // The first three cases show prefixes dropped from names, entities and character references
    // decoded into one text token, CDATA as its own token, and spaces around "=" and before "/>"
    // accepted. The rest end in "!" after the tokens read so far: a mismatched end tag, input
    // ending with elements still open, an unquoted attribute value, an unclosed comment.
    const QList<Case> cases{
        {"<?xml version=\"1.0\"?><!-- c --><x:r a='1 &amp; 2'><c/>t&lt;&#x4E2D;&#25991;</x:r>",
         QStringLiteral("<r a=1 & 2><c></c>\"t<中文\"</r>")},
        {"<t xml:space=\"preserve\">  <![CDATA[a<&b]]></t >",
         QStringLiteral("<t>\"  \"\"a<&b\"</t>")},
        {"<r a = \"中\" ><c\n/></r>", QStringLiteral("<r a=中><c></c></r>")},
        {"<r><c></r>", QStringLiteral("<r><c>!")},
        {"<r><c>", QStringLiteral("<r><c>!")},
        {"<r a=1/>", QStringLiteral("!")},
        {"<r>&nbsp;</r>", QStringLiteral("<r>!entity")},
        {"<r><!-- open", QStringLiteral("<r>!")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokens(c.xml), c.expected) << c.xml.constData();
}

TEST(XlsxReader, BrokenSheetIsRefusedWithAReason) {
    const QString file = test::temporaryFolder() + QStringLiteral("/badsheet.xlsx");
    // The cell is never closed before "</row>", so the sheet's XML is malformed and the read must
    // fail with the fixed message prefix.
    test::writeXlsx(file, "<row r=\"1\"><c r=\"A1\"><v>1</v></row>", {});
    Sheet sheet;
    QString error;
    EXPECT_FALSE(readSpreadsheet(file, &sheet, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Excel文件已损坏"))) << error.toStdString();
}
