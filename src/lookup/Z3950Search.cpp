/*
 * Runs one Z39.50 search at a time on a BackgroundJob and reports only the newest search's result.
 * Each start cancels the previous job and increments m_current. The job fills a shared
 * Z3950Lookup, and the finished handler emits it only while its number still equals m_current.
 */
#include "Z3950Search.h"

#include "listtools/BackgroundJob.h"

#include <memory>

namespace cangshu {

Z3950Search::Z3950Search(const Database& library, QObject* parent)
    : QObject(parent), m_library(library) {}

Z3950Search::~Z3950Search() {
    for (BackgroundJob* job : findChildren<BackgroundJob*>())
        job->cancel();
}

int Z3950Search::start(const Z3950Target& target, const QString& pqf, int maxRecords,
                       ProgressSink* progress) {
    cancel();
    // Because cancel() has already incremented m_current, the first search gets number 2.
    const int search = ++m_current;
    // Shared by the worker lambda and the finished handler, so the result outlives whichever of
    // them ends first.
    auto result = std::make_shared<Z3950Lookup>();
    auto* job = new BackgroundJob(
        m_library,
        [target, pqf, maxRecords, search, result](Database&, ProgressSink& sink) {
            *result = searchZ3950(target, pqf, maxRecords, sink, search);
            return result->retrieval.ok ? Outcome::done()
                                        : Outcome::refused(result->retrieval.error);
        },
        this);
    m_job = job;
    connect(job, &BackgroundJob::finished, this, [this, job, search, result](const Outcome&) {
        job->deleteLater();
        // A newer job may already hold m_job, and it must not be cleared.
        if (m_job == job)
            m_job = nullptr;
        if (search == m_current)
            emit finished(search, *result);
    });
    job->start(progress);
    return search;
}

void Z3950Search::cancel() {
    if (m_job)
        m_job->cancel();
    m_job = nullptr;
    // What a cancelled search still brings is dropped.
    ++m_current;
}

bool Z3950Search::isRunning() const {
    return m_job && m_job->isRunning();
}

} // namespace cangshu
