#pragma once
#include "ProgressSink.h"
#include "core/Outcome.h"

#include <QObject>
#include <functional>
#include <memory>

namespace cangshu {

class Database;

// Runs one function of the logic layer on a worker thread, so that the window that asked
// keeps painting and answering. The function gets a connection of its own (a connection
// belongs to the thread that opened it) to the database the window uses; its progress
// reaches the window's ProgressSink on the window's thread, and the window's cancel reaches
// the function through the sink it is given. A DatabaseError thrown by the function ends
// the job refused with the engine's message.
class BackgroundJob : public QObject {
    Q_OBJECT
public:
    using Work = std::function<Outcome(Database& db, ProgressSink& progress)>;

    BackgroundJob(const Database& db, Work work, QObject* parent = nullptr);
    // Cancels a job still running and waits for it to stop.
    ~BackgroundJob() override;

    // Starts the work; finished() follows on this object's thread. progress may be null.
    void start(ProgressSink* progress);
    // Starts the work and waits for it in a local event loop, so the window's events keep
    // flowing meanwhile; returns its outcome.
    Outcome run(ProgressSink* progress);
    // Asks the work to stop at its next step.
    void cancel();
    bool isRunning() const;
    bool wasCancelled() const;

signals:
    void finished(const cangshu::Outcome& outcome);

private:
    struct Shared;
    void relay();

    const Database& m_db;
    Work m_work;
    ProgressSink* m_progress = nullptr;
    int m_shownMaximum = -1;
    std::shared_ptr<Shared> m_shared;
    class QTimer* m_relay;
    class QThread* m_thread = nullptr;
};

} // namespace cangshu
