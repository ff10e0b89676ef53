/*
 * Runs a grid export from start to finish. A save dialog opens in the home folder, exportFileName
 * appends the format's extension, and a yes/no question comes before an existing file is replaced.
 * The rows are then written under a progress window, and on success the operator is offered to
 * open the file. Every cancel or failure returns an empty text.
 */
#include "ExportFlow.h"

#include "DataGrid.h"
#include "Messages.h"
#include "ProgressWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace cangshu {

// The extension is compared without case, so with extension e, "list" becomes "list" + e, while a
// name already ending in e, in any case, is kept as typed.
QString exportFileName(const QString& chosen, ExportFormat format) {
    const QString ext = exportFormatInfo(format).extension;
    if (chosen.endsWith(ext, Qt::CaseInsensitive))
        return chosen;
    return chosen + ext;
}

QString exportGrid(QWidget* parent, const DataGrid& grid, ExportFormat format) {
    const ExportFormatInfo& info = exportFormatInfo(format);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(info.filter);
    // The overwrite question is ours, with the system's words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDirectory(QDir::homePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString file = exportFileName(dialog.selectedFiles().first(), format);
    if (QFileInfo::exists(file) &&
        !askYesNo(
            parent,
            QStringLiteral("已经存在此文件【%1】，是否替换？").arg(QDir::toNativeSeparators(file))))
        return {};

    ExportOutcome outcome;
    {
        ProgressWindow progress(parent);
        progress.start(QStringLiteral("系统正在导出数据......"));
        try {
            auto rows = grid.rowSource();
            outcome = exportRows(format, file, *rows, &progress);
        } catch (const DatabaseError& e) {
            outcome.refuse(e.message(), Reason::DatabaseFailed);
        }
        progress.finish();
    }
    if (!outcome.ok) {
        showError(parent, outcome.message);
        return {};
    }
    if (askInformation(parent, QStringLiteral("文件导出成功！路径为【%1】是否现在打开此文件？")
                                   .arg(QDir::toNativeSeparators(file))))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return file;
}

} // namespace cangshu
