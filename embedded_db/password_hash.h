#pragma once
// Salted slow password hashes of the embedded server's users and roles:
// PBKDF2-HMAC-SHA256 with a random salt and the iteration count stored with the
// hash, so that a stronger count can be adopted without touching old records.

#include <QByteArray>
#include <QString>

namespace embedded_db {

// A stored password: salt, derived key and the iteration count it was made with.
struct PasswordHash {
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

// Iterations of new hashes unless the database's creator asks otherwise.
constexpr int kDefaultPasswordIterations = 100000;

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length);

// A new hash of `password` with a fresh 16-byte salt.
PasswordHash hashPassword(const QString &password, int iterations = kDefaultPasswordIterations);

// True when `password` matches; the comparison takes the same time wherever
// the two hashes differ.
bool verifyPassword(const QString &password, const PasswordHash &stored);

} // namespace embedded_db
