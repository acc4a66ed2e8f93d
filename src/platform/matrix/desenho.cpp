// The matrix page drawn as the printer prints it: every text in cells of its own
// pitch from the column where it starts, one row per line at the page's spacing,
// so the PDF can be laid over the pre-printed form.
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "kovrabank/error.h"
#include "kovrabank/rdprint.h"

namespace kovra::matricial {

namespace {

// Margins of the ruler, in inches.
constexpr double kMargemEsquerda = 0.45;
constexpr double kMargemTopo = 0.35;
constexpr double kMargemDireita = 0.25;
constexpr double kMargemBase = 0.25;

QFont FonteMono(bool negrito, bool italico, bool sublinhado)
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setKerning(false);
    f.setBold(negrito);
    f.setItalic(italico);
    f.setUnderline(sublinhado);
    return f;
}

}  // namespace

void DesenhaPagina(const Documento& doc, int pagina, QPainter& painter, double dpi, bool regua)
{
    const double ox = regua ? kMargemEsquerda * dpi : 0;
    const double oy = regua ? kMargemTopo * dpi : 0;
    const double colW = dpi / Cpi(doc.fontePadrao);
    const double linH = dpi / Lpi(doc.lpp);
    const double largura = doc.colunas * colW;
    const double altura = doc.linhas * linH;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (regua) {
        const QColor cinza(0xB0, 0xB0, 0xB0);
        QPen pen(cinza);
        pen.setWidthF(std::max(1.0, dpi / 300.0));
        painter.setPen(pen);
        painter.drawRect(QRectF(ox, oy, largura, altura));
        QFont f = FonteMono(false, false, false);
        f.setPointSizeF(std::min(6.0, linH * 0.6 * 72.0 / dpi));
        painter.setFont(f);
        for (int l = 1; l <= doc.linhas; ++l) {
            const QRectF r(0, oy + (l - 1) * linH, ox - 0.06 * dpi, linH);
            painter.drawText(r, Qt::AlignRight | Qt::AlignVCenter, QString::number(l));
        }
        for (int c = 1; c <= doc.colunas; ++c) {
            const double x = ox + (c - 1) * colW;
            const double tick = (c % 10 == 0) ? 0.12 : (c % 5 == 0 ? 0.08 : 0.04);
            painter.drawLine(QPointF(x + colW / 2, oy - tick * dpi), QPointF(x + colW / 2, oy));
            if (c % 10 == 0 || c == 1) {
                const QRectF r(x + colW / 2 - 0.2 * dpi, 0, 0.4 * dpi, oy - 0.13 * dpi);
                painter.drawText(r, Qt::AlignHCenter | Qt::AlignBottom, QString::number(c));
            }
        }
    }

    if (pagina >= 0 && pagina < static_cast<int>(doc.paginas.size())) {
        painter.setPen(Qt::black);
        for (const Celula& c : doc.paginas[pagina].celulas) {
            if (c.texto.isEmpty())
                continue;
            const bool expandido = c.fontes.Tem(Fonte::expandido);
            const double cellW = dpi / c.cpi * (expandido ? 2 : 1);
            QFont f = FonteMono(c.fontes.Tem(Fonte::negrito), c.fontes.Tem(Fonte::italico),
                                c.fontes.Tem(Fonte::sublinhado));
            // A matrix printer keeps the glyphs' height in every pitch and narrows
            // them: the same here, by scaling the glyphs to the cell's width.
            f.setPointSizeF(linH * 0.62 * 72.0 / dpi);
            painter.setFont(f);
            const double avanco = QFontMetricsF(f, painter.device()).horizontalAdvance(QLatin1Char('M'));
            const double escala = avanco > 0 ? cellW / avanco : 1;
            const double x = ox + (c.coluna - 1) * colW;
            const double base = oy + (c.linha - 1) * linH + linH * 0.78;
            painter.save();
            painter.translate(x, base);
            painter.scale(escala, 1);
            painter.drawText(QPointF(0, 0), c.texto);
            painter.restore();
        }
    }
    painter.restore();
}

void GravaPdf(const Documento& doc, const QString& caminho)
{
    QPdfWriter writer(caminho);
    constexpr int kDpi = 600;
    writer.setResolution(kDpi);
    writer.setTitle(doc.titulo);
    writer.setCreator(QStringLiteral("kovrabank"));
    const QSizeF tamanho(doc.LarguraPolegadas() + kMargemEsquerda + kMargemDireita,
                         doc.AlturaPolegadas() + kMargemTopo + kMargemBase);
    writer.setPageLayout(QPageLayout(QPageSize(tamanho, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QFileInfo(caminho).absoluteFilePath()));
    const int total = std::max<int>(1, static_cast<int>(doc.paginas.size()));
    for (int p = 0; p < total; ++p) {
        if (p > 0)
            writer.newPage();
        DesenhaPagina(doc, p, painter, kDpi, true);
    }
    if (!painter.end())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QFileInfo(caminho).absoluteFilePath()));
    if (!QFileInfo(caminho).exists() || QFileInfo(caminho).size() == 0)
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QFileInfo(caminho).absoluteFilePath()));
}

}  // namespace kovra::matricial
