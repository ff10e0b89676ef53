#pragma once
#include "DeskColumns.h"
#include "ReaderDeskWindow.h"

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace cangshu {

class DepositWindow;

// The return desk of one item kind ("书籍归还"…): the reader's open loans with what each
// charges today, ticked ones returned by 归还【F5】; the totals of the ticked rows can be
// deducted from the deposit (for kinds that charge).
class ReturnWindow : public DeskWindow<ReturnDesk> {
    Q_OBJECT
public:
    ReturnWindow(Database& db, const ItemKind& kind, DeskSettings settings,
                 QWidget* parent = nullptr);

    QLineEdit* numberField() const { return m_number; }
    QTreeWidget* returnList() const;
    QLabel* finesLabel() const { return m_fines; }
    QLabel* rentsLabel() const { return m_rents; }
    QLabel* totalLabel() const { return m_total; }
    // The deposits window "从押金里扣" opens (made on first use).
    DepositWindow* depositWindow();

    void lookupReader();
    void enterItem();
    // The open loan of the item, listed as by its borrower's card (another window's "归还").
    void showLoanOf(qint64 itemId);
    void returnTicked();
    void tickAll(bool ticked);
    void clearWindow() override;
    void deductFromDeposit();

protected:
    void focusItemField() override;
    void commitDesk() override { returnTicked(); }
    void settingsChanged() override;

private:
    void showOutcome(const Outcome& outcome);
    // What a reader or item lookup found, shown; true when it found the reader's loans.
    bool showFound(const std::optional<Outcome>& found);
    void showDeskReader();
    void refreshList();
    void refreshTotals();

    QLineEdit* m_onLoan;
    QLineEdit* m_number;
    DeskColumns<ReturnLine> m_columns;
    DeskList* m_list;
    QLabel* m_fines;
    QLabel* m_rents;
    QLabel* m_total;
    DepositWindow* m_deposit = nullptr;
};

} // namespace cangshu
