#pragma once
#include "Stocktake.h"

#include <QHash>
#include <memory>

namespace cangshu {

// What a scan found.
enum class ScanOutcome {
    Counted,     // 已清点: expected and on the shelf (or reserved)
    LentCounted, // 借出未还: expected but lent; counted, and the loan named
    Misplaced,   // 位置不符: an item of the catalogue outside the scope
    Unknown,     // 无此编号
    Repeated,    // 已清点过: counted before (or every copy that should be there is)
};

// The outcome's words, as the scan list and the stored scans carry them.
QString scanOutcomeText(ScanOutcome outcome);
std::optional<ScanOutcome> scanOutcomeOf(const QString& text);

// One scan's answer. A refusal (ok false: nothing scanned, nothing stored) carries the reason
// in the message: an empty field, a stocktake closed meanwhile.
struct ScanResult : Outcome {
    ScanOutcome result = ScanOutcome::Unknown;
    QString number; // as scanned, trimmed
    QString title;  // of the item found, empty for an unknown number
    QString detail; // the reader of a loan, the place of an item out of scope
    qint64 record = 0;
    bool counted = false; // the scan added a copy to the count
    int expected = 0;     // the stocktake's figures after the scan
    int countedTotal = 0;
};

// The scan taken back by an undo.
struct UndoResult : Outcome {
    qint64 record = 0;
    QString number;
    int expected = 0;
    int countedTotal = 0;
};

namespace stocktake {
inline const QString kNumberMissing = QStringLiteral("请输入条码！");
inline const QString kNothingToUndo = QStringLiteral("本工作站没有可以撤销的清点！");
// The longest number the item tables hold.
constexpr int kNumberLength = 50;
} // namespace stocktake

// The scans of one workstation in one stocktake, with the same rules for a barcode typed or
// scanned, a line of a collector's file and `cangshu-admin stocktake scan`.
//
// A scan takes the rows the number stands for first (a write, so that two workstations
// scanning the same copy wait for each other), then counts a copy by one conditional
// statement: with 一对一 a row counts once; otherwise a row counts up to the copies on the
// shelf (馆内剩余). Every scan is stored with its outcome; the stocktake's figures change
// last, only while it is open, so that a scan racing the close is refused whole.
class StocktakeScanner {
public:
    // The scanner of a stocktake as loaded; `workstation` names this desk's scans (undo takes
    // back only its own).
    StocktakeScanner(Database& db, StocktakeInfo stocktake, QString workstation,
                     QString operatorName);
    ~StocktakeScanner();

    const StocktakeInfo& stocktake() const { return m_stocktake; }
    QString workstation() const { return m_workstation; }

    // One scan in its own transaction.
    ScanResult scan(const QString& text);
    // Takes back this workstation's last scan of the stocktake (the copy it counted too).
    UndoResult undoLast();

    // For a caller that scans many numbers in its own transaction (a collector's file): once
    // the transaction is begun, each scan without the figures, its row queued for
    // flushScans(); then the figures once.
    void beginQueued() { m_firstInTransaction = true; }
    ScanResult scanQueued(const QString& number, const QString& batch, int line);
    void flushScans();
    // Forgets the queued rows (the caller's transaction is rolled back).
    void discardQueued();
    // Refused when the stocktake was closed meanwhile (the caller rolls back).
    Outcome addToFigures(int counted, int scans);

private:
    struct Found;
    struct Statements;
    ScanResult decide(const QString& number, Found* found);
    ScanResult withLoan(ScanResult r, Found& found);
    void store(const ScanResult& r, const Found& found, const QString& batch, int line, bool queued,
               qint64* record);

    Database& m_db;
    StocktakeInfo m_stocktake;
    QString m_workstation;
    QString m_operator;
    std::unique_ptr<Statements> m_statements;
    bool m_firstInTransaction = true;
};

// The name of this workstation's scans: the machine's name.
QString thisWorkstation();

} // namespace cangshu
