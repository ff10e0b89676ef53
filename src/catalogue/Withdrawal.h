#pragma once
#include "core/Database.h"
#include "core/ItemKind.h"
#include "core/Outcome.h"
#include "listtools/ProgressSink.h"

#include <QDate>
#include <QVariantMap>
#include <optional>

namespace cangshu {

// The words and columns of the kind's withdrawal dialog and management window.
inline const WithdrawalTexts& withdrawalTexts(const ItemKind& kind) {
    return kind.withdrawal;
}

// What a withdrawal records besides the copied row.
struct WithdrawalNote {
    QDate date;
    QString reason;
    QString remark;
    QString operatorName;
};

// The refusal for an item with open loans, naming the reader; nullopt when none is open.
std::optional<QString> openLoanRefusal(const Database& db, const ItemKind& kind, qint64 id);

// Copies whole rows (every column but the key and 选中, the cover included) into the kind's
// withdrawal table with the note, and deletes exactly those rows, in one transaction. An
// item with open loans refuses the whole operation, nothing written. `withdrawn` tells how
// many rows went (rows gone meanwhile are skipped).
struct WithdrawalResult {
    Outcome outcome;
    int withdrawn = 0;
};
WithdrawalResult withdrawItems(Database& db, const ItemKind& kind, const QList<qint64>& ids,
                               const WithdrawalNote& note, ProgressSink* progress = nullptr);

// Deletes the rows without keeping them, in one transaction; an item with open loans refuses
// the whole operation, as a withdrawal does, since its loans could never be returned.
WithdrawalResult deleteItems(Database& db, const ItemKind& kind, const QList<qint64>& ids,
                             ProgressSink* progress = nullptr);

// For a deletion of the marked rows inside the caller's transaction: locks them and gives
// the refusal for the first one with open loans (its number first), nullopt when none has.
std::optional<QString> markedOnLoanRefusal(Database& db, const ItemKind& kind);

// Puts withdrawn rows back into the catalogue, in one transaction: every column but the
// withdrawal's own, a new key, today's accession date, "在馆"; the withdrawal rows go.
// Rows gone meanwhile are skipped; `withdrawn` counts those put back.
WithdrawalResult reshelveItems(Database& db, const ItemKind& kind, const QList<qint64>& ids,
                               ProgressSink* progress = nullptr);

// Deletes one withdrawal record for good.
Outcome deleteWithdrawalRecord(Database& db, const ItemKind& kind, qint64 id);

// The withdrawal dialog's state: the item found by the last search, until it is withdrawn.
class WithdrawalDesk {
public:
    WithdrawalDesk(Database& db, const ItemKind& kind, bool oneToOne)
        : m_db(db), m_kind(kind), m_oneToOne(oneToOne) {}

    struct FindResult {
        Outcome outcome;
        QList<QVariantMap> candidates; // several rows share the number: choose one
        bool askLent = false;          // the found item is out: ask before going on
    };
    void setOneToOne(bool oneToOne) { m_oneToOne = oneToOne; }

    // Finds the item by its number (trimmed). Periodicals take the first of several rows.
    FindResult find(const QString& numberText);
    // The candidate chosen from several.
    FindResult choose(qint64 id);
    // Forgets the found item (the operator said No to the lent question).
    void forget() { m_found.reset(); }
    const std::optional<QVariantMap>& found() const { return m_found; }
    // Whether the typed number (trimmed) is still the found item's.
    bool holds(const QString& typedNumber) const;

    // Withdraws the found item, when the typed number is still its number.
    Outcome withdraw(const QString& typedNumber, const WithdrawalNote& note);

private:
    FindResult settle(const QVariantMap& row);

    Database& m_db;
    const ItemKind& m_kind;
    bool m_oneToOne;
    std::optional<QVariantMap> m_found;
};

} // namespace cangshu
