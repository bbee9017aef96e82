// The owner of the two layouts and the handlers they share: the logo and the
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
    // What the PDF files, the print jobs and the archives are called: the
    // report's title, which names the module too.
    RB_Analitico->setDocumentName(QStringLiteral("Relação de Bens - Analítico"));
    RB_Sintetico->setDocumentName(QStringLiteral("Relação de Bens - Sintético"));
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
    labels.empresa->setText(c.empresaNome);
    if (c.objetoCusto != 0)
        labels.objetoCusto->setText(QString::number(c.objetoCusto) + QStringLiteral(" - ")
                                    + session::GetValorCampo(*m_connection, QStringLiteral("atrio_ger.objeto_custo"),
                                                             QStringLiteral("descricao"),
                                                             QStringLiteral("codigo_objeto_custo"), QString(),
                                                             c.objetoCusto)
                                          .toString());
    else
        labels.objetoCusto->setText(QStringLiteral("Todos"));
    QString tipoBaixa;
    if (c.opcao == Opcao::Baixados && c.tipoBaixa != 0)
        tipoBaixa = session::GetValorCampo(*m_connection, QStringLiteral("atrio_fis.tipo_baixa_bem"),
                                           QStringLiteral("descricao"), QStringLiteral("id_tipo_baixa_bem"), QString(),
                                           c.tipoBaixa)
                        .toString();
    labels.opcao->setText(opcaoText(c, formato, tipoBaixa));
    labels.categoria->setText(c.categoria != 0 ? QString::number(c.categoria) + QStringLiteral(" - ")
                                                     + c.categoriaDescricao
                                               : QStringLiteral("Todas"));
    switch (c.tipo) {
    case Tipo::Proprio: labels.tipo->setText(QStringLiteral("Próprio")); break;
    case Tipo::Terceiros: labels.tipo->setText(QStringLiteral("Terceiros")); break;
    case Tipo::Todos: labels.tipo->setText(QStringLiteral("Todos")); break;
    }
    return c;
}

} // namespace asset_list
