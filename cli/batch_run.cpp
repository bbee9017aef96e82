#include "batch_run.h"

#include "csv_export.h"
#include "data/client_dataset.h"
#include "data/db_error.h"
#include "data/query.h"
#include "reports/asset_list/asset_list_sql.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"
#include "session/db_helpers.h"

#include <stdexcept>

namespace cli {

namespace {

using asset_list::Formato;

// The company list as the dialog's combo shows it; false when the code is not in it.
bool findCompany(data::Connection &c, asset_list::Choices &choices)
{
    data::Query q(&c);
    q.setSql(asset_list::sqlEmpresa());
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        if (q.field(0)->asInteger() == choices.empresa) {
            choices.empresaNome = q.field(1)->asString();
            return true;
        }
    }
    return false;
}

} // namespace

ExitCode runBatch(BatchOptions o, QTextStream &err)
{
    TGlobal_Library library;
    data::Connection &db = *library.DBXConnection;
    try {
        session::applyConnectionText(db, {o.server, o.user, o.password, QString()});
        o.password.fill(u'\0');
        db.open();

        asset_list::Choices &c = o.choices;
        const QDate today = session::GetDataHoraServidor(db).date();
        if (!o.dataBaseGiven) c.dataBase = today;
        if (!o.deGiven) c.aquisicaoInicial = c.baixaInicial = today;
        if (!o.ateGiven) c.aquisicaoFinal = c.baixaFinal = today;

        if (!findCompany(db, c)) {
            err << QStringLiteral("Empresa %1 não encontrada ou sem permissão para o usuário.\n").arg(c.empresa);
            return ExitBadInput;
        }

        data::Query q(&db);
        const QStringList saved = c.formato == Formato::Analitico ? asset_list::sqlAnalitico() : asset_list::sqlSintetico();
        asset_list::prepareAssetStatement(q, saved, c, c.formato);
        asset_list::bindAssetStatement(q, c, c.formato);
        q.open();
        if (!o.csvPath.isEmpty()) writeCsv(q, o.csvPath);
        if (!o.pdfPath.isEmpty()) {
            err << QStringLiteral("A saída em PDF ainda não está disponível.\n");
            return ExitFailure;
        }
        return ExitOk;
    } catch (const data::DbError &e) {
        err << e.message() << '\n';
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << '\n';
    }
    return ExitFailure;
}

} // namespace cli
