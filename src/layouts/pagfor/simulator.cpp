// The bank simulator's answer to Bradesco's PagFor remittance (500 positions).
// The return keeps every record; the bank marks the header as a return of one of
// two kinds and writes its codes on each item. Which kind follows from the codes
// asked for: BD or HA (scheduled) make a scheduling confirmation, anything else a
// payment confirmation. "00", the simulator's "paid" of every layout, is written
// as PagFor's own BW.

#include "layouts/pagfor/module.h"

#include <algorithm>

#include "kovrabank/error.h"
#include "kovrabank/text.h"

namespace kovra::leiautes::pagfor {

namespace {

const int kTamanho = 500;
// Header.
const int kModo = 68;             // "1" scheduling confirmation, "2" payment confirmation
const int kProcessamento = 106;   // "0" remittance, "1" processed by the bank
// Item.
const int kNossoNumero = 120;     // 16 positions: kind + item key, or the tracking code
const int kOcorrencias = 279;     // five codes of two characters

QStringList Pares(const QString& codigos)
{
    QStringList pares;
    for (int i = 0; i + 1 < codigos.size(); i += 2)
        pares << codigos.mid(i, 2);
    return pares;
}

// "00" is what the simulator calls paid in every layout; PagFor says BW.
QString NaLinguaDoPagFor(const QString& codigos)
{
    QStringList pares = Pares(codigos);
    for (QString& p : pares)
        if (p == u"00")
            p = QStringLiteral("BW");
    return pares.join(QString());
}

bool Tem(const QString& codigos, std::initializer_list<const char*> procurados)
{
    const QStringList pares = Pares(codigos);
    return std::any_of(procurados.begin(), procurados.end(),
                       [&](const char* p) { return pares.contains(QLatin1String(p)); });
}

void Escreve(QString& linha, int inicio, const QString& valor)
{
    linha.replace(inicio - 1, valor.size(), valor);
}

}  // namespace

bool Reconhece(const QStringList& linhas)
{
    return !linhas.isEmpty() &&
           std::all_of(linhas.begin(), linhas.end(), [](const QString& l) { return l.size() == kTamanho; }) &&
           Copy(linhas.first(), 1, 1) == u"0";
}

QStringList Responde(const QStringList& remessa, const CodigosDoItem& codigosDoItem)
{
    if (Copy(remessa.first(), kProcessamento, 1) != u"0")
        throw Error(QStringLiteral("O arquivo informado já é um arquivo de retorno (posição 106 do header diferente "
                                   "de 0)."));

    // Every line between header and trailer is an item.
    QStringList retorno = remessa;
    QStringList codigos;
    bool agendamento = false;
    bool pagamento = false;
    for (int i = 1; i + 1 < retorno.size(); ++i) {
        const QString c = NaLinguaDoPagFor(codigosDoItem(Copy(retorno[i], kNossoNumero, 16)));
        agendamento = agendamento || Tem(c, {"BD", "HA"});
        pagamento = pagamento || Tem(c, {"BW"});
        codigos << c;
    }
    if (agendamento && pagamento)
        throw Error(QStringLiteral("Um arquivo de retorno PagFor confirma agendamentos (BD, HA) ou pagamentos (BW, 00), "
                                   "não os dois. Simule cada confirmação em um arquivo."));

    Escreve(retorno[0], kModo, agendamento ? QStringLiteral("1") : QStringLiteral("2"));
    Escreve(retorno[0], kProcessamento, QStringLiteral("1"));
    for (int i = 1; i + 1 < retorno.size(); ++i)
        Escreve(retorno[i], kOcorrencias, PreencheEspacosDireita(codigos[i - 1], 10));
    return retorno;
}

std::vector<CampoLido> CamposSimulados()
{
    return {};
}

}  // namespace kovra::leiautes::pagfor
