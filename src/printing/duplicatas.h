#pragma once
// Duplicatas of outgoing invoices, on the pre-printed forms of two customer firms.

#include <QString>
#include <QStringList>

namespace kovra {
struct TF_Duplicata;
namespace db {
class Query;
}
}  // namespace kovra

namespace kovra::duplicatas {

// Marks a printed duplicata: situacao_duplicata 'G' -> 'I' (a title already
// printed is left as it is). Runs in whatever transaction the host has open.
void MarcaImpressa(double sequencialTituloReceber);

// The 36 lines of one Grelmorant duplicata for the current row of `q`.
QStringList LinhasGrelmorant(db::Query& q, const QString& extenso);
void ImprimeGrelmorant(TF_Duplicata& tela);

// The Dorvalena selection: the titles listed under key 2 of KOVRA.CLAUSULA_IN.
QString SelecaoDorvalena();
// "Março" -> month names as the forms print them, before upper-casing.
QString NomeDoMes(int mes);
// A customer's CNPJ (tipo_pessoa "J") or CPF in its printed form; raises
// kovra::Error when `documento` has no digit.
QString FormataDocumento(const QString& documento, const QString& tipoPessoa);
void ImprimeDorvalena(TF_Duplicata& tela);

}  // namespace kovra::duplicatas
