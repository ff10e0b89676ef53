/*
 * Declares the withdrawal dialog. It keeps references to the database and the item kind, owns its
 * desk by value, and exposes its input boxes and the findItem, pickItem and withdrawFound actions
 * so they can be driven directly.
 */
#pragma once
#include "catalogue/Withdrawal.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace cangshu {

// "书籍注销" / "期刊注销": one item looked up by its number and withdrawn with a date, a
// reason and a remark.
class WithdrawalDialog : public QDialog {
    Q_OBJECT
public:
    WithdrawalDialog(Database& db, const ItemKind& kind, QWidget* parent = nullptr);

    // Saved with each withdrawal; empty until set.
    void setOperatorName(const QString& name) { m_operator = name; }
    void setOneToOne(bool oneToOne);

    QLineEdit* numberBox() const { return m_number; }
    // QList::value returns nullptr for an index out of range.
    QLineEdit* shownBox(int i) const { return m_shown.value(i); }
    QDateEdit* dateBox() const { return m_date; }
    QLineEdit* reasonBox() const { return m_reason; }
    QPlainTextEdit* remarkBox() const { return m_remark; }

    void findItem();
    void pickItem();
    bool withdrawFound();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill(const QVariantMap& row);
    void clearItem();

    // Held by reference, so the database and kind must outlive the dialog.
    Database& m_db;
    const ItemKind& m_kind;
    // Holds the item found by the last lookup.
    WithdrawalDesk m_desk;
    QString m_operator;
    QLineEdit* m_number;
    QList<QLineEdit*> m_shown;
    QDateEdit* m_date;
    QLineEdit* m_reason;
    QPlainTextEdit* m_remark;
};

} // namespace cangshu
