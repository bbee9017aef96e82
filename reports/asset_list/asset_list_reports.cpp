// The owner of the layouts and the handlers they share: the logo and the
// choice lines of the page header.
#include "asset_list_reports.h"

#include "reporting/elements.h"
#include "reporting/report.h"
#include "session/db_helpers.h"

namespace asset_list {

AssetListReports::AssetListReports(data::Connection *connection, AssetListData *data, std::function<Choices()> choices,
                                   QObject *parent)
    : QObject(parent), m_connection(connection), m_data(data), m_choices(std::move(choices))
{
    setObjectName(QStringLiteral("AssetListReports"));
    buildAnalitico();
    buildSintetico();
    buildMovimentacao();
    // What the PDF files, the print jobs and the archives are called: the
    // report's title, which names the module too.
    RB_Analitico->setDocumentName(QStringLiteral("Relação de Bens - Analítico"));
    RB_Sintetico->setDocumentName(QStringLiteral("Relação de Bens - Sintético"));
    RB_Movimentacao->setDocumentName(QStringLiteral("Movimentação do Imobilizado"));
}

AssetListReports::~AssetListReports() = default;

void AssetListReports::loadLogo(reporting::Image *image, bool &loaded)
{
    // Read once per owner; a company without a logo, or one that cannot be
    // read, prints without it and is not asked again.
    if (!image->isVisible() || loaded) return;
    loaded = true;
    image->setPicture(session::GetLogoEmpresa(*m_connection));
}

Choices AssetListReports::fillHeader(const HeaderLabels &labels, Formato formato)
{
    const Choices c = m_choices();
    const HeaderTexts t = headerTexts(*m_connection, c, formato);
    labels.empresa->setText(t.empresa);
    labels.objetoCusto->setText(t.objetoCusto);
    labels.opcao->setText(t.opcao);
    labels.categoria->setText(t.categoria);
    labels.tipo->setText(t.tipo);
    return c;
}

} // namespace asset_list
