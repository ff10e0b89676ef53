#pragma once
#include "core/Home.h"

#include <QString>
#include <QStringList>

namespace cangshu {

// The operator's manual: HTML pages in help/ of the home (copied there by init), else the
// pages the system ships, so that a home made by an older version still has them.
QString manualIndexFile(const Home& home); // empty when neither copy exists

// The window titles a manual page marks with <span class="window">…</span>, in page order.
QStringList manualWindowTitles(const QString& html);

} // namespace cangshu
