/*
 * A dialog that opens a MARC file, lists the records that preview under the current mapping, shows
 * the selected record field by field, and imports the preview. The window owns the mappings, the
 * record file and the preview. Its table model holds only pointers to these three and reads each
 * row's values from the file on demand, so every reassignment of them is followed by the model's
 * show() to reset it. Commands go in the order open, preview, import: preview refuses without
 * records, import refuses without preview rows, and both refuse while the mapping carries an
 * error. The import runs as a background job on copies of the window's data.
 */
#include "MarcImportWindow.h"

#include "MarcRecordView.h"
#include "core/Database.h"
#include "listtools/BackgroundJob.h"
#include "marc/MarcFile.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace cangshu {

// The preview rows, read from the file only when painted (the last few kept): a file of
// 100,000 records costs the places of its records, not their values.
class MarcPreviewModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Resets the model and empties the cache, because cached rows are keyed by preview position
    // and would belong to the old preview. Null pointers are allowed and make rowCount and
    // columnCount give 0.
    void show(const QList<MarcMapping>* mappings, const MarcRecordFile* records,
              const MarcPreview* preview) {
        beginResetModel();
        m_mappings = mappings;
        m_records = records;
        m_preview = preview;
        m_values.clear();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !m_preview ? 0 : int(m_preview->rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !m_mappings ? 0 : int(m_mappings->size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // A record that cannot be read yields an empty list, and value() of an out-of-range column
        // gives an empty string, so its cells show blank.
        return values(index.row()).value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        return m_mappings ? m_mappings->value(section).caption : QVariant();
    }

private:
    // Cache lookup first; on a miss the record's bytes are fetched by its file index
    // (rows.at(row)) and parsed again. Once more than 500 rows are held, the whole cache is
    // dropped rather than one entry, so at most 501 lists are kept. An unreadable record's empty
    // list is cached like any other.
    QStringList values(int row) const {
        if (const auto it = m_values.constFind(row); it != m_values.constEnd())
            return *it;
        if (m_values.size() > 500)
            m_values.clear();
        const QStringList v =
            marcPreviewValues(m_records->record(m_preview->rows.at(row)), *m_mappings)
                .value_or(QStringList());
        m_values.insert(row, v);
        return v;
    }

    const QList<MarcMapping>* m_mappings = nullptr;
    const MarcRecordFile* m_records = nullptr;
    const MarcPreview* m_preview = nullptr;
    // Mutable because the const data() fills it while painting.
    mutable QHash<int, QStringList> m_values; // the rows painted last
};

namespace {

// The failures of an import, as many as a message box can show.
QString failureList(const MarcImportOutcome& outcome) {
    // Lists at most 15 failures, numbered from 1 and with the copy's number in brackets when there
    // is one. With 40 failures, 15 lines follow and a last line gives the total of 40.
    constexpr int Shown = 15;
    QStringList lines;
    for (const auto& f : outcome.failures.mid(0, Shown)) {
        QString line = QStringLiteral("第%1条记录").arg(f.record + 1);
        if (!f.number.isEmpty())
            line += QStringLiteral("（%1）").arg(f.number);
        lines << line + QStringLiteral("：") + f.reason;
    }
    if (outcome.failures.size() > Shown)
        lines << QStringLiteral("……（共%1条）").arg(outcome.failures.size());
    return lines.join(u'\n');
}

} // namespace

MarcImportWindow::MarcImportWindow(Database& db, MarcImportTarget target, QWidget* parent)
    : QDialog(parent), m_db(db), m_target(target), m_file(new QLabel(this)),
      m_total(new QLabel(this)), m_previewed(new QLabel(this)), m_state(new QLabel(this)),
      m_previewList(new QTableView(this)), m_model(new MarcPreviewModel(this)),
      m_recordView(new MarcRecordView(this)) {
    // PreCatalogue counts as books here. Only Periodicals leaves m_callNumber and m_toPreCatalogue
    // null, and later code tests them for null.
    const bool books = target != MarcImportTarget::Periodicals;
    setWindowTitle(books ? QStringLiteral("导入图书marc数据") : QStringLiteral("导入期刊Marc数据"));

    auto* group = new QGroupBox(QStringLiteral("Marc数据打开信息"), this);
    m_price = new QCheckBox(books ? QStringLiteral("导入书籍价格") : QStringLiteral("导入期刊价格"),
                            group);
    if (books)
        m_callNumber = new QCheckBox(QStringLiteral("自动获取种次号"), group);
    m_number = new QCheckBox(
        books ? QStringLiteral("书籍自动编号") : QStringLiteral("期刊自动编号"), group);
    for (QCheckBox* box : {m_price, m_callNumber, m_number}) {
        if (box)
            box->setChecked(true);
    }
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* info = new QGridLayout(group);
    info->addWidget(m_total, 0, 0);
    info->addWidget(m_previewed, 0, 1);
    info->addWidget(m_state, 0, 2);
    info->addWidget(m_file, 1, 0, 1, 3);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_price);
    if (m_callNumber)
        boxes->addWidget(m_callNumber);
    boxes->addWidget(m_number);
    boxes->addStretch(1);
    info->addLayout(boxes, 2, 0, 1, 3);
    info->setColumnStretch(2, 1);

    auto* open = new QPushButton(QStringLiteral("打开Marc数据"), this);
    auto* previewButton = new QPushButton(QStringLiteral("预览Marc数据"), this);
    auto* toCatalogue = new QPushButton(QStringLiteral("导入Marc数据到数据库"), this);
    if (books)
        m_toPreCatalogue = new QPushButton(QStringLiteral("导入Marc数据到预编库"), this);
    auto* close = new QPushButton(QStringLiteral("关  闭"), this);
    auto* commands = new QGridLayout;
    commands->addWidget(open, 0, 0);
    commands->addWidget(previewButton, 0, 1);
    commands->addWidget(toCatalogue, 1, 0);
    if (m_toPreCatalogue)
        commands->addWidget(m_toPreCatalogue, 1, 1);
    commands->addWidget(close, 2, 1);
    // No button becomes the dialog's default when it takes focus, so Enter does not fire an open
    // or an import.
    for (QPushButton* b : {open, previewButton, toCatalogue, m_toPreCatalogue, close}) {
        if (b)
            b->setAutoDefault(false);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(group, 1);
    top->addLayout(commands);

    m_previewList->setModel(m_model);
    m_previewList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_previewList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_previewList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_previewList->setAlternatingRowColors(true);
    QPalette cyan = m_previewList->palette();
    cyan.setColor(QPalette::AlternateBase, QColor(233, 251, 254));
    m_previewList->setPalette(cyan);
    // Row height is the font height plus 8 pixels, set once for every row.
    m_previewList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_previewList->setWordWrap(false);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_previewList);
    splitter->addWidget(m_recordView);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);

    connect(open, &QPushButton::clicked, this, &MarcImportWindow::browse);
    connect(previewButton, &QPushButton::clicked, this, &MarcImportWindow::preview);
    connect(toCatalogue, &QPushButton::clicked, this, &MarcImportWindow::importToCatalogue);
    if (m_toPreCatalogue)
        connect(m_toPreCatalogue, &QPushButton::clicked, this,
                &MarcImportWindow::importToPreCatalogue);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The selection model exists only after setModel, so this connection has to follow that call.
    connect(m_previewList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MarcImportWindow::showCurrentRecord);

    setCounts(0, 0);
    m_state->setText(QStringLiteral("状态：未打开！"));
    resize(1200, 700);
    // Opens maximized; the 1200×700 size applies when the window is restored.
    setWindowState(windowState() | Qt::WindowMaximized);
}

MarcImportWindow::~MarcImportWindow() {
    // The dialog's own destructor still repaints the list after our members are gone.
    m_model->show(nullptr, nullptr, nullptr);
}

void MarcImportWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events from the window system, such as restoring from minimized, keep the open file and
    // preview; only a show made by the program resets them.
    if (event->spontaneous())
        return;
    // Each showing starts from the mapping as it stands; the counts start again from 0.
    m_records = MarcRecordFile();
    m_preview = MarcPreview();
    m_file->clear();
    setCounts(0, 0);
    m_state->setText(QStringLiteral("状态：未打开！"));
    loadMappings();
    m_recordView->setRecord(MarcRecord());
}

// A DatabaseError becomes an empty mapping plus its message, and preview and runImport then refuse
// on that message. A width of 0 or less keeps the header's default section width.
void MarcImportWindow::loadMappings() {
    m_mappingError.clear();
    try {
        const MarcMappingLoad load = loadMarcMappings(m_db, m_target);
        m_mappings = load.mappings;
        m_mappingError = load.error;
    } catch (const DatabaseError& e) {
        m_mappings.clear();
        m_mappingError = e.message();
    }
    m_model->show(&m_mappings, &m_records, &m_preview);
    for (qsizetype i = 0; i < m_mappings.size(); ++i) {
        if (m_mappings[i].width > 0)
            m_previewList->horizontalHeader()->resizeSection(int(i), m_mappings[i].width);
    }
    if (!m_mappingError.isEmpty())
        showNotice(this, m_mappingError);
}

void MarcImportWindow::setCounts(qsizetype total, qsizetype previewed) {
    m_total->setText(QStringLiteral("总记录数：%1").arg(total));
    m_previewed->setText(QStringLiteral("预览记录数：%1").arg(previewed));
}

void MarcImportWindow::browse() {
    // A cancelled file dialog gives an empty path, which openFile treats as a failed open after
    // clearing the previous file.
    openFile(QFileDialog::getOpenFileName(this, {}, {}, QStringLiteral("iso (*.iso)")));
}

// The previous file and preview are cleared first, and the state is set to failure before the
// attempt, so every early return leaves "打开失败" showing. The progress window lives in its own block
// so that it closes before any notice appears; the callback receives the number of records found
// so far.
bool MarcImportWindow::openFile(const QString& path) {
    m_records = MarcRecordFile();
    m_preview = MarcPreview();
    m_model->show(&m_mappings, &m_records, &m_preview);
    m_recordView->setRecord(MarcRecord());
    setCounts(0, 0);
    m_file->setText(path);
    m_state->setText(QStringLiteral("状态：打开失败！"));
    if (path.isEmpty())
        return false;
    {
        ProgressWindow progress(this);
        progress.start(QStringLiteral("系统正在为MARC数据换行......"));
        QString error;
        const bool opened = m_records.open(path, &error, [&](qsizetype found) {
            progress.setLabel(QStringLiteral("系统正在为MARC数据换行... %1").arg(found));
        });
        progress.finish();
        if (!opened) {
            showNotice(this, QStringLiteral("无法打开文件【%1】：%2").arg(path, error));
            return false;
        }
    }
    // The total is shown even when it is 0, before the empty file is refused.
    setCounts(m_records.size(), 0);
    if (m_records.isEmpty()) {
        showNotice(this, QStringLiteral("请先打开Marc数据！\n%1：文件中没有Marc记录").arg(path));
        return false;
    }
    m_state->setText(QStringLiteral("状态：打开成功"));
    showSuccess(this, QStringLiteral("Marc数据打开成功！请点击【预览Marc数据】按钮！"));
    return true;
}

// Every record is read again under the current mapping, replacing any earlier preview. Selecting
// the first row afterwards fires currentRowChanged, which fills the record view.
bool MarcImportWindow::preview() {
    if (m_records.isEmpty()) {
        showNotice(this, QStringLiteral("请先打开Marc数据！"));
        return false;
    }
    if (!m_mappingError.isEmpty()) {
        showNotice(this, m_mappingError);
        return false;
    }
    {
        ProgressWindow progress(this);
        progress.start(QStringLiteral("系统正在进行数据分析预览......"));
        m_preview = previewMarcRecords(m_records, m_mappings, &progress);
        progress.finish();
    }
    m_model->show(&m_mappings, &m_records, &m_preview);
    setCounts(m_records.size(), m_preview.rows.size());
    if (!m_preview.rows.isEmpty())
        m_previewList->setCurrentIndex(m_model->index(0, 0));
    return true;
}

void MarcImportWindow::cancelImport() {
    if (m_job)
        m_job->cancel();
}

// m_job points to a job that lives on runImport's stack, so while it runs, closing only asks it to
// cancel and the window stays open until runImport returns.
void MarcImportWindow::reject() {
    if (m_job) {
        m_job->cancel();
        return;
    }
    QDialog::reject();
}

// An invalid current row (−1 after a model reset) or one past the preview clears the record view;
// otherwise the record's bytes are read from the file again and parsed for display.
void MarcImportWindow::showCurrentRecord() {
    const int row = m_previewList->currentIndex().row();
    if (row < 0 || row >= m_preview.rows.size()) {
        m_recordView->setRecord(MarcRecord());
        return;
    }
    m_recordView->setRecord(MarcRecord::fromBytes(m_records.record(m_preview.rows[row])));
}

bool MarcImportWindow::importToCatalogue() {
    return runImport(m_target, QStringLiteral("是否确定导入Marc数据到数据库？"),
                     QStringLiteral("系统正在将Marc数据导入数据库......"));
}

// Refused for every other target; only the Books window has the button.
bool MarcImportWindow::importToPreCatalogue() {
    if (m_target != MarcImportTarget::Books)
        return false;
    return runImport(MarcImportTarget::PreCatalogue,
                     QStringLiteral("是否确定导入Marc数据到预编库？"),
                     QStringLiteral("系统正在将Marc数据导入预编库......"));
}

// Checks run in this order: a preview with rows, the operator's consent, then the mapping error.
// For periodicals m_callNumber is null, so autoCallNumber goes in as false.
bool MarcImportWindow::runImport(MarcImportTarget target, const QString& question,
                                 const QString& progressText) {
    if (m_preview.rows.isEmpty()) {
        // After a preview that kept nothing, say why the first record was refused.
        QString message = QStringLiteral("请先预览Marc数据！");
        if (!m_preview.skipped.isEmpty())
            message += QStringLiteral("\n第%1条记录：%2")
                           .arg(m_preview.skipped.first().record + 1)
                           .arg(m_preview.skipped.first().reason);
        showNotice(this, message);
        return false;
    }
    if (!askYesNo(this, question, QStringLiteral("提示")))
        return false;
    if (!m_mappingError.isEmpty()) {
        showNotice(this, m_mappingError);
        return false;
    }
    MarcImportOptions options;
    options.target = target;
    options.importPrice = m_price->isChecked();
    options.autoCallNumber = m_callNumber && m_callNumber->isChecked();
    options.autoNumber = m_number->isChecked();
    // The import runs on its own connection; the window paints and answers meanwhile.
    MarcImportOutcome outcome;
    {
        ProgressWindow progress(this);
        progress.setCancellable(true);
        progress.start(progressText);
        // The job reads its own copies (shared, not copied) of the preview and the mapping.
        BackgroundJob job(m_db, [&outcome, records = m_records, preview = m_preview,
                                 mappings = m_mappings, options](Database& db, ProgressSink& sink) {
            outcome = importMarcPreview(db, records, preview, mappings, options, &sink);
            return Outcome(outcome);
        });
        // Set only while run is active, so that isImporting, cancelImport and reject see the job,
        // and cleared before the job is destroyed at the end of the block.
        m_job = &job;
        const Outcome done = [&] {
            WaitingCommands waiting(this);
            return job.run(&progress);
        }();
        m_job = nullptr;
        if (!done.ok && outcome.ok) {
            // The job failed before or outside the import (no connection, an engine error).
            outcome = MarcImportOutcome();
            outcome.refuse(done.message, Reason::DatabaseFailed);
        }
        progress.finish();
    }
    // Kept for refusals as well as successes.
    m_lastOutcome = outcome;
    if (!outcome.ok) {
        showNotice(this, outcome.message);
        return false;
    }
    // With nothing failed the import message is shown as a success. When some records failed, the
    // message and up to 15 failures are shown as a notice, and the import still counts as done.
    if (outcome.failures.isEmpty()) {
        showSuccess(this, outcome.message);
        return true;
    }
    showNotice(this, outcome.message + QStringLiteral("\n\n") + failureList(outcome));
    return true;
}

} // namespace cangshu
