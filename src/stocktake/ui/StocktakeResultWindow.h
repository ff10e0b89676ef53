#pragma once
#include "stocktake/StocktakeResults.h"
#include "widgets/ListWindow.h"

namespace cangshu {

// One result list of a stocktake, with the usual list tools (quick search, columns, export,
// print). The list of missing items marks rows and withdraws the marked ones ("注销选中");
// the list of lent items opens the return desk of a row's loan ("归还").
class StocktakeResultWindow : public ListWindow {
    Q_OBJECT
public:
    StocktakeResultWindow(Database& db, const Home& home, const StocktakeInfo& stocktake,
                          StocktakeList list, const QString& operatorName,
                          QWidget* parent = nullptr);

    const StocktakeList& list() const { return m_list; }
    // The commands of the two lists that act.
    void markMissing(bool marked);
    bool settleMarked();
    bool returnCurrent();

protected:
    ListQuery listQuery() const override;

private:
    static ListWindowSpec declaration(const StocktakeInfo& stocktake, const StocktakeList& list,
                                      StocktakeResultWindow* self);
    StocktakeInfo current() const;

    StocktakeInfo m_stocktake;
    StocktakeList m_list;
    QString m_operator;
};

} // namespace cangshu
