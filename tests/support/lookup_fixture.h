#pragma once
// Test helpers of the lookup components: a small embedded database with the
// tables the asset list's lookups read, a connection to it with the session
// set-up of the connection module, and the lookup statements of that dialog.

#include "components/C_PesquisaGlobal_lm.h"
#include "data/client_dataset.h"
#include "data/connection.h"
#include "data/db_error.h"
#include "data/format_settings.h"
#include "data/query.h"
#include "embedded_db/database_writer.h"
#include "framework/SpeedButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace lookup_test {

// Categories 1, 2, 3 ("Móveis d'Escritório", with a quote), 4 (in capitals),
// 12 and 112; cost objects 10 and 20, six whose descriptions look like SQL
// (a quote, "%", "--", "/*", ":", ";") and sixty more (100..159, "Centro
// 00".."Centro 59"); write-off types 1 and 2.
inline QString createDatabase(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("db"));
    auto w = embedded_db::DatabaseWriter::create(path, qEnvironmentVariable("ATRIO_ROLE_PASSWORD"), 1000);
    w.addUser(QStringLiteral("TESTE"), QStringLiteral("senha"), {1});
    w.exec(QStringLiteral("INSERT INTO ATRIO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa Ltda')"));
    w.exec(QStringLiteral("INSERT INTO ATRIO_FIS.CATEGORIA (ID_CATEGORIA, DESCRICAO) VALUES "
                          "(1, 'Veículos'), (2, 'Máquinas e Equipamentos'), (3, 'Móveis d''Escritório'), "
                          "(4, 'TERRENOS'), (12, 'Computadores'), (112, 'Impressoras')"));
    w.exec(QStringLiteral("INSERT INTO ATRIO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES "
                          "(10, 'Administração'), (20, 'Produção'), (31, 'O''Brien'), (32, '50% Filial'), "
                          "(33, 'a--b'), (34, 'c/*d'), (35, 'e:f'), (36, 'g;h')"));
    for (int i = 0; i < 60; ++i)
        w.exec(QStringLiteral("INSERT INTO ATRIO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (?, ?)"),
               {100 + i, QStringLiteral("Centro %1").arg(i, 2, 10, QLatin1Char('0'))});
    w.exec(QStringLiteral("INSERT INTO ATRIO_FIS.TIPO_BAIXA_BEM (ID_TIPO_BAIXA_BEM, DESCRICAO) VALUES "
                          "(1, 'Venda'), (2, 'Sinistro')"));
    w.commit();
    return path;
}

inline std::unique_ptr<data::Connection> openConnection(const QString &path)
{
    auto c = std::make_unique<data::Connection>();
    c->setDatabase(QStringLiteral("sqlite:") + path);
    c->setUserName(QStringLiteral("TESTE"));
    c->setPassword(QStringLiteral("senha"));
    c->setMappingRules(true);
    c->afterConnect = [](data::Connection &conn) {
        data::Query q(&conn);
        q.setSqlText(QStringLiteral("SET ROLE ATRIO_USER IDENTIFIED BY ") + qEnvironmentVariable("ATRIO_ROLE_PASSWORD"));
        q.execSql();
    };
    c->open();
    return c;
}

// The category lookup of the asset list dialog.
inline QStringList categorySql()
{
    return {
        QStringLiteral("SELECT /*PRG# 7740*/ ID_CATEGORIA \"Categoria\", DESCRICAO \"Descrição\""),
        QStringLiteral("FROM ATRIO_FIS.CATEGORIA"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 0 \"Categoria\", '<Todas>' \"Descrição\" FROM DUAL"),
    };
}

// The write-off type lookup: an outer select over the union.
inline QStringList writeOffTypeSql()
{
    return {
        QStringLiteral("SELECT /*PRG# 7740*/ V.* FROM ("),
        QStringLiteral("SELECT id_tipo_baixa_bem \"Código\", descricao \"Descrição\" FROM ATRIO_FIS.tipo_baixa_bem"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 0 \"Código\", '<Todos>' \"Descrição\" FROM DUAL) V"),
    };
}

// The cost object lookup.
inline QStringList costObjectSql()
{
    return {
        QStringLiteral("SELECT /*PRG# 7740*/ CODIGO_OBJETO_CUSTO \"Objeto Custo\", DESCRICAO \"Descrição\""),
        QStringLiteral("FROM ATRIO_GER.OBJETO_CUSTO"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 0 \"Objeto Custo\", '<Todos>' \"Descrição\" FROM DUAL"),
    };
}

// Runs `step` once the next modal dialog is showing (from its event loop);
// a dialog that `step` leaves open is cancelled, so a failing check inside
// `step` cannot leave the test waiting.
inline void whenDialogShows(std::function<void(QDialog *)> step)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        QPointer<QDialog> guard = d;
        QApplication::setActiveWindow(d);
        if (QTest::qWaitForWindowActive(d)) step(d);
        else QTest::qFail("the dialog did not become active", __FILE__, __LINE__);
        if (guard && guard->isVisible()) guard->reject();
    });
    timer->start();
}

// In the lookup dialog: searches `code` with "=" and accepts the one row
// found, or cancels when `code` is negative.
inline void pickCode(int code)
{
    whenDialogShows([code](QDialog *dialog) {
        auto &d = *qobject_cast<TF_PesquisaGlobal_lm *>(dialog);
        if (code < 0) {
            d.B_Cancela->click();
            return;
        }
        d.ComboBox1->setCurrentIndex(0);
        d.ComboBox2->setCurrentText(QStringLiteral("="));
        d.Word_Search->setText(QString::number(code));
        if (d.gridMode()) d.B_Localiza->Click();
        QCOMPARE(d.cdsPesquisa->recordCount(), 1);
        d.B_OK->click();
    });
}

} // namespace lookup_test
