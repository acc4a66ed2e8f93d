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
#include "layouts/family_registro_unico.h"
#include "layouts/layout.h"
#include "layouts/pagfor/writer.h"

namespace kovra::leiautes::pagfor {

namespace {

const int kTamanho = 500;

// Where the bank answers, in the writer's fields.
struct Posicoes {
    // Header: the bank writes the return's meanings where the remittance has
    // fixed values. The origin code becomes the kind of confirmation ("1"
    // schedulings, "2" payments); the processing type "1" (a remittance has "0").
    CampoLido modo;
    CampoLido processamento;
    // Item: the own number the codes are asked for (kind + item key, or the
    // tracking code), and the five codes of two characters.
    CampoLido nossoNumero;
    CampoLido ocorrencias;
};

const Posicoes& P()
{
    static const Posicoes p = [] {
        const std::vector<DescricaoRegistro> r = Registros();
        const QString transacao = remessa::pagfor::TransacaoComum();
        return Posicoes{
            layout::Posicao(r, QStringLiteral("header"), QStringLiteral("codigo_origem")),
            layout::Posicao(r, QStringLiteral("header"), QStringLiteral("tipo_processamento")),
            layout::Posicao(r, transacao, QStringLiteral("numero_pagamento")),
            layout::Posicao(r, transacao, QStringLiteral("ocorrencias")),
        };
    }();
    return p;
}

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

// The text at the field's positions, untrimmed.
QString Texto(const QString& linha, const CampoLido& campo)
{
    return Copy(linha, campo.inicio, campo.tamanho);
}

// Writes the whole text from the field's first position: more than five codes
// would run on past the field (the bank never sends more).
void Escreve(QString& linha, const CampoLido& campo, const QString& valor)
{
    linha.replace(campo.inicio - 1, valor.size(), valor);
}

}  // namespace

bool Reconhece(const QStringList& linhas)
{
    return familia_unica::Reconhece(linhas, kTamanho);
}

QStringList Responde(const QStringList& remessa, const CodigosDoItem& codigosDoItem)
{
    const Posicoes& p = P();
    if (Texto(remessa.first(), p.processamento) != u"0")
        throw Error(QStringLiteral("O arquivo informado já é um arquivo de retorno (posição %1 do header diferente "
                                   "de 0).")
                        .arg(p.processamento.inicio));

    // Every line between header and trailer is an item.
    QStringList retorno = remessa;
    QStringList codigos;
    bool agendamento = false;
    bool pagamento = false;
    for (int i = 1; i + 1 < retorno.size(); ++i) {
        const QString c = NaLinguaDoPagFor(codigosDoItem(Texto(retorno[i], p.nossoNumero)));
        agendamento = agendamento || Tem(c, {"BD", "HA"});
        pagamento = pagamento || Tem(c, {"BW"});
        codigos << c;
    }
    if (agendamento && pagamento)
        throw Error(QStringLiteral("Um arquivo de retorno PagFor confirma agendamentos (BD, HA) ou pagamentos (BW, 00), "
                                   "não os dois. Simule cada confirmação em um arquivo."));

    Escreve(retorno[0], p.modo, agendamento ? QStringLiteral("1") : QStringLiteral("2"));
    Escreve(retorno[0], p.processamento, QStringLiteral("1"));
    for (int i = 1; i + 1 < retorno.size(); ++i)
        Escreve(retorno[i], p.ocorrencias, PreencheEspacosDireita(codigos[i - 1], p.ocorrencias.tamanho));
    return retorno;
}

std::vector<CampoLido> CamposSimulados()
{
    const Posicoes& p = P();
    return {p.modo, p.processamento, p.nossoNumero, p.ocorrencias};
}

}  // namespace kovra::leiautes::pagfor
