#pragma once
#include "IsbnLookup.h"

#include <QObject>

namespace cangshu {

class BackgroundJob;
class Database;

// The editor's Z39.50 search on the background-job runner: one at a time. A new search
// cancels the one before, whose results are dropped when they come; the window's thread
// gets the result list of the latest search only.
class Z3950Search : public QObject {
    Q_OBJECT
public:
    explicit Z3950Search(const Database& library, QObject* parent = nullptr);
    ~Z3950Search() override;

    // Starts a search and returns its number. progress (may be null) shows the retrieval's
    // texts and carries the operator's cancel.
    int start(const Z3950Target& target, const QString& pqf, int maxRecords,
              ProgressSink* progress);
    // Stops the running search; its result, should it still come, is not reported.
    void cancel();
    bool isRunning() const;
    int current() const { return m_current; }

signals:
    void finished(int search, const cangshu::Z3950Lookup& result);

private:
    const Database& m_library;
    BackgroundJob* m_job = nullptr;
    int m_current = 0;
};

} // namespace cangshu

Q_DECLARE_METATYPE(cangshu::Z3950Lookup)
