#pragma once
// The data chain of the asset list report: for the company list, the analytic
// and synthetic statements, the aggregated items and the movement of the books
// ("Movimentação"), each a query on the main connection, a provider, a client
// data set holding the rows in memory and a data source. Owned by whoever runs
// the report (the dialog, or the batch front end).

#include "data/client_dataset.h"
#include "data/query.h"

#include <QObject>
#include <QStringList>

namespace asset_list {

class AssetListData : public QObject {
    Q_OBJECT
public:
    explicit AssetListData(data::Connection *connection, QObject *parent = nullptr);

    data::Query *Q_Empresa;
    data::DataSetProvider *DSP_Empresa;
    data::ClientDataSet *CDS_Empresa;
    data::DataSource *DTS_Empresa;

    data::Query *Q_Analitico;
    data::DataSetProvider *DSP_Analitico;
    data::ClientDataSet *CDS_Analitico;
    data::DataSource *DTS_Analitico;

    data::Query *Q_Sintetico;
    data::DataSetProvider *DSP_Sintetico;
    data::ClientDataSet *CDS_Sintetico;
    data::DataSource *DTS_Sintetico;

    data::Query *Q_Agregado;
    data::DataSetProvider *DSP_Agregado;
    data::ClientDataSet *CDS_Agregado;
    data::DataSource *DTS_Agregado;

    data::Query *Q_Movimentacao;
    data::DataSetProvider *DSP_Movimentacao;
    data::ClientDataSet *CDS_Movimentacao;
    data::DataSource *DTS_Movimentacao;

    // The statement texts as designed, taken when the dialog is shown; every
    // run rebuilds its statement from them.
    QStringList SQL_Analitico;
    QStringList SQL_Sintetico;
    QStringList SQL_Movimentacao;
    void saveStatementTexts();

    // Reloads the company list and moves it back to the company `code`; false
    // (and the first entry current) when the code is not in the list.
    bool reloadCompaniesAt(int code);
};

} // namespace asset_list
