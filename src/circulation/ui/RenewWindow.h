#pragma once
#include "DeskColumns.h"
#include "ReaderDeskWindow.h"

#include <memory>

class QLineEdit;
class QTreeWidget;

namespace cangshu {

// The renewal desk of one item kind ("书籍续借"…): the reader's open loans, unticked; ticked
// loans with renewals left restart today. Only kinds that are renewed have one.
class RenewWindow : public ReaderDeskWindow {
    Q_OBJECT
public:
    RenewWindow(Database& db, const ItemKind& kind, DeskSettings settings,
                QWidget* parent = nullptr);
    ~RenewWindow() override;

    void setSettings(DeskSettings settings) override;

    QTreeWidget* renewalList() const;
    const RenewalDesk& desk() const { return *m_desk; }

    void lookupReader();
    void renewTicked();
    void tickAll(bool ticked);
    void clearWindow() override;

protected:
    void commitDesk() override { renewTicked(); }

private:
    void refreshList();

    std::unique_ptr<RenewalDesk> m_desk;
    QLineEdit* m_maxItems;
    QLineEdit* m_loanDays;
    QLineEdit* m_renewals;
    QLineEdit* m_renewalDays;
    QLineEdit* m_onLoan;
    DeskColumns<RenewalLine> m_columns;
    DeskList* m_list;
};

} // namespace cangshu
