/*
 * Builds a modal editor for one reader type: a name field, twelve numeric rule fields filled from
 * the stored type and laid out two per row, and a yes/no combo for the unlimited flag. Each line
 * edit is kept in m_fields under its column name. save() walks that map to rebuild a value map and
 * passes it, with the original name, to saveReaderType. Money fields are told apart at save time
 * by their double validator. A failed save keeps the dialog open with focus on the name; a
 * successful one records the saved name and accepts.
 */
#include "ReaderTypeEditor.h"

#include "core/Money.h"
#include "readers/ReaderTypes.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

namespace {

// One editable rule: the column it is stored under, its on-screen label, and the unit shown after
// the field. The unit also decides whether the field holds money (see isMoney).
struct Rule {
    const char16_t* column;
    const char16_t* label;
    const char16_t* unit;
    bool blue; // the book loan and renewal rules stand out
};

// In screen order: book rules, periodical rules, rents and fines.
const Rule rules[] = {
    {u"书籍借出册数", u"书籍借出册数：", u"册", true},
    {u"书籍借出天数", u"书籍借出天数：", u"天", true},
    {u"书籍续借次数", u"书籍续借次数：", u"次", true},
    {u"书籍续借天数", u"书籍续借天数：", u"天", true},
    {u"杂志借出册数", u"期刊借出册数：", u"册", false},
    {u"杂志借出天数", u"期刊借出天数：", u"天", false},
    {u"期刊续借次数", u"期刊续借次数：", u"次", false},
    {u"期刊续借天数", u"期刊续借天数：", u"天", false},
    {u"书籍每日租金", u"书籍每日租金：", u"元/天", false},
    {u"书籍超期罚款", u"书籍超期罚款：", u"元/天", false},
    {u"期刊每日租金", u"期刊每日租金：", u"元/天", false},
    {u"期刊超期罚款", u"期刊超期罚款：", u"元/天", false},
};

// The keyboard order of the fields after the name.
const char16_t* const tabOrder[] = {
    u"书籍借出册数", u"书籍借出天数", u"杂志借出册数", u"杂志借出天数", u"无限制",
    u"书籍每日租金", u"书籍超期罚款", u"期刊每日租金", u"期刊超期罚款", u"书籍续借次数",
    u"书籍续借天数", u"期刊续借次数", u"期刊续借天数"};

// Only the per-day money unit marks a money field; the units '册', '天' and '次' get integer fields.
bool isMoney(const QString& unit) {
    return unit == QStringLiteral("元/天");
}

} // namespace

ReaderTypeEditor::ReaderTypeEditor(Database& db, const QString& name, QWidget* parent)
    : QDialog(parent), m_db(db), m_original(name), m_unlimited(new QComboBox(this)) {
    // A title bar without the system close, minimize or maximize buttons, so the dialog is left
    // through Save or Cancel.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // Columns missing from this map read as invalid QVariants, which the branches below turn into
    // their defaults.
    const QVariantMap values = readerTypeValues(db, name);

    auto* grid = new QGridLayout;
    const QString blue = QStringLiteral("color: blue;");
    auto* nameEdit = new QLineEdit(name, this);
    nameEdit->setStyleSheet(QStringLiteral("background-color: #ffffe0;"));
    // Stored under '类型名称', the one key that save() keeps as plain text instead of a number.
    m_fields.insert(QStringLiteral("类型名称"), nameEdit);
    grid->addWidget(new QLabel(QStringLiteral("读者类型名称："), this), 0, 0);
    grid->addWidget(nameEdit, 0, 1, 1, 4);

    int i = 0;
    for (const Rule& r : rules) {
        const QString column = QString::fromUtf16(r.column);
        const QString unit = QString::fromUtf16(r.unit);
        auto* label = new QLabel(QString::fromUtf16(r.label), this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(column);
        if (isMoney(unit)) {
            // Money values are shown through Money's own formatting. Non-money fields never get a
            // QDoubleValidator, and save() relies on that to tell the two kinds apart.
            edit->setText(Money::fromVariant(values.value(column)).toString());
            edit->setValidator(new QDoubleValidator(0, 1e6, 2, edit));
        } else {
            const QVariant v = values.value(column);
            // A null or missing value shows as '0'; anything else is shown as an integer.
            edit->setText(v.isNull() ? QStringLiteral("0") : QString::number(v.toInt()));
            edit->setValidator(new QIntValidator(0, 100000, edit));
        }
        if (r.blue)
            label->setStyleSheet(blue);
        m_fields.insert(column, edit);
        // Two rules per row, each taking three columns (label, edit, unit). For example, i = 5
        // gives row 1 + 5/2 = 3 and col 3, so the label goes in column 3, the edit in 4 and the
        // unit in 5.
        const int row = 1 + i / 2;
        const int col = (i % 2) * 3;
        grid->addWidget(label, row, col);
        grid->addWidget(edit, row, col + 1);
        grid->addWidget(new QLabel(unit, this), row, col + 2);
        ++i;
    }
    auto* unlimitedLabel = new QLabel(QStringLiteral("无借阅天数限制："), this);
    unlimitedLabel->setStyleSheet(blue);
    m_unlimited->addItems({QStringLiteral("否"), QStringLiteral("是")});
    // Only a stored value of exactly '是' selects yes. A missing value, a null value or any other
    // text gives '否'.
    m_unlimited->setCurrentText(values.value(QStringLiteral("无限制")).toString() ==
                                        QStringLiteral("是")
                                    ? QStringLiteral("是")
                                    : QStringLiteral("否"));
    // With twelve rules i ends at 12, so lastRow = 1 + 13/2 = 7, the row just under the last pair
    // (rows 1–6). An odd count such as 11 also gives row 7.
    const int lastRow = 1 + (i + 1) / 2;
    grid->addWidget(unlimitedLabel, lastRow, 0);
    grid->addWidget(m_unlimited, lastRow, 1);

    auto* save = new QPushButton(QStringLiteral("保存(&S)"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    // Without auto-default, pressing Enter in a field does not press Save or Cancel.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &ReaderTypeEditor::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Chains focus from the name through tabOrder, then to Save and Cancel. This differs from the
    // grid's two-column screen order.
    QWidget* previous = nameEdit;
    for (const char16_t* c : tabOrder) {
        const QString column = QString::fromUtf16(c);
        // '无限制' has no line edit in m_fields; it stands for the combo box.
        QWidget* next = column == QStringLiteral("无限制") ? static_cast<QWidget*>(m_unlimited)
                                                           : m_fields.value(column);
        setTabOrder(previous, next);
        previous = next;
    }
    setTabOrder(previous, save);
    setTabOrder(save, cancel);
    nameEdit->setFocus();
}

// Returns true only when the type was stored and the dialog accepted. Text that fails to parse
// still goes in: bad money falls back to a default Money(), and a failed toInt gives 0.
bool ReaderTypeEditor::save() {
    QVariantMap values;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QString text = it.value()->text().trimmed();
        if (it.key() == QStringLiteral("类型名称"))
            values.insert(it.key(), text);
        else if (qobject_cast<const QDoubleValidator*>(it.value()->validator()))
            values.insert(it.key(), Money::parse(text).value_or(Money()).toVariant());
        else
            values.insert(it.key(), text.toInt());
    }
    values.insert(QStringLiteral("无限制"), m_unlimited->currentText());
    const std::optional<Outcome> saved =
        guardedValue(this, [&] { return saveReaderType(m_db, m_original, values); });
    // No outcome means the guard intercepted the call; the dialog stays open and nothing is
    // recorded.
    if (!saved)
        return false;
    const Outcome& o = *saved;
    if (!o.ok) {
        showNotice(this, o.message);
        m_fields.value(QStringLiteral("类型名称"))->setFocus();
        return false;
    }
    // Taken from the submitted values, so the caller can reselect a type even after it was
    // renamed.
    m_savedName = values.value(QStringLiteral("类型名称")).toString();
    accept();
    return true;
}

} // namespace cangshu
