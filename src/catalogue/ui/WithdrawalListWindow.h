#pragma once
#include "RecordListWindow.h"
#include "catalogue/Withdrawal.h"

class QLineEdit;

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

    QLineEdit* searchBox() const { return m_box; }
    bool quickSearch();
    bool reshelveCurrent();
    bool reshelveListed();

protected:
    void deleteRecord(qint64 id) override;

private:
    const ItemKind& m_kind;
    QLineEdit* m_box;
};

} // namespace cangshu
