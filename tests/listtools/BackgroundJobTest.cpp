/*
 * Checks BackgroundJob: its work function runs on another thread with its own Database, while
 * progress reaches a ProgressSink on the window's thread. WindowSink records the label, range and
 * value it is given, and whether any call came from a thread other than the application's. The
 * work sets the sink's stop flag to play the operator's cancel. run blocks until the work ends and
 * returns the work's Outcome; an engine error inside the work is turned into a refusal.
 */
#include "listtools/BackgroundJob.h"

#include "core/Database.h"
#include "support/TestDatabase.h"

#include <QThread>
#include <atomic>

using namespace cangshu;
using namespace cangshu::test;

namespace {

// Records what reaches the window's side, and on which thread.
struct WindowSink : ProgressSink {
    QStringList labels;
    int maximum = 0;
    int value = 0;
    bool onOtherThread = false;
    // Atomic because the flag is set from inside the work and read back through isCancelled.
    std::atomic<bool> stop{false};
    // The OR keeps the flag set once any single call has come off the main thread.
    void note() { onOtherThread |= QThread::currentThread() != qApp->thread(); }
    void setLabel(const QString& text) override {
        note();
        labels << text;
    }
    void setRange(int m) override {
        note();
        maximum = m;
    }
    void setValue(int v) override {
        note();
        value = v;
    }
    bool isCancelled() const override { return stop; }
};

class BackgroundJobTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        db().execute(QStringLiteral("create table [jobrows] ([n] integer)"));
        // The fixed clock is the one the worker's connection must report.
        db().clock().setToday(QDate(2024, 3, 15));
    }
    int rows() { return db().scalar(QStringLiteral("select count(*) from [jobrows]")).toInt(); }
};

} // namespace

TEST_P(BackgroundJobTest, RunsOnAWorkerWithItsOwnConnectionAndReportsOnTheWindowsThread) {
    const QString windowConnection = db().connectionName();
    QString workerConnection;
    QDate workerToday;
    bool workerThread = false;
    WindowSink sink;
    BackgroundJob job(db(), [&](Database& own, ProgressSink& progress) {
        workerThread = QThread::currentThread() != qApp->thread();
        workerConnection = own.connectionName();
        workerToday = own.today();
        progress.setRange(3);
        for (int i = 1; i <= 3; ++i) {
            own.execute(QStringLiteral("insert into [jobrows] ([n]) values (?)"), {i});
            progress.setLabel(QStringLiteral("row %1").arg(i));
            progress.setValue(i);
        }
        return Outcome::done(QStringLiteral("导入数据成功！"));
    });
    // run returns only after the work has finished, as the isRunning check confirms.
    const Outcome outcome = job.run(&sink);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("导入数据成功！"));
    EXPECT_TRUE(workerThread);
    EXPECT_NE(workerConnection, windowConnection);
    EXPECT_EQ(workerToday, QDate(2024, 3, 15)); // the clone keeps the fixed clock
    EXPECT_EQ(rows(), 3);                       // written through the worker's connection
    // The last state always arrives, on the window's thread.
    EXPECT_EQ(sink.labels.value(sink.labels.size() - 1), QStringLiteral("row 3"));
    EXPECT_EQ(sink.maximum, 3);
    EXPECT_EQ(sink.value, 3);
    EXPECT_FALSE(sink.onOtherThread);
    EXPECT_FALSE(job.isRunning());
}

TEST_P(BackgroundJobTest, TheWindowsCancelReachesTheWorkAndAnEngineErrorIsARefusal) {
    WindowSink sink;
    int steps = 0;
    BackgroundJob job(db(), [&](Database& own, ProgressSink& progress) {
        // The transaction ends with the work; since the work returns a refusal, none of its
        // inserts remain.
        Transaction tx(own);
        while (!progress.isCancelled()) {
            own.execute(QStringLiteral("insert into [jobrows] ([n]) values (?)"), {++steps});
            progress.setValue(steps);
            // The flag is set at step 20, and the loop exits only after it is seen, so at least 20
            // steps run.
            if (steps == 20)
                sink.stop = true; // the operator's click, seen by the window's side
            // The pause leaves room for the cancel to travel between threads between steps.
            QThread::msleep(1);
        }
        return Outcome::refused(QStringLiteral("stopped"));
    });
    const Outcome stopped = job.run(&sink);
    EXPECT_FALSE(stopped.ok);
    EXPECT_TRUE(job.wasCancelled());
    EXPECT_GE(steps, 20);
    EXPECT_EQ(rows(), 0); // the work's transaction went with it

    BackgroundJob failing(db(), [](Database& own, ProgressSink&) {
        own.execute(QStringLiteral("select * from [no such table]"));
        return Outcome::done();
    });
    // A null sink is accepted; the exception from the missing table comes back as a refused
    // Outcome with a message.
    const Outcome refused = failing.run(nullptr);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.message.isEmpty());
}

CANGSHU_ENGINES(BackgroundJobTest);
