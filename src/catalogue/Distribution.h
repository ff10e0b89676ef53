#pragma once
#include "core/Database.h"
#include "core/ListColumn.h"
#include "core/Money.h"
#include "core/Outcome.h"

#include <QVariantMap>

namespace cangshu {

// Field names the distribution outcomes point the focus at.
namespace distributionFocus {
inline const QString reader = QStringLiteral("reader");
inline const QString name = QStringLiteral("name");
inline const QString quantity = QStringLiteral("quantity");
inline const QString book = QStringLiteral("book");
inline const QString bookNumber = QStringLiteral("bookNumber");
} // namespace distributionFocus

// The recipient as the dialog's three boxes hold it; typed by hand when not a reader.
struct Recipient {
    QString number;
    QString name;
    QString type;
};

// One book waiting in the dialog's list.
struct PendingDistribution {
    qint64 id = 0; // the book row
    QString number;
    QString title;
    int quantity = 0;
    QString category;  // 分类名称
    QString price;     // as stored, empty when null
    QString publisher; // 出版社名
};

// A copy quantity as typed: a whole number of at least 1, else the refusal.
struct QuantityCheck {
    Outcome outcome;
    int quantity = 0;
};
QuantityCheck parseQuantity(const QString& text);

// 价值金额: the quantity times the price, exactly.
Money distributionValue(const QVariant& price, int quantity);

// The columns of the management grid.
QList<ListColumn> distributionColumns();

// "书籍发放": a recipient and a list of books with quantities, recorded in one go.
class DistributionDesk {
public:
    explicit DistributionDesk(Database& db, QString operatorName = {})
        : m_db(db), m_operator(std::move(operatorName)) {}

    void setOperatorName(const QString& name) { m_operator = name; }

    // The reader lookup: an empty or unknown number leaves the recipient to be typed
    // (done, focus on the name); a lost, cancelled or expired card is refused.
    struct RecipientLookup {
        Outcome outcome;
        std::optional<Recipient> reader; // filled when a registered reader was found
    };
    RecipientLookup lookUpReader(const QString& numberText) const;

    struct AddResult {
        Outcome outcome;
        QList<QVariantMap> candidates; // several books share the number: choose one
    };
    // Adds a book by its number with the typed quantity; the pending total of the book must
    // stay within its copies on the shelf.
    AddResult addBook(const QString& quantityText, const QString& bookNumber);
    // The candidate chosen from several.
    AddResult addChosen(const QString& quantityText, qint64 id);

    const QList<PendingDistribution>& pending() const { return m_pending; }
    void remove(int index);
    void clear() { m_pending.clear(); }

    // Records every pending book for the recipient and lowers the shelf counts, in one
    // transaction; the counts only fall where enough copies are still on the shelf.
    Outcome commit(const Recipient& recipient);
    // The keys of the rows the last commit wrote.
    const QList<qint64>& lastRecords() const { return m_written; }

private:
    AddResult addRow(int quantity, const QVariantMap& book);
    int pendingOf(qint64 id) const;

    Database& m_db;
    QString m_operator;
    QList<PendingDistribution> m_pending;
    QList<qint64> m_written;
};

// Deletes one distribution record; the copies do not return to the shelf.
void deleteDistributionRecord(Database& db, qint64 id);

} // namespace cangshu
