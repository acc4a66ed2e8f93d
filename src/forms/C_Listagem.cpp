/*
 * Builds a report layout from a grid: one caption and one field per visible column, placed side by
 * side in millimetres. When the query is open, it loads the query's rows and then puts the grid
 * back on its current row.
 */
#include "forms/C_Listagem.h"

#include <QHeaderView>

#include "forms/forms_comum.h"
#include "kovrabank/db.h"

namespace kovra::forms {

namespace {

// Both values are in millimetres.
constexpr double kAltura = 5;    // mm, caption and detail rows
constexpr double kEspaco = 1.5;  // between two columns

}  // namespace

void TF_Listagem::MontaDaGrade(TDBGrid& grade, const QString& titulo)
{
    SetTitulo(titulo);
    db::Query* q = grade.DataSet();
    // The header is one millimetre taller than a row, which leaves room for the rule drawn at
    // kAltura + 0.5.
    ColumnHeader.height = kAltura + 1;
    Detail.height = kAltura;

    double x = 0;
    const QHeaderView* cabecalho = grade.horizontalHeader();
    for (int visual = 0; visual < cabecalho->count(); ++visual) {
        // Visual positions are mapped to logical columns, so columns the user has dragged print in
        // their on-screen order.
        const int coluna = cabecalho->logicalIndex(visual);
        if (grade.isColumnHidden(coluna))
            continue;
        const QString legenda = grade.Titulo(coluna);
        const double largura = Milimetros(grade.columnWidth(coluna));
        // For example, a 96-pixel column is 25.4 mm wide.
        if (x + largura > Page.Width()) {
            if (!EmPaisagem())
                Paisagem();
            if (x + largura > Page.Width()) {
                // x does not advance here, so narrower columns after this one can still fit.
                ColunasOmitidas << legenda;
                continue;
            }
        }
        const Qt::Alignment alinhamento = grade.Alinhamento(coluna) | Qt::AlignVCenter;
        ColumnHeader.Add(report::Element::MakeText(QRectF(x, 0, largura, kAltura), legenda, report::Font(8, true),
                                                   alinhamento));
        Detail.Add(report::Element::MakeField(QRectF(x, 0, largura, kAltura), grade.NomeDoCampo(coluna),
                                              report::Font(8), alinhamento));
        ColunasImpressas << legenda;
        x += largura + kEspaco;
    }
    ColumnHeader.Add(report::Element::MakeLine(0, kAltura + 0.5, Page.Width()));

    if (q && q->Active()) {
        // RowsOf walks the query; the grid's row is put back afterwards.
        const int linha = q->RecNo();
        LoadRows(*q);
        q->First();
        // linha is 1-based: for row 3, the loop calls Next twice after First.
        for (int i = 1; i < linha && !q->Eof(); ++i)
            q->Next();
    }
}

}  // namespace kovra::forms
