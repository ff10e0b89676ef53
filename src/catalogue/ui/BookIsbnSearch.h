#pragma once
#include "lookup/IsbnLookup.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;

namespace cangshu {

class ProgressWindow;
class Z3950Progress;
class Z3950Search;

// The book editor's ISBN search in its order: own books (after the question), pre-catalogued
// books when asked for, the remote catalogue, then Z39.50 off the window's thread, and its
// title search. One search at a time: a new one cancels a Z39.50 search still running. The
// found record's columns go to `fill`; texts for the status label to `status`.
class BookIsbnSearch : public QObject {
    Q_OBJECT
public:
    BookIsbnSearch(Database& library, QWidget* window, QObject* parent = nullptr);

    void setSources(const LookupSources& sources) { m_sources = sources; }
    std::function<void(const QVariantMap& columns, LookupSource source)> fill;
    std::function<void(const QString& text)> status;

    // Runs the steps that answer at once; a Z39.50 search then goes on in the background.
    // Returns false when the typed text was refused.
    bool run(const QString& typed, bool preCatalogue);
    // The title search in the remote catalogue: the chosen row's book columns, none when the
    // text was refused (said), nothing was found (said) or the operator cancelled.
    std::optional<QVariantMap> runTitle(const QString& typed);
    bool isSearching() const;
    // Stops a running Z39.50 search ("取消" of its progress window); nothing of it is filled.
    void cancel();
    Z3950Search* z3950() const { return m_z3950; }
    // The progress window of the running Z39.50 search; null when none runs.
    ProgressWindow* progress() const;

private:
    bool takeOne(const QList<QVariantMap>& candidates, LookupSource source);
    void z3950Finished(int search, const Z3950Lookup& result);
    // The found lines go up to the remote catalogue (or the ISBN to its not-found list); one
    // is filled in, or the operator chooses.
    void showFound(const QList<WebBookItem>& items);

    Database& m_library;
    QWidget* m_window;
    LookupSources m_sources;
    Z3950Search* m_z3950;
    Z3950Progress* m_progress;
    QString m_typed;
};

} // namespace cangshu
