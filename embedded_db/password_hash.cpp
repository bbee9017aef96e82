/*
 * Derives a key from a password and a salt, and checks a password by deriving it again with the
 * stored salt, iteration count and hash length.
 */
#include "password_hash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace embedded_db {

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray out;
    // Block numbers start at 1 and enter the MAC as four big-endian bytes. Each block adds 32
    // bytes, so 40 bytes take two blocks and the end is cut off.
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray index(4, '\0');
        index[0] = char(block >> 24);
        index[1] = char(block >> 16);
        index[2] = char(block >> 8);
        index[3] = char(block);
        mac.reset();
        mac.addData(salt);
        mac.addData(index);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < t.size(); ++k) t[k] = char(t[k] ^ u[k]);
        }
        out += t;
    }
    return out.left(length);
}

PasswordHash hashPassword(const QString &password, int iterations)
{
    PasswordHash h;
    h.salt.resize(16);
    // Four 32-bit words fill exactly the 16 salt bytes, so both numbers have to change together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(h.salt.data()), 4);
    h.iterations = iterations;
    h.hash = pbkdf2Sha256(password.toUtf8(), h.salt, iterations, 32);
    return h;
}

bool verifyPassword(const QString &password, const PasswordHash &stored)
{
    // An empty stored hash must be refused here: the derived key would be empty too, and the
    // comparison below would accept every password.
    if (stored.iterations < 1 || stored.hash.isEmpty()) return false;
    const QByteArray h = pbkdf2Sha256(password.toUtf8(), stored.salt, stored.iterations, int(stored.hash.size()));
    unsigned char diff = 0;
    for (int i = 0; i < h.size(); ++i) diff |= (unsigned char)(h[i] ^ stored.hash[i]);
    return diff == 0;
}

} // namespace embedded_db
