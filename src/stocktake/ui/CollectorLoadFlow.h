#pragma once
#include "core/Home.h"
#include "stocktake/Stocktake.h"

class QWidget;

namespace cangshu {

// "导入采集器数据": a collector's file (chosen in a file dialog when no path is given) loaded
// into the stocktake on a background job, with progress and cancel; then every line's result
// in a list window, or the refusal shown. True when the file was loaded.
bool loadCollectorFileFlow(QWidget* parent, Database& db, const Home& home,
                           const StocktakeInfo& stocktake, const QString& workstation,
                           const QString& operatorName, QString path = {});

} // namespace cangshu
