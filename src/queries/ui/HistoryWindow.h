#pragma once
#include "queries/CirculationHistory.h"
#include "widgets/ListWindow.h"

namespace cangshu {

class IcCardDevice;

// The loan and return history lists of the kinds that are lent: one window configured by its
// list, with the quick searches, the condition builder over the
// three-table join, "显示超期", the card reader, saved layouts, print and export. It only
// reads, and shows an empty grid until the first search.
class HistoryWindow : public ListWindow {
    Q_OBJECT
public:
    HistoryWindow(Database& db, const Home& home, HistoryList list, QWidget* parent = nullptr);

    // The IC-card reader behind "读卡"; without one the button says why it cannot read.
    void setCardDevice(IcCardDevice* device) { m_card = device; }

    QLineEdit* itemNumberBox() const { return searchBox(QStringLiteral("itemNumber")); }
    QLineEdit* readerNumberBox() const { return searchBox(QStringLiteral("readerNumber")); }
    const HistoryView& view() const { return m_queries.view(); }
    const HistoryList& list() const { return m_queries.list(); }

    // The commands, also callable from code.
    bool searchItem();
    bool searchReader();
    bool searchField(int index) override;
    bool showOverdue();
    bool listCondition(const QString& condition, const QStringList& order = {});
    void readCard();
    // The day's list of the "today" menu, under the title "【<today>】 借出图书".
    bool showToday();

    // Another window's query of one item's or one reader's history: the owner's window of
    // this kind (made on first use, with the card reader given) searched by the number and
    // shown modal.
    enum class SearchBy { Item, Reader };
    static void showFor(QWidget* owner, Database& db, const Home& home, HistoryList list,
                        SearchBy by, const QString& number, IcCardDevice* card = nullptr);

protected:
    // The whole join, or a condition of the builder inside it.
    bool listRows(const ListCondition& condition, const QStringList& order) override;

private:
    static ListWindowSpec declaration(const HistoryList& list, HistoryWindow* self);
    bool list(const HistoryQuery& query);

    HistoryQueries m_queries;
    IcCardDevice* m_card = nullptr;
};

} // namespace cangshu
