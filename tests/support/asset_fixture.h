#pragma once
// The registers of the asset list tests: the hand-worked one (fixture.sql)
// and others written from .sql files beside the tests, each in a new embedded
// database for the user DEMO (password "demo"); and a register opened as the
// dialog opens it, with its data chain and its layouts.

#include "embedded_db/database_writer.h"
#include "data/client_dataset.h"
#include "data/query.h"
#include "reporting/report.h"
#include "reports/asset_list/asset_list_data.h"
#include "reports/asset_list/asset_list_movement.h"
#include "reports/asset_list/asset_list_reports.h"
#include "reports/asset_list/asset_list_run.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"

#include <QFile>
#include <QList>
#include <QString>

#include <memory>

// The statements of `file`, a fixture beside the tests, run on `w`.
inline void execFixtureFile(embedded_db::DatabaseWriter &w, const char *file)
{
    QFile f(QStringLiteral(RB_SOURCE_DIR "/tests/asset_list/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly)) qFatal("%s not found", file);
    w.exec(QString::fromUtf8(f.readAll()));
}

// A new database at `path` whose user DEMO may use `companies`, with the rows
// of the fixture `file`. The writer is handed back uncommitted, so a test can
// add its own rows before commit().
inline embedded_db::DatabaseWriter writeFixture(const QString &path, const char *file, const QList<qint64> &companies)
{
    // Cheap password hashes: the tests log on many times.
    auto w = embedded_db::DatabaseWriter::create(path, qEnvironmentVariable("ATRIO_ROLE_PASSWORD"), 1000);
    w.addUser(QStringLiteral("DEMO"), QStringLiteral("demo"), companies);
    execFixtureFile(w, file);
    return w;
}

inline embedded_db::DatabaseWriter writeAssetFixture(const QString &path, const QList<qint64> &companies = {1, 2, 4})
{
    return writeFixture(path, "fixture.sql", companies);
}

// The choices of a run over every company in layout `f`, as the layout tests start from.
inline asset_list::Choices allCompaniesChoices(asset_list::Formato f)
{
    asset_list::Choices c;
    c.empresaNome = QStringLiteral("<Todas>");
    c.formato = f;
    return c;
}

// The rows of layout `c.formato` read anew under the choices `c`, as the
// dialog reads them: the saved statement prepared and bound, its data set opened.
inline data::ClientDataSet &openAssetRows(asset_list::AssetListData &d, const asset_list::Choices &c)
{
    const bool analitico = c.formato == asset_list::Formato::Analitico;
    data::Query &q = analitico ? *d.Q_Analitico : *d.Q_Sintetico;
    data::ClientDataSet &cds = analitico ? *d.CDS_Analitico : *d.CDS_Sintetico;
    cds.close();
    asset_list::prepareAssetStatement(q, analitico ? d.SQL_Analitico : d.SQL_Sintetico, c);
    asset_list::bindAssetStatement(q, c, c.formato);
    cds.open();
    return cds;
}

// The movement's rows read anew under the choices `c`, as the dialog reads them.
inline data::ClientDataSet &openMovementRows(asset_list::AssetListData &d, const asset_list::Choices &c)
{
    d.CDS_Movimentacao->close();
    asset_list::prepareMovementStatement(*d.Q_Movimentacao, d.SQL_Movimentacao, c);
    asset_list::bindMovementStatement(*d.Q_Movimentacao, c);
    d.CDS_Movimentacao->open();
    return *d.CDS_Movimentacao;
}

// A register open as the user DEMO with company 1 current: its data chain and
// its layouts, which read `choices`.
struct Register {
    TGlobal_Library lib;
    std::unique_ptr<asset_list::AssetListData> data;
    std::unique_ptr<asset_list::AssetListReports> reports;
    asset_list::Choices choices;

    explicit Register(const QString &path)
    {
        session::applyConnectionText(*lib.DBXConnection, {QStringLiteral("sqlite:") + path, QStringLiteral("DEMO"),
                                                          QStringLiteral("demo"), QStringLiteral("1")});
        lib.DBXConnection->open();
        data = std::make_unique<asset_list::AssetListData>(lib.DBXConnection);
        data->saveStatementTexts();
        reports = std::make_unique<asset_list::AssetListReports>(lib.DBXConnection, data.get(), [this] { return choices; });
    }
    Register(const Register &) = delete;
    Register &operator=(const Register &) = delete;

    // The layout of `c.formato`, produced whole on its rows read anew under `c`.
    reporting::Report &produce(const asset_list::Choices &c)
    {
        choices = c;
        if (c.formato == asset_list::Formato::Movimentacao) openMovementRows(*data, c);
        else openAssetRows(*data, c);
        reporting::Report &r = *reports->report(c.formato);
        r.resetPages();
        r.produceAll();
        return r;
    }
};
