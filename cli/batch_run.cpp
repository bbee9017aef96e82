#include "batch_run.h"

#include "csv_export.h"
#include "data/byte_name.h"
#include "data/client_dataset.h"
#include "data/db_error.h"
#include "data/query.h"
#include "data/staged_file.h"
#include "reports/asset_list/asset_list_columns.h"
#include "reports/asset_list/asset_list_data.h"
#include "reports/asset_list/asset_list_movement.h"
#include "reports/asset_list/asset_list_reports.h"
#include "reports/asset_list/asset_list_xlsx.h"
#include "reporting/pdf_device.h"
#include "reporting/report.h"
#include "session/U_Global_Library.h"
#include "session/connection_text.h"
#include "session/db_helpers.h"

#include <QFile>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

namespace cli {

using asset_list::Formato;

void keepQtMessagesOffStandardError()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        // A fatal message ends the program: it is the one worth reading then.
        if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    });
}

namespace {

// The dates the options left out: the base date and the period end today,
// the period's start today too (the movement's: the first of January).
// Returns the movement's period error, empty when the period holds.
QString completeDates(BatchOptions &o, const QDate &today)
{
    asset_list::Choices &c = o.choices;
    if (!o.dataBaseGiven) c.dataBase = today;
    if (!o.deGiven) c.aquisicaoInicial = c.baixaInicial = today;
    if (!o.ateGiven) c.aquisicaoFinal = c.baixaFinal = today;
    if (c.formato != Formato::Movimentacao) return {};
    if (!o.deGiven) c.movimentoInicial = QDate(today.year(), 1, 1);
    if (!o.ateGiven) c.movimentoFinal = today;
    return asset_list::movementPeriodError(c);
}

// Only a company of the list the dialog offers (or all of them); its name,
// and the category's description as the dialog's lookup shows it, for the
// header. False when the company is not offered.
bool chooseCompany(data::Connection &db, asset_list::AssetListData &chain, asset_list::Choices &c)
{
    if (!chain.reloadCompaniesAt(c.empresa)) return false;
    c.empresaNome = chain.CDS_Empresa->fieldByName(QStringLiteral("Nome"))->asString();
    if (c.categoria != 0)
        c.categoriaDescricao = session::GetValorCampo(db, QStringLiteral("ATRIO_FIS.CATEGORIA"),
                                                      QStringLiteral("DESCRICAO"), QStringLiteral("ID_CATEGORIA"),
                                                      QString(), c.categoria)
                                   .toString();
    return true;
}

// The rows of the chosen format, not yet open: their statement prepared, and
// bound to `c` when they open; read `packetRows` at a time.
data::ClientDataSet &openRows(asset_list::AssetListData &chain, const asset_list::Choices &c, int packetRows)
{
    const bool movimentacao = c.formato == Formato::Movimentacao;
    const bool analitico = c.formato == Formato::Analitico;
    data::Query &q = movimentacao ? *chain.Q_Movimentacao : analitico ? *chain.Q_Analitico : *chain.Q_Sintetico;
    chain.saveStatementTexts();
    if (movimentacao) {
        asset_list::prepareMovementStatement(q, chain.SQL_Movimentacao, c);
        q.beforeOpenHandler = [&q, &c](data::DataSet &) { asset_list::bindMovementStatement(q, c); };
    } else {
        asset_list::prepareAssetStatement(q, analitico ? chain.SQL_Analitico : chain.SQL_Sintetico, c);
        q.beforeOpenHandler = [&q, &c](data::DataSet &) { asset_list::bindAssetStatement(q, c, c.formato); };
    }
    data::ClientDataSet &rows = movimentacao ? *chain.CDS_Movimentacao : analitico ? *chain.CDS_Analitico : *chain.CDS_Sintetico;
    rows.setPacketRecords(packetRows);
    return rows;
}

// The staged file of each output, in the order of the options.
using StagedFiles = std::vector<std::unique_ptr<data::StagedFile>>;

// An output written as the rows arrive.
using Stream = std::variant<std::unique_ptr<CsvWriter>, std::unique_ptr<asset_list::AssetListWorkbook>>;

// Every output into its staged file, from the rows read once: the CSVs and
// the workbook take each packet of rows as it arrives, the printed report
// (which goes over the rows more than once) reads them once the last has come.
void writeOutputs(const QList<OutputTarget> &targets, const StagedFiles &files, data::Connection &db,
                  data::ClientDataSet &rows, asset_list::AssetListReports &reports, const asset_list::Choices &c)
{
    // The movement's CSV has the category and its figures only.
    const QStringList csvColumns = c.formato == Formato::Movimentacao ? asset_list::kMovementColumns : QStringList();
    std::vector<Stream> streams;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QString &option = targets[i].option;
        data::StagedFile &out = *files[size_t(i)];
        if (option == u"--csv")
            streams.push_back(std::make_unique<CsvWriter>(rows, out, CsvForm::Programs, QHash<QString, QString>(), csvColumns));
        else if (option == u"--csv-planilha")
            streams.push_back(std::make_unique<CsvWriter>(rows, out, CsvForm::Spreadsheet,
                                                          asset_list::columnCaptions(c.formato), csvColumns));
        else if (option == u"--xlsx")
            streams.push_back(std::make_unique<asset_list::AssetListWorkbook>(out, db, rows, c));
    }
    for (;;) {
        for (const Stream &s : streams) std::visit([](auto &w) { w->writeArrived(); }, s);
        if (!rows.canFetchMore()) break;
        rows.fetchMore();
    }
    for (const Stream &s : streams) std::visit([](auto &w) { w->finish(); }, s);
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (targets[i].option != u"--pdf") continue;
        reporting::Report &report = *reports.report(c.formato);
        report.resetPages();
        reporting::writePdf(report, *files[size_t(i)]);
    }
}

} // namespace

ExitCode runBatch(BatchOptions o, QTextStream &err, const ChainWatcher &watch)
{
    // Before anything runs: no output may be a file this run reads.
    QList<QByteArray> inputs;
    if (!o.passwordFile.isEmpty()) inputs << o.passwordFile;
    if (!o.databaseFolder.isEmpty()) inputs << filesOfFolder(o.databaseFolder);
    // The database folder as the user typed it, which need not be UTF-8.
    const data::ByteName folder(o.databaseFolder);
    if (!o.databaseFolder.isEmpty()) o.server = QStringLiteral("sqlite:") + folder.path();
    const QString refused = checkOutputs(o.outputs, inputs);
    if (!refused.isEmpty()) {
        err << refused << '\n';
        return ExitBadInput;
    }

    TGlobal_Library library;
    data::Connection &db = *library.DBXConnection;
    try {
        StagedFiles files;
        for (const OutputTarget &t : o.outputs) files.push_back(std::make_unique<data::StagedFile>(t.path));
        // The chosen company is also the session's, as a host would pass it:
        // the header shows its logo.
        const QString company = o.choices.empresa != 0 ? QString::number(o.choices.empresa) : QString();
        session::applyConnectionText(db, {o.server, o.user, o.password, company});
        o.password.fill(u'\0');
        db.open();

        asset_list::Choices &c = o.choices;
        const QString badPeriod = completeDates(o, session::GetDataHoraServidor(db).date());
        if (!badPeriod.isEmpty()) {
            err << badPeriod << '\n';
            return ExitBadInput;
        }
        // The same data chain and layouts as the dialog, filled from the options.
        asset_list::AssetListData chain(&db);
        asset_list::AssetListReports reports(&db, &chain, [&c] { return c; });
        if (watch) watch(chain);
        if (!chooseCompany(db, chain, c)) {
            err << QStringLiteral("Empresa %1 não encontrada ou sem permissão para o usuário.\n").arg(c.empresa);
            return ExitBadInput;
        }
        data::ClientDataSet &rows = openRows(chain, c, o.packetRows);
        rows.open();
        writeOutputs(o.outputs, files, db, rows, reports, c);
        // Only now, with every output written, are the targets replaced.
        QList<data::StagedFile *> all;
        for (const std::unique_ptr<data::StagedFile> &f : files) all << f.get();
        data::commitTogether(all);
        return ExitOk;
    } catch (const data::BrokenPipe &) {
        return ExitBrokenPipe;
    } catch (const data::DbError &e) {
        err << e.message() << '\n';
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << '\n';
    }
    return ExitFailure;
}

} // namespace cli
