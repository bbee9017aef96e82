/*
 * Checks the conversion between Windows-1252 bytes and QString both ways: one test sends the 256
 * byte values to text and back, the data-driven one sends text the code page lacks and expects
 * question marks.
 */
#include "session/windows1252.h"

#include <QtTest>

class tst_windows1252 : public QObject {
    Q_OBJECT

private slots:
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b) all.append(char(b));
        const QString text = session::fromWindows1252(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(text.at(0x80), QChar(0x20AC));
        QCOMPARE(text.at(0x9F), QChar(0x0178));
        QCOMPARE(text.at(0x81), QChar(0x0081));  // unassigned: the C1 control of the same value
        QCOMPARE(text.at(0xE9), QChar(0x00E9));
        QCOMPARE(session::toWindows1252(text), all);
    }

    void charactersOutsideTheCodePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Two UTF-16 units here, a surrogate pair, must give a single question mark. The literal
        // is split because "b" would otherwise be read as a further hex digit of \x80.
        QTest::newRow("outside the BMP") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << QByteArray("a?b");
        QTest::newRow("CJK") << QString::fromUtf8("日本") << QByteArray("??");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
        // Byte 0x80 already stands for the euro sign, so U+0080 cannot use it, unlike U+0081
        // above.
        QTest::newRow("C1 control without a byte of its own") << QString(QChar(0x0080)) << QByteArray("?");
    }
    void charactersOutsideTheCodePage()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(session::toWindows1252(text), bytes);
    }
};

QTEST_GUILESS_MAIN(tst_windows1252)
#include "tst_windows1252.moc"
