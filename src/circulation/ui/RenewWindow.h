#pragma once
#include "DeskColumns.h"
#include "ReaderDeskWindow.h"

class QLineEdit;
class QTreeWidget;

namespace cangshu {

// The renewal desk of one item kind ("书籍续借"…): the reader's open loans, unticked; ticked
// loans with renewals left restart today. Only kinds that are renewed have one.
class RenewWindow : public DeskWindow<RenewalDesk> {
    Q_OBJECT
public:
    RenewWindow(Database& db, const ItemKind& kind, DeskSettings settings,
                QWidget* parent = nullptr);

    QTreeWidget* renewalList() const;

    void lookupReader();
    void renewTicked();
    void tickAll(bool ticked);
    void clearWindow() override;

protected:
    void commitDesk() override { renewTicked(); }

private:
    void refreshList();

    QLineEdit* m_maxItems;
    QLineEdit* m_loanDays;
    QLineEdit* m_renewals;
    QLineEdit* m_renewalDays;
    QLineEdit* m_onLoan;
    DeskColumns<RenewalLine> m_columns;
    DeskList* m_list;
};

} // namespace cangshu
