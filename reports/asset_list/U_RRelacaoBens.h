#pragma once
// TF_RRelacaoBens, "Relação de Bens": the dialog in which the user chooses what
// the asset list covers (company, category, cost object, situation, ownership)
// and its format (the two lists, or the movement of the books over a period),
// and from which the report is previewed or printed. Asset
// list report layer, on the report form base.

#include "asset_list_run.h"
#include "framework/C_Print_Form7.h"

#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class TDBLookupComboBox;
class TNumEdit;
class TcxDateEdit;
class TcxRadioGroup;
class TlmPesquisa;

namespace data {
class ClientDataSet;
class Connection;
class DataSet;
class Query;
}
namespace reporting {
class Report;
}

namespace asset_list {
class AssetListData;
class AssetListReports;
}

class TF_RRelacaoBens : public TCF_Print_Form7 {
    Q_OBJECT
public:
    // `connection`: the module's main connection (Global_Library->DBXConnection).
    explicit TF_RRelacaoBens(data::Connection *connection, QWidget *parent = nullptr);
    ~TF_RRelacaoBens() override;

    QLabel *Label1 = nullptr;  // "Empresa"
    TDBLookupComboBox *DBLookupComboBox1 = nullptr;  // the company list
    QLabel *Label2 = nullptr;  // "Categoria"
    TNumEdit *NumEdit1 = nullptr;  // the category's code
    TlmPesquisa *lmPesquisa1 = nullptr;  // the category's lookup button
    QLabel *Label5 = nullptr;  // the category's description (also the report header's)
    QLabel *Label6 = nullptr;  // "Objeto Custo"
    TNumEdit *NumEdit2 = nullptr;  // the cost object's code
    TlmPesquisa *lmPesquisa2 = nullptr;  // the cost object's lookup button
    QLabel *Label7 = nullptr;  // the cost object's description
    QLabel *Label3 = nullptr;  // "Opção"
    QRadioButton *RadioButton1 = nullptr;  // "Todos"
    QRadioButton *RadioButton4 = nullptr;  // "Ativos"
    TcxDateEdit *cxDateEdit5 = nullptr;  // the base date of "Ativos" (empty: none)
    QRadioButton *RadioButton2 = nullptr;  // "Adquiridos em"
    TcxDateEdit *cxDateEdit1 = nullptr;  // "Adquiridos em": from
    TcxDateEdit *cxDateEdit2 = nullptr;  // "Adquiridos em": to
    QRadioButton *RadioButton3 = nullptr;  // "Baixados em"
    // The four option buttons above: exactly one is selected.
    QButtonGroup *GrupoOpcao = nullptr;
    TcxDateEdit *cxDateEdit3 = nullptr;  // "Baixados em": from
    TcxDateEdit *cxDateEdit4 = nullptr;  // "Baixados em": to
    QLabel *lbTipoBaixa = nullptr;  // "Tipo Baixa" of "Baixados em"
    TNumEdit *EditTipoBaixa = nullptr;  // the write-off type's code
    TlmPesquisa *lmPesquisaTipoBaixa = nullptr;  // the write-off type's lookup button
    QLabel *lbDescricaoTipoBaixa = nullptr;  // the write-off type's description
    QLabel *Label4 = nullptr;  // "Tipo"
    TcxRadioGroup *cxRadioGroup1 = nullptr;  // ownership: Próprio, Terceiros, Todos
    QLabel *Label8 = nullptr;  // "Formato"
    TcxRadioGroup *RadioGroup1 = nullptr;  // Analítico, Sintético, Movimentação
    QCheckBox *cbIncluirAgregado = nullptr;  // "Imprimir Agregados" (synthetic only)
    // The period of "Movimentação", in place of the options while that format is chosen.
    QLabel *lbPeriodo = nullptr;  // "Período"
    TcxDateEdit *cxDataInicialMovimento = nullptr;  // the period: from
    QLabel *lbAteMovimento = nullptr;  // "até"
    TcxDateEdit *cxDataFinalMovimento = nullptr;  // the period: to

    // The report's data chain (queries, providers, client data sets, data
    // sources) and the layouts.
    asset_list::AssetListData *Data = nullptr;
    asset_list::AssetListReports *Reports = nullptr;
    data::Query *Q_Empresa = nullptr;
    data::ClientDataSet *CDS_Empresa = nullptr;
    data::Query *Q_Analitico = nullptr;
    data::ClientDataSet *CDS_Analitico = nullptr;
    data::Query *Q_Sintetico = nullptr;
    data::ClientDataSet *CDS_Sintetico = nullptr;
    data::Query *Q_Agregado = nullptr;
    data::ClientDataSet *CDS_Agregado = nullptr;
    data::Query *Q_Movimentacao = nullptr;
    data::ClientDataSet *CDS_Movimentacao = nullptr;
    reporting::Report *RB_Analitico = nullptr;
    reporting::Report *RB_Sintetico = nullptr;
    reporting::Report *RB_Movimentacao = nullptr;

    // What the controls say now; the report headers read it on every page.
    asset_list::Choices currentChoices() const;

public slots:
    void FormShow(QObject *Sender);
    void HabilitaCamposOpcao();
    void RadioButton1Click(QObject *Sender);
    void RadioButton2Click(QObject *Sender);
    void RadioButton3Click(QObject *Sender);
    void RadioButton4Click(QObject *Sender);
    void RadioGroup1Click(QObject *Sender);
    // Serves both run buttons: B_Imprime prints, anything else previews.
    void B_VisualizaClick(QObject *Sender);

public:
    void Q_AnaliticoBeforeOpen(data::DataSet &DataSet);
    void Q_SinteticoBeforeOpen(data::DataSet &DataSet);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void buildLayout();
    void buildOptionRows(QGridLayout *grid, int &row);
    void buildFormatRows(QGridLayout *grid, int &row);
    void finishLayout();
    void buildLookups();
    void bindBeforeOpen(data::Query &q, asset_list::Formato formato);
    asset_list::Opcao opcao() const;
    void produce(reporting::Report *report, QObject *Sender);

    data::Connection *m_connection;
};

// The asset list dialog created last by Ex_F_RRelacaoBens.
extern QPointer<TF_RRelacaoBens> F_RRelacaoBens;
