/*
 * Declares the distribution window on CirculationFrame. The frame's hooks for committing, removing
 * a row and clearing call distribute, removeSelected and clearWindow. The box accessors and the
 * const desk expose the form and the pending list.
 */
#pragma once
#include "catalogue/Distribution.h"
#include "widgets/CirculationFrame.h"

class QLineEdit;
class QTreeWidget;

namespace cangshu {

// "书籍发放": a recipient (a reader, or typed by hand), books with quantities onto a pending
// list, and 发放【F5】 recording them all at once.
class DistributionDialog : public CirculationFrame {
    Q_OBJECT
public:
    DistributionDialog(Database& db, QWidget* parent = nullptr);

    void setOperator(const QString& name);

    QLineEdit* readerBox() const { return m_reader; }
    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* typeBox() const { return m_type; }
    QLineEdit* quantityBox() const { return m_quantity; }
    QLineEdit* bookBox() const { return m_book; }
    // The tree is only a view of desk().pending(), rebuilt from it after each change.
    QTreeWidget* pendingList() const { return m_list; }
    const DistributionDesk& desk() const { return m_desk; }

    void lookUpReader();
    void pickReader();
    void addBook();
    void pickBook();
    bool distribute();
    void removeSelected();
    void clearWindow();

protected:
    void focusReaderField() override;
    void focusItemField() override;
    void commitDesk() override { distribute(); }
    void removePendingRow() override { removeSelected(); }
    void clearDesk() override { clearWindow(); }
    void showEvent(QShowEvent* event) override;

private:
    void afterAdd(const DistributionDesk::AddResult& r);
    void focusOn(const QString& field, bool selectText);
    void refreshList();

    Database& m_db;
    DistributionDesk m_desk;
    QLineEdit* m_reader;
    QLineEdit* m_name;
    QLineEdit* m_type;
    QLineEdit* m_quantity;
    QLineEdit* m_book;
    QTreeWidget* m_list;
};

} // namespace cangshu
