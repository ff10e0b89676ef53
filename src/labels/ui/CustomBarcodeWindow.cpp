/*
 * Dialog for the custom barcode list, in three steps: the fields of a series; a count with a
 * generate button above a grid of the stored rows; and a row of buttons to clear, export, design
 * the zdy template or print it. Generating and clearing go through the CustomBarcodes functions
 * and then reload the grid, while design and print read the rows afresh from the database. Errors
 * from the database go through the guarded helpers instead of leaving the slots.
 */
#include "CustomBarcodeWindow.h"

#include "labels/CustomBarcodes.h"
#include "report/ui/ReportDesigner.h"
#include "report/ui/ReportPreviewWindow.h"
#include "widgets/ActionGuard.h"
#include "widgets/DataGrid.h"
#include "widgets/ExportFlow.h"
#include "widgets/Messages.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace cangshu::report {

namespace {
// The template name that both the designer and the preview open.
const QString kTemplate = QStringLiteral("zdy");
}

CustomBarcodeWindow::CustomBarcodeWindow(Database& db, const Home& home, QWidget* parent)
    : QDialog(parent), m_db(db), m_home(home) {
    setWindowTitle(QStringLiteral("自定义条码打印"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto* design = new QGroupBox(QStringLiteral("第一步：设计条码"), this);
    auto* designForm = new QFormLayout(design);
    const auto field = [&](QFormLayout* form, const QString& caption) {
        // Each edit is parented to the widget that holds its form.
        auto* edit = new QLineEdit(form->parentWidget());
        form->addRow(caption, edit);
        // Enter moves on through the fields, as Tab does.
        connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
        return edit;
    };
    m_width = field(designForm, QStringLiteral("条码宽度:"));
    m_start = field(designForm, QStringLiteral("起始数值："));
    m_prefix = field(designForm, QStringLiteral("前置字符："));
    m_suffix = field(designForm, QStringLiteral("后置字符："));
    m_top = field(designForm, QStringLiteral("上方标题："));
    m_bottom = field(designForm, QStringLiteral("下方描述："));

    auto* produce = new QGroupBox(QStringLiteral("第二步：产生条码"), this);
    auto* produceLayout = new QVBoxLayout(produce);
    auto* countRow = new QFormLayout;
    // The count sits in the second step, and Enter in it generates at once.
    m_count = new QLineEdit(produce);
    countRow->addRow(QStringLiteral("产生数量："), m_count);
    auto* generateButton = new QPushButton(QStringLiteral("立即产生"), produce);
    generateButton->setObjectName(QStringLiteral("立即产生"));
    // Without auto-default, Enter in a field does not click a button of the dialog.
    generateButton->setAutoDefault(false);
    // The generate button is first in m_buttons, which is why the print row below skips it with
    // mid(1).
    m_buttons.append(generateButton);
    connect(generateButton, &QPushButton::clicked, this, &CustomBarcodeWindow::generate);
    connect(m_count, &QLineEdit::returnPressed, this, &CustomBarcodeWindow::generate);
    auto* countLine = new QHBoxLayout;
    countLine->addLayout(countRow);
    countLine->addWidget(generateButton);
    countLine->addStretch();
    produceLayout->addLayout(countLine);
    m_grid = new DataGrid(db, produce);
    // The footers show a label under the barcode and a count under the caption.
    m_grid->setColumns(
        {{QStringLiteral("条形码"), QStringLiteral("条形码"), 160, FooterKind::Label},
         {QStringLiteral("上方标题"), QStringLiteral("上方标题"), 200, FooterKind::Count},
         {QStringLiteral("下方描述"), QStringLiteral("下方描述"), 200}});
    produceLayout->addWidget(m_grid, 1);

    auto* printing = new QGroupBox(QStringLiteral("第三步：打印条码"), this);
    auto* printRow = new QHBoxLayout(printing);
    // The buttons appear in the print row in the order they are added here.
    connect(addButton(QStringLiteral("清空数据")), &QPushButton::clicked, this,
            &CustomBarcodeWindow::clear);
    connect(addButton(QStringLiteral("导出数据")), &QPushButton::clicked, this,
            &CustomBarcodeWindow::exportRows);
    connect(addButton(QStringLiteral("打印设计")), &QPushButton::clicked, this,
            &CustomBarcodeWindow::design);
    connect(addButton(QStringLiteral("打印条码")), &QPushButton::clicked, this,
            &CustomBarcodeWindow::print);
    connect(addButton(QStringLiteral("关闭")), &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : m_buttons.mid(1))
        printRow->addWidget(b);
    printRow->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(design);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(produce, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(printing);
    resize(960, 600);
}

QPushButton* CustomBarcodeWindow::addButton(const QString& caption) {
    auto* b = new QPushButton(caption, this);
    // The caption doubles as the object name, and button() finds a button by its text; it returns
    // null when none has that caption.
    b->setObjectName(caption);
    b->setAutoDefault(false);
    m_buttons.append(b);
    return b;
}

QPushButton* CustomBarcodeWindow::button(const QString& caption) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void CustomBarcodeWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows that the program makes reload the list and put the focus on width; system shows,
    // such as restoring a minimized window, do not.
    if (event->spontaneous())
        return;
    relist();
    m_width->setFocus();
}

bool CustomBarcodeWindow::relist() {
    // Sorted by barcode text, the same order barcodeRows uses for printing.
    if (m_grid->load(ListQuery::table(QStringLiteral("barcode"),
                                      QStringLiteral("[条形码],[上方标题],[下方描述]"),
                                      {QStringLiteral("[条形码]")})))
        return true;
    showError(this, m_grid->lastError());
    return false;
}

bool CustomBarcodeWindow::generate() {
    const BarcodeSeries series{m_width->text(),  m_start->text(), m_count->text(), m_prefix->text(),
                               m_suffix->text(), m_top->text(),   m_bottom->text()};
    // The first call never appends to existing rows; only after the operator answers yes is it
    // repeated with appendConfirmed. An empty result ends the call with false.
    std::optional<BarcodeOutcome> out =
        guardedValue(this, [&] { return generateBarcodes(m_db, series, false); });
    if (out && out->reason == Reason::NeedsConfirmation) {
        if (!askYesNo(this, out->message))
            return false;
        out = guardedValue(this, [&] { return generateBarcodes(m_db, series, true); });
    }
    if (!out)
        return false;
    if (!out->ok) {
        showNotice(this, out->message);
        // Any refusal that is not about width or start puts the focus on the count field.
        QLineEdit* focus = out->focus == QLatin1String(kFocusWidth)   ? m_width
                           : out->focus == QLatin1String(kFocusStart) ? m_start
                                                                      : m_count;
        focus->setFocus();
        focus->selectAll();
        return false;
    }
    // Success reloads the grid; a failed reload shows its own error, yet generate still returns
    // true.
    relist();
    return true;
}

bool CustomBarcodeWindow::clear() {
    QString message;
    if (!guarded(this, [&] { message = clearBarcodes(m_db); }))
        return false;
    // The list is reloaded before the success message appears.
    relist();
    showSuccess(this, message);
    return true;
}

void CustomBarcodeWindow::exportRows() {
    // Exports what the grid shows, as an xlsx file.
    exportGrid(this, *m_grid, ExportFormat::Xlsx);
}

void CustomBarcodeWindow::design() {
    guarded(this, [&] {
        // Both design and print take their rows from the table, not from the grid.
        ReportDesigner::design(this, m_home.reportFolder(), kTemplate, barcodeRows(m_db));
    });
}

void CustomBarcodeWindow::print() {
    guarded(this, [&] {
        ReportPreviewWindow::showTemplate(this, m_home.reportFolder(), kTemplate,
                                          barcodeRows(m_db));
    });
}

} // namespace cangshu::report
