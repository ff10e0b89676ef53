/*
 * Tests text helpers, the GBK conversion and password hashing against tables of inputs and
 * expected outputs. The password tests depend on the stored form "pbkdf2-sha256$rounds$salt$key",
 * as built in the last test, with the salt and key in Base64.
 */
#include "core/TextRoutines.h"
#include "core/Gbk.h"
#include "core/Password.h"

#include "support/TestDatabase.h"

using namespace cangshu;

TEST(TextRoutinesTest, NormalizeIsbn) {
    // The ISBN-13 results follow the weighted check. For 978753662133 the digits weighted
    // 1,3,1,3,... sum to 114, which leaves remainder 4, so the check digit is 10-4=6. For
    // 978753662135 the sum is 120, which leaves remainder 0 and gives digit 0.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"7-5366-2133-1", "9787536621336"},     // ISBN-10, check digit recomputed
        {"978-7-5366-2133-6", "9787536621336"}, // the same book as ISBN-13
        {"7-111-07551-X", "9787111075516"},
        {"0-306-40615-2", "9780306406157"},
        {"7-5366-2135-X", "9787536621350"}, // remainder 0: check digit 0, never "10"
        {"7536621331", "7536621331"},       // 10 characters: unchanged
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeIsbn(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TextRoutinesTest, PinyinInitials) {
    // Latin letters, digits and signs pass through with their case kept, as "C++" and "a中b" show.
    // The single-character cases probe both ends of the covered range and one character outside
    // it.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"中国", "ZG"},
        {"图书馆管理", "TSGGL"},
        {"C++程序设计2版", "C++CXSJ2B"},
        {"阿", "A"}, // first level-1 character
        {"座", "Z"}, // last level-1 character
        {"亍", ""},  // level-2 character vanishes
        {"a中b", "aZb"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pinyinInitials(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TextRoutinesTest, GbkRoundTripAndBrokenInput) {
    const QString text = QStringLiteral("藏书 Library");
    EXPECT_EQ(fromGbk(toGbk(text)), text);
    EXPECT_EQ(toGbk(QStringLiteral("中")).toHex(), QByteArray("d6d0"));
    // The first two bytes are the encoding of 中 asserted just above, and the third is a lone lead
    // byte. Decoding must keep the whole character before the cut and must not fail.
    const QString cut = fromGbk(QByteArray("\xd6\xd0\xd6", 3)); // a character cut in half
    EXPECT_TRUE(cut.startsWith(QStringLiteral("中")));
}

TEST(TextRoutinesTest, SplitAtKeepsTrailingPiece) {
    // A trailing separator gives a final empty piece, unlike a split that skips empty parts.
    EXPECT_EQ(splitAt(QStringLiteral("a,b,"), u','), (QStringList{"a", "b", ""}));
    EXPECT_EQ(splitAt(QStringLiteral("abc"), u','), QStringList{"abc"});
}

TEST(PasswordTest, HashesAndUpgradesLegacyPlainText) {
    const QString stored = hashPassword(QStringLiteral("61730"));
    EXPECT_TRUE(isPasswordHash(stored));
    // Two hashes of the same password must differ, because each takes its own salt.
    EXPECT_NE(stored, hashPassword(QStringLiteral("61730"))); // salted
    EXPECT_TRUE(checkPassword(QStringLiteral("61730"), stored).ok);
    EXPECT_FALSE(checkPassword(QStringLiteral("61731"), stored).ok);
    EXPECT_FALSE(checkPassword(QStringLiteral("61730"), stored).needsRehash);
    // A stored value that is not a hash is compared as plain text. A match logs in but asks for a
    // rehash.
    const auto legacy = checkPassword(QStringLiteral("abc"), QStringLiteral("abc"));
    EXPECT_TRUE(legacy.ok);
    EXPECT_TRUE(legacy.needsRehash);
    EXPECT_FALSE(checkPassword(QString(), QString()).ok); // an empty stored password never logs in
    // A hash string with a zero round count and an empty salt and key must be refused.
    EXPECT_FALSE(checkPassword(QStringLiteral("x"), QStringLiteral("pbkdf2-sha256$0$$")).ok);
}

TEST(PasswordTest, NewHashesTakeTodaysRoundsAndOlderOnesAreRehashed) {
    // Field 1 of the stored form is the round count, and new hashes must carry 600000 rounds.
    EXPECT_EQ(hashPassword(QStringLiteral("61730")).split(u'$').value(1), QStringLiteral("600000"));
    // PBKDF2-HMAC-SHA256 of "passwd" with salt "salt", one round (RFC 7914's vector).
    const QByteArray key =
        QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    const QString older = QStringLiteral("pbkdf2-sha256$1$%1$%2")
                              .arg(QString::fromLatin1(QByteArray("salt").toBase64()),
                                   QString::fromLatin1(key.toBase64()));
    const PasswordCheck c = checkPassword(QStringLiteral("passwd"), older);
    EXPECT_TRUE(c.ok);
    EXPECT_TRUE(c.needsRehash);
    EXPECT_FALSE(checkPassword(QStringLiteral("passwd!"), older).ok);
    // A planted count would hold the login for hours: it is refused unread.
    QString planted = older;
    // Raising the round count to 2000000000 must make checkPassword refuse the hash without
    // computing it.
    planted.replace(QStringLiteral("$1$"), QStringLiteral("$2000000000$"));
    EXPECT_FALSE(checkPassword(QStringLiteral("passwd"), planted).ok);
}
