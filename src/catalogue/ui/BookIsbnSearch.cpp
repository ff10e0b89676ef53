/*
 * Runs the ISBN lookup chain and the title lookup for the book editor and hands a chosen record to
 * the fill callback. run checks the library's own rows first and, when asked, the pre-catalogue
 * rows, both synchronously. It then tries the remote catalogue under a modal progress window, and
 * only then starts an asynchronous Z39.50 search whose finished signal reaches z3950Finished. A
 * search number kept by Z3950Search lets stale answers be ignored. showFound reports the Z39.50
 * outcome to the remote catalogue before the operator chooses. status is checked before every
 * call.
 */
#include "BookIsbnSearch.h"

#include "BookChooser.h"
#include "lookup/RemoteCatalogue.h"
#include "lookup/Z3950Search.h"
#include "lookup/ui/LookupChoosers.h"
#include "lookup/ui/Z3950Progress.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"

#include <QMessageBox>
#include <QPushButton>

namespace cangshu {

namespace {
const QString kWaiting = QStringLiteral("等待搜索......");
}

BookIsbnSearch::BookIsbnSearch(Database& library, QWidget* window, QObject* parent)
    : QObject(parent), m_library(library), m_window(window),
      m_z3950(new Z3950Search(library, this)), m_progress(new Z3950Progress(
                                                   window,
                                                   [this](const QString& text) {
                                                       // The progress helper's texts reach status only if a
                                                       // status callback is set when each text arrives.
                                                       if (status)
                                                           status(text);
                                                   },
                                                   this)) {
    connect(m_z3950, &Z3950Search::finished, this, &BookIsbnSearch::z3950Finished);
}

ProgressWindow* BookIsbnSearch::progress() const {
    return m_progress->window();
}

bool BookIsbnSearch::isSearching() const {
    return m_z3950->isRunning();
}

void BookIsbnSearch::cancel() {
    m_progress->cancel(*m_z3950);
}

std::optional<QVariantMap> BookIsbnSearch::runTitle(const QString& typed) {
    const QString title = typed.trimmed();
    // A refusal is shown to the operator and no lookup runs.
    if (const QString refusal = titleSearchRefusal(title); !refusal.isEmpty()) {
        showNotice(m_window, refusal);
        return std::nullopt;
    }
    // With no remote catalogue configured, the title search returns nothing without saying so.
    if (!m_sources.remote)
        return std::nullopt;
    // Any Z39.50 search still running is cancelled before this synchronous request.
    cancel();
    QString error;
    const QList<QVariantMap> rows = bookinfoByTitle(*m_sources.remote, title, &error);
    if (!error.isEmpty()) {
        if (status)
            status(error);
        return std::nullopt;
    }
    if (rows.isEmpty()) {
        showSuccess(m_window, kNoMatch);
        return std::nullopt;
    }
    if (status)
        status(QStringLiteral("搜索完成......"));
    // chooseRow gives a negative row on cancel; the status line goes back to the waiting text
    // either way.
    const int row = chooseRow(*bookInfoChooser(rows, m_window));
    if (status)
        status(kWaiting);
    if (row < 0)
        return std::nullopt;
    return bookFromBookinfo(m_library, rows[row]);
}

bool BookIsbnSearch::takeOne(const QList<QVariantMap>& candidates, LookupSource source) {
    // Returns true whenever there were candidates, chosen or not, which tells run to stop there.
    if (candidates.isEmpty())
        return false;
    // Several: the operator chooses; a cancel ends the search all the same.
    if (const QVariantMap* chosen = BookChooser::pick(candidates, m_window))
        fill(*chosen, source);
    return true;
}

bool BookIsbnSearch::run(const QString& typed, bool preCatalogue) {
    const QString isbn = typed.trimmed();
    if (const QString refusal = isbnSearchRefusal(isbn); !refusal.isEmpty()) {
        showNotice(m_window, refusal);
        return false;
    }
    // m_typed keeps the ISBN for the report in showFound, which may run only after a Z39.50 search
    // finishes.
    m_typed = isbn;
    // One search at a time: what the one before would still bring is dropped.
    cancel();
    const std::optional<bool> taken = guardedValue(m_window, [&] {
        const QList<QVariantMap> own = ownBookCandidates(m_library, isbn);
        if (!own.isEmpty()) {
            QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), kOwnIsbnQuestion,
                            QMessageBox::Yes | QMessageBox::No, m_window);
            // Because own is non-empty here, a Yes always ends the search; a No falls through to
            // the pre-catalogue step, which runs only when preCatalogue is set.
            if (box.exec() == QMessageBox::Yes && takeOne(own, LookupSource::OwnBooks))
                return true;
        }
        return preCatalogue &&
               takeOne(preCatalogueCandidates(m_library, isbn), LookupSource::PreCatalogue);
    });
    // Taken from the library's own rows, or the database failed: the search ends here.
    if (taken.value_or(true))
        return true;
    // The remote catalogue: a failure or no row goes on to the Z39.50 server.
    if (m_sources.remote) {
        QList<QVariantMap> rows;
        {
            // The scope closes this progress window before any chooser appears.
            ProgressWindow asking(m_window);
            asking.start(QStringLiteral("系统正在连接到服务器1搜索，请稍后......"));
            rows = bookinfoByIsbn(*m_sources.remote, isbn);
            if (!rows.isEmpty())
                asking.setLabel(QStringLiteral("搜索完成......"));
            asking.finish();
        }
        if (!rows.isEmpty()) {
            const int row = chooseRow(*bookInfoChooser(rows, m_window));
            if (row >= 0)
                fill(bookFromBookinfo(m_library, rows[row]), LookupSource::RemoteCatalogue);
            // Once rows were shown, a cancelled choice still ends the search; only an empty answer
            // goes on to Z39.50.
            return true;
        }
    }
    if (m_sources.z3950) {
        if (status)
            status(kZ3950Caption);
        // The progress window lies beside the editor, which stays usable; its "取消" stops
        // the search.
        m_progress->begin([this] { cancel(); });
        // The call returns right away and run reports success; the answer comes later through
        // z3950Finished.
        m_z3950->start(*m_sources.z3950, isbnQuery(isbn), m_sources.maxRecords, m_progress);
        return true;
    }
    // With no Z39.50 source, showFound with no items still sends the not-found report and tells
    // the operator nothing was found.
    showFound({});
    return true;
}

void BookIsbnSearch::z3950Finished(int search, const Z3950Lookup& result) {
    // An answer whose number is not the current search's is dropped, so a cancelled or superseded
    // search fills nothing.
    if (search != m_z3950->current())
        return;
    // Whether the items are shown is left to end, which is given the retrieval state and whether
    // any items came.
    if (m_progress->end(result.retrieval, !result.list.items.isEmpty()))
        showFound(result.list.items);
}

void BookIsbnSearch::showFound(const QList<WebBookItem>& items) {
    Z3950Report report;
    const auto upload = [&] {
        report = reportZ3950Result(m_sources.remote, items, m_typed, QDateTime::currentDateTime());
    };
    // With items and a remote catalogue the report runs under the uploading window; otherwise it
    // runs directly, which still builds the not-found message.
    if (!items.isEmpty() && m_sources.remote)
        Z3950Progress::uploading(m_window, upload);
    else
        upload();
    if (status)
        status(report.uploadError.isEmpty() ? kWaiting : report.uploadError);
    if (items.isEmpty()) {
        showSuccess(m_window, report.notFoundMessage());
        return;
    }
    const int row = chooseRow(*webBookChooser(items, m_window));
    if (row >= 0)
        fill(bookFromWebItem(m_library, items[row]), LookupSource::Z3950);
}

} // namespace cangshu
