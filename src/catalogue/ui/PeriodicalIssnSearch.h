#pragma once
#include "lookup/IsbnLookup.h"

#include <QObject>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace cangshu {

class Z3950Progress;
class Z3950Search;

// The periodical editor's lookup: by ISSN in masterdbqk of the remote catalogue, then the
// Z39.50 server off the window's thread (what it finds goes up to masterdbqk); by title in
// masterdbqk only. The found record's columns go to `fill`; texts for the status label to
// `status`.
class PeriodicalIssnSearch : public QObject {
    Q_OBJECT
public:
    PeriodicalIssnSearch(Database& library, QWidget* window, QObject* parent = nullptr);

    void setSources(const LookupSources& sources) { m_sources = sources; }
    std::function<void(const QVariantMap& columns)> fill;
    std::function<void(const QString& text)> status;

    // False when the typed text was refused (said already).
    bool byIssn(const QString& typed);
    bool byTitle(const QString& typed);
    bool isSearching() const;
    // Stops a running Z39.50 search ("取消" of its progress window).
    void cancel();
    Z3950Search* z3950() const { return m_z3950; }

private:
    void takeMaster(const QList<QVariantMap>& rows);
    void z3950Finished(int search, const Z3950Lookup& result);
    void showFound(const QList<WebBookItem>& items);

    QWidget* m_window;
    LookupSources m_sources;
    Z3950Search* m_z3950;
    Z3950Progress* m_progress;
};

} // namespace cangshu
