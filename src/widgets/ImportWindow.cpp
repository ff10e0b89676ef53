/*
 * Drives the import dialog: it reads a spreadsheet into m_sheet, lists its header cells, lists the
 * columns of a chosen target table, previews the data rows and then imports them on a background
 * job. SheetModel reads m_sheet through a pointer and never copies it, so every change of the
 * sheet is followed by a model reset. An import needs three things in order: a sheet with columns
 * listed, a table name, and that table actually chosen so that its columns are listed.
 */
#include "ImportWindow.h"

#include "Messages.h"
#include "ProgressWindow.h"
#include "listtools/BackgroundJob.h"
#include "listtools/SpreadsheetImport.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace cangshu {

// The preview: the sheet's data rows with trimmed cells, read only when painted.
class SheetModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The reset makes the views re-read everything; with withRows false only the column headers
    // show, and the data rows stay hidden until the preview is asked for.
    void show(const Sheet* sheet, bool withRows) {
        beginResetModel();
        m_sheet = sheet;
        m_withRows = withRows;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // The sheet's first row is its header, so there is one row fewer than the sheet holds, and
        // never fewer than zero.
        return parent.isValid() || !m_sheet || !m_withRows ? 0
                                                           : qMax(0, int(m_sheet->rows.size()) - 1);
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !m_sheet ? 0 : m_sheet->columnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // Adding one to the row skips the header row; value() yields an empty string for a row
        // shorter than the column count.
        return m_sheet->rows.at(index.row() + 1).value(index.column()).trimmed();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return m_sheet ? m_sheet->rowNumber(section + 1) : section + 2;
        return m_sheet && !m_sheet->rows.isEmpty() ? m_sheet->rows.first().value(section).trimmed()
                                                   : QVariant();
    }

private:
    const Sheet* m_sheet = nullptr;
    bool m_withRows = false;
};

ImportWindow::ImportWindow(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_file(new QLineEdit(this)), m_table(new QComboBox(this)),
      m_sheetColumns(new QListWidget(this)), m_tableColumns(new QListWidget(this)),
      m_preview(new QTableView(this)), m_model(new SheetModel(this)) {
    setWindowTitle(QStringLiteral("数据导入"));
    m_table->setEditable(true);
    // The box is editable, but the table's columns are listed only on textActivated, so typing a
    // name alone lists nothing.
    m_table->addItems(importTargets());
    auto* open = new QPushButton(QStringLiteral("打开Excel文件"), this);
    auto* previewButton = new QPushButton(QStringLiteral("预览Excel数据"), this);
    auto* importButton = new QPushButton(QStringLiteral("导入到数据库"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    for (auto* b : {open, previewButton, importButton, close})
        b->setAutoDefault(false);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("要打开的Excel源文件："), this), 0, 0);
    top->addWidget(m_file, 0, 1);
    top->addWidget(open, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("要导入的数据库表："), this), 1, 0);
    top->addWidget(m_table, 1, 1);
    auto* commands = new QHBoxLayout;
    commands->addWidget(previewButton);
    commands->addWidget(importButton);
    commands->addWidget(close);
    top->addLayout(commands, 1, 2);
    top->setColumnStretch(1, 1);

    m_preview->setModel(m_model);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->horizontalHeader()->setDefaultSectionSize(100);
    auto column = [this](const QString& caption, QWidget* content) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(caption, this));
        box->addWidget(content, 1);
        return box;
    };
    auto* lists = new QHBoxLayout;
    lists->addLayout(column(QStringLiteral("打开的Excel文件列名"), m_sheetColumns), 1);
    lists->addLayout(column(QStringLiteral("要导入的数据表字段名"), m_tableColumns), 1);
    lists->addLayout(column(QStringLiteral("Excel数据预览"), m_preview), 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);

    connect(open, &QPushButton::clicked, this, &ImportWindow::browse);
    connect(previewButton, &QPushButton::clicked, this, &ImportWindow::preview);
    connect(importButton, &QPushButton::clicked, this, &ImportWindow::importRows);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_table, &QComboBox::textActivated, this, &ImportWindow::chooseTable);
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1200, 700);
}

// The views are destroyed after this object's members: detach the preview from the sheet
// first, so that a last repaint never reads a freed sheet.
ImportWindow::~ImportWindow() {
    m_model->show(nullptr, false);
}

void ImportWindow::showEvent(QShowEvent* event) {
    // Every showing starts blank: no sheet, no listed columns, no file name, no table, and no
    // remembered open error.
    QDialog::showEvent(event);
    m_openTable.clear();
    m_openError.clear();
    m_sheet = Sheet();
    m_sheetColumns->clear();
    m_tableColumns->clear();
    m_file->clear();
    m_table->setCurrentIndex(-1);
    m_table->setEditText(QString());
}

void ImportWindow::browse() {
    const QString file = QFileDialog::getOpenFileName(
        this, {}, {}, QStringLiteral("Excel(*.xls *.xlsx *.XLS *.XLSX)"));
    if (!file.isEmpty())
        openFile(file);
}

bool ImportWindow::openFile(const QString& file) {
    // The file name is shown and the old columns are cleared before reading, so a failed read
    // leaves the attempted name with no columns, and its error is kept for noFileMessage().
    m_sheetColumns->clear();
    m_file->setText(file);
    Sheet sheet;
    QString error;
    m_openError.clear();
    if (!readSpreadsheet(file, &sheet, &error)) {
        m_sheet = Sheet();
        m_openError = error;
        showError(this, error);
        return false;
    }
    // After the move the model is pointed at m_sheet again and reset, with its rows hidden.
    m_sheet = std::move(sheet);
    m_model->show(&m_sheet, false);
    // An empty sheet lists no columns, so preview and import then both report that no file is
    // open.
    if (!m_sheet.rows.isEmpty())
        for (const QString& name : m_sheet.rows.first())
            m_sheetColumns->addItem(name.trimmed());
    return true;
}

QString ImportWindow::noFileMessage() const {
    // The file the operator tried may have failed to open: repeat why.
    return m_openError.isEmpty() ? kImportNoFileMessage
                                 : kImportNoFileMessage + u'\n' + m_openError;
}

void ImportWindow::chooseTable(const QString& table) {
    // Any name outside importTargets() leaves both the list and m_openTable empty, so importRows()
    // then stops without a message.
    m_openTable.clear();
    m_tableColumns->clear();
    if (!importTargets().contains(table))
        return;
    for (const QString& column : m_db.columns(table))
        m_tableColumns->addItem(column.trimmed());
    m_openTable = table;
}

bool ImportWindow::preview() {
    // The listed sheet columns are what show that a readable file is open.
    if (m_sheetColumns->count() == 0) {
        showNotice(this, noFileMessage());
        m_file->setFocus();
        return false;
    }
    m_model->show(&m_sheet, true);
    return true;
}

bool ImportWindow::importRows() {
    if (m_sheetColumns->count() == 0) {
        showNotice(this, noFileMessage());
        m_file->setFocus();
        return false;
    }
    if (m_table->currentText().trimmed().isEmpty()) {
        showNotice(this, kImportNoTableMessage);
        m_table->setFocus();
        return false;
    }
    // Returns false without a message when the text was typed or changed after a table was chosen,
    // because the listed columns would not belong to it.
    if (m_openTable.isEmpty() || m_openTable != m_table->currentText())
        return false;
    // The rows go in on a background job with its own connection; the window keeps painting.
    ImportOutcome out;
    {
        ProgressWindow progress(this);
        progress.setCancellable(true);
        progress.start(QStringLiteral("系统正在导入到数据库......"));
        BackgroundJob job(
            m_db, [&out, sheet = m_sheet, table = m_openTable](Database& db, ProgressSink& sink) {
                out = importSheet(db, sheet, table, &sink);
                return out.ok ? Outcome::done(out.message) : Outcome::refused(out.message);
            });
        const Outcome done = [&] {
            // The waiting state lasts only while the job runs.
            WaitingCommands waiting(this);
            return job.run(&progress);
        }();
        // The job failed while importSheet's outcome still said ok, so the failure came from the
        // job itself; it is reported as the general import error, with the job's message as
        // detail.
        if (!done.ok && out.ok) {
            out = ImportOutcome();
            out.refuse(kImportErrorMessage, Reason::DatabaseFailed);
            out.detail = done.message;
        }
        // The progress window is finished and goes out of scope before any message box opens.
        progress.finish();
    }
    if (!out.ok) {
        QString text = out.message;
        // A positive failingRow names the spreadsheet row with its detail; otherwise only a
        // non-empty detail is added.
        if (out.failingRow > 0)
            text += QStringLiteral("\n\nExcel第%1行：%2").arg(out.failingRow).arg(out.detail);
        else if (!out.detail.isEmpty())
            text += QStringLiteral("\n\n") + out.detail;
        showNotice(this, text);
        return false;
    }
    showSuccess(this, importSummary(out));
    return true;
}

} // namespace cangshu
