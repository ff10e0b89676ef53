/*
 * Runs the scanning dialog of one stocktake. A StocktakeScanner owned by the window does every
 * scan and undo; the window only shows their results. Enter in the barcode field goes to
 * scanEntered, which puts a coloured row on top of the list, writes the answer strip and refreshes
 * the counter from the figures the scanner returns. Ctrl+Z reaches undoLast both through the
 * field's event filter and through a window shortcut. The row to remove is found by the record key
 * stored on its first column. Collector files go through the shared load flow, after which the
 * figures are re-read from the database.
 */
#include "StocktakeScanWindow.h"

#include "CollectorLoadFlow.h"
#include "ScanColours.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// The scan list's columns; the record's key rides on the first.
enum Column { Time, Number, Result, Title, Detail };

// Works on a copy of the font it is given and makes that copy bold at the given point size.
QFont larger(QFont f, int points) {
    f.setPointSize(points);
    f.setBold(true);
    return f;
}

} // namespace

StocktakeScanWindow::StocktakeScanWindow(Database& db, const Home& home,
                                         const StocktakeInfo& stocktake, const QString& workstation,
                                         const QString& operatorName, QWidget* parent)
    : QDialog(parent), m_db(db), m_home(home), m_stocktake(stocktake), m_operator(operatorName),
      m_scanner(std::make_unique<StocktakeScanner>(db, stocktake, workstation, operatorName)),
      m_number(new QLineEdit(this)), m_counter(new QLabel(this)), m_answer(new QLabel(this)),
      m_list(new QTreeWidget(this)) {
    setWindowTitle(u"清点扫描"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(u"清点名称："_s, this), 0, 0);
    head->addWidget(new QLabel(stocktake.name, this), 0, 1);
    head->addWidget(new QLabel(u"清点范围："_s, this), 1, 0);
    auto* scope = new QLabel(stocktake.scope.describe(), this);
    scope->setWordWrap(true);
    head->addWidget(scope, 1, 1);
    head->addWidget(new QLabel(u"工 作 站："_s, this), 2, 0);
    head->addWidget(new QLabel(workstation, this), 2, 1);
    head->setColumnStretch(1, 1);

    auto* field = new QHBoxLayout;
    auto* caption = new QLabel(u"条码(&B)："_s, this);
    caption->setBuddy(m_number);
    caption->setFont(larger(font(), 14));
    m_number->setObjectName(u"number"_s);
    // The field cuts input at kNumberLength characters.
    m_number->setMaxLength(stocktake::kNumberLength);
    m_number->setFont(larger(font(), 16));
    m_number->setMinimumWidth(320);
    m_number->setStyleSheet(u"background-color: rgb(255,255,128)"_s);
    m_counter->setObjectName(u"counter"_s);
    m_counter->setFont(larger(font(), 14));
    field->addWidget(caption);
    field->addWidget(m_number, 1);
    field->addSpacing(24);
    field->addWidget(m_counter);

    m_answer->setObjectName(u"answer"_s);
    m_answer->setFont(larger(font(), 18));
    m_answer->setAlignment(Qt::AlignCenter);
    m_answer->setMinimumHeight(48);
    // Needed so the Window colour that answer() sets is actually painted behind the text.
    m_answer->setAutoFillBackground(true);

    m_list->setObjectName(u"scans"_s);
    m_list->setHeaderLabels({u"时间"_s, u"条码"_s, u"结果"_s, u"名称"_s, u"说明"_s});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setFocusPolicy(Qt::NoFocus); // the field keeps the keyboard
    m_list->header()->resizeSection(Time, 80);
    m_list->header()->resizeSection(Number, 160);
    m_list->header()->resizeSection(Result, 90);
    m_list->header()->resizeSection(Title, 280);

    auto* buttons = new QHBoxLayout;
    // autoDefault is off, so Enter in the field is not taken as a press of a dialog button.
    // TabFocus means a mouse click on a button leaves the keyboard in the field.
    const auto addButton = [&](const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(text);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    addButton(u"撤销(Ctrl+Z)"_s, [this] { undoLast(); });
    addButton(u"导入采集器数据"_s, [this] { loadCollectorFile(); });
    buttons->addStretch();
    // 退出 rejects the dialog. The list window does not read the dialog's result; it relists either
    // way.
    addButton(u"退出"_s, [this] { reject(); });

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(head);
    outer->addLayout(field);
    outer->addWidget(m_answer);
    outer->addWidget(m_list, 1);
    outer->addLayout(buttons);

    connect(m_number, &QLineEdit::returnPressed, this, &StocktakeScanWindow::scanEntered);
    // The field would take Ctrl+Z as its own undo: the scan's undo comes first.
    m_number->installEventFilter(this);
    // The window-wide shortcut still undoes when the field is disabled or has lost focus.
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this, &StocktakeScanWindow::undoLast);

    // The counter starts from the figures in the StocktakeInfo the window was given.
    showFigures(stocktake.counted, stocktake.expected);
    answer(u"请扫描条码"_s, palette().color(QPalette::Window));
    // For a closed stocktake the field is disabled and the strip shows kClosed in grey, replacing
    // the prompt set just before.
    m_number->setEnabled(!stocktake.isClosed());
    if (stocktake.isClosed())
        answer(stocktake::kClosed, scanColour(ScanOutcome::Repeated));
    resize(1000, 680);
}

StocktakeScanWindow::~StocktakeScanWindow() = default;

bool StocktakeScanWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only an undo key press on the field is consumed, so QLineEdit never runs its own text undo.
    // Every other event passes on.
    if (watched == m_number && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo)) {
        undoLast();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void StocktakeScanWindow::showFigures(int counted, int expected) {
    m_counter->setText(u"已清点 %1 / 应清点 %2"_s.arg(counted).arg(expected));
}

void StocktakeScanWindow::answer(const QString& text, const QColor& colour) {
    m_answer->setText(text);
    QPalette p = m_answer->palette();
    p.setColor(QPalette::Window, colour);
    m_answer->setPalette(p);
}

// The field's text goes to the scanner as typed. If the scan throws, the text stays selected for
// another try and nothing else changes.
void StocktakeScanWindow::scanEntered() {
    const QString text = m_number->text();
    const std::optional<ScanResult> scanned =
        guardedValue(this, [&] { return m_scanner->scan(text); });
    if (!scanned) {
        m_number->selectAll();
        return;
    }
    const ScanResult& r = *scanned;
    m_number->clear();
    m_number->setFocus();
    // A refusal clears the field and shows the message in red; no list row or figures change.
    if (!r.ok) {
        // A closed stocktake is said once and closes the field; a slip of the hand only here.
        if (r.reason == Reason::Gone) {
            m_number->setEnabled(false);
            showNotice(this, r.message);
        }
        answer(r.message, scanColour(ScanOutcome::Unknown));
        return;
    }
    const QString outcome = scanOutcomeText(r.result);
    auto* row = new QTreeWidgetItem(
        {m_db.clock().now().time().toString(u"hh:mm:ss"_s), r.number, outcome, r.title, r.detail});
    row->setData(Time, Qt::UserRole, r.record);
    for (int c = Time; c <= Detail; ++c)
        row->setBackground(c, scanColour(r.result));
    // The newest row goes on top. Trimming from the bottom keeps kShownScans rows; for example,
    // the 501st scan deletes the oldest row. Only list rows are deleted here.
    m_list->insertTopLevelItem(0, row);
    while (m_list->topLevelItemCount() > kShownScans)
        delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    // The answer strip shows the barcode, then the outcome, then 《title》 and the detail when they
    // are non-empty, joined by two spaces.
    QStringList said{r.number, outcome};
    if (!r.title.isEmpty())
        said << u"《"_s + r.title + u"》"_s;
    if (!r.detail.isEmpty())
        said << r.detail;
    answer(said.join(u"  "_s), scanColour(r.result));
    showFigures(r.countedTotal, r.expected);
}

// If the undo throws, nothing changes. A refusal is shown in grey.
void StocktakeScanWindow::undoLast() {
    const std::optional<UndoResult> undone =
        guardedValue(this, [this] { return m_scanner->undoLast(); });
    if (!undone)
        return;
    const UndoResult& r = *undone;
    m_number->setFocus();
    if (!r.ok) {
        answer(r.message, scanColour(ScanOutcome::Repeated));
        return;
    }
    // A matching row may already have been trimmed from the list. In that case no row is removed,
    // but the answer and figures are still updated.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->data(Time, Qt::UserRole).toLongLong() == r.record) {
            delete m_list->takeTopLevelItem(i);
            break;
        }
    answer(r.message, palette().color(QPalette::Window));
    showFigures(r.countedTotal, r.expected);
}

// The figures are re-read only when the flow returns true and the stocktake still loads. The
// file's scans are not added to the list. Focus goes back to the field in every case.
void StocktakeScanWindow::loadCollectorFile(const QString& path) {
    if (loadCollectorFileFlow(this, m_db, m_home, m_stocktake, m_scanner->workstation(), m_operator,
                              path)) {
        if (const auto s = loadStocktake(m_db, m_stocktake.id))
            showFigures(s->counted, s->expected);
    }
    m_number->setFocus();
}

} // namespace cangshu
