/*
 * Runs a Work function on a QThread against a cloned Database. Progress goes through a
 * mutex-guarded Shared object and reaches the window's ProgressSink through a 40 ms timer on the
 * owning thread. start() creates a new Shared for each run, so a run never sees an earlier run's
 * flags or outcome; the worker holds only that shared_ptr and copies, never this object. When the
 * thread ends, one last relay pushes the final progress before finished() carries the outcome;
 * run() wraps start() in a local event loop.
 */
#include "BackgroundJob.h"

#include "core/Database.h"

#include <QEventLoop>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace cangshu {

// What the worker and the window's thread share: the latest progress, the cancel flag and
// the outcome.
struct BackgroundJob::Shared : ProgressSink {
    QMutex mutex;
    QString label;
    int maximum = -1;
    int value = -1;
    // Set by every sink call and cleared by relay(), so timer ticks with nothing new do nothing.
    bool changed = false;
    // Atomic because both threads read and write these flags without taking the mutex.
    std::atomic<bool> cancelled{false};
    std::atomic<bool> running{false};
    Outcome outcome;

    void setLabel(const QString& text) override {
        QMutexLocker lock(&mutex);
        label = text;
        changed = true;
    }
    void setRange(int max) override {
        QMutexLocker lock(&mutex);
        maximum = max;
        changed = true;
    }
    void setValue(int v) override {
        QMutexLocker lock(&mutex);
        value = v;
        changed = true;
    }
    bool isCancelled() const override { return cancelled; }
};

BackgroundJob::BackgroundJob(const Database& db, Work work, QObject* parent)
    : QObject(parent), m_db(db), m_work(std::move(work)), m_relay(new QTimer(this)) {
    // 40 ms is about 25 updates a second on the window's thread.
    m_relay->setInterval(40);
    connect(m_relay, &QTimer::timeout, this, &BackgroundJob::relay);
}

BackgroundJob::~BackgroundJob() {
    if (m_thread) {
        cancel();
        // Blocks until the work notices the cancel at its next check, so the thread never outlives
        // this object.
        m_thread->wait();
        delete m_thread;
    }
}

bool BackgroundJob::isRunning() const {
    return m_shared && m_shared->running;
}

bool BackgroundJob::wasCancelled() const {
    return m_shared && m_shared->cancelled;
}

void BackgroundJob::cancel() {
    if (m_shared)
        m_shared->cancelled = true;
    // Whoever cancels may drop its progress window; nothing more is shown in it.
    m_progress = nullptr;
}

void BackgroundJob::start(ProgressSink* progress) {
    // A start while a run is still going is ignored, not queued.
    if (isRunning())
        return;
    // Reaps the previous, finished thread before creating a new one.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    m_progress = progress;
    m_shownMaximum = -1;
    m_shared = std::make_shared<Shared>();
    m_shared->running = true;
    // The worker holds the shared state and copies of what it needs, never this object.
    std::shared_ptr<Shared> shared = m_shared;
    const Database* source = &m_db;
    Work work = m_work;
    m_thread = QThread::create([shared, source, work] {
        QString error;
        // The clone is made on the worker thread, so the connection belongs to that thread; a
        // failed clone ends the job refused with the clone's error.
        std::unique_ptr<Database> db = source->clone(&error);
        Outcome outcome;
        if (!db) {
            outcome = Outcome::refused(error);
        } else {
            try {
                outcome = work(*db, *shared);
            } catch (const DatabaseError& e) {
                outcome = Outcome::refused(e.message());
            }
            // Closes the connection on the thread that opened it, before the thread finishes.
            db.reset();
        }
        QMutexLocker lock(&shared->mutex);
        shared->outcome = outcome;
    });
    // The lambda runs on this object's thread; relaying first shows the last progress before
    // finished() is emitted.
    connect(m_thread, &QThread::finished, this, [this] {
        relay();
        m_relay->stop();
        Outcome outcome;
        {
            QMutexLocker lock(&m_shared->mutex);
            outcome = m_shared->outcome;
        }
        // running is cleared before the emit, so handlers already see isRunning() false and may
        // start again.
        m_shared->running = false;
        emit finished(outcome);
    });
    m_relay->start();
    m_thread->start();
}

Outcome BackgroundJob::run(ProgressSink* progress) {
    Outcome result;
    QEventLoop loop;
    // Connected before start() and disconnected afterwards, so no later finish reaches the dead
    // loop. If a run is already going, start() is ignored and the loop returns that run's outcome.
    const auto done = connect(this, &BackgroundJob::finished, &loop, [&](const Outcome& outcome) {
        result = outcome;
        loop.quit();
    });
    start(progress);
    loop.exec();
    disconnect(done);
    return result;
}

void BackgroundJob::relay() {
    if (!m_shared)
        return;
    // The window's cancel is polled here on every tick and passed on to the worker's flag.
    if (m_progress && m_progress->isCancelled())
        m_shared->cancelled = true;
    QString label;
    int maximum, value;
    {
        QMutexLocker lock(&m_shared->mutex);
        if (!m_shared->changed)
            return;
        m_shared->changed = false;
        label = m_shared->label;
        maximum = m_shared->maximum;
        value = m_shared->value;
    }
    if (!m_progress)
        return;
    // maximum -1 means no range has been set yet. The range is sent only when it changes: after
    // setRange(100) and setValue(40), the first tick sends both, and a later setValue(60) sends
    // only the value.
    if (maximum >= 0 && maximum != m_shownMaximum)
        m_progress->setRange(maximum);
    m_shownMaximum = maximum;
    if (!label.isEmpty())
        m_progress->setLabel(label);
    if (value >= 0)
        m_progress->setValue(value);
}

} // namespace cangshu
