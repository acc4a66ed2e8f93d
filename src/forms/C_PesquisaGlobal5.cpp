// The third search dialog.
#include "forms/C_PesquisaGlobal5.h"

namespace kovra::forms {

// The same operators as TF_PesquisaGlobal2 but with "Iniciado" first, so a prefix search is
// selected when defaultOperator matches none; the report dialog reuses this list.
const QStringList TF_PesquisaGlobal5::kOperadores{
    QStringLiteral("Iniciado"), QStringLiteral("Contendo"), QStringLiteral("Finalizado"),
    QStringLiteral("="),        QStringLiteral("<>"),       QStringLiteral("<"),
    QStringLiteral("<="),       QStringLiteral(">"),        QStringLiteral(">=")};

// Both flags true where TF_PesquisaGlobal2 passes false, and "&Localizar" as the button caption.
TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : TF_PesquisaCampo(Variante{kOperadores, QStringLiteral("&Localizar"), QStringLiteral("B_Localizar"), true, true},
                       parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
}

QVariant TF_PesquisaGlobal5::Open(const QString& sql, int resultField, const QString& orderField,
                                  EstiloPesquisa style, const QString& defaultOperator, const QString& defaultField)
{
    QVariant resultado;
    try {
        // orderField goes to Prepara as given; an empty one means no initial ordering.
        Prepara(sql, resultField, orderField, style, defaultOperator, defaultField);
        if (Executa())
            resultado = GetResults(ResultField);
    } catch (...) {
        // Closed before rethrowing, as on the normal path below.
        Query.Close();
        throw;
    }
    Query.Close();
    return resultado;
}

}  // namespace kovra::forms
