// Lookups leave no server statements behind: each click creates a dialog that
// the button keeps, and a statement kept prepared by it would stay a cursor of
// the session (ORA-01000 once OPEN_CURSORS is reached). Counted on the
// embedded engine, whose prepared statements SQLite lists.
#include "components/lmPesquisa.h"

#include "data/row_store.h"
#include "framework/NumEdit.h"
#include "framework/ui_services.h"
#include "tests/support/lookup_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QVBoxLayout>

#include <sqlite3.h>

using Dialog = TF_PesquisaGlobal_lm;

namespace {

// Statements prepared on the connection's SQLite handle and not finalised.
int liveStatements(const data::Connection &c)
{
    const QVariant h = c.sqlDatabase().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return -1;
    sqlite3 *db = *static_cast<sqlite3 *const *>(h.constData());
    int n = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++n;
    return n;
}

} // namespace

class tst_lookup_cursors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        data::pinBrazilianPortuguese();
        m_conn = lookup_test::openConnection(lookup_test::createDatabase(m_dir));
    }

    // Local mode reads every row at once; paged mode (3 rows a packet) leaves
    // rows unread, so its statement is open while the dialog shows. With a
    // window of 2 rows the dialog's rows go through the row file.
    void manyLookupsLeaveNoStatements_data()
    {
        QTest::addColumn<int>("packet");
        QTest::addColumn<int>("window");
        const int all = data::RowStore::defaultWindow();
        QTest::newRow("local") << -1 << all;
        QTest::newRow("paged") << 3 << all;
        QTest::newRow("local, rows in the file") << -1 << 2;
        QTest::newRow("paged, rows in the file") << 3 << 2;
    }

    void manyLookupsLeaveNoStatements()
    {
        QFETCH(int, packet);
        QFETCH(int, window);
        const int defaultWindow = data::RowStore::defaultWindow();
        data::RowStore::setDefaultWindow(window);
        const auto restoreWindow = qScopeGuard([defaultWindow] { data::RowStore::setDefaultWindow(defaultWindow); });
        framework::MessageRecorder messages;
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *code = new TNumEdit(&form);
        code->setDecimals(0);
        auto *button = new TlmPesquisa(&form);
        auto *label = new QLabel(&form);
        layout->addWidget(code);
        layout->addWidget(button);
        layout->addWidget(label);
        TLumora *o = button->LumoraOptions();
        o->setConnection(m_conn.get());
        o->setSQL(lookup_test::costObjectSql());
        o->setReturn(code);
        o->setDescription(label);
        o->setResult(1);
        o->setResultDesc(2);
        o->setPacketRecords(packet);
        form.show();

        const int before = liveStatements(*m_conn);
        QVERIFY(before >= 0);
        for (int i = 0; i < 12; ++i) {
            // Picks alternate with cancels; each pick reopens the dialog's rows
            // to read the description, so the statement is prepared again.
            const int picked = i % 3 == 2 ? -1 : 100 + i;
            lookup_test::pickCode(picked);
            button->click();
            if (picked >= 0) QCOMPARE(label->text(), QStringLiteral("Centro %1").arg(i, 2, 10, QLatin1Char('0')));
            QCOMPARE(liveStatements(*m_conn), before);
        }
        QCOMPARE(button->findChildren<Dialog *>().size(), 12);  // the button keeps its dialogs
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<data::Connection> m_conn;
};

QTEST_MAIN(tst_lookup_cursors)
#include "tst_lookup_cursors.moc"
