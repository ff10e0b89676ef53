/*
 * A modal dialog that searches the master catalogue by one criterion at a time and returns the
 * chosen row as values for the edited record. check() makes the criterion boxes behave like radio
 * buttons. search builds SQL from the checked criterion, its text and the fuzzy flag, loads it
 * into the grid, then counts the matches. choose reads the master fields of the current row and
 * converts them into m_chosen before accepting; book rows are converted with the library database.
 */
#include "MasterSearchWindow.h"

#include "widgets/ActionGuard.h"
#include "widgets/DataGrid.h"
#include "widgets/Messages.h"
#include "widgets/PickerKeys.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

MasterSearchWindow::MasterSearchWindow(Database& master, Database& library, MasterKind kind,
                                       QWidget* parent)
    : QDialog(parent), m_master(master), m_library(library), m_kind(kind),
      m_fuzzy(new QCheckBox(QStringLiteral("模糊查询"), this)), m_grid(new DataGrid(master, this)) {
    setWindowTitle(masterWindowTitle(kind));
    auto* criteria = new QGridLayout;
    const auto& list = masterCriteria(kind);
    for (int i = 0; i < list.size(); ++i) {
        auto* box = new QCheckBox(list[i].caption, this);
        auto* text = new QLineEdit(this);
        m_checks << box;
        m_texts << text;
        // Two criteria share each grid row: criterion i goes to row i/2, its box in column 0 or 2
        // and its text in column 1 or 3. For example, i=3 lands in row 1, columns 2 and 3. Column
        // 4 is left for 模糊查询 and 查询.
        criteria->addWidget(box, i / 2, (i % 2) * 2);
        criteria->addWidget(text, i / 2, (i % 2) * 2 + 1);
        connect(box, &QCheckBox::clicked, this, [this, i] { check(i); });
        connect(text, &QLineEdit::returnPressed, this, &MasterSearchWindow::search);
    }
    auto* find = new QPushButton(QStringLiteral("查询"), this);
    // Kept from becoming the default button, so Return in a criterion field runs only that field's
    // returnPressed search.
    find->setAutoDefault(false);
    criteria->addWidget(m_fuzzy, 0, 4);
    criteria->addWidget(find, 1, 4);
    connect(find, &QPushButton::clicked, this, &MasterSearchWindow::search);

    m_grid->setColumns(masterColumns(kind));
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, &MasterSearchWindow::choose);
    installPickerKeys(this, m_grid->view(), m_texts, [this] { choose(); });
    auto* take = new QPushButton(masterChooseText(kind), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    take->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(take, &QPushButton::clicked, this, &MasterSearchWindow::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(take);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(960, 520);
    // Starts with the first criterion checked and its text focused; masterCriteria must therefore
    // hold at least one entry.
    check(0);
}

void MasterSearchWindow::check(int i) {
    // Also re-checks the clicked box when the click had unchecked it, so exactly one box stays
    // checked.
    for (int j = 0; j < m_checks.size(); ++j)
        m_checks[j]->setChecked(j == i);
    m_texts[i]->setFocus();
    m_texts[i]->selectAll();
}

int MasterSearchWindow::checkedCriterion() const {
    for (int i = 0; i < m_checks.size(); ++i)
        if (m_checks[i]->isChecked())
            return i;
    // Falls back to the first criterion when no box is checked.
    return 0;
}

void MasterSearchWindow::search() {
    const int i = checkedCriterion();
    const SqlWithParams s =
        masterSearch(m_master, m_kind, i, m_texts[i]->text(), m_fuzzy->isChecked());
    // A failed load shows the grid's error, and the count is skipped.
    if (!m_grid->load(ListQuery::over(s.sql, s.params))) {
        showError(this, m_grid->lastError());
        return;
    }
    qint64 rows = 0;
    // The count runs as a second query over the same SQL; when guarded returns false, no found
    // message is shown.
    if (!guarded(this, [&] { rows = masterCount(m_master, s); }))
        return;
    showSuccess(this, masterFoundMessage(m_kind, rows));
}

void MasterSearchWindow::choose() {
    GridModel* model = m_grid->model();
    // Without a current index the first row is taken; on an empty grid the method then returns
    // without accepting.
    const int row =
        m_grid->view()->currentIndex().isValid() ? m_grid->view()->currentIndex().row() : 0;
    if (model->rowCount() == 0)
        return;
    QVariantMap values;
    for (const QString& field : masterFields(m_kind))
        values[field] = model->fieldValue(row, field);
    m_chosen = m_kind == MasterKind::Books ? bookFromMaster(m_library, values)
                                           : periodicalFromMaster(values);
    accept();
}

} // namespace cangshu
