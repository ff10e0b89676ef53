/*
 * Passwords are stored as "pbkdf2-sha256$600000$salt$key", with a random 16-byte salt and both
 * salt and key in Base64. A typed password is checked against such a string or against an older
 * plain-text value. The round count is read from the stored string, so older counts still verify,
 * and the check reports when the stored value should be replaced by a fresh hashPassword result.
 */
#include "Password.h"

#include <QRandomGenerator>
#include <openssl/evp.h>

namespace cangshu {

namespace {

constexpr int kIterations = 600000;
// A stored hash names its own count; more than this would let a planted row stall a login.
constexpr int kMaxIterations = 5000000;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

// Returns an empty array on failure, which then never equals a stored key.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations) {
    // PBKDF2-HMAC-SHA256, 32 bytes of key; OpenSSL's keeps 600,000 rounds under a second.
    QByteArray key(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        return {};
    return key;
}

// Every byte is compared without stopping early, so the time taken does not show where two
// equal-length keys differ.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString hashPassword(const QString& password) {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool isPasswordHash(const QString& stored) {
    return stored.startsWith(kScheme + u'$');
}

PasswordCheck checkPassword(const QString& typed, const QString& stored) {
    PasswordCheck r;
    if (!isPasswordHash(stored)) {
        // A value without the scheme prefix is compared as plain text. An empty value never
        // matches, and a match asks for a rehash.
        r.ok = !stored.isEmpty() && typed == stored;
        r.needsRehash = r.ok;
        return r;
    }
    const QStringList parts = stored.split(u'$');
    // Base64 never holds '$', so a well-formed hash splits into exactly four parts.
    if (parts.size() != 4)
        return r;
    bool numeric = false;
    const int iterations = parts[1].toInt(&numeric);
    if (!numeric || iterations <= 0 || iterations > kMaxIterations)
        return r;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray want = QByteArray::fromBase64(parts[3].toLatin1());
    r.ok = !want.isEmpty() && constantTimeEquals(pbkdf2(typed.toUtf8(), salt, iterations), want);
    // Hashes made with fewer rounds than today's are made again at the next login.
    r.needsRehash = r.ok && iterations < kIterations;
    return r;
}

} // namespace cangshu
