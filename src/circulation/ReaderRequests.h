#pragma once
#include "DeskSettings.h"
#include "core/ItemKind.h"
#include "core/Outcome.h"
#include "readers/ReaderLookup.h"

namespace cangshu {

// What readers ask for themselves (through the web catalogue): reserving a copy, cancelling a
// reservation, asking to return a loan, renewing one. Each is one transaction that re-checks
// what it depends on, as the desks do, and answers with the system's message.

// Reserves a copy on the shelf: the copy becomes "已被预定" and a row of the kind's
// reservation table holds it for the reader until today plus 系统信息.预约天数. Only a reader
// in good standing ("正常", card valid) may, and only while the loans and reservations of the
// kind stay within what the reader's type allows. Kinds without reservations, and a library
// whose rows stand for several copies (一对一 = 0), take none.
Outcome reserveCopy(Database& db, const ItemKind& kind, const DeskSettings& settings,
                    const QString& readerNumber, qint64 itemId);

// Cancels one of the reader's reservations; the copy goes back on the shelf under the rule of
// the expiry (only while it is still reserved and no other reservation holds it).
Outcome cancelReservation(Database& db, const QString& readerNumber, qint64 reservationId);

// Asks to return one of the reader's loans: one row of the kind's return-request table, with
// the reader's and the item's columns copied, once per loan.
Outcome requestReturn(Database& db, const ItemKind& kind, const QString& readerNumber,
                      qint64 loanKey);

// Renews one of the reader's loans through the renewal desk: its rules, messages and
// transaction. Only a reader in good standing may.
Outcome renewLoan(Database& db, const ItemKind& kind, const DeskSettings& settings,
                  const QString& readerNumber, qint64 loanKey);

// Whether the reader may reserve and renew: the desk's checks (card lost, cancelled or
// expired), and a status of "正常".
ReaderCheck checkGoodStanding(const Database& db, const QString& readerNumber);

// The reservation period of 系统信息.预约天数 (7 when it is not set).
int reservationDays(const Database& db);

} // namespace cangshu
