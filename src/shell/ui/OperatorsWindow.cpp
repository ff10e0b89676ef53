/*
 * Manages operators: a list of names on the left and, on the right, the selected operator's name,
 * a password box and six rights check boxes. The dialog is either browsing or editing, and
 * setEditing switches between them. While browsing, the list and the add, edit and delete buttons
 * work and the form is read-only. While editing, only the form, save and cancel work. reload
 * re-reads the operators into m_rows and the list, and showCurrent copies the selected row into
 * the form. Saving and deleting both call reload, so the list follows the database.
 */
#include "OperatorsWindow.h"

#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

OperatorsWindow::OperatorsWindow(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setWindowTitle(QStringLiteral("管理员设置"));

    m_list = new QListWidget(this);
    m_list->setMinimumWidth(180);
    m_list->setAlternatingRowColors(true);

    auto* operatorGroup = new QGroupBox(QStringLiteral("管理员"), this);
    m_name = new QLineEdit(operatorGroup);
    m_password = new QLineEdit(operatorGroup);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("不修改请留空"));
    auto* form = new QFormLayout(operatorGroup);
    form->addRow(QStringLiteral("用户名："), m_name);
    form->addRow(QStringLiteral("密码："), m_password);

    auto* rightsGroup = new QGroupBox(QStringLiteral("权限"), this);
    auto* grid = new QGridLayout(rightsGroup);
    const QString captions[] = {QStringLiteral("系统设置"), QStringLiteral("基本操作"),
                                QStringLiteral("系统管理"), QStringLiteral("系统查询"),
                                QStringLiteral("统计分析"), QStringLiteral("报表打印")};
    for (int i = 0; i < 6; ++i) {
        m_rights[i] = new QCheckBox(captions[i], rightsGroup);
        // There are two boxes per row: i / 2 is the row and i % 2 the column. The six rights
        // therefore fill three rows in the order of captions, which showCurrent and
        // rightsFromBoxes also use.
        grid->addWidget(m_rights[i], i / 2, i % 2);
    }

    const QString buttonTexts[] = {
        QStringLiteral("增加管理员(&A)"), QStringLiteral("修改管理员(&E)"),
        QStringLiteral("删除管理员(&D)"), QStringLiteral("退出当前操作(&Q)"),
        QStringLiteral("保存管理员(&B)"), QStringLiteral("取消管理员(&Q)")};
    auto* browseRow = new QHBoxLayout;
    auto* editRow = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(buttonTexts[i], this);
        b->setAutoDefault(false);
        (i < 4 ? browseRow : editRow)->addWidget(b);
        // button() indexes this list by the Button value, so the order of buttonTexts must follow
        // that enum's order as the connections below use it.
        m_buttons << b;
    }
    editRow->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(operatorGroup);
    right->addWidget(rightsGroup);
    right->addLayout(editRow);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_list);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(browseRow);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] {
        // While editing, a row change leaves the typed values in the form.
        if (!m_editing)
            showCurrent();
    });
    connect(button(Button::Add), &QPushButton::clicked, this, &OperatorsWindow::addOperator);
    connect(button(Button::Edit), &QPushButton::clicked, this, &OperatorsWindow::editOperator);
    connect(button(Button::Delete), &QPushButton::clicked, this, &OperatorsWindow::deleteOperator);
    connect(button(Button::Quit), &QPushButton::clicked, this, &QDialog::reject);
    connect(button(Button::Save), &QPushButton::clicked, this, &OperatorsWindow::saveOperator);
    connect(button(Button::Cancel), &QPushButton::clicked, this, &OperatorsWindow::cancelEdit);
    // The dialog starts in browsing mode.
    setEditing(false);
}

QPushButton* OperatorsWindow::button(Button b) const {
    return m_buttons[static_cast<int>(b)];
}

void OperatorsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    reload();
    setEditing(false);
}

void OperatorsWindow::reload() {
    // The current row is kept across the reload; -1 (no selection) becomes 0.
    const int row = qMax(0, m_list->currentRow());
    if (!guarded(this, [&] { m_rows = listOperators(m_db); }))
        m_rows.clear();
    // Signals are blocked so that clearing and refilling the list does not call showCurrent once
    // per change.
    m_list->blockSignals(true);
    m_list->clear();
    for (const OperatorRow& r : m_rows)
        m_list->addItem(r.name);
    m_list->blockSignals(false);
    if (!m_rows.isEmpty())
        m_list->setCurrentRow(qMin(row, int(m_rows.size()) - 1));
    // This is called directly as well, so an empty list, which selects nothing, still clears the
    // form.
    showCurrent();
}

void OperatorsWindow::showCurrent() {
    const int row = m_list->currentRow();
    // An out-of-range row, as with an empty list, gives a default OperatorRow, so the form shows
    // an empty name.
    const OperatorRow r = row >= 0 && row < m_rows.size() ? m_rows[row] : OperatorRow{};
    m_name->setText(r.name);
    // The stored hash is no password to show: an empty box keeps it unless one is typed.
    m_password->clear();
    const bool values[] = {r.rights.systemSettings, r.rights.basicOperations, r.rights.management,
                           r.rights.queries,        r.rights.statistics,      r.rights.printing};
    for (int i = 0; i < 6; ++i)
        m_rights[i]->setChecked(values[i]);
}

Rights OperatorsWindow::rightsFromBoxes() const {
    Rights r;
    r.systemSettings = m_rights[0]->isChecked();
    r.basicOperations = m_rights[1]->isChecked();
    r.management = m_rights[2]->isChecked();
    r.queries = m_rights[3]->isChecked();
    r.statistics = m_rights[4]->isChecked();
    r.printing = m_rights[5]->isChecked();
    return r;
}

void OperatorsWindow::setEditing(bool editing) {
    m_editing = editing;
    m_name->setEnabled(editing);
    m_password->setEnabled(editing);
    for (QCheckBox* c : m_rights)
        c->setEnabled(editing);
    button(Button::Save)->setEnabled(editing);
    button(Button::Cancel)->setEnabled(editing);
    for (Button b : {Button::Add, Button::Edit, Button::Delete})
        this->button(b)->setEnabled(!editing);
    m_list->setEnabled(!editing);
}

void OperatorsWindow::addOperator() {
    // m_original is passed to saveOperator as the name being replaced. Adding leaves it empty,
    // while editOperator sets it to the selected row's name.
    m_original.clear();
    m_name->clear();
    m_password->clear();
    for (QCheckBox* c : m_rights)
        c->setChecked(false);
    setEditing(true);
    m_name->setFocus();
}

void OperatorsWindow::editOperator() {
    const int row = m_list->currentRow();
    // Without a selected row the button does nothing.
    if (row < 0 || row >= m_rows.size())
        return;
    m_original = m_rows[row].name;
    setEditing(true);
    m_name->setFocus();
}

void OperatorsWindow::saveOperator() {
    Outcome o;
    if (!guarded(this, [&] {
            o = cangshu::saveOperator(m_db, m_original, m_name->text(), m_password->text(),
                                      rightsFromBoxes());
        }))
        return; // the row stays in Edit
    if (!o.ok) {
        showNotice(this, o.message);
        (o.focus == QLatin1String("password") ? m_password : m_name)->setFocus();
        return;
    }
    // The name is taken before reload, because reload rewrites the form through showCurrent.
    const QString saved = m_name->text();
    showSuccess(this, o.message);
    setEditing(false);
    reload();
    // The saved operator is selected again by name, since a new or renamed operator may land at
    // another row. With editing off, the selection change shows its values.
    const auto found = m_list->findItems(saved, Qt::MatchExactly);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.first());
}

void OperatorsWindow::cancelEdit() {
    setEditing(false);
    // Discards the typed values by copying the selected row back into the form.
    showCurrent();
}

void OperatorsWindow::deleteOperator() {
    const int row = m_list->currentRow();
    // The last operator is never deleted, and nobody is asked about it.
    if (row < 0 || m_rows.size() <= 1)
        return;
    if (!askYesNo(this, QStringLiteral("是否确定删除当前管理员？")))
        return;
    // The list is reloaded whether or not the delete succeeded. The kept row index then selects
    // the next operator, or the last one if the deleted row was at the end.
    guarded(this, [&] { cangshu::deleteOperator(m_db, m_rows[row].name); });
    reload();
}

} // namespace cangshu
