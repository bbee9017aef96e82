// Ex_F_RRelacaoBens through the built library: the modal dialog after the
// clock check (both bounds of 0.125 day included), the warning when the clocks
// are further apart, and modeless dialogs that open whatever the clocks say.
#include "loaded_module.h"
#include "embedded_db/database_writer.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

QList<QWidget *> assetDialogs()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_RRelacaoBens")) out << w;
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("F_RRelacaoBens") && !out.contains(w)) out << w;
    return out;
}

// Starts a call at the beginning of a second, so that the server's clock
// (whole seconds) and the local one are read within the same second.
void waitForFreshSecond()
{
    while (QTime::currentTime().msec() > 300) QThread::msleep(20);
}

struct Outcome {
    bool dialogShown = false;
    QString message;
};

} // namespace

class tst_report_entry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void modalClockCheck_data();
    void modalClockCheck();
    void twoModelessDialogs();

private:
    Outcome runModal(unsigned char flag);
    QTemporaryDir m_dir;
    std::unique_ptr<LoadedModule> m_module;
};

void tst_report_entry::initTestCase()
{
    const QString db = m_dir.filePath("db");
    auto w = embedded_db::DatabaseWriter::create(db, qEnvironmentVariable("ATRIO_ROLE_PASSWORD"), 1000);
    w.addUser("DEMO", "demo", {1});
    w.exec("INSERT INTO ATRIO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa Ltda')");
    w.commit();
    m_module = std::make_unique<LoadedModule>();
    const QByteArray text = "SERVER NAME=sqlite:" + db.toUtf8() + "\r\nUSER NAME=DEMO\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1\r\n";
    QCOMPARE(m_module->DBSyncXE(text), QString());
}

Outcome tst_report_entry::runModal(unsigned char flag)
{
    Outcome o;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            o.message = box->text();
            box->accept();
            return;
        }
        for (QWidget *d : assetDialogs()) {
            if (d->isVisible()) {
                o.dialogShown = true;
                d->close();
            }
        }
    });
    poll.start();
    waitForFreshSecond();
    const QString error = m_module->Ex_F_RRelacaoBens(flag);
    poll.stop();
    if (!error.isEmpty()) o.message = QStringLiteral("erro: ") + error;
    return o;
}

void tst_report_entry::modalClockCheck_data()
{
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("opens");
    QTest::newRow("same clock") << 0 << 1 << true;
    QTest::newRow("server 0.125 day ahead") << 10800 << 1 << true;
    QTest::newRow("server 0.125 day behind") << -10800 << 1 << true;
    QTest::newRow("server 0.126 day ahead") << 10887 << 1 << false;
    QTest::newRow("server 0.126 day behind") << -10887 << 1 << false;
    QTest::newRow("any non-zero flag is modal") << -10887 << 255 << false;
}

void tst_report_entry::modalClockCheck()
{
    QFETCH(int, offsetSeconds);
    QFETCH(int, flag);
    QFETCH(bool, opens);
    qputenv("ATRIO_EMBEDDED_CLOCK_OFFSET", QByteArray::number(offsetSeconds));
    const Outcome o = runModal(static_cast<unsigned char>(flag));
    qunsetenv("ATRIO_EMBEDDED_CLOCK_OFFSET");
    QCOMPARE(o.dialogShown, opens);
    QCOMPARE(o.message, opens ? QString() : QString("Data/hora do servidor é muito diferente do computador local."));
    // A modal call destroys its dialog before returning, shown or not.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(assetDialogs().isEmpty());
}

void tst_report_entry::twoModelessDialogs()
{
    // No clock check without the modal flag.
    qputenv("ATRIO_EMBEDDED_CLOCK_OFFSET", "-20000");
    QCOMPARE(m_module->Ex_F_RRelacaoBens(0), QString());
    QCOMPARE(m_module->Ex_F_RRelacaoBens(0), QString());
    qunsetenv("ATRIO_EMBEDDED_CLOCK_OFFSET");
    QList<QWidget *> dialogs = assetDialogs();
    QCOMPARE(dialogs.size(), 2);
    for (QWidget *d : dialogs) QVERIFY(d->isVisible());
    QVERIFY(dialogs[0] != dialogs[1]);
    // Closing one puts it out of sight; it stays until the module is released.
    dialogs[0]->close();
    QCOMPARE(assetDialogs().size(), 2);
    QCOMPARE(m_module->LibExit(), QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(assetDialogs().isEmpty());
}

QTEST_APPLESS_MAIN(tst_report_entry)
#include "tst_report_entry.moc"
