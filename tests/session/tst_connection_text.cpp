/*
 * Feeds blocks of NAME=value lines through decodeConnectionText, parseConnectionText and
 * applyConnectionText, in that order, and checks the server, user, password and company that end
 * up in a data::Connection. One table drives a single test function, covering line ends, name
 * matching, repeated names and character encoding. The connection is only filled in and read back,
 * so no database is needed.
 */
#include "session/connection_text.h"
#include "data/format_settings.h"

#include <QtTest>

class tst_connection_text : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { data::pinBrazilianPortuguese(); }

    // The block as bytes, through decoding, parsing and applying to a
    // connection that still holds the values of an earlier call.
    void block_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("company");  // null: no "DEFAULT COMPANY" parameter

        // A null string differs from an empty one under isNull(), which lets the company column
        // say that the parameter must be absent. In the other columns "" means that the field must
        // end up empty.
        const QString nul;
        QTest::newRow("CR LF") << QByteArray("SERVER NAME=sqlite:/db\r\nUSER NAME=demo\r\nPASSWORD=s3nha\r\nDEFAULT COMPANY=12\r\n")
                               << "sqlite:/db" << "demo" << "s3nha" << "12";
        QTest::newRow("LF") << QByteArray("SERVER NAME=sqlite:/db\nUSER NAME=demo\nPASSWORD=s3nha\nDEFAULT COMPANY=12")
                            << "sqlite:/db" << "demo" << "s3nha" << "12";
        QTest::newRow("CR") << QByteArray("SERVER NAME=sqlite:/db\rUSER NAME=demo\rPASSWORD=s3nha\rDEFAULT COMPANY=12\r")
                            << "sqlite:/db" << "demo" << "s3nha" << "12";
        // CR LF, a lone CR and a lone LF may be mixed in one block, and the empty lines that
        // result are skipped.
        QTest::newRow("mixed ends and empty lines")
            << QByteArray("\r\n\nSERVER NAME=sqlite:/db\r\rUSER NAME=demo\n\r\nPASSWORD=s3nha\r\n\r\nDEFAULT COMPANY=12")
            << "sqlite:/db" << "demo" << "s3nha" << "12";
        QTest::newRow("names in any case") << QByteArray("server name=orcl\r\nUser Name=demo\r\npassword=x\r\nDefault Company=3")
                                           << "orcl" << "demo" << "x" << "3";
        // The names are not recognised, yet the expected fields are empty and not "anterior":
        // applying a block clears whatever it does not set.
        QTest::newRow("underscore sets nothing") << QByteArray("SERVER_NAME=orcl\r\nUSER_NAME=demo\r\nDEFAULT_COMPANY=4")
                                                 << "" << "" << "" << nul;
        // The name is compared exactly as it stands before the equals sign, so "SERVER NAME " with
        // its trailing blank is not a match.
        QTest::newRow("blank before = sets nothing") << QByteArray("SERVER NAME =orcl\r\nPASSWORD =x")
                                                     << "" << "" << "" << nul;
        QTest::newRow("blanks in the value are kept") << QByteArray("SERVER NAME= orcl \r\nUSER NAME=demo\t")
                                                      << " orcl " << "demo\t" << "" << nul;
        // The line is cut at the first equals sign only: "PASSWORD=a=b==c" gives "a=b==c", and
        // "USER NAME==demo" gives "=demo".
        QTest::newRow("= inside the value") << QByteArray("PASSWORD=a=b==c\r\nUSER NAME==demo")
                                            << "" << "=demo" << "a=b==c" << nul;
        // Repeats are recognised regardless of case, so "user name=terceiro" loses to the first
        // line as well.
        QTest::newRow("first occurrence wins") << QByteArray("USER NAME=primeiro\r\nUSER NAME=segundo\r\nuser name=terceiro")
                                               << "" << "primeiro" << "" << nul;
        QTest::newRow("an empty first occurrence still wins") << QByteArray("PASSWORD=\r\nPASSWORD=tarde")
                                                              << "" << "" << "" << nul;
        // "SERVER NAME" without an equals sign does not count as a first occurrence, so the later
        // "SERVER NAME=certa" still takes effect.
        QTest::newRow("other names and lines without = ignored")
            << QByteArray("DATABASE=outra\r\nSERVER=outra\r\nSERVER NAME\r\nLOGIN=x\r\nSERVER NAME=certa")
            << "certa" << "" << "" << nul;
        // The first, empty value wins over the later 7, and an empty company removes the 99 set
        // beforehand instead of storing an empty parameter.
        QTest::newRow("empty DEFAULT COMPANY removes the parameter")
            << QByteArray("SERVER NAME=orcl\r\nDEFAULT COMPANY=\r\nDEFAULT COMPANY=7") << "orcl" << "" << "" << nul;
        QTest::newRow("DEFAULT COMPANY not a number is kept as given") << QByteArray("DEFAULT COMPANY=abc")
                                                                       << "" << "" << "" << "abc";
        QTest::newRow("empty block") << QByteArray() << "" << "" << "" << nul;
        // The literal is split before "1" because that digit would otherwise be taken into the hex
        // escape.
        QTest::newRow("UTF-8") << QByteArray("USER NAME=jo\xC3\xA3o\r\nPASSWORD=\xE2\x82\xAC" "1")
                               << "" << QString::fromUtf8("joão") << QString::fromUtf8("€1") << nul;
        // E3 followed by "o" is not valid UTF-8, so the block is read as Windows-1252, where 80 is
        // the euro sign and 93 an opening quotation mark.
        QTest::newRow("Windows-1252") << QByteArray("USER NAME=jo\xE3o\r\nPASSWORD=\x80" "1\x93")
                                      << "" << QString::fromUtf8("joão") << QString::fromUtf8("€1“") << nul;
        // C3 opens a two-byte UTF-8 sequence, but the block ends there, so it is read as the
        // single Windows-1252 character Ã.
        QTest::newRow("UTF-8 cut short is Windows-1252") << QByteArray("PASSWORD=caf\xC3")
                                                         << "" << "" << QString::fromUtf8("cafÃ") << nul;
    }
    void block()
    {
        QFETCH(QByteArray, block);
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, company);

        data::Connection connection;
        // These values, and company 99 below, match no row's expectation, so a field that
        // applyConnectionText left untouched would fail the comparison.
        connection.setDatabase(QStringLiteral("sqlite:/anterior"));
        connection.setUserName(QStringLiteral("anterior"));
        connection.setPassword(QStringLiteral("anterior"));
        connection.params().setValue(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("99"));

        session::applyConnectionText(connection, session::parseConnectionText(session::decodeConnectionText(block)));
        QCOMPARE(connection.database(), server);
        QCOMPARE(connection.userName(), user);
        QCOMPARE(connection.password(), password);
        // Presence is checked apart from the value, so a parameter left behind with an empty value
        // also fails.
        QCOMPARE(connection.params().contains(QStringLiteral("DEFAULT COMPANY")), !company.isNull());
        if (!company.isNull()) QCOMPARE(connection.params().value(QStringLiteral("DEFAULT COMPANY")), company);
    }
};

QTEST_GUILESS_MAIN(tst_connection_text)
#include "tst_connection_text.moc"
