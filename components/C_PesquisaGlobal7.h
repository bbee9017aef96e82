#pragma once
// TF_PesquisaGlobal7: the general-purpose search window the module keeps from
// start-up to LibExit. Components layer. It shows a statement's rows in the
// standard data grid, searches one column in the database (a single hit is
// accepted at once), orders by a clicked column title and returns one column
// of the accepted row.

#include "components/search_dialog.h"
#include "data/client_dataset.h"

#include <QVariant>

class TDBGrid;

class TF_PesquisaGlobal7 : public components::SearchDialog {
    Q_OBJECT
public:
    // `connection`: where the statements run (the module's main connection).
    explicit TF_PesquisaGlobal7(data::Connection *connection, QWidget *AOwner = nullptr);
    ~TF_PesquisaGlobal7() override;

    QFrame *Panel_ToolBar;
    QFrame *Panel_TopToolBar;
    QFrame *ToolBar2;
    QFrame *Bevel_Panel;
    QWidget *ToolButton2;
    QFrame *Panel2;
    TDBGrid *DBGrid1;
    data::Query *query;
    data::DataSetProvider *dspMain;
    data::ClientDataSet *cdsMain;
    data::DataSource *DataSource1;

    // Shows the dialog modally on the statement `SQL` (run as it is) and
    // returns column ResultField (from 1) of the accepted row, or an invalid
    // QVariant (Null). DefaultField and DefaultOperator count the choosers'
    // entries from 1; OrderField names a column to order by.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField);

    QWidget *grid() const override;

public slots:
    // The database search. One row: accepted at once. Two or more: back on the
    // first row and a silent abort, which ends the handler that asked for the
    // search too.
    void B_LocalizaClick(QObject *Sender) override;
    // Enter always searches.
    void Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;
    void DBGrid1DblClick(QObject *Sender);
    // Orders by the clicked column alone, ascending; the search condition stays.
    void DBGrid1TitleClick(int Column);
    // Hides every "ROWID" column.
    void cdsMainAfterOpen(QObject *DataSet);
};

// The module's global search dialog, from start-up to LibExit.
extern TF_PesquisaGlobal7 *F_PesquisaGlobal7;
