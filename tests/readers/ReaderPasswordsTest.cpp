/*
 * Checks reader web passwords against the fixture database: setting one stores a hash rather than
 * the typed text, and signing in succeeds only with the current password for a known number.
 * Setting again replaces the reader's single row. The row moves with a renumbered reader and is
 * removed with a deleted one. The tests are parameterised and instantiated through
 * CANGSHU_ENGINES, each on a fresh LibraryTest database.
 */
#include "readers/ReaderPasswords.h"
#include "LibraryFixture.h"
#include "readers/ReaderRecord.h"
#include "readers/ReaderStatus.h"

using namespace cangshu;
using namespace cangshu::test;

class ReaderPasswordsTest : public LibraryTest {};

TEST_P(ReaderPasswordsTest, ReaderSignsInWithTheHashedPasswordOnly) {
    addReader(QStringLiteral("R1"));
    // The number is passed with spaces around it, so success shows that setReaderPassword trims it
    // before matching R1.
    EXPECT_TRUE(setReaderPassword(db(), QStringLiteral(" R1 "), QStringLiteral("secret-1")).ok);
    // The raw column is read directly to show that the typed text never reaches storage.
    const QString stored = value(QStringLiteral("select [密码] from [读者网上密码]")).toString();
    EXPECT_FALSE(stored.contains(QStringLiteral("secret-1")));

    const auto reader = checkReaderPassword(db(), QStringLiteral("R1"), QStringLiteral("secret-1"));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->number, QStringLiteral("R1"));
    // A wrong password, an unknown number and empty input all give an empty result rather than a
    // reader.
    EXPECT_FALSE(checkReaderPassword(db(), QStringLiteral("R1"), QStringLiteral("secret-2")));
    EXPECT_FALSE(checkReaderPassword(db(), QStringLiteral("R9"), QStringLiteral("secret-1")));
    EXPECT_FALSE(checkReaderPassword(db(), QString(), QString()));

    // A new password replaces the old one; one row per reader.
    EXPECT_TRUE(setReaderPassword(db(), QStringLiteral("R1"), QStringLiteral("secret-2")).ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者网上密码]")), 1);
    EXPECT_FALSE(checkReaderPassword(db(), QStringLiteral("R1"), QStringLiteral("secret-1")));
    EXPECT_TRUE(checkReaderPassword(db(), QStringLiteral("R1"), QStringLiteral("secret-2")));

    // A plain text written into the table by hand opens nothing.
    db().execute(QStringLiteral("update [读者网上密码] set [密码]='plain-text'"));
    // Checking compares against the stored hash, so a plain value written into the column cannot
    // match, even when typed exactly.
    EXPECT_FALSE(checkReaderPassword(db(), QStringLiteral("R1"), QStringLiteral("plain-text")));

    // Clearing removes the password, and hasReaderPassword then reports none for the number.
    EXPECT_TRUE(clearReaderPassword(db(), QStringLiteral("R1")));
    EXPECT_FALSE(hasReaderPassword(db(), QStringLiteral("R1")));
}

TEST_P(ReaderPasswordsTest, RefusesUnknownReadersAndShortPasswords) {
    addReader(QStringLiteral("R1"));
    const Outcome unknown =
        setReaderPassword(db(), QStringLiteral("R9"), QStringLiteral("secret-1"));
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.message, QStringLiteral("没有找到该读者编号！"));
    // A five-character password is refused while the eight-character ones above are accepted.
    EXPECT_FALSE(setReaderPassword(db(), QStringLiteral("R1"), QStringLiteral("12345")).ok);
    // Neither refusal leaves a row behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者网上密码]")), 0);
}

// A reader's password follows a new number, and goes with a deleted reader, so that a number
// given again later does not open the old account.
TEST_P(ReaderPasswordsTest, PasswordFollowsTheReaderRecord) {
    addReader(QStringLiteral("R1"));
    addReader(QStringLiteral("R2"));
    ASSERT_TRUE(setReaderPassword(db(), QStringLiteral("R1"), QStringLiteral("secret-1")).ok);
    ASSERT_TRUE(setReaderPassword(db(), QStringLiteral("R2"), QStringLiteral("secret-2")).ok);

    // saveReaderChanges takes the loaded record as the old state and a copy with the new number,
    // and the password row must follow to R1-new.
    std::optional<ReaderRecord> record = loadReaderRecord(db(), QStringLiteral("R1"));
    ASSERT_TRUE(record);
    ReaderRecord renumbered = *record;
    renumbered.number = QStringLiteral("R1-new");
    ASSERT_TRUE(saveReaderChanges(db(), *record, renumbered).ok);
    EXPECT_TRUE(checkReaderPassword(db(), QStringLiteral("R1-new"), QStringLiteral("secret-1")));

    // Both delete paths are used: deleteReader for one number, then deleteMarkedReaders for rows
    // whose [选中] flag is set.
    ASSERT_TRUE(deleteReader(db(), QStringLiteral("R1-new")).ok);
    db().execute(QStringLiteral("update [读者资料] set [选中]=TRUE where [读者编号]='R2'"));
    ASSERT_TRUE(deleteMarkedReaders(db()).ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者网上密码]")), 0);
    // Reusing the number creates a fresh reader, and the old password must not sign it in.
    addReader(QStringLiteral("R1-new"));
    EXPECT_FALSE(checkReaderPassword(db(), QStringLiteral("R1-new"), QStringLiteral("secret-1")));
}

CANGSHU_ENGINES(ReaderPasswordsTest);
