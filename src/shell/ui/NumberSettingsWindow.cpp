/*
 * Edits the numbering settings for books, periodicals and readers: width, prefix, suffix and
 * counter, held in a 3-by-4 grid of line edits in m_boxes[kind][field]. Each time the dialog is
 * shown it reloads the values from the database, which discards unsaved typing. Saving gathers all
 * twelve boxes and checks them with validateNumberSettings. On a failed check it puts focus on the
 * box the check names; only when the check passes does it write to the database and close.
 */
#include "NumberSettingsWindow.h"

#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace cangshu {

namespace {

// Lets through only what the box accepts, whether typed or pasted.
class SettingValidator : public QValidator {
public:
    SettingValidator(NumberField field, QObject* parent) : QValidator(parent), m_field(field) {}
    // Every character is tested. One the field does not allow, or a tab, carriage return, line
    // feed or backspace, rejects the whole input, so a paste with one bad character is refused
    // entirely. The empty string passes, and Intermediate is never returned.
    State validate(QString& input, int&) const override {
        for (QChar c : input)
            if (!isAllowedNumberSettingChar(m_field, c) || c == u'\t' || c == u'\r' || c == u'\n' ||
                c == u'\b')
                return Invalid;
        return Acceptable;
    }

private:
    NumberField m_field;
};

constexpr NumberKind kKinds[] = {NumberKind::Book, NumberKind::Periodical, NumberKind::Reader};
// This order is the column order of m_boxes and of the labels and names arrays in the constructor,
// so kFields[f] gives the validator the field of box f.
constexpr NumberField kFields[] = {NumberField::Width, NumberField::Prefix, NumberField::Suffix,
                                   NumberField::Counter};

// Book is 0, Periodical 1, and any other value 2, matching the group order in the constructor and
// the array index used in load and save.
int kindIndex(NumberKind k) {
    return k == NumberKind::Book ? 0 : (k == NumberKind::Periodical ? 1 : 2);
}
int fieldIndex(NumberField f) {
    switch (f) {
    case NumberField::Width:
        return 0;
    case NumberField::Prefix:
        return 1;
    case NumberField::Suffix:
        return 2;
    case NumberField::Counter:
        return 3;
    }
    // Reached only for a value outside the four enumerators; it falls back to the width column.
    return 0;
}

} // namespace

NumberSettingsWindow::NumberSettingsWindow(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setWindowTitle(QStringLiteral("设置编号宽度"));
    const QString groups[] = {QStringLiteral("书籍编号"), QStringLiteral("期刊编号"),
                              QStringLiteral("读者编号")};
    const QString labels[] = {QStringLiteral("编号宽度："), QStringLiteral("前置字符："),
                              QStringLiteral("后置字符："), QStringLiteral("编号数值：")};
    const char* names[] = {"width", "prefix", "suffix", "counter"};
    const char* kinds[] = {"book", "periodical", "reader"};

    auto* groupsRow = new QHBoxLayout;
    for (int k = 0; k < 3; ++k) {
        auto* group = new QGroupBox(groups[k], this);
        auto* grid = new QGridLayout(group);
        for (int f = 0; f < 4; ++f) {
            auto* edit = new QLineEdit(group);
            // Each name joins kind and field with an underscore, for example "periodical_suffix".
            edit->setObjectName(QString::fromLatin1(kinds[k]) + u'_' +
                                QString::fromLatin1(names[f]));
            edit->setValidator(new SettingValidator(kFields[f], edit));
            edit->setMinimumWidth(110);
            grid->addWidget(new QLabel(labels[f], group), f, 0);
            grid->addWidget(edit, f, 1);
            m_boxes[k][f] = edit;
        }
        groupsRow->addWidget(group);
    }

    auto* example = new QPushButton(QStringLiteral("举例"), this);
    auto* saveButton = new QPushButton(QStringLiteral("保存"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    // With no auto-default button, pressing Enter in a box does not press 举例, 保存 or 关闭.
    for (QPushButton* b : {example, saveButton, close})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(example);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groupsRow);
    layout->addLayout(buttons);

    // Tab order follows the form: each group top to bottom, then the buttons.
    QWidget* previous = nullptr;
    for (int k = 0; k < 3; ++k)
        for (int f = 0; f < 4; ++f) {
            if (previous)
                setTabOrder(previous, m_boxes[k][f]);
            previous = m_boxes[k][f];
        }
    setTabOrder(previous, example);
    setTabOrder(example, saveButton);
    setTabOrder(saveButton, close);

    connect(example, &QPushButton::clicked, this, &NumberSettingsWindow::showExample);
    connect(saveButton, &QPushButton::clicked, this, &NumberSettingsWindow::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* NumberSettingsWindow::box(NumberKind kind, NumberField field) const {
    return m_boxes[kindIndex(kind)][fieldIndex(field)];
}

void NumberSettingsWindow::load() {
    NumberSettingsInput in;
    // If the load does not complete, in keeps its default-constructed values, and those fill the
    // boxes.
    guarded(this, [&] { in = loadNumberSettings(m_db); });
    for (int k = 0; k < 3; ++k) {
        m_boxes[k][0]->setText(in.width[k]);
        m_boxes[k][1]->setText(in.prefix[k]);
        m_boxes[k][2]->setText(in.suffix[k]);
        m_boxes[k][3]->setText(in.counter[k]);
    }
    // Focus goes to the book width, which is first in tab order.
    m_boxes[0][0]->setFocus();
}

void NumberSettingsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    load();
}

void NumberSettingsWindow::showExample() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("举例"),
                    QStringLiteral("如果编号宽度为６位，前置字符为“A”，后置字符为“Z”\n"
                                   "则书籍编号为【A0001Z】"),
                    QMessageBox::Ok, this);
    box.exec();
}

void NumberSettingsWindow::save() {
    NumberSettingsInput in;
    for (int k = 0; k < 3; ++k) {
        in.width[k] = m_boxes[k][0]->text();
        in.prefix[k] = m_boxes[k][1]->text();
        in.suffix[k] = m_boxes[k][2]->text();
        in.counter[k] = m_boxes[k][3]->text();
    }
    const NumberSettingsCheck check = validateNumberSettings(in);
    if (!check.ok) {
        showNotice(this, check.message);
        // check.kind and check.field go through kindIndex and fieldIndex; a bad reader counter,
        // for example, focuses m_boxes[2][3].
        box(check.kind, check.field)->setFocus();
        return;
    }
    // A failed write leaves the dialog open with the typed values intact.
    if (!guarded(this, [&] { saveNumberSettings(m_db, in); }))
        return;
    showSuccess(this, QStringLiteral("保存成功！"));
    // The dialog closes through accept only after a successful write; 关闭 uses reject instead.
    accept();
}

} // namespace cangshu
