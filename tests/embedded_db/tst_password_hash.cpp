// Password hashes of the embedded server: PBKDF2-HMAC-SHA256 against the
// published test vectors, fresh salts, and verification of stored hashes.

#include "embedded_db/password_hash.h"

#include <QtTest>

// Checks pbkdf2Sha256 against known outputs, then checks how hashPassword and verifyPassword work
// as a pair. Qt Test runs pbkdf2Vectors once for each row that pbkdf2Vectors_data adds, pairing
// the two by the _data suffix. The other slots make their own hashes, and the class holds no
// state, so the slots do not depend on the order they run in.
class tst_password_hash : public QObject {
    Q_OBJECT

private slots:
    void pbkdf2Vectors_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("expected");
        // RFC 7914, section 11.
        QTest::newRow("rfc 7914, 1 iteration") << QByteArray("passwd") << QByteArray("salt") << 1
            << QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                   "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
        QTest::newRow("rfc 7914, 80000 iterations") << QByteArray("Password") << QByteArray("NaCl") << 80000
            << QByteArray::fromHex("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                                   "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    }

    void pbkdf2Vectors()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, expected);
        // The expected value also sets the length asked for: 128 hex digits decode to 64 bytes,
        // two SHA-256 outputs of 32 bytes, so the second PBKDF2 block is tested as well as the
        // first.
        QCOMPARE(embedded_db::pbkdf2Sha256(password, salt, iterations, int(expected.size())), expected);
    }

    void hashesAreSaltedAndVerified()
    {
        // Password and iteration count are the same for both calls, so a and b can differ only
        // through their salts.
        const embedded_db::PasswordHash a = embedded_db::hashPassword(QStringLiteral("senha"), 1000);
        const embedded_db::PasswordHash b = embedded_db::hashPassword(QStringLiteral("senha"), 1000);
        QCOMPARE(a.salt.size(), 16);
        QVERIFY(a.salt != b.salt);
        QVERIFY(a.hash != b.hash);
        QVERIFY(embedded_db::verifyPassword(QStringLiteral("senha"), a));
        QVERIFY(embedded_db::verifyPassword(QStringLiteral("senha"), b));
        // Only the first letter's case differs, and that must be enough to fail. A null password
        // must fail too.
        QVERIFY(!embedded_db::verifyPassword(QStringLiteral("Senha"), a));
        QVERIFY(!embedded_db::verifyPassword(QString(), a));
        embedded_db::PasswordHash noCount = a;
        // Salt and hash still belong to the right password, so the refusal has to come from the
        // count of 0.
        noCount.iterations = 0;
        QVERIFY(!embedded_db::verifyPassword(QStringLiteral("senha"), noCount));
    }

    void defaultCostIsHigh()
    {
        QVERIFY(embedded_db::kDefaultPasswordIterations >= 100000);
        // Leaving out the second argument must record the default count in the result.
        QCOMPARE(embedded_db::hashPassword(QStringLiteral("x")).iterations, embedded_db::kDefaultPasswordIterations);
    }
};

// Runs the slots under QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_password_hash)
#include "tst_password_hash.moc"
