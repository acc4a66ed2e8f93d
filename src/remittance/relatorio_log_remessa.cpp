#include "relatorio_log_remessa.h"

#include <QWidget>

#include "kovrabank/clock.h"

namespace kovra {

TF_Relatorio_Log_Remessa_Pagfor::TF_Relatorio_Log_Remessa_Pagfor(QWidget* owner)
    : QObject(owner), owner_(owner)
{
    // Both joins are optional: a message about a transfer or a removed title is
    // still listed.
    Q_Relatorio.SQLAdd(QStringLiteral("SELECT L.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, L.CODIGO_FORNECEDOR, "));
    Q_Relatorio.SQLAdd(QStringLiteral("       F.RAZAO_SOCIAL, L.OBSERVACAO "));
    Q_Relatorio.SQLAdd(QStringLiteral("  FROM KOVRA_FIN.LOG_REMESSA_PAGFOR L "));
    Q_Relatorio.SQLAdd(QStringLiteral("  LEFT JOIN KOVRA_FIN.TITULO_PAGAR T "));
    Q_Relatorio.SQLAdd(QStringLiteral("    ON T.SEQUENCIAL_TITULO_PAGAR = L.SEQUENCIAL_TITULO_PAGAR "));
    Q_Relatorio.SQLAdd(QStringLiteral("  LEFT JOIN KOVRA_MAT.FORNECEDOR F "));
    Q_Relatorio.SQLAdd(QStringLiteral("    ON F.CODIGO_FORNECEDOR = L.CODIGO_FORNECEDOR "));
}

TF_Relatorio_Log_Remessa_Pagfor::~TF_Relatorio_Log_Remessa_Pagfor() = default;

report::Report TF_Relatorio_Log_Remessa_Pagfor::Monta()
{
    if (!Q_Relatorio.Active())
        Q_Relatorio.Open();

    report::Report r;
    r.Title = Titulo();
    const double w = r.Page.Width();

    r.PageHeader.height = 8;
    r.PageHeader.Add(report::Element::MakeText(QRectF(0, 0, w, 7), Titulo(), report::Font{13, true},
                                               Qt::AlignHCenter | Qt::AlignVCenter));
    r.PageHeader.Add(report::Element::MakeLine(0, 7.5, w));

    const report::Font rotulo{9};
    r.TitleBand.height = 17;
    r.TitleBand.Add(report::Element::MakeText(QRectF(0, 1, w, 5), QRLabel2.Caption, rotulo));
    r.TitleBand.Add(report::Element::MakeText(QRectF(0, 6, w / 2, 5), QRLabel3.Caption, rotulo));
    r.TitleBand.Add(report::Element::MakeText(QRectF(0, 11, w / 2, 5), QRLabel11.Caption, rotulo));

    r.AddColumn(QStringLiteral("Chave"), QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 20, Qt::AlignRight);
    r.AddColumn(QStringLiteral("Título"), QStringLiteral("NUMERO_TITULO"), 28);
    r.AddColumn(
        QStringLiteral("Fornecedor"),
        [](const report::Row& row) {
            const QString codigo = row.Text(QStringLiteral("CODIGO_FORNECEDOR"));
            const QString nome = row.Text(QStringLiteral("RAZAO_SOCIAL")).trimmed();
            if (codigo.isEmpty() || nome.isEmpty())
                return codigo.isEmpty() ? nome : codigo;
            return codigo + QStringLiteral(" - ") + nome;
        },
        62, Qt::AlignLeft, true);
    r.AddColumn(QStringLiteral("Observação"), QStringLiteral("OBSERVACAO"), w - 110, Qt::AlignLeft, true);
    r.ColumnHeader.Add(report::Element::MakeLine(0, r.ColumnHeaderHeight, w));
    r.LoadRows(Q_Relatorio);

    r.PageFooter.height = 6;
    r.PageFooter.Add(report::Element::MakeLine(0, 0.5, w));
    const QString impresso = QStringLiteral("Impresso em ") +
                             Clock::Now().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    r.PageFooter.Add(report::Element::MakeText(QRectF(0, 1, w / 2, 5), impresso, report::Font{7}));
    r.PageFooter.Add(report::Element::MakePageInfo(QRectF(w / 2, 1, w / 2, 5), QStringLiteral("Página %1 de %2"),
                                                   report::Font{7}));
    return r;
}

void TF_Relatorio_Log_Remessa_Pagfor::Preview()
{
    report::Preview(Monta(), owner_);
}

}  // namespace kovra
