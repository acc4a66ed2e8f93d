#pragma once
// The base of the library's banded reports: a page header with the company logo
// and the report's title ("Título do Relatório" until set), a page footer with
// "Emissão:" and the date and time of issue, "KOVRA - Sistemas Corporativos" and
// "Página:" with the page number. A derived report adds its own bands (more page
// header items, column header, groups, detail, summary) and rows, then calls
// Visualiza or Imprime.
//
// The logo (QRImage1) is read with LogotipoEmpresa once, before the first
// printing, when QRImage1Enabled; a failure leaves it empty. Its place in the
// page header is LogotipoRect.

#include <QImage>
#include <QRectF>

#include "kovrabank/report.h"

class QWidget;

namespace kovra::forms {

class TF_Relatorio_Default : public report::Report {
public:
    TF_Relatorio_Default();
    virtual ~TF_Relatorio_Default() = default;

    QImage QRImage1;              // the company logo
    bool QRImage1Enabled = true;  // the report wants the logo
    QRectF LogotipoRect;          // mm, in the page header

    void SetTitulo(const QString& titulo);
    QString Titulo() const;

    // Turns the page to landscape: the footer's right-hand items and the
    // header's title follow the right edge, the rules stretch across.
    void Paisagem();
    bool EmPaisagem() const { return Page.size.width() > Page.size.height(); }

    // The logo (once) and the time of issue, then the report through the
    // report sink.
    void Visualiza(QWidget* parent = nullptr);
    void Imprime(QWidget* parent = nullptr);
    // What both do before the report is built (also for a caller that builds it
    // itself).
    void PreparaImpressao();

private:
    void carregaLogotipo();

    int titulo_ = -1;   // indices of the base's items in their bands
    int emissao_ = -1;
    bool logotipoLido_ = false;
};

}  // namespace kovra::forms
