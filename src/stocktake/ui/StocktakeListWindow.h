#pragma once
#include "stocktake/StocktakeResults.h"
#include "widgets/ListWindow.h"

namespace cangshu {

// "馆藏清点": every stocktake, open or closed, with their figures; from here a stocktake is
// opened, scanned, fed a collector's file, looked at in its results and closed.
class StocktakeListWindow : public ListWindow {
    Q_OBJECT
public:
    StocktakeListWindow(Database& db, const Home& home, QWidget* parent = nullptr);

    void setOperatorName(const QString& name) { m_operator = name; }
    void setWorkstation(const QString& name) { m_workstation = name; }

    // The commands, also callable from code; each acts on the current row.
    bool newStocktake();
    bool scan();
    bool loadCollectorFile(const QString& path = {});
    bool showResults(StocktakeListKind kind);
    bool closeCurrent();

protected:
    ListQuery listQuery() const override;

private:
    static ListWindowSpec declaration(StocktakeListWindow* self);
    std::optional<StocktakeInfo> currentStocktake();
    // The selected stocktake if it is still open; a closed one is refused with a notice.
    std::optional<StocktakeInfo> currentOpenStocktake();
    void selectStocktake(qint64 id);

    QString m_operator;
    QString m_workstation;
};

} // namespace cangshu
