/*
 * Builds five parallel chains from query to data source and keeps their links in public members.
 * The constructor only wires and names the objects; rows come when a client data set is opened.
 * saveStatementTexts() keeps the unmodified SQL of the three statements that runs rebuild, so it
 * has to be called before the first of them changes a query.
 */
#include "asset_list_data.h"

#include "asset_list_movement.h"
#include "asset_list_sql.h"

namespace asset_list {

namespace {

// Hands the object back with its own type, so that creating and naming it fit in one expression.
template <class T>
T *named(T *o, const char *name)
{
    o->setObjectName(QString::fromLatin1(name));
    return o;
}

} // namespace

AssetListData::AssetListData(data::Connection *connection, QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("AssetListData"));
    // The last four parameters are references to the member pointers, which have no value until
    // their chain has run.
    const auto chain = [&](const char *q, const char *dsp, const char *cds, const char *dts, const QStringList &sql,
                           data::Query *&query, data::DataSetProvider *&provider, data::ClientDataSet *&client,
                           data::DataSource *&source) {
        query = named(new data::Query(connection, this), q);
        query->setSql(sql);
        provider = named(new data::DataSetProvider(this), dsp);
        provider->setDataSet(query);
        client = named(new data::ClientDataSet(this), cds);
        client->setProvider(provider);
        client->setPacketRecords(-1);
        source = named(new data::DataSource(this), dts);
        source->setDataSet(client);
    };
    chain("Q_Empresa", "DSP_Empresa", "CDS_Empresa", "DTS_Empresa", sqlEmpresa(), Q_Empresa, DSP_Empresa, CDS_Empresa,
          DTS_Empresa);
    chain("Q_Analitico", "DSP_Analitico", "CDS_Analitico", "DTS_Analitico", sqlAnalitico(), Q_Analitico, DSP_Analitico,
          CDS_Analitico, DTS_Analitico);
    chain("Q_Sintetico", "DSP_Sintetico", "CDS_Sintetico", "DTS_Sintetico", sqlSintetico(), Q_Sintetico, DSP_Sintetico,
          CDS_Sintetico, DTS_Sintetico);
    chain("Q_Agregado", "DSP_Agregado", "CDS_Agregado", "DTS_Agregado", sqlAgregado(), Q_Agregado, DSP_Agregado,
          CDS_Agregado, DTS_Agregado);
    chain("Q_Movimentacao", "DSP_Movimentacao", "CDS_Movimentacao", "DTS_Movimentacao", sqlMovimentacao(),
          Q_Movimentacao, DSP_Movimentacao, CDS_Movimentacao, DTS_Movimentacao);
}

void AssetListData::saveStatementTexts()
{
    SQL_Analitico = Q_Analitico->sql();
    SQL_Sintetico = Q_Sintetico->sql();
    SQL_Movimentacao = Q_Movimentacao->sql();
}

bool AssetListData::reloadCompaniesAt(int code)
{
    // The rows are held in memory, so the list is closed first for the open to fetch them anew.
    CDS_Empresa->close();
    CDS_Empresa->open();
    if (CDS_Empresa->locate(QStringLiteral("Código"), code)) return true;
    CDS_Empresa->first();
    return false;
}

} // namespace asset_list
