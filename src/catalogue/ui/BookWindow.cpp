/*
 * Specialises the catalogue window for books. It adds two batch repairs to the marking menu and
 * four grid-menu actions, and swaps in BookEditSession and BookEditor through the makeSession and
 * makeEditor hooks. The borrower, history and cover widgets are taken from the detail panel. The
 * loan and return queries and the statistics window are opened by key through openWindow, given
 * either the current book number or the condition now listed.
 */
#include "BookWindow.h"

#include "ItemDetailPanel.h"
#include "SpineLabelRangeDialog.h"
#include "catalogue/ItemRows.h"
#include "report/ui/ReportPreviewWindow.h"
#include "widgets/ActionGuard.h"
#include "widgets/DataGrid.h"
#include "widgets/EnlargedPicture.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"
#include "widgets/WindowOpener.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cangshu {

using namespace Qt::StringLiterals;

// This is static because it runs while the base class is still being constructed; the lambdas only
// keep self and call into it later, when an entry is used.
CatalogueExtras BookWindow::extras(BookWindow* self) {
    CatalogueExtras e;
    e.markingEntries = {{u"【批量获取书籍名称拼音简码】"_s, [self] { self->repairPinyin(); }},
                        {u"【批量修改ISBN为标准13位】"_s, [self] { self->repairIsbns(); }}};
    e.gridMenu = {{u"查看图片"_s, [self] { self->showCoverEnlarged(); }},
                  {u"查询借阅者"_s, [self] { self->showBorrowers(); }},
                  {u"查询历史借阅记录"_s, [self] { self->showReturns(); }},
                  {u"统计汇总"_s, [self] { self->showSummary(); }}};
    return e;
}

BookWindow::BookWindow(Database& db, const Home& home, QWidget* parent)
    : CatalogueWindow(db, home, ItemKind::books(), extras(this), parent) {}

DataGrid* BookWindow::borrowers() const {
    return detailPanel()->borrowers();
}

DataGrid* BookWindow::history() const {
    return detailPanel()->history();
}

QLabel* BookWindow::cover() const {
    return detailPanel()->cover();
}

std::unique_ptr<RecordEditSession> BookWindow::makeSession() {
    return std::make_unique<BookEditSession>(db(), settings().oneToOne, settings().kindCondition);
}

RecordEditor* BookWindow::makeEditor(RecordEditSession& session) {
    // The static_cast relies on makeSession having built a BookEditSession for this window.
    return new BookEditor(db(), home(), static_cast<BookEditSession&>(session), editorSettings(),
                          this);
}

BookEditor* BookWindow::editor() {
    return static_cast<BookEditor*>(CatalogueWindow::editor());
}

BookEditSession& BookWindow::session() {
    return static_cast<BookEditSession&>(CatalogueWindow::session());
}

// The item key carries the book number; returns picks the return query over the loan query.
bool BookWindow::showHistoryOf(bool returns, const QString& bookNumber) {
    openWindow(kind().windowKey(returns ? "ReturnFind" : "LendFind"),
               QVariantMap{{QStringLiteral("item"), bookNumber}}, this);
    return true;
}

std::optional<QVariantMap> BookWindow::currentBook(const QString& columns) {
    // currentId gives 0 for an empty grid, which means no book.
    const qint64 id = currentId();
    if (id == 0)
        return std::nullopt;
    // A failed read gives no value from guardedValue, and that is folded here into no book, the
    // same as a missing row.
    return guardedValue(this, [&] { return itemRow(db(), kind(), id, columns); })
        .value_or(std::nullopt);
}

bool BookWindow::showBorrowers() {
    const auto book = currentBook(QStringLiteral("[书籍编号],[在馆状态],[藏书总量],[馆内剩余]"));
    if (!book)
        return false;
    // With several copies to a row, 在馆状态 stays "在馆" while copies are out: the shelf
    // count tells, as for the deletion.
    if (!isBookOut(*book, settings().oneToOne)) {
        showNotice(this, QStringLiteral("此书正在馆内！"));
        return false;
    }
    return showHistoryOf(false, book->value(QStringLiteral("书籍编号")).toString());
}

bool BookWindow::showReturns() {
    const auto book = currentBook(QStringLiteral("[书籍编号]"));
    return book && showHistoryOf(true, book->value(QStringLiteral("书籍编号")).toString());
}

bool BookWindow::showSummary() {
    // The statistics window wraps the condition before it adds its own tests.
    return openWindow(QStringLiteral("BookSummary"),
                      QVariantMap{{QStringLiteral("predicate"), condition().predicate},
                                  {QStringLiteral("params"), condition().params}},
                      this);
}

void BookWindow::showCoverEnlarged() {
    const qint64 id = currentId();
    // No current row, or no stored cover, gives a null pixmap, and nothing opens.
    const QPixmap pixmap = id == 0 ? QPixmap() : detailPanel()->coverOf(id);
    if (!pixmap.isNull())
        showEnlargedPicture(pixmap, this);
}

bool BookWindow::repairPinyin(bool ask) {
    // An empty question lets runRepair skip the confirmation, which is what ask set to false does.
    return runRepair(ask ? QStringLiteral("是否确定执行【批量获取书籍名称拼音简码】？") : QString(),
                     cangshu::repairPinyin);
}

bool BookWindow::repairIsbns(bool ask) {
    return runRepair(
        ask ? QStringLiteral("是否确定执行【批量修改ISBN为13位】？") : QString(),
        [](Database& db, ProgressSink& progress) { return cangshu::repairIsbns(db, progress); });
}

void BookWindow::printLabels(const QString& templateName) {
    report::SpineLabelRangeDialog dialog(this);
    // The dialog must be both accepted and confirmed before anything prints.
    if (dialog.exec() != QDialog::Accepted || !dialog.isConfirmed())
        return;
    QList<QVariantMap> rows;
    // A database failure in either branch stops before the preview opens.
    if (!guarded(this, [&] {
            if (dialog.useRange()) {
                // The window lists the range it prints.
                list({QStringLiteral("[书籍编号] between ? and ?"), {dialog.from(), dialog.to()}});
                rows = dialog.rangeRows(db());
            } else {
                // Without a range, the rows of the page shown now are printed.
                rows = pageRows();
            }
        }))
        return;
    report::ReportPreviewWindow::showTemplate(this, home().reportFolder(), templateName, rows);
}

} // namespace cangshu
