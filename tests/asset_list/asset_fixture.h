#pragma once
// The hand-worked asset register of the asset list tests (fixture.sql) in a
// new embedded database, for the user DEMO (password "demo"). The writer is
// handed back uncommitted, so a test can add its own rows before commit().

#include "embedded_db/database_writer.h"
#include "data/client_dataset.h"
#include "data/query.h"
#include "reports/asset_list/asset_list_data.h"
#include "reports/asset_list/asset_list_run.h"

#include <QFile>
#include <QList>
#include <QString>

inline embedded_db::DatabaseWriter writeAssetFixture(const QString &path, const QList<qint64> &companies = {1, 2, 4})
{
    QFile f(QStringLiteral(RB_SOURCE_DIR "/tests/asset_list/fixture.sql"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("fixture.sql not found");
    // Cheap password hashes: the tests log on many times.
    auto w = embedded_db::DatabaseWriter::create(path, qEnvironmentVariable("ATRIO_ROLE_PASSWORD"), 1000);
    w.addUser(QStringLiteral("DEMO"), QStringLiteral("demo"), companies);
    w.exec(QString::fromUtf8(f.readAll()));
    return w;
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
