/*
 * Dialog that edits the stored system parameters and the card-reader switch in the ini file. Each
 * showing reloads the record into the controls and keeps a copy in m_read. Save copies m_read,
 * overwrites the edited fields and passes the result to saveSystemParameters, so fields without a
 * control keep their loaded values. The kind check boxes rebuild the kind-list text on each click.
 * The card-reader box writes the ini file at once, apart from save. After a refusal, focus moves
 * through m_controls, which is keyed by the field name the outcome reports.
 */
#include "SystemParametersWindow.h"

#include "core/Config.h"
#include "core/TextRoutines.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cangshu {

namespace {

// The kind boxes in the order the list is built from them: caption and column.
const QList<QPair<QString, QString>>& kindBoxes() {
    // Captions and columns are the same except for ISBN, whose column is 标准ISBN. load and
    // rebuildKindList both index this list in step with m_kinds, so the two lists must keep the
    // same order.
    static const QList<QPair<QString, QString>> boxes{
        {QStringLiteral("书籍名称"), QStringLiteral("书籍名称")},
        {QStringLiteral("出版社名"), QStringLiteral("出版社名")},
        {QStringLiteral("作者信息"), QStringLiteral("作者信息")},
        {QStringLiteral("ISBN"), QStringLiteral("标准ISBN")}};
    return boxes;
}

QLineEdit* lineEdit(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

SystemParametersWindow::SystemParametersWindow(Database& db, const Home& home, QWidget* parent)
    : QDialog(parent), m_db(db), m_home(home) {
    setWindowTitle(QStringLiteral("系统参数设置"));

    auto* basic = new QGroupBox(QStringLiteral("基本参数"), this);
    m_cardYears = new QSpinBox(basic);
    m_cardYears->setObjectName(QStringLiteral("cardYears"));
    // 0 shows blank: a missing value is asked for on saving, not replaced unseen.
    m_cardYears->setRange(0, 100);
    m_cardYears->setSpecialValueText(QStringLiteral(" "));
    m_bookFine = lineEdit(QStringLiteral("bookFine"), basic);
    m_periodicalFine = lineEdit(QStringLiteral("periodicalFine"), basic);
    m_pageSize = lineEdit(QStringLiteral("pageSize"), basic);
    m_showOverdue = new QComboBox(basic);
    m_showOverdue->setObjectName(QStringLiteral("showOverdue"));
    m_showOverdue->addItems({QStringLiteral("是"), QStringLiteral("否")});
    m_oneToOne = new QRadioButton(QStringLiteral("一对一"), basic);
    m_oneToMany = new QRadioButton(QStringLiteral("一对多"), basic);
    m_kindList = lineEdit(QStringLiteral("kindList"), basic);
    m_openCard = new QCheckBox(QStringLiteral("启动软件时打开读写卡器"), basic);
    m_openCard->setObjectName(QStringLiteral("openCard"));

    auto* grid = new QGridLayout(basic);
    int row = 0;
    // Each call fills one grid row: the label in column 0, the control in column 1 and an optional
    // unit in column 2. It then advances row, which the rows placed by hand below also use.
    auto addRow = [&](const QString& label, QWidget* control, const QString& unit = {}) {
        grid->addWidget(new QLabel(label, basic), row, 0);
        grid->addWidget(control, row, 1);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit, basic), row, 2);
        ++row;
    };
    addRow(QStringLiteral("读者证有效期："), m_cardYears, QStringLiteral("年"));
    addRow(QStringLiteral("书籍超期罚款："), m_bookFine, QStringLiteral("元/天"));
    addRow(QStringLiteral("期刊超期罚款："), m_periodicalFine, QStringLiteral("元/天"));
    addRow(QStringLiteral("书籍、期刊每页显示记录数量："), m_pageSize);
    addRow(QStringLiteral("软件启动时显示到期超期记录："), m_showOverdue);

    auto* relation = new QWidget(basic);
    auto* relationRow = new QHBoxLayout(relation);
    relationRow->setContentsMargins(0, 0, 0, 0);
    relationRow->addWidget(m_oneToOne);
    relationRow->addWidget(m_oneToMany);
    relationRow->addStretch();
    addRow(QStringLiteral("编号条码与馆藏数量对应关系："), relation);
    // The explanation spans columns 1 and 2 under the relation choices; row++ keeps the later
    // addRow calls below it.
    grid->addWidget(new QLabel(QStringLiteral("一对一：表示一个编号或条码只对应一本书或期刊\n"
                                              "一对多：表示一个编号或条码可对应多本书或期刊"),
                               basic),
                    row++, 1, 1, 2);

    addRow(QStringLiteral("书籍种类条件设置："), m_kindList);
    auto* kinds = new QHBoxLayout;
    for (const auto& [caption, column] : kindBoxes()) {
        auto* box = new QCheckBox(caption, basic);
        // Each box is named kind_ plus its column, for example kind_标准ISBN for the ISBN box.
        box->setObjectName(QStringLiteral("kind_") + column);
        // clicked fires only on user action, not on setChecked, so ticking boxes in load does not
        // rewrite the stored list text.
        connect(box, &QCheckBox::clicked, this, &SystemParametersWindow::rebuildKindList);
        kinds->addWidget(box);
        m_kinds << box;
    }
    kinds->addStretch();
    grid->addLayout(kinds, row++, 1, 1, 2);
    grid->addWidget(m_openCard, row++, 0, 1, 3);

    auto* returns = new QGroupBox(QStringLiteral("还书方式设置："), this);
    m_returnListAll =
        new QRadioButton(QStringLiteral("还书时扫描借书卡后显示出所有已借图书"), returns);
    m_returnByBook = new QRadioButton(QStringLiteral("先扫借书卡，在扫书籍条码"), returns);
    auto* returnRows = new QVBoxLayout(returns);
    returnRows->addWidget(m_returnListAll);
    returnRows->addWidget(m_returnByBook);

    auto* saveButton = new QPushButton(QStringLiteral("保存(&E)"), this);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    for (QPushButton* b : {saveButton, close})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(basic);
    layout->addWidget(returns);
    layout->addLayout(buttons);

    // The keys are the field names an outcome's focus may carry. A name that is not listed gives
    // nullptr through control, and save then leaves the focus where it is.
    m_controls = {
        {QStringLiteral("有效期"), m_cardYears},        {QStringLiteral("书籍罚款"), m_bookFine},
        {QStringLiteral("期刊罚款"), m_periodicalFine}, {QStringLiteral("分页记录"), m_pageSize},
        {QStringLiteral("显示超期"), m_showOverdue},    {QStringLiteral("种类条件"), m_kindList},
        {QStringLiteral("一对一"), m_oneToOne},         {QStringLiteral("还书"), m_returnListAll}};

    // The switch is written on each click, so closing without saving still keeps the change.
    connect(m_openCard, &QCheckBox::clicked, this, &SystemParametersWindow::writeCardReaderSwitch);
    connect(saveButton, &QPushButton::clicked, this, &SystemParametersWindow::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void SystemParametersWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    load();
}

void SystemParametersWindow::load() {
    // If guarded stops the read, m_read keeps its previous contents and the controls below show
    // those.
    guarded(this, [&] { m_read = loadSystemParameters(m_db); });
    // toInt gives 0 for empty or non-numeric text, which the spin box shows blank; setValue clamps
    // anything above 100 to 100.
    m_cardYears->setValue(m_read.cardYears.toInt());
    m_bookFine->setText(m_read.bookFine);
    m_periodicalFine->setText(m_read.periodicalFine);
    m_pageSize->setText(m_read.pageSize);
    // A stored text other than the two choices shows no choice, so that saving asks for one.
    m_showOverdue->setCurrentIndex(m_showOverdue->findText(m_read.showOverdue));
    m_kindList->setText(m_read.kindList);
    // A box is ticked when the list names its column bare or in brackets; for example
    // "书籍名称,[标准ISBN]" ticks the first and last boxes.
    const QStringList named = splitAt(m_read.kindList, u',');
    for (int i = 0; i < m_kinds.size(); ++i) {
        const QString column = kindBoxes().at(i).second;
        m_kinds[i]->setChecked(named.contains(column) || named.contains(u'[' + column + u']'));
    }
    (m_read.oneToOne == 1 ? m_oneToOne : m_oneToMany)->setChecked(true);
    (m_read.returnMode == 0 ? m_returnByBook : m_returnListAll)->setChecked(true);
    // The ini file is read into a Config that starts from the defaults; only its card-reader flag
    // is used here.
    Config config = Config::defaults();
    Config::load(m_home.iniFile(), &config);
    m_openCard->setChecked(config.openCardAtLogin);
    m_bookFine->setFocus();
}

// Rebuilding replaces any text typed by hand. Ticking the first and fourth boxes gives
// "书籍名称,标准ISBN", always in box order whatever the click order.
void SystemParametersWindow::rebuildKindList() {
    QStringList columns;
    for (int i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i]->isChecked())
            columns << kindBoxes().at(i).second;
    m_kindList->setText(columns.join(u','));
}

void SystemParametersWindow::writeCardReaderSwitch(bool on) {
    // A failed write only shows an error; the check box keeps its new state.
    if (!writeIniValue(m_home.iniFile(), QStringLiteral("OpenCard"), QStringLiteral("IsOpenCard"),
                       on))
        showError(this, QStringLiteral("配置文件无法写入：%1").arg(m_home.iniFile()));
}

void SystemParametersWindow::save() {
    SystemParameters p = m_read;
    // A blank spin box (0) saves an empty text, so saveSystemParameters sees the value as missing.
    p.cardYears = m_cardYears->value() > 0 ? QString::number(m_cardYears->value()) : QString();
    p.bookFine = m_bookFine->text();
    p.periodicalFine = m_periodicalFine->text();
    p.pageSize = m_pageSize->text();
    // With no item selected, currentText is empty; load leaves it that way for a stored text that
    // matches neither choice.
    p.showOverdue = m_showOverdue->currentText();
    p.kindList = m_kindList->text();
    p.oneToOne = m_oneToOne->isChecked() ? 1 : 0;
    p.returnMode = m_returnListAll->isChecked() ? 1 : 0;
    Outcome outcome;
    // When guarded returns false, the save ends and the dialog stays open.
    if (!guarded(this, [&] { outcome = saveSystemParameters(m_db, p); }))
        return;
    if (!outcome.ok) {
        showNotice(this, outcome.message);
        if (QWidget* w = control(outcome.focus))
            w->setFocus();
        return;
    }
    if (m_kindListSaved)
        m_kindListSaved(normalizedKindList(m_db, p.kindList));
    showSuccess(this, outcome.message);
    accept();
}

} // namespace cangshu
