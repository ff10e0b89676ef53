#pragma once
#include "RecordListWindow.h"
#include "catalogue/Withdrawal.h"

namespace cangshu {

// The window key of the kind's withdrawal dialog.
QString withdrawalDialogKey(const ItemKind& kind);

// "书籍注销管理" / "期刊注销管理": the withdrawn items, searched, edited (the withdrawal's own
// columns), deleted and put back on the shelf; in query mode read-only.
class WithdrawalListWindow : public RecordListWindow {
    Q_OBJECT
public:
    WithdrawalListWindow(Database& db, const Home& home, const ItemKind& kind,
                         QWidget* parent = nullptr);

    bool quickSearch();
    bool reshelveCurrent();
    bool reshelveListed();

protected:
    bool searchField(int index) override { return index == 0 && quickSearch(); }
    void deleteRecord(qint64 id) override;

private:
    static ListWindowSpec declaration(const ItemKind& kind, WithdrawalListWindow* self);

    const ItemKind& m_kind;
};

} // namespace cangshu
