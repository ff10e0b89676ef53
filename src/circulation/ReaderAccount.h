#pragma once
#include "Fees.h"
#include "core/ItemKind.h"
#include "readers/ReaderLookup.h"

#include <QDateTime>

namespace cangshu {

// What a reader sees of their own account: loans with what they would cost if returned today,
// reservations, return requests, the deposit and the last year's returns. Only that reader's
// rows, and nothing of who else holds or reserved what.

struct AccountLoan {
    const ItemKind* kind = nullptr;
    qint64 loanKey = 0; // 序号 of the kind's loan table
    qint64 itemId = 0;
    QString number;
    QString title;
    QDate lentOn;
    QDate due;
    Fee fee;                // as the return desk would charge today
    bool renewable = false; // renewals left, for a kind renewed at all
    bool returnRequested = false;

    bool overdue() const { return fee.overdue(); }
    Money costToday() const { return fee.rent + fee.fine; }
};

struct AccountReservation {
    qint64 id = 0;
    qint64 itemId = 0;
    QString number;
    QString title;
    QDate reservedOn;
    QDate until;
};

struct AccountReturnRequest {
    qint64 id = 0;
    qint64 itemId = 0;
    QString number;
    QString title;
    QDateTime requestedOn;
};

struct AccountReturn {
    const ItemKind* kind = nullptr;
    QString number;
    QString title;
    QDate lentOn;
    QDate returnedOn;
    Money rent;
    Money fine;
};

struct ReaderAccount {
    Reader reader;
    // Empty while the reader may reserve and renew; else why not (the desk's words).
    QString restriction;
    QList<AccountLoan> loans;
    QList<AccountReservation> reservations;
    QList<AccountReturnRequest> returnRequests;
    QList<AccountReturn> history; // the last year's, newest first
};

std::optional<ReaderAccount> readerAccount(const Database& db, const QString& readerNumber);

} // namespace cangshu
