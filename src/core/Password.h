#pragma once
#include <QString>

namespace cangshu {

// Operator passwords are stored as "pbkdf2-sha256$<iterations>$<salt>$<hash>" (base64).
QString hashPassword(const QString& password);
bool isPasswordHash(const QString& stored);

struct PasswordCheck {
    bool ok = false;
    // It matched a legacy plain-text value or a hash of fewer rounds than today's: store a new
    // hash now.
    bool needsRehash = false;
};
PasswordCheck checkPassword(const QString& typed, const QString& stored);

} // namespace cangshu
