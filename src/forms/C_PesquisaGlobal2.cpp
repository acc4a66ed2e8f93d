// The second search dialog.
#include "forms/C_PesquisaGlobal2.h"

namespace kovra::forms {

// The order here is the order offered; "Contendo" comes first, so it is the operator selected when
// defaultOperator matches none.
const QStringList TF_PesquisaGlobal2::kOperadores{
    QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
    QStringLiteral("="),        QStringLiteral("<>"),       QStringLiteral("<"),
    QStringLiteral("<="),       QStringLiteral(">"),        QStringLiteral(">=")};

// The two false flags and the "&Pesquisar" caption are what set this dialog apart from
// TF_PesquisaGlobal5, which passes true for both and "&Localizar".
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : TF_PesquisaCampo(Variante{kOperadores, QStringLiteral("&Pesquisar"), QStringLiteral("B_Pesquisar"), false, false},
                       parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
}

QVariant TF_PesquisaGlobal2::Open(const QString& sql, int resultField, EstiloPesquisa style,
                                  const QString& defaultOperator, const QString& defaultField)
{
    QVariant resultado;
    try {
        // An empty order field goes to Prepara, so this dialog never starts with an ordering.
        Prepara(sql, resultField, QString(), style, defaultOperator, defaultField);
        if (Executa())
            resultado = GetResults(ResultField);
    } catch (...) {
        // The query is closed before the exception travels on, so a failing Prepara or Executa
        // does not leave it open.
        Query.Close();
        throw;
    }
    Query.Close();
    return resultado;
}

}  // namespace kovra::forms
