#pragma once
#include "DeskColumns.h"
#include "ReaderDeskWindow.h"

class QLineEdit;
class QTreeWidget;

namespace cangshu {

// The lending desk of one item kind ("书籍借阅"…): the reader, then items one at a time onto
// the pending list, then 借阅【F5】.
class LendWindow : public DeskWindow<LendingDesk> {
    Q_OBJECT
public:
    LendWindow(Database& db, const ItemKind& kind, DeskSettings settings,
               QWidget* parent = nullptr);

    QLineEdit* numberField() const { return searchField(ItemSearch::ByNumber); }
    QLineEdit* isbnField() const { return searchField(ItemSearch::ByIsbn); }
    QLineEdit* titleField() const { return searchField(ItemSearch::ByTitle); }
    // The item field searching that way; null where the kind has none.
    QLineEdit* searchField(ItemSearch by) const;
    QTreeWidget* pendingList() const;

    void lookupReader();
    void addItem(ItemSearch by);
    void lend();
    void removeSelected();
    void clearWindow() override;
    void showHeldLoans();

protected:
    void focusReaderField() override;
    void focusItemField() override;
    void commitDesk() override { lend(); }
    void removePendingRow() override { removeSelected(); }
    void prepareToShow() override;

private:
    void showRefusal(const Outcome& outcome, bool fromAddition);
    void afterAdd(const Outcome& outcome, ItemSearch by);
    QLineEdit* namedField(const QString& name) const;
    void focusNamed(const QString& name, bool selectText);
    void refreshList();
    void pickItem();

    QLineEdit* m_maxItems;
    QLineEdit* m_loanDays;
    QLineEdit* m_renewals = nullptr;
    QLineEdit* m_onLoan;
    QList<std::pair<ItemSearch, QLineEdit*>> m_search;
    DeskColumns<PendingLoan> m_columns;
    DeskList* m_list;
};

} // namespace cangshu
