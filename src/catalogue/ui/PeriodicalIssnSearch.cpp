/*
 * Runs the periodical editor's lookups. By ISSN, it looks in the remote catalogue first and then
 * starts an asynchronous Z39.50 search, whose result arrives in z3950Finished(). By title, it
 * looks in the remote catalogue only. Each path ends in a chooser, and the chosen row's columns go
 * to fill. Z39.50 finds are uploaded to the remote catalogue before the chooser. status is checked
 * before each call, but fill is called without a check, so the owner sets it before searching.
 */
#include "PeriodicalIssnSearch.h"

#include "lookup/IssnLookup.h"
#include "lookup/MasterCatalogue.h"
#include "lookup/RemoteCatalogue.h"
#include "lookup/Z3950Search.h"
#include "lookup/ui/LookupChoosers.h"
#include "lookup/ui/Z3950Progress.h"
#include "widgets/Messages.h"

namespace cangshu {

namespace {
const QString kWaiting = QStringLiteral("等待搜索......");
}

PeriodicalIssnSearch::PeriodicalIssnSearch(Database& library, QWidget* window, QObject* parent)
    : QObject(parent), m_window(window), m_z3950(new Z3950Search(library, this)),
      m_progress(new Z3950Progress(
          window,
          [this](const QString& text) {
              if (status)
                  status(text);
          },
          this)) {
    connect(m_z3950, &Z3950Search::finished, this, &PeriodicalIssnSearch::z3950Finished);
}

void PeriodicalIssnSearch::cancel() {
    m_progress->cancel(*m_z3950);
}

bool PeriodicalIssnSearch::isSearching() const {
    return m_z3950->isRunning();
}

void PeriodicalIssnSearch::takeMaster(const QList<QVariantMap>& rows) {
    // Several: the operator chooses; a cancel ends the search.
    const int row = chooseRow(*periodicalChooser(rows, m_window));
    if (row >= 0)
        fill(periodicalFromMaster(rows[row]));
}

bool PeriodicalIssnSearch::byIssn(const QString& typed) {
    // A non-empty refusal text means the input was rejected. The notice is shown here, and false
    // tells the editor to give the focus back to the box.
    if (const QString refusal = issnSearchRefusal(typed); !refusal.isEmpty()) {
        showNotice(m_window, refusal);
        return false;
    }
    // Both sources are searched with the hyphenated form, not with the raw typed text.
    const QString issn = hyphenatedIssn(typed);
    // The remote catalogue first; a failure or no row goes on to the Z39.50 server.
    if (m_sources.remote) {
        const QList<QVariantMap> rows = masterPeriodicalsByIssn(*m_sources.remote, issn);
        if (!rows.isEmpty()) {
            takeMaster(rows);
            return true;
        }
    }
    if (m_sources.z3950) {
        if (status)
            status(kZ3950Caption);
        // A search still running is cancelled; its late result is dropped.
        m_progress->begin([this] { cancel(); });
        // start() returns at once and the result arrives through the finished signal, so true here
        // does not mean anything was found yet.
        m_z3950->start(*m_sources.z3950, issnQuery(issn), m_sources.maxRecords, m_progress);
        return true;
    }
    // With neither source configured, the operator gets the no-match notice.
    showFound({});
    return true;
}

bool PeriodicalIssnSearch::byTitle(const QString& typed) {
    if (const QString refusal = periodicalTitleSearchRefusal(typed); !refusal.isEmpty()) {
        showNotice(m_window, refusal);
        return false;
    }
    // Without a remote source, the title search gets the same timed-out notice as a remote error.
    if (!m_sources.remote) {
        showNotice(m_window, kSearchTimedOut);
        return true;
    }
    QString error;
    const QList<QVariantMap> rows = masterPeriodicalsByTitle(*m_sources.remote, typed, &error);
    if (!error.isEmpty())
        showNotice(m_window, kSearchTimedOut);
    else if (rows.isEmpty())
        showNotice(m_window, kNoMatch);
    else
        takeMaster(rows);
    return true;
}

void PeriodicalIssnSearch::z3950Finished(int search, const Z3950Lookup& result) {
    // Only the newest search counts; the result of an earlier, cancelled search carries an older
    // number and is ignored.
    if (search != m_z3950->current())
        return;
    // end() decides whether the result is shown; when it returns false, nothing is shown or
    // uploaded.
    if (m_progress->end(result.retrieval, !result.list.items.isEmpty()))
        showFound(result.list.items);
}

void PeriodicalIssnSearch::showFound(const QList<WebBookItem>& items) {
    QString uploadError;
    // Only found items are uploaded, and only when there is a remote catalogue. An upload error
    // replaces the waiting text in the status.
    if (!items.isEmpty() && m_sources.remote)
        Z3950Progress::uploading(
            m_window, [&] { uploadToMasterPeriodicals(*m_sources.remote, items, &uploadError); });
    if (status)
        status(uploadError.isEmpty() ? kWaiting : uploadError);
    if (items.isEmpty()) {
        // Nothing was sent anywhere: the notice says only what is so.
        showSuccess(m_window, kNoMatch);
        return;
    }
    const int row = chooseRow(*webBookChooser(items, m_window));
    if (row >= 0)
        fill(periodicalFromWebItem(items[row]));
}

} // namespace cangshu
