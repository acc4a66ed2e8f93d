// The bank simulator's answer to a generic CNAB 240 remittance: the return keeps
// every record; the bank marks the file header as a return and writes its codes
// on each item's first segment (A, J, O, N), with the date and amount of a
// segment A it paid or scheduled.
#include "layouts/cnab240/module.h"

#include <algorithm>

#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/layout.h"

namespace kovra::leiautes::cnab240 {

namespace {

// Puts `valor` at 1-based `inicio` of a record of fixed width.
void Escreve(QString& linha, int inicio, const QString& valor)
{
    linha.replace(inicio - 1, valor.size(), valor);
}

// Paid ("00") or scheduled ("BD"): the bank fills what it fills on payment.
bool Efetivado(const QString& codigos)
{
    const QString primeiro = codigos.left(2);
    return primeiro == QLatin1String("00") || primeiro == QLatin1String("BD");
}

bool ZerosOuBrancos(const QString& campo)
{
    return std::all_of(campo.begin(), campo.end(), [](QChar c) { return c == u'0' || c == u' '; });
}

}  // namespace

bool Reconhece(const QStringList& linhas)
{
    return std::all_of(linhas.begin(), linhas.end(), [](const QString& l) { return l.size() == 240; }) &&
           Copy(linhas.first(), 8, 1) == QLatin1String("0");
}

QStringList Responde(const QStringList& remessa, const CodigosDoItem& codigosDoItem)
{
    const QString indicador = Copy(remessa.first(), 143, 1);
    if (indicador == QLatin1String("2"))
        throw Error(QStringLiteral("O arquivo informado já é um arquivo de retorno (posição 143 do header de arquivo "
                                   "igual a 2)."));
    if (indicador != QLatin1String("1"))
        throw Error(QStringLiteral("O header do arquivo não o identifica como remessa (posição 143 igual a \"") +
                    indicador + QStringLiteral("\", esperado 1)."));

    QStringList retorno;
    for (QString linha : remessa) {
        const QString tipo = Copy(linha, 8, 1);
        const QString segmento = Copy(linha, 14, 1);
        if (tipo == QLatin1String("0")) {
            Escreve(linha, 143, QStringLiteral("2"));  // return
        } else if (tipo == QLatin1String("3")) {
            // Own number of each item's first segment; complements (B, J-52, W) carry
            // no occurrence of their own.
            int nossoNumero = 0;
            if (segmento == QLatin1String("A"))
                nossoNumero = 74;
            else if (segmento == QLatin1String("J") &&
                     !(Trim(Copy(linha, 15, 1)).isEmpty() && Copy(linha, 18, 2) == QLatin1String("52")))
                nossoNumero = 183;
            else if (segmento == QLatin1String("O"))
                nossoNumero = 123;
            else if (segmento == QLatin1String("N"))
                nossoNumero = 18;
            if (nossoNumero > 0) {
                const QString codigos = codigosDoItem(Copy(linha, nossoNumero, 20));
                Escreve(linha, 231, PreencheEspacosDireita(codigos, 10));
                // Segment A leaves the real date and amount of the payment to the
                // bank; J, O and N already carry the date and amount paid.
                if (segmento == QLatin1String("A") && Efetivado(codigos)) {
                    if (ZerosOuBrancos(Copy(linha, 155, 8)))
                        Escreve(linha, 155, Copy(linha, 94, 8));
                    if (ZerosOuBrancos(Copy(linha, 163, 15)))
                        Escreve(linha, 163, Copy(linha, 120, 15));
                }
            }
        }
        retorno << linha;
    }
    return retorno;
}

std::vector<CampoLido> CamposSimulados()
{
    return {};
}

}  // namespace kovra::leiautes::cnab240
