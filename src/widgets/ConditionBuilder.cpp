/*
 * A dialog that builds a query condition: each term made from a column, comparison, value and
 * relation becomes a row of the term table and of m_termRows, and the condition text is rebuilt
 * from m_termRows. The text stays editable and can be filled from a saved condition; condition()
 * reads whatever it holds, so hand edits are lost when a term is next added or removed. Sort terms
 * are kept apart and joined on by orderedCondition. ValueChooser offers a column's distinct values
 * for the text field, and SavedConditionPicker lists, opens and deletes the conditions saved for
 * the same table list.
 */
#include "ConditionBuilder.h"

#include "ActionGuard.h"
#include "Messages.h"
#include "PickerKeys.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace cangshu {

ConditionBuilder::ConditionBuilder(Database& db, const QString& tableList, QWidget* parent)
    : QDialog(parent), m_db(db), m_tables(tableList) {
    setWindowTitle(QStringLiteral("查询"));
    // Gives the names, kinds and owners of the columns of the table list; the combo boxes and the
    // checks below all use it.
    m_columns = builderColumns(db, tableList);

    m_column = new QComboBox(this);
    m_column->addItems(m_columns.names);
    // Nothing is chosen at first, so the comparison list stays empty until chooseColumn runs.
    m_column->setCurrentIndex(-1);
    m_comparison = new QComboBox(this);
    // Pages are added as 0 text (with the value-list button), 1 number, 2 date; chooseColumn picks
    // them by these indexes.
    m_valueStack = new QStackedWidget(this);
    auto* textPage = new QWidget(this);
    m_text = new QLineEdit(textPage);
    m_valueListButton = new QToolButton(textPage);
    m_valueListButton->setText(QStringLiteral("…"));
    m_valueListButton->setToolTip(QStringLiteral("选择列值"));
    auto* textRow = new QHBoxLayout(textPage);
    textRow->setContentsMargins(0, 0, 0, 0);
    textRow->setSpacing(2);
    textRow->addWidget(m_text, 1);
    textRow->addWidget(m_valueListButton);
    m_number = new QLineEdit(this);
    m_number->setValidator(new QDoubleValidator(m_number));
    // The date field starts at the database's today.
    m_date = new QDateEdit(db.today(), this);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_valueStack->addWidget(textPage);
    m_valueStack->addWidget(m_number);
    m_valueStack->addWidget(m_date);
    m_relation = new QComboBox(this);
    m_relation->addItems({kAnd, kOr});
    auto* add = new QPushButton(QStringLiteral("＋添加条件(&A)"), this);

    auto* termLine = new QGridLayout;
    const QStringList captions{QStringLiteral("查询字段"), QStringLiteral("比较符"),
                               QStringLiteral("值"), QStringLiteral("关系")};
    for (int i = 0; i < captions.size(); ++i)
        termLine->addWidget(new QLabel(captions.at(i), this), 0, i);
    termLine->addWidget(m_column, 1, 0);
    termLine->addWidget(m_comparison, 1, 1);
    termLine->addWidget(m_valueStack, 1, 2);
    termLine->addWidget(m_relation, 1, 3);
    termLine->addWidget(add, 1, 4);
    termLine->setColumnStretch(0, 2);
    termLine->setColumnStretch(2, 3);

    // The hidden fifth column holds each term's SQL; the table only shows terms, and the text is
    // built from m_termRows.
    m_terms = new QTableWidget(0, 5, this);
    m_terms->setHorizontalHeaderLabels(
        {captions.at(0), captions.at(1), captions.at(2), captions.at(3), QString()});
    m_terms->setColumnHidden(4, true);
    m_terms->setToolTip(QStringLiteral("双击删除选中的行"));
    m_terms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_terms->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_terms->verticalHeader()->hide();
    m_terms->horizontalHeader()->setStretchLastSection(true);

    m_conditionText = new QPlainTextEdit(this);
    m_conditionText->setMaximumHeight(90);

    m_sortColumn = new QComboBox(this);
    m_sortColumn->addItems(m_columns.names);
    m_sortColumn->setCurrentIndex(-1);
    m_sortDirection = new QComboBox(this);
    m_sortDirection->addItems({QStringLiteral("升序"), QStringLiteral("降序")});
    auto* addSortButton = new QPushButton(QStringLiteral("添加排序(&P)"), this);
    auto* clearSortButton = new QPushButton(QStringLiteral("删除排序(&O)"), this);
    m_sortList = new QListWidget(this);
    m_sortList->setMaximumHeight(70);
    auto* sortLine = new QHBoxLayout;
    sortLine->addWidget(new QLabel(QStringLiteral("排序字段"), this));
    sortLine->addWidget(m_sortColumn, 2);
    sortLine->addWidget(new QLabel(QStringLiteral("排序方法"), this));
    sortLine->addWidget(m_sortDirection, 1);
    sortLine->addWidget(addSortButton);
    sortLine->addWidget(clearSortButton);

    // Makes the flat, icon-only buttons of the bottom row, their captions given as tooltips.
    auto tool = [this](QStyle::StandardPixmap icon, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        return b;
    };
    auto* ok = tool(QStyle::SP_DialogApplyButton, QStringLiteral("确定"));
    auto* cancel = tool(QStyle::SP_DialogCancelButton, QStringLiteral("取消"));
    auto* save = tool(QStyle::SP_DialogSaveButton, QStringLiteral("保存查询条件"));
    auto* open = tool(QStyle::SP_DialogOpenButton, QStringLiteral("打开查询条件"));
    auto* bottom = new QHBoxLayout;
    for (auto* b : {ok, cancel, save, open})
        bottom->addWidget(b);
    bottom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(termLine);
    layout->addWidget(m_terms, 1);
    layout->addWidget(new QLabel(QStringLiteral("查询条件"), this));
    layout->addWidget(m_conditionText);
    layout->addLayout(sortLine);
    layout->addWidget(m_sortList);
    layout->addLayout(bottom);

    connect(m_column, &QComboBox::currentTextChanged, this, &ConditionBuilder::chooseColumn);
    // Once a comparison is picked, focus goes to the value page showing.
    connect(m_comparison, qOverload<int>(&QComboBox::activated), this,
            [this] { m_valueStack->currentWidget()->setFocus(); });
    connect(add, &QPushButton::clicked, this, &ConditionBuilder::addTerm);
    connect(m_terms, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { removeTerm(row); });
    connect(addSortButton, &QPushButton::clicked, this, &ConditionBuilder::addSort);
    connect(clearSortButton, &QPushButton::clicked, this, &ConditionBuilder::clearSort);
    connect(m_valueListButton, &QToolButton::clicked, this, &ConditionBuilder::pickValue);
    connect(ok, &QToolButton::clicked, this, &ConditionBuilder::confirm);
    // Cleared on cancel so a caller reading it after reject sees false.
    connect(cancel, &QToolButton::clicked, this, [this] {
        m_confirmed = false;
        reject();
    });
    // Called with an empty name, so saveAs asks for one.
    connect(save, &QToolButton::clicked, this, [this] { saveAs(); });
    connect(open, &QToolButton::clicked, this, &ConditionBuilder::openSaved);
    resize(760, 560);
    m_column->setFocus();
}

// Any name missing from the kinds map, the empty one included, counts as text.
ColumnKind ConditionBuilder::currentKind() const {
    return m_columns.kinds.value(m_column->currentText(), ColumnKind::Text);
}

void ConditionBuilder::chooseColumn(const QString& column) {
    // Lets a direct call choose the column; the currentTextChanged this raises re-enters once, and
    // both passes set the same comparisons.
    if (m_column->currentText() != column)
        m_column->setCurrentText(column);
    const ColumnKind kind = currentKind();
    m_comparison->clear();
    // A new column resets the comparison to the first one its kind offers.
    m_comparison->addItems(comparisonsFor(kind));
    m_comparison->setCurrentIndex(0);
    // Number goes to page 1, date to 2, every other kind to the text page.
    m_valueStack->setCurrentIndex(kind == ColumnKind::Number ? 1
                                  : kind == ColumnKind::Date ? 2
                                                             : 0);
}

bool ConditionBuilder::addTerm() {
    // Number columns take the number field's text, every other kind the text field's; the date and
    // the dialect's LIKE operator are passed whatever the kind.
    const TermOutcome t =
        makeTerm(currentKind(), m_column->currentText(), m_comparison->currentText(),
                 currentKind() == ColumnKind::Number ? m_number->text() : m_text->text(),
                 m_date->date(), m_relation->currentText(), m_db.dialect().likeOperator());
    if (!t.ok) {
        // Focus goes where makeTerm's focus names: "column", "comparison", or otherwise the value
        // page showing.
        showNotice(this, t.message);
        if (t.focus == QLatin1String("column"))
            m_column->setFocus();
        else if (t.focus == QLatin1String("comparison"))
            m_comparison->setFocus();
        else
            m_valueStack->currentWidget()->setFocus();
        return false;
    }
    // m_termRows and the table rows stay in step by index; removeTerm removes the same index from
    // both.
    m_termRows << t.term;
    const int row = m_terms->rowCount();
    m_terms->insertRow(row);
    const QStringList cells{t.term.column, t.term.comparison, t.term.value, t.term.relation,
                            t.term.sql};
    for (int c = 0; c < cells.size(); ++c)
        m_terms->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    // Only the values are cleared; column, comparison, relation and date stay for the next term.
    m_text->clear();
    m_number->clear();
    rebuildText();
    m_column->setFocus();
    return true;
}

void ConditionBuilder::removeTerm(int row) {
    // An out-of-range row, such as -1, changes nothing.
    if (row < 0 || row >= m_termRows.size())
        return;
    m_termRows.removeAt(row);
    m_terms->removeRow(row);
    rebuildText();
}

void ConditionBuilder::rebuildText() {
    // Replaces the whole text, dropping any hand edit.
    m_conditionText->setPlainText(joinTerms(m_termRows));
}

QString ConditionBuilder::condition() const {
    return m_conditionText->toPlainText().trimmed();
}

QString ConditionBuilder::orderedCondition() const {
    // The sort terms follow the current text, whether built or typed.
    return cangshu::orderedCondition(condition(), m_sortTerms);
}

bool ConditionBuilder::addSort() {
    const QString column = m_sortColumn->currentText();
    // An empty choice or a name not among the columns is refused.
    if (column.isEmpty() || !m_columns.kinds.contains(column)) {
        showNotice(this, QStringLiteral("请选择要排序的字段！"));
        m_sortColumn->setFocus();
        return false;
    }
    // Direction index 1 is 降序, so true asks for descending; each press appends, so a column may be
    // added twice.
    m_sortTerms << sortTerm(column, m_sortDirection->currentIndex() == 1);
    m_sortList->addItem(m_sortTerms.last());
    return true;
}

void ConditionBuilder::clearSort() {
    m_sortTerms.clear();
    m_sortList->clear();
}

bool ConditionBuilder::confirm() {
    // Only emptiness is checked; the text itself is not checked here.
    if (condition().isEmpty()) {
        showNotice(this, kEmptyCondition);
        m_conditionText->setFocus();
        return false;
    }
    m_confirmed = true;
    accept();
    return true;
}

bool ConditionBuilder::saveAs(QString name) {
    if (condition().isEmpty()) {
        showNotice(this, kEmptyCondition);
        return false;
    }
    // A name passed in skips the prompt; cancelling it or giving an empty name returns false
    // without saving.
    if (name.isEmpty()) {
        bool ok = false;
        name = QInputDialog::getText(this, QStringLiteral("输入"),
                                     QStringLiteral("输入要保存的条件名称：　　　　　"),
                                     QLineEdit::Normal, {}, &ok);
        if (!ok || name.isEmpty())
            return false;
    }
    // A database error is shown by guardedValue and gives no value; a refusal from saveCondition
    // comes back as an Outcome with ok false and its message.
    const std::optional<Outcome> stored =
        guardedValue(this, [&] { return saveCondition(m_db, m_tables, name, condition()); });
    if (!stored)
        return false;
    const Outcome& s = *stored;
    if (!s.ok) {
        showNotice(this, s.message);
        return false;
    }
    showSuccess(this, s.message);
    return true;
}

void ConditionBuilder::openSaved() {
    SavedConditionPicker picker(m_db, m_tables, this);
    picker.exec();
    // Only the text is replaced; the term rows stay, so the next added or removed term rebuilds
    // the text from them.
    if (picker.isChosen())
        m_conditionText->setPlainText(picker.condition());
}

void ConditionBuilder::pickValue() {
    const QString column = m_column->currentText();
    if (column.isEmpty() || !m_columns.kinds.contains(column)) {
        showNotice(this, QStringLiteral("请选择查询字段！"));
        m_column->setFocus();
        return;
    }
    QStringList values;
    // A database failure is shown by guarded and ends the pick; an empty value list opens no
    // chooser.
    if (!guarded(this,
                 [&] { values = distinctValues(m_db, m_columns.owner.value(column), column); }))
        return;
    if (values.isEmpty())
        return;
    ValueChooser chooser(values, this);
    // Places the chooser just below the text field.
    chooser.move(m_text->mapToGlobal(QPoint(0, m_text->height())));
    chooser.exec();
    if (chooser.isChosen())
        m_text->setText(chooser.value());
}

ValueChooser::ValueChooser(const QStringList& values, QWidget* parent)
    : QDialog(parent), m_list(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("选择列值"));
    m_list->addItems(values);
    if (!values.isEmpty())
        m_list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    auto choose = [this] {
        // True only when a row is current, so OK on an empty list accepts with nothing chosen.
        m_chosen = m_list->currentItem() != nullptr;
        accept();
    };
    connect(buttons, &QDialogButtonBox::accepted, this, choose);
    connect(m_list, &QListWidget::itemDoubleClicked, this, choose);
    installPickerKeys(this, m_list, {}, choose);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        m_chosen = false;
        reject();
    });
    resize(260, 320);
}

QString ValueChooser::value() const {
    return m_list->currentItem() ? m_list->currentItem()->text() : QString();
}

SavedConditionPicker::SavedConditionPicker(Database& db, const QString& tableList, QWidget* parent)
    : QDialog(parent), m_db(db), m_tables(tableList), m_list(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("综合查询条件"));
    auto* open = new QPushButton(QStringLiteral("打开"), this);
    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("条件名称"), this));
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(open, &QPushButton::clicked, this, &SavedConditionPicker::openCurrent);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &SavedConditionPicker::openCurrent);
    connect(remove, &QPushButton::clicked, this, &SavedConditionPicker::deleteCurrent);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The saved conditions are read from the database while the dialog is built.
    refresh();
    resize(320, 360);
}

void SavedConditionPicker::refresh() {
    // The list rows follow m_saved's order, so a row number indexes m_saved.
    m_saved = savedConditions(m_db, m_tables);
    m_list->clear();
    for (const SavedCondition& s : m_saved)
        m_list->addItem(s.name);
    if (!m_saved.isEmpty())
        m_list->setCurrentRow(0);
}

bool SavedConditionPicker::openCurrent() {
    const int row = m_list->currentRow();
    // No current row, as on an empty list, opens nothing.
    if (row < 0 || row >= m_saved.size())
        return false;
    m_chosen = true;
    m_condition = m_saved.at(row).condition;
    accept();
    return true;
}

bool SavedConditionPicker::deleteCurrent() {
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_saved.size())
        return false;
    if (!askYesNo(this, QStringLiteral("是否确定删除当前查询条件？"), QStringLiteral("提示")))
        return false;
    // Deletes by name; on success the reload puts the rows and m_saved back in step.
    if (!guarded(this, [&] { deleteSavedCondition(m_db, m_tables, m_saved.at(row).name); }))
        return false;
    refresh();
    return true;
}

} // namespace cangshu
