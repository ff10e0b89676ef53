/*
 * Dialog that chooses between printing spine labels for the list as shown or for a range of book
 * numbers. Typing in either number box selects the range option. start checks the range with
 * checkNumberRange before it accepts. After the dialog closes, the caller reads isConfirmed and
 * useRange, and rangeRows for a range. Every programmatic showing clears the confirmation flag, so
 * an earlier confirmation cannot carry over to a later run.
 */
#include "SpineLabelRangeDialog.h"

#include "labels/NumberRange.h"
#include "widgets/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace cangshu::report {

SpineLabelRangeDialog::SpineLabelRangeDialog(QWidget* parent)
    : QDialog(parent), m_direct(new QRadioButton(QStringLiteral("直接打印"), this)),
      m_range(new QRadioButton(QStringLiteral("输入编号范围打印"), this)),
      m_from(new QLineEdit(this)), m_to(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("打印书标条码"));
    // The direct option is the starting choice until the user picks the range or types a number.
    m_direct->setChecked(true);
    // Typing a number means the range is wanted.
    connect(m_from, &QLineEdit::textEdited, this, [this] { m_range->setChecked(true); });
    connect(m_to, &QLineEdit::textEdited, this, [this] { m_range->setChecked(true); });
    // Return in the "from" box moves focus on to the "to" box.
    connect(m_from, &QLineEdit::returnPressed, m_to, qOverload<>(&QWidget::setFocus));

    auto* group = new QGroupBox(QStringLiteral("选择打印方式"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(m_direct, 0, 0, 1, 4);
    grid->addWidget(m_range, 1, 0, 1, 4);
    auto* fromLabel = new QLabel(QStringLiteral("从："), group);
    fromLabel->setBuddy(m_from);
    auto* toLabel = new QLabel(QStringLiteral("到："), group);
    toLabel->setBuddy(m_to);
    grid->addWidget(fromLabel, 2, 0);
    grid->addWidget(m_from, 2, 1);
    grid->addWidget(toLabel, 2, 2);
    grid->addWidget(m_to, 2, 3);

    auto* startButton = new QPushButton(QStringLiteral("开始打印"), this);
    auto* cancelButton = new QPushButton(QStringLiteral("取消打印"), this);
    // The start button is the dialog's default button.
    startButton->setDefault(true);
    connect(startButton, &QPushButton::clicked, this, &SpineLabelRangeDialog::start);
    connect(cancelButton, &QPushButton::clicked, this, &SpineLabelRangeDialog::cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(startButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void SpineLabelRangeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only non-spontaneous shows (show or exec called by code) clear the flag; a show sent by the
    // window system leaves it as it was.
    if (!event->spontaneous())
        m_confirmed = false;
}

bool SpineLabelRangeDialog::useRange() const {
    return m_range->isChecked();
}

QString SpineLabelRangeDialog::from() const {
    return m_from->text().trimmed();
}

QString SpineLabelRangeDialog::to() const {
    return m_to->text().trimmed();
}

bool SpineLabelRangeDialog::start() {
    if (useRange()) {
        // Validation reads the raw box text, while from() and to() return it trimmed. On failure
        // the notice is shown, focus goes to the "to" box when the outcome names it and to the
        // "from" box otherwise, and the dialog stays open.
        const Outcome out = checkNumberRange(m_from->text(), m_to->text());
        if (!out.ok) {
            showNotice(this, out.message);
            (out.focus == QLatin1String("to") ? m_to : m_from)->setFocus();
            return false;
        }
    }
    // The flag is set before accept, so it is already true when exec returns.
    m_confirmed = true;
    accept();
    return true;
}

void SpineLabelRangeDialog::cancel() {
    // Cancelling clears the flag even if an earlier start had set it.
    m_confirmed = false;
    reject();
}

QList<QVariantMap> SpineLabelRangeDialog::rangeRows(const Database& db,
                                                    const QStringList& columns) const {
    // Reads the boxes' trimmed text at the moment of the call, not text saved when start ran.
    return booksInNumberRange(db, from(), to(), columns);
}

} // namespace cangshu::report
