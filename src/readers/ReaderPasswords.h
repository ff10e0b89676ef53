#pragma once
#include "ReaderLookup.h"
#include "core/Schema.h"

namespace cangshu {

// The readers' passwords of the web catalogue, in a table of their own (kReaderPasswordTable:
// 读者资料 is read by other programs), hashed as the operators' passwords are.

// The shortest password a reader may be given.
constexpr int kReaderPasswordMinLength = 6;

// Gives the reader a password, replacing any earlier one. Refusals: no such reader
// ("没有找到该读者编号！"), a password shorter than kReaderPasswordMinLength.
Outcome setReaderPassword(Database& db, const QString& readerNumber, const QString& password);
// Takes the reader's password away: the reader can no longer sign in. False when there was none.
bool clearReaderPassword(Database& db, const QString& readerNumber);
bool hasReaderPassword(const Database& db, const QString& readerNumber);

// Removes the passwords of readers being deleted (by their numbers, or those a condition on
// 读者资料 selects), so that a number given again later does not open the old account.
void forgetReaderPassword(const Database& db, const QString& readerNumber);
void forgetReaderPasswords(const Database& db, const QString& readerCondition);

// Locks the reader's web account row until the transaction ends, so that one reader's requests
// (reserving, cancelling, asking to return) are taken one after the other; on SQLite it also
// takes the write lock before anything is read. Does nothing for a reader without a password.
void lockReaderAccount(const Database& db, const QString& readerNumber);

// Signs a reader in: the reader exists, has a password and typed it. A hash made with fewer
// rounds than today's is made anew. An unknown number costs as much time as a wrong
// password, so that the answer's timing does not tell which readers exist.
std::optional<Reader> checkReaderPassword(Database& db, const QString& readerNumber,
                                          const QString& password);

} // namespace cangshu
