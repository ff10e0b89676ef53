/*
 * Drives a lending desk's window: the reader panel with the reader's loan limits, one entry field
 * for each search way of the item kind, and the pending list, all over the LendingDesk that
 * setSettings creates. Enter in the reader number, or a pick, leads to lookupReader, which asks
 * the desk to identify the reader and fills in the limits. Enter in an item field leads to
 * addItem, which may ask the operator to choose among matches. The window keeps no lines of its
 * own: after each change refreshList rebuilds the list from the desk. lend commits, and on success
 * it empties the window.
 */
#include "LendWindow.h"

#include "HeldLoansWindow.h"
#include "ReaderPanel.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/PickList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace cangshu {

namespace {
QString objectNameOf(ItemSearch by) {
    // Only the number field is named itemNumber; the other fields take their searchFocus name.
    return by == ItemSearch::ByNumber ? QStringLiteral("itemNumber") : searchFocus(by);
}

} // namespace

LendWindow::LendWindow(Database& db, const ItemKind& kind, DeskSettings settings, QWidget* parent)
    : DeskWindow(kind.desks.lendTitle, db, kind,
                 new ReaderPanel(db, ReaderPanel::NameEntry::Choice), parent),
      m_columns(lendColumns(kind)) {
    m_maxItems = m_reader->addField(QStringLiteral("可借数量"));
    m_loanDays = m_reader->addField(QStringLiteral("可借天数"));
    // Only renewable kinds get this field. Elsewhere m_renewals stays null, and lookupReader skips
    // it.
    if (kind.renewable)
        m_renewals = m_reader->addField(QStringLiteral("允许续借"), QStringLiteral("次"));
    m_onLoan = m_reader->addField(QStringLiteral("已借数量"));
    if (kind.desks.heldLoans)
        connect(m_reader->addButton(QStringLiteral("已借信息")), &QToolButton::clicked, this,
                &LendWindow::showHeldLoans);
    body()->addWidget(m_reader);

    // The item fields in the kind's order, the number first with its picture button.
    auto* items = new QGroupBox(kind.desks.itemGroup, this);
    auto* grid = new QGridLayout(items);
    QWidget* previous = m_reader->numberField();
    for (const DeskSearchField& f : kind.desks.search) {
        auto* edit = new QLineEdit(items);
        edit->setObjectName(objectNameOf(f.by));
        // Each field takes two grid columns, label then entry, so the third field's label is in
        // column 4 and its entry in column 5.
        const int column = int(m_search.size()) * 2;
        grid->addWidget(new QLabel(f.caption, items), 0, column);
        if (f.by == ItemSearch::ByNumber) {
            auto* pick = new QToolButton(items);
            pick->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
            pick->setToolTip(QStringLiteral("选择") + kind.captions.noun);
            pick->setFocusPolicy(Qt::NoFocus);
            connect(pick, &QToolButton::clicked, this, &LendWindow::pickItem);
            auto* row = new QHBoxLayout;
            row->addWidget(edit, 1);
            row->addWidget(pick);
            grid->addLayout(row, 0, column + 1);
        } else {
            grid->addWidget(edit, 0, column + 1);
        }
        // The title entry gets twice the stretch of the other entries.
        grid->setColumnStretch(column + 1, f.by == ItemSearch::ByTitle ? 2 : 1);
        // The tab order runs from the reader number through the item fields in the kind's order.
        setTabOrder(previous, edit);
        previous = edit;
        const ItemSearch by = f.by;
        connect(edit, &QLineEdit::returnPressed, this, [this, by] { addItem(by); });
        m_search.append({f.by, edit});
    }
    body()->addWidget(items);

    m_list = new DeskList(m_columns);
    body()->addWidget(m_list, 1);

    addCommand(QStringLiteral("借阅【F5】"), [this] { lend(); });
    addCommand(QStringLiteral("删除【F6】"), [this] { removeSelected(); });
    addCommand(QStringLiteral("清空【F7】"), [this] { clearWindow(); });
    addCommand(QStringLiteral("关闭ESC"), [this] { close(); });
    addTool(QStyle::SP_DialogApplyButton, QStringLiteral("借阅"), [this] { lend(); });
    addTool(QStyle::SP_TrashIcon, QStringLiteral("删除"), [this] { removeSelected(); });
    addTool(QStyle::SP_DialogResetButton, QStringLiteral("清空"), [this] { clearWindow(); });
    addTool(QStyle::SP_DialogCloseButton, QStringLiteral("关闭"), [this] { close(); });

    connect(m_reader, &ReaderPanel::lookupRequested, this, &LendWindow::lookupReader);
    // Some desks take a name by a click in the list only.
    if (kind.desks.nameByEnter)
        connect(m_reader->nameChoice()->lineEdit(), &QLineEdit::returnPressed, this,
                [this] { m_reader->chooseName(m_reader->nameChoice()->currentText()); });
    // This comes last because setSettings creates the desk and then calls clearWindow, which needs
    // the list, the search fields and the reader panel built above.
    setSettings(std::move(settings));
    resize(1000, 640);
}

QLineEdit* LendWindow::searchField(ItemSearch by) const {
    for (const auto& [b, edit] : m_search)
        if (b == by)
            return edit;
    // Returns null when the kind has no field that searches this way; addItem then does nothing.
    return nullptr;
}

QTreeWidget* LendWindow::pendingList() const {
    return m_list;
}

void LendWindow::prepareToShow() {
    m_reader->reloadNames();
}

void LendWindow::pickItem() {
    // A kind without a pick list has the button add what the field holds.
    const std::optional<PickListSpec> list = itemPickList(m_kind);
    if (!list) {
        addItem(ItemSearch::ByNumber);
        return;
    }
    // A cancelled pick leaves the field and the list as they were.
    if (const std::optional<QString> chosen = PickList::pick(m_db, *list, numberField())) {
        numberField()->setText(*chosen);
        addItem(ItemSearch::ByNumber);
    }
}

QLineEdit* LendWindow::namedField(const QString& name) const {
    // The reader focus name maps to the reader number. Any other name maps to the item field whose
    // searchFocus equals it, or to null, in which case focusNamed does nothing.
    if (name == focus::reader)
        return m_reader->numberField();
    for (const auto& [by, edit] : m_search)
        if (searchFocus(by) == name)
            return edit;
    return nullptr;
}

void LendWindow::focusNamed(const QString& name, bool selectText) {
    QLineEdit* target = namedField(name);
    if (!target)
        return;
    target->setFocus();
    if (selectText)
        target->selectAll();
}

// F2 and F3: what is in the field is selected, so that the next scan replaces it.
void LendWindow::focusReaderField() {
    focusNamed(focus::reader, true);
}

void LendWindow::focusItemField() {
    focusNamed(focus::item, true);
}

void LendWindow::refreshList() {
    // The list is rebuilt from the desk each time, so row i is the desk's pending line i;
    // removeSelected relies on this.
    m_list->clear();
    for (const PendingLoan& p : m_desk->pending())
        m_list->addLine(m_columns, p);
}

// A full reader's item field is emptied for the next reader's scan.
void LendWindow::showRefusal(const Outcome& outcome, bool fromAddition) {
    if (!outcome.message.isEmpty())
        showNotice(this, outcome.message);
    QLineEdit* target = namedField(outcome.focus);
    // If no field matches the outcome's focus name, the refusal falls through to focusNamed, which
    // then does nothing.
    if (fromAddition && outcome.reason == Reason::LimitReached && target) {
        target->clear();
        target->setFocus();
        return;
    }
    focusNamed(outcome.focus, true);
}

void LendWindow::lookupReader() {
    const std::optional<Outcome> found =
        guardedValue(this, [this] { return m_desk->identifyReader(m_reader->number()); });
    // An empty result means the guarded call failed. The failure was reported there, and the
    // window is left unchanged.
    if (!found)
        return;
    // A new or refused reader starts with an empty pending list.
    refreshList();
    // clearReader empties a refused reader's details and limits, because it also clears the fields
    // added to the panel.
    if (!found->ok) {
        m_reader->clearReader();
        showRefusal(*found, false);
        return;
    }
    const Reader& r = *m_desk->reader();
    m_reader->showReader(r);
    const LoanRules& rules = m_desk->rules();
    m_maxItems->setText(QString::number(rules.maxItems));
    m_loanDays->setText(QString::number(rules.loanDays));
    if (m_renewals)
        m_renewals->setText(QString::number(rules.renewals));
    m_onLoan->setText(QString::number(m_desk->onLoan()));
    // The next scan is an item: nothing left over from an earlier one may be prefixed to it.
    numberField()->clear();
    focusNamed(focus::item, false);
}

void LendWindow::afterAdd(const Outcome& outcome, ItemSearch by) {
    if (!outcome.ok) {
        showRefusal(outcome, true);
        return;
    }
    refreshList();
    QLineEdit* field = searchField(by);
    // The number field is emptied unless the kind keeps scanned text. Other fields keep their text
    // selected, so the next typing replaces it.
    if (by == ItemSearch::ByNumber && !m_kind.desks.keepsScannedText)
        field->clear();
    else
        field->selectAll();
    // field is not null here, because addItem returned early when the same search way had no
    // field.
    field->setFocus();
}

void LendWindow::addItem(ItemSearch by) {
    QLineEdit* field = searchField(by);
    if (!field)
        return;
    guarded(this, [&] {
        const LendingDesk::AddResult r = m_desk->addItem(by, field->text());
        // No candidates means the desk settled the addition itself. Otherwise the operator must
        // choose one of the candidates by ID.
        if (r.candidates.isEmpty()) {
            afterAdd(r.outcome, by);
            return;
        }
        QList<qint64> ids;
        for (const ItemRow& item : r.candidates)
            ids << item.id;
        const std::optional<qint64> chosen = ItemChooser::pick(
            m_db, m_kind.itemTable, itemChooserColumns(m_kind), ids, numberField());
        // Closing the chooser adds nothing and leaves focus where it was.
        if (!chosen)
            return;
        afterAdd(m_desk->addChosen(*chosen), by);
    });
}

void LendWindow::lend() {
    const std::optional<Outcome> done = guardedValue(this, [this] { return m_desk->commit(); });
    if (!done)
        return;
    const Outcome& outcome = *done;
    if (!outcome.ok) {
        if (!m_desk->reader()) {
            // The reader failed the checks again at the commit.
            m_reader->clearReader();
            refreshList();
        }
        showRefusal(outcome, false);
        return;
    }
    showSuccess(this, outcome.message);
    // A finished loan empties the desk and the window for the next reader.
    clearWindow();
}

void LendWindow::removeSelected() {
    const QModelIndex current = m_list->currentIndex();
    // Both a current row and a selection are needed, so a current row that the operator deselected
    // is not removed.
    if (!current.isValid() || m_list->selectedItems().isEmpty())
        return;
    m_desk->removePending(current.row());
    refreshList();
}

void LendWindow::clearWindow() {
    m_desk->clear();
    resetReaderArea();
    for (const auto& [by, edit] : m_search)
        edit->clear();
    refreshList();
    m_reader->numberField()->setFocus();
}

void LendWindow::showHeldLoans() {
    const QString number = m_reader->number();
    if (number.isEmpty()) {
        showNotice(this, QStringLiteral("请先输入读者编号！"));
        m_reader->numberField()->setFocus();
        return;
    }
    HeldLoansWindow window(m_db, m_kind, number, this);
    window.exec();
}

} // namespace cangshu
