#pragma once
// The printed forms of the asset list, RB_Analitico (A4 portrait, one block
// per asset) and RB_Sintetico (A4 landscape, one line per asset with its
// aggregated items), and of the movement of the books, RB_Movimentacao (A4
// landscape, one line per category), built on the banded reporting engine, with the handlers
// that fill their headers from the user's choices while they print. Owned by
// whoever runs the report: the dialog, or the batch front end.

#include "asset_list_run.h"

#include <QImage>
#include <QObject>

#include <functional>

namespace data {
class Connection;
}
namespace reporting {
class CheckBox;
class Image;
class Label;
class Report;
class SubReport;
}

namespace asset_list {

class AssetListData;

class AssetListReports : public QObject {
    Q_OBJECT
public:
    // `choices` is asked afresh every time a header prints (the dialog reads
    // its controls; the batch front end gives its options). The rows come from
    // data->CDS_Analitico / CDS_Sintetico, the aggregated items from
    // data->CDS_Agregado, the movement from data->CDS_Movimentacao; descriptions, user name and logo from `connection`.
    AssetListReports(data::Connection *connection, AssetListData *data, std::function<Choices()> choices,
                     QObject *parent = nullptr);
    ~AssetListReports() override;

    reporting::Report *RB_Analitico = nullptr;
    reporting::Report *RB_Sintetico = nullptr;
    reporting::Report *RB_Movimentacao = nullptr;

    // The report of a format.
    reporting::Report *report(Formato f) const
    {
        return f == Formato::Analitico ? RB_Analitico : (f == Formato::Sintetico ? RB_Sintetico : RB_Movimentacao);
    }

    // Handlers of the layouts.
    void RB_AnaliticoBeforePrint();
    void ppHeaderBand2BeforePrint();
    void RB_SinteticoBeforePrint();
    void ppHeaderBand1BeforePrint();
    void ppDetailBand1BeforePrint();
    void RB_MovimentacaoBeforePrint();

private:
    // The value labels of the five choice lines of a page header.
    struct HeaderLabels {
        reporting::Label *empresa = nullptr;
        reporting::Label *objetoCusto = nullptr;
        reporting::Label *opcao = nullptr;
        reporting::Label *categoria = nullptr;
        reporting::Label *tipo = nullptr;
    };

    void buildAnalitico();
    void buildSintetico();
    void buildMovimentacao();
    // Fills the five value labels from the choices of this moment; returns them.
    Choices fillHeader(const HeaderLabels &labels, Formato formato);
    void loadLogo(reporting::Image *image, bool &loaded);

    HeaderLabels m_headerAnalitico;
    HeaderLabels m_headerSintetico;
    HeaderLabels m_headerMovimentacao;
    reporting::Image *m_ppImage1 = nullptr;
    reporting::Image *m_ppImage2 = nullptr;
    reporting::Label *m_ppNomeUsuario = nullptr;
    reporting::Label *m_ppLabel54 = nullptr;
    reporting::CheckBox *m_cbxImprimirAgregados = nullptr;
    reporting::SubReport *m_SubRepAgregado = nullptr;
    reporting::Image *m_ppImage3 = nullptr;
    reporting::Label *m_ppUsuarioMovimentacao = nullptr;
    reporting::Label *m_ppObservacao = nullptr;

    data::Connection *m_connection;
    AssetListData *m_data;
    std::function<Choices()> m_choices;
    // The logo is read once per owner, for each layout on its own; a failure
    // is not tried again.
    bool m_logoAnaliticoLoaded = false;
    bool m_logoSinteticoLoaded = false;
    bool m_logoMovimentacaoLoaded = false;
};

} // namespace asset_list
