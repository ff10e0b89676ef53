/*
 * Lists the stored reader types in a grid with a two-level header and lets the user add, edit or
 * delete them. In chooser mode the user can also pick one. Add and edit open ReaderTypeEditor
 * modally; once it is accepted, the grid is reloaded and the saved name is looked up to reselect
 * its row. Every show clears m_chosen and reloads, so the flag reports only a choice made during
 * the current showing. choose() sets it and accepts, while the quit button clears it and rejects.
 */
#include "ReaderTypesWindow.h"

#include "ReaderTypeEditor.h"
#include "TwoLevelHeader.h"
#include "readers/ReaderTypes.h"
#include "widgets/ActionGuard.h"
#include "widgets/DataGrid.h"
#include "widgets/Messages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

namespace {
// Fourteen columns: the name, then the book rules, the periodical rules and the unlimited flag.
// The book and periodical titles put a group word before '|' and the rule after it.
QList<GridColumn> typeColumns() {
    QList<GridColumn> columns{{QStringLiteral("类型名称"), QStringLiteral("类型名称"), 110}};
    const auto add = [&](const char16_t* field, const char16_t* title) {
        columns.append({QString::fromUtf16(field), QString::fromUtf16(title), 72});
    };
    add(u"书籍借出册数", u"书籍|借出册数");
    add(u"书籍借出天数", u"书籍|借出天数");
    add(u"书籍续借次数", u"书籍|续借次数");
    add(u"书籍续借天数", u"书籍|续借天数");
    add(u"书籍每日租金", u"书籍|每日租金");
    add(u"书籍超期罚款", u"书籍|超期罚款");
    add(u"杂志借出册数", u"期刊|借出册数");
    add(u"杂志借出天数", u"期刊|借出天数");
    add(u"期刊续借次数", u"期刊|续借次数");
    add(u"期刊续借天数", u"期刊|续借天数");
    add(u"期刊每日租金", u"期刊|每日租金");
    add(u"期刊超期罚款", u"期刊|超期罚款");
    add(u"无限制", u"无限制");
    return columns;
}
} // namespace

ReaderTypesWindow::ReaderTypesWindow(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_grid(new DataGrid(db, this)) {
    setWindowTitle(QStringLiteral("读者类型设置"));
    m_grid->setColumns(typeColumns());
    QTableView* view = m_grid->view();
    // Replacing the header must come before sorting is switched on below, so the new header
    // carries the sort indicator.
    view->setHorizontalHeader(new TwoLevelHeader(view));
    view->setSortingEnabled(false);
    // Turning sorting off and on again makes the view sort at once by the current header's
    // indicator.
    view->setSortingEnabled(true);

    auto* buttons = new QHBoxLayout;
    // Each button is added to the row in creation order and has auto-default off, so Enter in the
    // grid presses none of them.
    const auto button = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("增加读者类型(&A)")), &QPushButton::clicked, this,
            &ReaderTypesWindow::addType);
    connect(button(QStringLiteral("修改读者类型(&E)")), &QPushButton::clicked, this,
            &ReaderTypesWindow::editType);
    connect(button(QStringLiteral("删除读者类型(&D)")), &QPushButton::clicked, this,
            &ReaderTypesWindow::deleteType);
    m_choose = button(QStringLiteral("选中读者类型(&S)"));
    connect(m_choose, &QPushButton::clicked, this, &ReaderTypesWindow::choose);
    buttons->addStretch();
    connect(button(QStringLiteral("退出类型操作(&Q)")), &QPushButton::clicked, this, [this] {
        // Quitting never counts as a choice, even if a row is selected.
        m_chosen = false;
        reject();
    });
    // Double-clicking picks a row only in chooser mode; in plain management it does nothing.
    connect(view, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_chooser)
            choose();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    // Starts in plain management mode with the choose button hidden; callers switch modes
    // afterwards.
    setChooser(false);
    resize(1180, 420);
}

void ReaderTypesWindow::setChooser(bool chooser) {
    m_chooser = chooser;
    m_choose->setVisible(chooser);
}

void ReaderTypesWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Resets any earlier choice so each showing starts unchosen; the reload picks up types changed
    // since the last showing.
    m_chosen = false;
    reload();
    m_grid->view()->setFocus();
}

bool ReaderTypesWindow::reload() {
    if (m_grid->load(ListQuery::table(QStringLiteral("读者类型")))) {
        // Selects the first row only when nothing is current, so an existing selection survives
        // the reload.
        if (m_grid->model()->rowCount() > 0 && !m_grid->view()->currentIndex().isValid())
            m_grid->view()->selectRow(0);
        return true;
    }
    showError(this, m_grid->lastError());
    return false;
}

QString ReaderTypesWindow::currentName() const {
    const QModelIndex current = m_grid->view()->currentIndex();
    if (!current.isValid())
        return {};
    return m_grid->model()->fieldValue(current.row(), QStringLiteral("类型名称")).toString();
}

void ReaderTypesWindow::selectName(const QString& name) {
    GridModel* model = m_grid->model();
    // Fetches every batch first so a name beyond the first batch can still be found; if no row
    // matches, the selection is left unchanged.
    while (model->canFetchMore())
        model->fetchMore();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->fieldValue(row, QStringLiteral("类型名称")).toString() == name) {
            m_grid->view()->selectRow(row);
            return;
        }
    }
}

void ReaderTypesWindow::addType() {
    ReaderTypeEditor editor(m_db, QString(), this);
    editor.setWindowTitle(QStringLiteral("添加读者类型"));
    if (editor.exec() == QDialog::Accepted) {
        reload();
        selectName(editor.savedName());
    }
}

void ReaderTypesWindow::editType() {
    const QString name = currentName();
    // Returns only when the list is empty and nothing is current; otherwise the editor opens with
    // whatever name is current.
    if (name.isEmpty() && m_grid->model()->rowCount() == 0)
        return;
    ReaderTypeEditor editor(m_db, name, this);
    editor.setWindowTitle(QStringLiteral("修改读者类型"));
    if (editor.exec() == QDialog::Accepted) {
        reload();
        selectName(editor.savedName());
    }
}

void ReaderTypesWindow::deleteType() {
    if (!m_grid->view()->currentIndex().isValid())
        return;
    if (!askYesNo(this, QStringLiteral("是否确定删除当前读者类型？")))
        return;
    // The name is read inside the guard. A refused delete shows its message, and the list is
    // reloaded either way.
    guarded(this, [&] {
        const Outcome o = deleteReaderType(m_db, currentName());
        if (!o.ok)
            showNotice(this, o.message);
    });
    reload();
}

void ReaderTypesWindow::choose() {
    // Without a current row there is nothing to choose, so the dialog stays open and m_chosen is
    // unchanged.
    if (!m_grid->view()->currentIndex().isValid())
        return;
    m_chosen = true;
    accept();
}

} // namespace cangshu
