/*
 * Loads every shipped template and checks the label templates. Only lines and boxes may overlap
 * other items. Every item must stay inside the label. Each text must fit its box at 600 dpi once
 * it is expanded against sample rows, and each barcode must encode with a module at least
 * kSmallestModule wide. All sample rows must render on one page. Non-label templates are only
 * checked against three expected names. When CANGSHU_PROOF_DIR is set, PDF proofs are also printed
 * there.
 */
#include "SampleRows.h"

#include "report/Barcode.h"
#include "report/PrintJob.h"
#include "report/ReportRenderer.h"
#include "report/TemplateFiles.h"

#include "support/TestDatabase.h"

#include <QDir>
#include <QPdfWriter>

using namespace cangshu::report;

namespace {

// The module width is the item width divided by the encoded modules plus both quiet zones, and it
// must not fall below this.
constexpr double kSmallestModule = 0.25; // mm; below this, ordinary scanners struggle

// Lines and boxes may overlap anything, so the overlap check skips any pair that contains one of
// them.
bool decoration(const ReportItem& item) {
    return item.kind == ElementKind::Line || item.kind == ElementKind::Box;
}

// Normalizing first compares a rectangle with negative width or height by its real edges. The 1e-6
// tolerance lets an item that touches the label edge pass despite floating-point error.
bool inside(const QRectF& label, const QRectF& r) {
    const QRectF n = r.normalized();
    return n.left() >= label.left() - 1e-6 && n.top() >= label.top() - 1e-6 &&
           n.right() <= label.right() + 1e-6 && n.bottom() <= label.bottom() + 1e-6;
}

} // namespace

// Each shipped template, over rows such as the library holds, must print labels whose
// parts stay inside the label, do not overlap, whose texts fit and whose barcodes scan.
TEST(ShippedTemplatesTest, EveryLabelFitsAndEveryBarcodeEncodes) {
    const QStringList names = shippedTemplateNames();
    // The eleven label templates, the rents and fines report, the day's report and the
    // ranking chart.
    ASSERT_EQ(names.size(), 14);
    // The writer serves as the paint device for fittingFont, which measures text at its 600 dpi
    // resolution.
    QPdfWriter device(QDir(cangshu::test::temporaryFolder()).filePath(QStringLiteral("fit.pdf")));
    device.setResolution(600);
    // Converts millimetres to device pixels: 600 / 25.4 ≈ 23.62 px per mm, so a 40 mm wide box
    // becomes about 945 px.
    const double pxPerMm = 600 / 25.4;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const LoadedTemplate loaded = parseTemplate(shippedTemplate(name), name);
        ASSERT_TRUE(loaded) << loaded.error.toStdString();
        const ReportTemplate& tpl = *loaded.tpl;
        // Only label templates carry a label size and label items; the other three are accepted by
        // name and skipped.
        if (!tpl.isLabels()) {
            EXPECT_TRUE(name == QStringLiteral("zujinfakuan") ||
                        name == QStringLiteral("jinrishuju") || name == QStringLiteral("paihang"))
                << name.toStdString();
            continue;
        }
        const QRectF label(QPointF(), tpl.labels->labelSize);
        const QList<ReportItem>& items = tpl.labelItems;
        // Starting j at i + 1 checks each pair once and never compares an item with itself.
        for (int i = 0; i < items.size(); ++i) {
            EXPECT_TRUE(inside(label, items[i].rect)) << "item " << i << " leaves the label";
            for (int j = i + 1; j < items.size(); ++j)
                if (!decoration(items[i]) && !decoration(items[j])) {
                    EXPECT_FALSE(items[i].rect.intersects(items[j].rect))
                        << "items " << i << ", " << j;
                }
        }
        const ReportData data = dataForTemplate(name, samples::forTemplate(name));
        for (const QVariantMap& row : data.rows) {
            for (const ReportItem& item : items) {
                // A '[' still present after expansion means a placeholder found no matching row
                // field or variable.
                const QString text = expandPlaceholders(item.text, row, data.variables);
                EXPECT_FALSE(text.contains(u'['))
                    << "unbound placeholder in " << text.toStdString();
                if (item.kind == ElementKind::Text) {
                    // Only the box size matters for fitting, so the rectangle starts at zero and
                    // is scaled from millimetres to pixels.
                    const QRectF rect(QPointF(), item.rect.size() * pxPerMm);
                    bool fits = false;
                    fittingFont(item, rect, text, &device, &fits);
                    EXPECT_TRUE(fits) << "text cut: " << text.toStdString();
                } else if (item.kind == ElementKind::Barcode) {
                    const EncodedBarcode code = encodeBarcode(item.symbology, text);
                    ASSERT_TRUE(code.ok()) << code.error.toStdString();
                    // For example, a 40 mm barcode of 95 modules with 9 quiet-zone modules on each
                    // side gives 40 / 113 ≈ 0.354 mm, which passes the 0.25 mm limit.
                    const double module =
                        item.rect.width() /
                        (code.modules.size() + 2 * quietZoneModules(item.symbology));
                    EXPECT_GE(module, kSmallestModule) << text.toStdString();
                }
            }
        }
        const ReportRenderer renderer(tpl, data);
        // Every sample row of a label template has to fit on a single page.
        EXPECT_EQ(renderer.pageCount(), 1);
        // Writes the proofs when asked (CANGSHU_PROOF_DIR), for a person to look at.
        const QString proofs = qEnvironmentVariable("CANGSHU_PROOF_DIR");
        if (!proofs.isEmpty()) {
            const PrintOutcome outcome =
                printToPdf(tpl, data, QDir(proofs).filePath(name + ".pdf"));
            EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
            EXPECT_TRUE(outcome.problems.isEmpty());
        }
    }
}
