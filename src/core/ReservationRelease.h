#pragma once
#include "Database.h"

namespace cangshu {

// Removing reservations (rows of 读者预定), each in one transaction. A book they reserved goes
// back to "在馆" only while it is still "已被预定" and no other reservation of it stays live
// (ending today or later, or without an end): a lent copy keeps its status, and so does one
// another reader still holds. The books are locked first, so that two workstations removing
// two reservations of one book cannot both leave it reserved.

// The reservations that ended before today (start-up, and every showing of the reservations
// window); one ending today is still valid. Returns how many were removed.
int expireReservations(Database& db);
// One reservation by its key; false when it is gone already.
bool releaseReservation(Database& db, qint64 key);
// One reservation by its key, only while it is that reader's; false otherwise.
bool releaseReaderReservation(Database& db, qint64 key, const QString& readerNumber);
// All of them; returns how many were removed.
int releaseAllReservations(Database& db);

} // namespace cangshu
