#pragma once
// TF_PesquisaGlobal_lm: the modal lookup dialog that the lookup button opens.
// Components layer. It runs a lookup statement, shows its rows and returns one
// column of the row the user accepts. With a packet size of -1 (local mode)
// every row is fetched once and the search filters them while the user types;
// with any other packet size (paged mode) rows come in packets as the grid
// scrolls, and every search and every change of the grid's sort rewrites the
// statement and runs it again.

#include "components/lookup_grid.h"
#include "components/search_dialog.h"
#include "data/client_dataset.h"

#include <QStringList>
#include <QVariant>

class QLabel;

class TF_PesquisaGlobal_lm : public components::SearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal_lm(QWidget *AOwner = nullptr);
    ~TF_PesquisaGlobal_lm() override;

    QFrame *Panel4;  // the white band at the top
    QFrame *Panel5;  // the band's top strip
    QFrame *ToolBar1;  // the buttons, in the band
    QWidget *Template_Separator1;  // a separator
    QFrame *Panel_Separator_1;  // a separator
    QWidget *Template_Separator2;  // a separator
    QFrame *Bevel1;  // the band's lower edge
    QLabel *Label1;  // "Campo"
    QLabel *Label2;  // the operator
    QLabel *Label3;  // "Procurar por"
    QFrame *PanelRadioCheck;  // the case of the search
    QFrame *Panel3;  // holds the grid
    QFrame *cxGrid1;  // the grid's frame
    components::LookupGridView *cxGrid1DBTableView1;  // the grid of rows
    // The grid's footer row: how many rows it shows.
    QLabel *cxGrid1Footer;
    components::LookupGridModel *gridModel;
    data::Query *qryPesquisa;
    data::DataSetProvider *dsp;
    data::ClientDataSet *cdsPesquisa;
    data::DataSource *dtsPesquisa;

    // The aliases of the statement, in order of first appearance (ExtraiCampos).
    QStringList Campos;
    // The statement with its aliases cut out: what local mode runs.
    QString Select;

    // Shows the dialog modally on the statement `SQL` and returns column
    // ResultField (from 1) of the accepted row, or an invalid QVariant (Null)
    // when the user cancels or the value is Null. DefaultField and
    // DefaultOperator count the choosers' entries from 1; OrderField names an
    // alias to order by. `Binds` are values for bind markers of `SQL`.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  int PacketRecord, const QString &OrderField, const data::Params &Binds = {});

    // The comparison part of a search condition. Local mode: the pattern or
    // value as a quoted literal of the filter text. Paged mode: the bind marker
    // of the search value, which the search binds.
    QString Predicado(const QString &operador, const QString &valor) override;

    // Fills Campos and Select from `SQL` (see the .cpp for the rule).
    void ExtraiCampos(const QString &SQL);

    // Local mode or paged ("grid mode": the grid keeps a buffer of rows and
    // leaves the sorting to the statement).
    bool gridMode() const { return m_gridMode; }
    QWidget *grid() const override { return cxGrid1DBTableView1; }

public slots:
    void B_LocalizaClick(QObject *Sender) override;
    void Word_SearchChange(QObject *Sender) override;
    void Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender);
    void cxGrid1DBTableView1DataControllerSortingChanged(QObject *Sender);

private:
    void buildToolBar();
    void buildSearchBand();
    void buildGrid();
    void buildDataChain();
    // `typing`: run for a key typed, so a text that cannot be searched is only
    // noted on the quiet line, without a message.
    void localSearch(bool typing);
    bool refuseSearchText(data::FieldType type, bool typing);
    void pagedSearch();

    bool m_gridMode = false;
};

// The dialog of the last lookup a button started.
extern TF_PesquisaGlobal_lm *F_PesquisaGlobal_lm;
