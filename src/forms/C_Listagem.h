#pragma once
// A report built at run time from a grid (the print of an entry grid): for each
// visible column, in the order shown, a bold caption with the column's title and
// a field with the same width and alignment in the detail. The first column that
// does not fit the portrait page turns it to landscape; a column that still does
// not fit is left out (the ones after it may still fit).

#include <QStringList>

#include "forms/C_Relatorio_Default.h"

namespace kovra::forms {

class TDBGrid;

class TF_Listagem : public TF_Relatorio_Default {
public:
    // Columns and rows of `grade` (its query is left on the row it was on).
    void MontaDaGrade(TDBGrid& grade, const QString& titulo);

    QStringList ColunasImpressas;  // titles of the columns placed, in order
    QStringList ColunasOmitidas;   // titles of those left out

    // Grid widths are device-independent pixels, 96 to the inch.
    static double Milimetros(int pixels) { return pixels * 25.4 / 96.0; }
};

}  // namespace kovra::forms
