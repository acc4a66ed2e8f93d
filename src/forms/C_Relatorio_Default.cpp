/*
 * Lays out the default page header and footer of a banded report in millimetres, keeping the
 * indices of the title and issue-time items so their text can be changed later. Paisagem swaps the
 * page's sides and moves or stretches the items of both bands to the wider page. PreparaImpressao
 * reads the logo once and stamps the current time into the footer; Visualiza and Imprime call it
 * before handing the report to the report module.
 */
#include "forms/C_Relatorio_Default.h"

#include "kovrabank/clock.h"
#include "kovrabank/datamodule.h"

namespace kovra::forms {

namespace {

// Band heights in mm; the header rule sits 1 mm above the header's bottom.
constexpr double kCabecalho = 18;  // mm
constexpr double kRodape = 7;

}  // namespace

TF_Relatorio_Default::TF_Relatorio_Default()
{
    Title = QStringLiteral("Título do Relatório");
    const double largura = Page.Width();

    LogotipoRect = QRectF(0, 0, 30, 15);
    PageHeader.height = kCabecalho;
    // titulo_ is the index the title receives from the next Add; SetTitulo and Titulo go through
    // it.
    titulo_ = int(PageHeader.elements.size());
    // The title leaves 32 mm on each side, clear of the 30 mm logo at the left.
    PageHeader.Add(report::Element::MakeText(QRectF(32, 2, largura - 64, 10), Title, report::Font(14, true),
                                             Qt::AlignHCenter | Qt::AlignVCenter));
    PageHeader.Add(report::Element::MakeLine(0, kCabecalho - 1, largura));

    PageFooter.height = kRodape;
    PageFooter.Add(report::Element::MakeLine(0, 0.5, largura));
    PageFooter.Add(report::Element::MakeText(QRectF(0, 1.5, 14, 5), QStringLiteral("Emissão:"), report::Font(7, true)));
    emissao_ = int(PageFooter.elements.size());
    // Empty until PreparaImpressao writes the time of issue into it.
    PageFooter.Add(report::Element::MakeText(QRectF(14, 1.5, 40, 5), QString(), report::Font(7)));
    // Placed from the page width: on a page 210 mm wide the company text spans 120 to 175 and the
    // page number 198 to 210.
    PageFooter.Add(report::Element::MakeText(QRectF(largura - 90, 1.5, 55, 5),
                                             QStringLiteral("KOVRA - Sistemas Corporativos"), report::Font(7, false, true),
                                             Qt::AlignRight | Qt::AlignVCenter));
    PageFooter.Add(report::Element::MakeText(QRectF(largura - 30, 1.5, 16, 5), QStringLiteral("Página:"),
                                             report::Font(7, true), Qt::AlignRight | Qt::AlignVCenter));
    PageFooter.Add(report::Element::MakePageInfo(QRectF(largura - 12, 1.5, 12, 5), QStringLiteral("%1"),
                                                 report::Font(7), Qt::AlignRight | Qt::AlignVCenter));
}

void TF_Relatorio_Default::SetTitulo(const QString& titulo)
{
    Title = titulo;
    PageHeader.elements[size_t(titulo_)].text = titulo;
}

QString TF_Relatorio_Default::Titulo() const
{
    return PageHeader.elements[size_t(titulo_)].text;
}

void TF_Relatorio_Default::Paisagem()
{
    if (EmPaisagem())
        return;
    const double antes = Page.Width();
    Page.size = QSizeF(Page.size.height(), Page.size.width());
    // E.g. portrait 210 × 297 becomes 297 × 210, so acrescimo is 87.
    const double acrescimo = Page.Width() - antes;
    // Items in the right half keep their distance to the right edge; rules and
    // the title, which span the page, grow with it.
    for (report::Band* banda : {&PageHeader, &PageFooter}) {
        for (size_t i = 0; i < banda->elements.size(); ++i) {
            report::Element& e = banda->elements[i];
            // On a 210 mm page the page number at 198 moves to 285, while "Emissão:" at 0 stays
            // put.
            const bool atravessa = e.kind == report::Element::Kind::Line || (banda == &PageHeader && int(i) == titulo_);
            if (atravessa)
                e.rect.setWidth(e.rect.width() + acrescimo);
            else if (e.rect.left() >= antes / 2)
                e.rect.translate(acrescimo, 0);
        }
    }
}

void TF_Relatorio_Default::carregaLogotipo()
{
    // After the first call, found or not, the logo is not looked up again on later printings.
    if (!QRImage1Enabled || logotipoLido_)
        return;
    logotipoLido_ = true;
    // LogotipoEmpresa answers nothing on any failure: the report goes without it.
    if (const std::optional<QImage> logo = LogotipoEmpresa())
        QRImage1 = *logo;
    // A logo the caller placed in QRImage1 is still added when LogotipoEmpresa gives nothing.
    if (!QRImage1.isNull())
        PageHeader.Add(report::Element::MakeImage(LogotipoRect, QRImage1));
}

void TF_Relatorio_Default::PreparaImpressao()
{
    carregaLogotipo();
    // The time of issue is taken at each printing, not when the report was built.
    PageFooter.elements[size_t(emissao_)].text = Clock::Now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

void TF_Relatorio_Default::Visualiza(QWidget* parent)
{
    PreparaImpressao();
    report::Preview(*this, parent);
}

void TF_Relatorio_Default::Imprime(QWidget* parent)
{
    PreparaImpressao();
    report::Print(*this, parent);
}

}  // namespace kovra::forms
