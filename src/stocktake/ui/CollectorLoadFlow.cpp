/*
 * Imports a collector's file into one stocktake. After checking that the stocktake is open and
 * getting a path, it scans the file's lines on a BackgroundJob with the job's own connection and
 * its own StocktakeScanner, while a cancellable progress window shows. It then lists the batch's
 * stored results in a StocktakeResultWindow, or shows the refusal.
 */
#include "CollectorLoadFlow.h"

#include "StocktakeResultWindow.h"
#include "listtools/BackgroundJob.h"
#include "stocktake/CollectorFile.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"

#include <QFileDialog>

namespace cangshu {

using namespace Qt::StringLiterals;

bool loadCollectorFileFlow(QWidget* parent, Database& db, const Home& home,
                           const StocktakeInfo& stocktake, const QString& workstation,
                           const QString& operatorName, QString path) {
    if (stocktake.isClosed()) {
        showNotice(parent, stocktake::kClosed);
        return false;
    }
    if (path.isEmpty())
        path = QFileDialog::getOpenFileName(parent, u"导入采集器数据"_s, {},
                                            u"采集器文件(*.txt *.dat *.csv);;所有文件(*)"_s);
    if (path.isEmpty())
        return false;
    CollectorLoad loaded;
    {
        ProgressWindow progress(parent);
        progress.setCancellable(true);
        progress.start(u"正在导入采集器数据..."_s);
        // The lines are scanned on a connection of the job's own; the window paints meanwhile.
        BackgroundJob job(db, [&](Database& own, ProgressSink& sink) {
            // Built inside the job, so its prepared statements belong to the job's connection
            // rather than to db.
            StocktakeScanner scanner(own, stocktake, workstation, operatorName);
            loaded = loadCollectorFile(scanner, own, path, &sink);
            return Outcome(loaded);
        });
        const Outcome done = [&] {
            WaitingCommands waiting(parent);
            return job.run(&progress);
        }();
        // The job failed while the load's own result still reads ok, so the failure came from
        // outside loadCollectorFile. Clearing the results keeps a partial list from being shown.
        if (!done.ok && loaded.ok) {
            loaded.refuse(done.message, Reason::DatabaseFailed); // the job itself failed
            loaded.results.clear();
        }
        progress.finish();
    }
    if (!loaded.ok) {
        showNotice(parent, loaded.message);
        return false;
    }
    // The list is read back from this batch's stored scans on the window's connection db, not
    // taken from loaded.results.
    StocktakeResultWindow lines(db, home, stocktake, scanJournal(stocktake, loaded.batch),
                                operatorName, parent);
    lines.setWindowTitle(lines.windowTitle() + u"："_s + loaded.message);
    lines.exec();
    return true;
}

} // namespace cangshu
