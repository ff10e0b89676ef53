/*
 * Fills one WindowFactories table with the windows of every subsystem, each add-function
 * registering its own window keys. The GUI entry point calls wireWindows after the shell's own
 * windows are added and before the ShellController reads the table.
 */
#include "WindowWiring.h"

#include "catalogue/ui/CatalogueWindows.h"
#include "circulation/ui/CirculationWindows.h"
#include "labels/ui/PrintWindows.h"
#include "lookup/ui/LookupWindows.h"
#include "marc/ui/MarcWindows.h"
#include "queries/ui/QueryWindows.h"
#include "queries/ui/StatisticsWindows.h"
#include "readers/ui/ReaderWindows.h"
#include "stocktake/ui/StocktakeWindows.h"

namespace cangshu {

void wireWindows(WindowFactories& factories) {
    // Each subsystem adds its windows here as they are built.
    addCatalogueWindows(factories);
    addReaderWindows(factories);
    addCirculationWindows(factories);
    addMarcWindows(factories);
    report::addPrintWindows(factories);
    addQueryWindows(factories);
    addStatisticsWindows(factories);
    addLookupWindows(factories);
    addStocktakeWindows(factories);
}

} // namespace cangshu
