/*
 * Keeps readers' web passwords hashed in kReaderPasswordTable, keyed by reader number. Setting a
 * password runs in a transaction that first touches the reader's row, then updates the password or
 * inserts one. Signing in checks the typed password against the stored hash, or against a fixed
 * decoy hash. It rehashes when the check asks for it and returns the reader read anew. Numbers are
 * trimmed when setting, clearing, testing and signing in, but used as given when forgetting and
 * locking.
 */
#include "ReaderPasswords.h"

#include "core/Password.h"

namespace cangshu {

namespace {

const QString kNotFound = QStringLiteral("没有找到该读者编号！");

QString sql(const char* text) {
    // Fills %1 with the table's name; forgetReaderPasswords fills %2 with its condition by a
    // second arg.
    return QString::fromUtf8(text).arg(kReaderPasswordTable);
}

} // namespace

Outcome setReaderPassword(Database& db, const QString& readerNumber, const QString& password) {
    const QString number = readerNumber.trimmed();
    // Checked first, so a short password is refused before any database work.
    if (password.size() < kReaderPasswordMinLength)
        return Outcome::refused(
            QStringLiteral("网上密码至少需要%1位！").arg(kReaderPasswordMinLength));
    const QString hash = hashPassword(password);
    Transaction tx(db);
    // Locks the reader first, so that a deletion cannot leave a password without its reader.
    if (db.execute(QStringLiteral("update [读者资料] set [读者编号]=[读者编号] where [读者编号]=?"),
                   {number}) == 0)
        return Outcome::refused(kNotFound, focus::reader);
    const QDateTime now = db.clock().now();
    // No row updated means the reader has no password yet, so one is inserted.
    if (db.execute(sql("update [%1] set [密码]=?, [设置时间]=? where [读者编号]=?"),
                   {hash, now, number}) == 0)
        db.execute(sql("insert into [%1] ([读者编号], [密码], [设置时间]) values (?, ?, ?)"),
                   {number, hash, now});
    tx.commit();
    return Outcome::done(QStringLiteral("网上密码设置成功！"));
}

bool clearReaderPassword(Database& db, const QString& readerNumber) {
    // True only when a row was actually deleted.
    return db.execute(sql("delete from [%1] where [读者编号]=?"), {readerNumber.trimmed()}) > 0;
}

bool hasReaderPassword(const Database& db, const QString& readerNumber) {
    return db.scalar(sql("select count(*) from [%1] where [读者编号]=?"), {readerNumber.trimmed()},
                     0)
               .toInt() > 0;
}

void forgetReaderPassword(const Database& db, const QString& readerNumber) {
    // Readers can be deleted from a database that has no password table.
    if (db.hasTable(kReaderPasswordTable))
        db.execute(sql("delete from [%1] where [读者编号]=?"), {readerNumber});
}

void forgetReaderPasswords(const Database& db, const QString& readerCondition) {
    if (db.hasTable(kReaderPasswordTable))
        db.execute(sql("delete from [%1] where [读者编号] in (select [读者编号] from [读者资料] "
                       "where %2)")
                       .arg(readerCondition));
}

void lockReaderAccount(const Database& db, const QString& readerNumber) {
    // Setting the column to itself changes nothing but takes the row's write lock.
    db.execute(sql("update [%1] set [设置时间]=[设置时间] where [读者编号]=?"), {readerNumber});
}

std::optional<Reader> checkReaderPassword(Database& db, const QString& readerNumber,
                                          const QString& password) {
    // Made once: what an unknown number is checked against.
    static const QString decoy = hashPassword(QStringLiteral("decoy password of no reader"));
    const QString number = readerNumber.trimmed();
    // An empty number skips the query but still goes through the check below.
    const auto row = number.isEmpty()
                         ? std::nullopt
                         : db.row(sql("select p.[ID], p.[密码] from [%1] p, [读者资料] r where "
                                      "p.[读者编号]=? and r.[读者编号]=p.[读者编号]"),
                                  {number});
    const QString stored = row ? row->value(1).toString() : QString();
    // Only hashes sign in: a plain text someone wrote into the table does not.
    const PasswordCheck check = checkPassword(password, isPasswordHash(stored) ? stored : decoy);
    if (!row || !isPasswordHash(stored) || !check.ok)
        return std::nullopt;
    if (check.needsRehash)
        db.execute(sql("update [%1] set [密码]=? where [ID]=? and [密码]=?"),
                   {hashPassword(password), row->value(0), stored});
    return findReader(db, number);
}

} // namespace cangshu
