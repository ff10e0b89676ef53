/*
 * Drives a DistributionDesk from a keyboard-first form. Enter in each box moves to the next: the
 * reader number is looked up to fill name and type, then come quantity and the book number, whose
 * Enter adds the book to the desk's pending list. A book the desk cannot settle on opens
 * ItemChooser over the candidate IDs. The tree only mirrors m_desk.pending() and is rebuilt after
 * each change. 发放【F5】 commits the whole list with the recipient in one call, and clearWindow
 * resets the desk and every box except the quantity.
 */
#include "DistributionDialog.h"

#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/PickList.h"
#include "widgets/ProgressWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cangshu {

namespace {

// Object names let focusOn find a box from the field name an Outcome carries in focus.
QLineEdit* box(QWidget* parent, const QString& name) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    return b;
}

} // namespace

DistributionDialog::DistributionDialog(Database& db, QWidget* parent)
    : CirculationFrame(QStringLiteral("书籍发放"), parent), m_db(db), m_desk(db),
      m_reader(box(this, distributionFocus::reader)), m_name(box(this, distributionFocus::name)),
      m_type(box(this, QStringLiteral("type"))), m_quantity(box(this, distributionFocus::quantity)),
      m_book(box(this, distributionFocus::bookNumber)), m_list(new QTreeWidget(this)) {
    // The frame's toolbar is hidden; this window's actions are the commands added below.
    toolBar()->hide();

    auto* who = new QGroupBox(QStringLiteral("发放人信息"), this);
    auto* whoGrid = new QGridLayout(who);
    auto* pickReaderButton = new QToolButton(who);
    pickReaderButton->setObjectName(QStringLiteral("pickReader"));
    pickReaderButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    whoGrid->addWidget(new QLabel(QStringLiteral("读者编号"), who), 0, 0);
    whoGrid->addWidget(m_reader, 0, 1);
    whoGrid->addWidget(pickReaderButton, 0, 2);
    whoGrid->addWidget(new QLabel(QStringLiteral("读者名称"), who), 0, 3);
    whoGrid->addWidget(m_name, 0, 4);
    whoGrid->addWidget(new QLabel(QStringLiteral("读者类型"), who), 0, 5);
    whoGrid->addWidget(m_type, 0, 6);

    auto* what = new QGroupBox(QStringLiteral("书籍信息"), this);
    auto* whatGrid = new QGridLayout(what);
    m_book->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 128);"));
    auto* pickBookButton = new QPushButton(QStringLiteral("高级查询(&E)"), what);
    pickBookButton->setObjectName(QStringLiteral("pickBook"));
    pickBookButton->setAutoDefault(false);
    whatGrid->addWidget(new QLabel(QStringLiteral("发放数量："), what), 0, 0);
    whatGrid->addWidget(m_quantity, 0, 1);
    whatGrid->addWidget(new QLabel(QStringLiteral("书籍编号"), what), 0, 2);
    whatGrid->addWidget(m_book, 0, 3);
    whatGrid->addWidget(pickBookButton, 0, 4);

    m_list->setHeaderLabels({QStringLiteral("书籍编号"), QStringLiteral("书籍名称"),
                             QStringLiteral("发放数量"), QStringLiteral("书籍类型"),
                             QStringLiteral("书籍价格"), QStringLiteral("出版社"),
                             QStringLiteral("ID")});
    // The hidden ID column keeps each pending row's ID with the row.
    m_list->setColumnHidden(6, true);
    m_list->setRootIsDecorated(false);
    m_list->header()->resizeSection(1, 220);
    m_list->setMinimumSize(720, 220);

    body()->addWidget(who);
    body()->addWidget(what);
    body()->addWidget(m_list, 1);
    addCommand(QStringLiteral("发放【F5】"), [this] { distribute(); });
    addCommand(QStringLiteral("删除【F6】"), [this] { removeSelected(); });
    addCommand(QStringLiteral("清空【F7】"), [this] { clearWindow(); });
    addCommand(QStringLiteral("关闭ESC"), [this] { close(); });

    // Enter advances through the boxes in form order; the reader and book boxes act before moving
    // on.
    connect(m_reader, &QLineEdit::returnPressed, this, &DistributionDialog::lookUpReader);
    connect(m_name, &QLineEdit::returnPressed, this, [this] { m_type->setFocus(); });
    connect(m_type, &QLineEdit::returnPressed, this,
            [this] { focusOn(distributionFocus::quantity, true); });
    connect(m_quantity, &QLineEdit::returnPressed, this, [this] { m_book->setFocus(); });
    connect(m_book, &QLineEdit::returnPressed, this, &DistributionDialog::addBook);
    connect(pickReaderButton, &QToolButton::clicked, this, &DistributionDialog::pickReader);
    connect(pickBookButton, &QPushButton::clicked, this, &DistributionDialog::pickBook);
}

void DistributionDialog::setOperator(const QString& name) {
    setOperatorName(name);
    // The desk keeps its own copy of the operator name, separate from the frame's display.
    m_desk.setOperatorName(name);
}

void DistributionDialog::showEvent(QShowEvent* event) {
    CirculationFrame::showEvent(event);
    // Every showing starts from an empty form and an empty desk.
    clearWindow();
}

void DistributionDialog::focusReaderField() {
    m_reader->setFocus();
}

void DistributionDialog::focusItemField() {
    m_book->setFocus();
}

void DistributionDialog::focusOn(const QString& field, bool selectText) {
    QLineEdit* target = findChild<QLineEdit*>(field);
    if (!target)
        return;
    target->setFocus();
    if (selectText)
        target->selectAll();
}

void DistributionDialog::clearWindow() {
    refreshClock();
    setOperatorName(operatorName());
    for (QLineEdit* b : {m_reader, m_name, m_type, m_book})
        b->clear();
    // The quantity stays for the next recipient.
    m_desk.clear();
    refreshList();
    m_reader->setFocus();
}

void DistributionDialog::lookUpReader() {
    // An empty result, from a failed lookup, ends here without touching any box.
    const auto r = guardedValue(this, [&] { return m_desk.lookUpReader(m_reader->text()); });
    if (!r)
        return;
    if (!r->outcome.ok) {
        showNotice(this, r->outcome.message);
        focusOn(r->outcome.focus, false);
        return;
    }
    // A valid outcome may carry no reader, as with a recipient typed by hand; the name and type
    // boxes are then left for typing.
    if (r->reader) {
        m_name->setText(r->reader->name);
        m_type->setText(r->reader->type);
    }
    // The desk's outcome decides the next field. Its text is selected only when that field is the
    // quantity box, ready to be overtyped.
    focusOn(r->outcome.focus, r->outcome.focus == distributionFocus::quantity);
}

void DistributionDialog::pickReader() {
    // A pick fills the box and runs the same lookup as Enter.
    if (const std::optional<QString> chosen = PickList::pick(m_db, readerPickList(), m_reader)) {
        m_reader->setText(*chosen);
        lookUpReader();
    }
}

void DistributionDialog::addBook() {
    guarded(this, [&] {
        DistributionDesk::AddResult r = m_desk.addBook(m_quantity->text(), m_book->text());
        // A non-empty candidate list means the desk could not settle on one item. The user picks
        // one by ID, and cancelling leaves the pending list unchanged.
        if (!r.candidates.isEmpty()) {
            QList<qint64> ids;
            for (const QVariantMap& c : std::as_const(r.candidates))
                ids << c.value(QStringLiteral("ID")).toLongLong();
            // Distribution hands out books.
            const ItemKind& books = ItemKind::books();
            const std::optional<qint64> chosen =
                ItemChooser::pick(m_db, books.itemTable, itemChooserColumns(books), ids, m_book);
            if (!chosen)
                return;
            // The chosen ID is added with the quantity text read from the box again.
            r = m_desk.addChosen(m_quantity->text(), *chosen);
        }
        afterAdd(r);
    });
}

void DistributionDialog::afterAdd(const DistributionDesk::AddResult& r) {
    if (!r.outcome.ok) {
        showNotice(this, r.outcome.message);
        // A bad quantity or an unknown number is selected for retyping.
        focusOn(r.outcome.focus, r.outcome.focus == distributionFocus::quantity ||
                                     r.outcome.reason == Reason::NotFound);
        return;
    }
    // On success the list is rebuilt, the book box emptied, and the quantity text selected, ready
    // for the next book.
    refreshList();
    m_book->clear();
    focusOn(distributionFocus::quantity, true);
}

void DistributionDialog::pickBook() {
    // Behaves like Enter in the book box: the picked number goes through addBook.
    if (const std::optional<QString> chosen =
            PickList::pick(m_db, *itemPickList(ItemKind::books()), m_book)) {
        m_book->setText(*chosen);
        addBook();
    }
}

void DistributionDialog::refreshList() {
    // Rebuilt whole from the desk, so row order matches the desk's and a row's index is its
    // position there, which removeSelected relies on.
    m_list->clear();
    for (const PendingDistribution& p : m_desk.pending())
        m_list->addTopLevelItem(
            new QTreeWidgetItem({p.number, p.title, QString::number(p.quantity), p.category,
                                 p.price, p.publisher, QString::number(p.id)}));
}

void DistributionDialog::removeSelected() {
    // With no current item the index is -1, so nothing is removed.
    const int at = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (at < 0)
        return;
    m_desk.remove(at);
    refreshList();
}

bool DistributionDialog::distribute() {
    // An empty list is refused before the confirmation is asked, and focus goes to the book box.
    if (m_desk.pending().isEmpty()) {
        showNotice(this, QStringLiteral("请输入书籍信息！"));
        m_book->setFocus();
        return false;
    }
    if (!askYesNo(this, QStringLiteral("是否确定书籍发放？"), QStringLiteral("提示")))
        return false;
    ProgressWindow progress(this);
    progress.start(QStringLiteral("系统正在进行书籍发放,请稍后......"));
    Outcome o;
    try {
        // The recipient is the trimmed reader number, with the name and type boxes as typed.
        o = m_desk.commit({m_reader->text().trimmed(), m_name->text(), m_type->text()});
    } catch (const DatabaseError& e) {
        // The progress window is finished on both paths before any message is shown.
        progress.finish();
        // Nothing was written; the list stays for another try.
        showError(this, e.message());
        return false;
    }
    progress.finish();
    if (!o.ok) {
        showNotice(this, o.message);
        focusOn(o.focus, false);
        return false;
    }
    showSuccess(this, o.message);
    // A successful commit clears the desk and the form for the next recipient; the quantity box
    // keeps its value.
    clearWindow();
    return true;
}

} // namespace cangshu
