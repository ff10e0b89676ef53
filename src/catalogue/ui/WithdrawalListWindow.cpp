/*
 * Management list of withdrawn items for one item kind, built on RecordListWindow. declaration
 * turns the kind's texts into the list spec, and the constructor then makes every grid column not
 * listed as editable read-only. Quick search, single and batch re-shelving, and deletion all work
 * through the database. Each of them reports errors through the guard or a notice and reloads or
 * relists the grid afterwards.
 */
#include "WithdrawalListWindow.h"

#include "core/RowWrite.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"

#include <QLineEdit>
#include <QPushButton>

namespace cangshu {

namespace {} // namespace

QString withdrawalDialogKey(const ItemKind& kind) {
    // RecordListWindow::openDialog opens the window stored under this key.
    return kind.windowKey("Withdraw");
}

WithdrawalListWindow::WithdrawalListWindow(Database& db, const Home& home, const ItemKind& kind,
                                           QWidget* parent)
    : RecordListWindow(db, home, declaration(kind, this), withdrawalDialogKey(kind), parent),
      m_kind(kind) {
    const WithdrawalTexts& t = withdrawalTexts(kind);
    QStringList fixed;
    // For example, with grid columns A, B and C and only B editable, A and C become read-only.
    for (const ListColumn& c : t.gridColumns)
        if (!t.editableColumns.contains(c.field))
            fixed << c.field;
    grid()->model()->setReadOnlyFields(fixed);
}

ListWindowSpec WithdrawalListWindow::declaration(const ItemKind& kind, WithdrawalListWindow* self) {
    // declaration runs before the window is constructed, so the lambdas store self and use it only
    // when a command fires.
    const WithdrawalTexts& t = withdrawalTexts(kind);
    ListWindowSpec s;
    s.title = t.managementTitle;
    s.table = kind.withdrawalTable;
    s.orderBy = QStringLiteral("[%1]").arg(kind.numberColumn);
    s.columns = t.gridColumns;
    s.reportTitle = t.reportTitle;
    s.searchBoxes = {{t.searchLabel, QStringLiteral("search")}};
    s.fieldConditions = FieldConditions{t.queryTitle, t.conditionText, {}, t.conditionDates};
    // The commands run on the window once it exists.
    s.commands = {
        ListCommand::own(t.dialogTitle, [self] { self->openDialog(); }).editingOnly(),
        ListCommand::own(t.reshelveCaption, [self] { self->reshelveCurrent(); }).editingOnly()};
    // Batch re-shelving appears only when the kind's texts enable it; reshelveListed checks the
    // same flag again.
    if (t.batchReshelving)
        s.commands << ListCommand::own(QStringLiteral("批量上架"), [self] {
                          self->reshelveListed();
                      }).editingOnly();
    // The delete command and the journal tail always come last.
    s.commands << ListCommand::own(QStringLiteral("删除记录"), [self] { self->deleteCurrent(); })
                      .editingOnly()
               << ListCommand::journalTail();
    return s;
}

bool WithdrawalListWindow::quickSearch() {
    QLineEdit* box = searchBox(QStringLiteral("search"));
    const QString text = box->text();
    // All-blank text is refused with the kind's notice instead of listing every row. Otherwise the
    // untrimmed text is matched exactly against the number column, or wrapped as %text% for the
    // title test.
    if (text.trimmed().isEmpty()) {
        showNotice(this, withdrawalTexts(m_kind).emptySearch);
        box->setFocus();
        return false;
    }
    // The exact number first; a title fragment only when no number matches.
    return listFirstOf(
        QStringLiteral("[%1]=?").arg(m_kind.numberColumn), text,
        QStringLiteral("[%1] %2 ?").arg(m_kind.titleColumn, db().dialect().likeOperator()),
        QLatin1Char('%') + text + QLatin1Char('%'));
}

bool WithdrawalListWindow::reshelveCurrent() {
    const qint64 id = currentId();
    if (!isManagement() || id == 0)
        return false;
    const WithdrawalTexts& t = withdrawalTexts(m_kind);
    if (!askYesNo(this, t.reshelveQuestion, QStringLiteral("提示")))
        return false;
    // A database error is reported by the guard and makes this return false without reloading.
    if (!guarded(this, [&] {
            const WithdrawalResult r = reshelveItems(db(), m_kind, {id});
            // Gone meanwhile: another workstation re-shelved or deleted it.
            if (r.withdrawn == 0)
                showNotice(this, kChangedMeanwhile);
            else
                showSuccess(this, r.outcome.message);
        }))
        return false;
    return grid()->reload();
}

bool WithdrawalListWindow::reshelveListed() {
    if (!isManagement() || !withdrawalTexts(m_kind).batchReshelving)
        return false;
    GridModel* model = grid()->model();
    // Every pending row is fetched first, so the batch covers every row the list holds, not just
    // those loaded so far.
    while (model->canFetchMore())
        model->fetchMore();
    QList<qint64> ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->fieldValue(row, QStringLiteral("ID")).toLongLong();
    // An empty list returns false without asking.
    if (ids.isEmpty() || !askYesNo(this, QStringLiteral("是否确定把当前显示的所有书籍都上架吗？"),
                                   QStringLiteral("提示")))
        return false;
    ProgressWindow progress(this);
    progress.start(QStringLiteral("系统正在执行上架操作... 0"));
    bool ok = true;
    // DatabaseError is caught here, not by the guard, so the progress window is finished before
    // the error message appears.
    try {
        reshelveItems(db(), m_kind, ids, &progress);
        progress.setLabel(QStringLiteral("批量上架成功！ "));
        progress.finish();
    } catch (const DatabaseError& e) {
        ok = false;
        progress.finish();
        showError(this, e.message());
    }
    // The re-shelved rows have left the withdrawal table.
    grid()->reload();
    // The grid reloads on both paths; the return value reports only whether the batch succeeded.
    return ok;
}

// deleteCurrent calls this after the user confirms, inside its guard.
void WithdrawalListWindow::deleteRecord(qint64 id) {
    deleteWithdrawalRecord(db(), m_kind, id);
}

} // namespace cangshu
