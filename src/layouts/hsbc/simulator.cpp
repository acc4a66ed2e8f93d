// The bank simulator's answer to an HSBC remittance: the return keeps every
// record; the bank marks the file header as a return and says what kind it is
// (position 181: "1" a consistency report when it schedules items and pays
// none, "2" a payment confirmation otherwise), and writes its codes on
// each item's A or J segment. Positions are the writer's, by field name.
#include "layouts/hsbc/module.h"

#include <algorithm>

#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/family_cnab240.h"
#include "layouts/layout.h"

namespace kovra::leiautes::hsbc {

namespace {

// One detail segment the simulator answers on: its letter, the record it belongs to in the
// writer's description, and where that record holds the item's number and the bank's codes.
struct Item {
    QString letra;
    QString registro;
    CampoLido seuNumero;
    CampoLido ocorrencias;
};

// tipoRegistro is taken from the lot header and segmento from segment J, but ItemDe reads both
// positions on every line, whatever its record type.
struct Posicoes {
    CampoLido tipoRegistro, segmento;
    CampoLido banco, versao, aplicacao;  // header de arquivo: "399", "020", "CPG"
    CampoLido remessaRetorno, modo;      // header de arquivo: "1"/"2"; 181
    std::vector<Item> itens;
};

const Posicoes& P()
{
    // A function-local static, so the positions are looked up in Registros() once, on the first
    // call, and every later call returns the same object.
    static const Posicoes p = [] {
        const std::vector<DescricaoRegistro> r = Registros();
        const auto campo = [&r](const char* registro, const char* nome) {
            return layout::Posicao(r, QString::fromUtf8(registro), QLatin1String(nome));
        };
        // The trailing {} leaves itens empty; the loop below fills it.
        Posicoes p{campo("header de lote", "tipo_registro"),
                   campo("segmento J", "segmento"),
                   campo("header de arquivo", "codigo_banco"),
                   campo("header de arquivo", "versao_leiaute"),
                   campo("header de arquivo", "aplicacao"),
                   campo("header de arquivo", "remessa_retorno"),
                   campo("header de arquivo", "tipo_retorno"),
                   {}};
        // Only A and J get an entry, so ItemDe returns null for B and D lines and Responde copies
        // them unchanged.
        for (const auto& [letra, registro] : {std::pair{"A", "segmento A"}, std::pair{"J", "segmento J"}})
            p.itens.push_back({QLatin1String(letra), QString::fromUtf8(registro), campo(registro, "seu_numero"),
                               campo(registro, "ocorrencias")});
        return p;
    }();
    return p;
}

// Copy takes a 1-based start, the same way ItemDaLinha reads position 8 with Copy(linha, 8, 1).
QString Em(const QString& linha, const CampoLido& campo)
{
    return Copy(linha, campo.inicio, campo.tamanho);
}

// Returns null for any line that is not a detail record (type other than "3") and for segments
// other than A and J. The pointer points into the static Posicoes, so it stays valid after the
// call.
const Item* ItemDe(const QString& linha)
{
    const Posicoes& p = P();
    if (Em(linha, p.tipoRegistro) != u"3")
        return nullptr;
    const QString letra = Em(linha, p.segmento);
    for (const Item& i : p.itens)
        if (i.letra == letra)
            return &i;
    return nullptr;
}

}  // namespace

// An empty list is refused. The values checked are the constants that HeaderArquivo writes at
// these positions.
bool Reconhece(const QStringList& linhas)
{
    const Posicoes& p = P();
    return !linhas.isEmpty() &&
           std::all_of(linhas.begin(), linhas.end(), [](const QString& l) { return l.size() == 240; }) &&
           Em(linhas.first(), p.tipoRegistro) == u"0" && Em(linhas.first(), p.banco) == u"399" &&
           Em(linhas.first(), p.versao) == u"020" && Em(linhas.first(), p.aplicacao) == u"CPG";
}

QStringList Responde(const QStringList& remessa, const CodigosDoItem& codigosDoItem)
{
    const Posicoes& p = P();
    // The indicator is checked before any line is touched: "2" means the file is already a return
    // and "1" a remittance; any other text, blanks included, is refused.
    const QString indicador = Em(remessa.first(), p.remessaRetorno);
    if (indicador == u"2")
        throw Error(QStringLiteral("O arquivo informado já é um arquivo de retorno (posição %1 do header de "
                                   "arquivo igual a 2).")
                        .arg(p.remessaRetorno.inicio));
    if (indicador != u"1")
        throw Error(QStringLiteral("O header do arquivo não o identifica como remessa (posição %1 igual a \"%2\", "
                                   "esperado 1).")
                        .arg(p.remessaRetorno.inicio)
                        .arg(indicador));

    QStringList retorno;
    bool agendado = false;
    bool pago = false;
    // Each line is taken by value, so writing the codes changes the copy that goes into the return
    // and not the remittance.
    for (QString linha : remessa) {
        if (const Item* item = ItemDe(linha)) {
            // The codes are looked up by the item's own number and padded with spaces to the width
            // of the ocorrencias field.
            const QString codigos = codigosDoItem(Em(linha, item->seuNumero));
            layout::Escreve(linha, item->ocorrencias, PreencheEspacosDireita(codigos, item->ocorrencias.tamanho));
            // Only the first two characters count. Items answered "BD","BD" give agendado true and
            // pago false, so the mode is "1". Any item answered "00" gives "2". A file with no A
            // or J lines also gives "2".
            agendado = agendado || codigos.left(2) == u"BD";
            pago = pago || codigos.left(2) == u"00";
        }
        retorno << linha;
    }
    // The header is rewritten only after the loop, because its mode depends on the codes given to
    // all items.
    layout::Escreve(retorno.first(), p.remessaRetorno, QStringLiteral("2"));
    layout::Escreve(retorno.first(), p.modo, agendado && !pago ? QStringLiteral("1") : QStringLiteral("2"));
    return retorno;
}

// The header positions first. Then, for each item segment, its own tipo_registro and segmento
// positions, which may differ from the ones in P() that came from the lot header and segment J.
std::vector<CampoLido> CamposSimulados()
{
    const Posicoes& p = P();
    const std::vector<DescricaoRegistro> registros = Registros();
    std::vector<CampoLido> r{p.tipoRegistro, p.segmento, p.banco, p.versao, p.aplicacao, p.remessaRetorno, p.modo};
    for (const Item& i : p.itens) {
        for (const char* nome : {"tipo_registro", "segmento"})
            r.push_back(layout::Posicao(registros, i.registro, QLatin1String(nome)));
        r.push_back(i.seuNumero);
        r.push_back(i.ocorrencias);
    }
    return r;
}

}  // namespace kovra::leiautes::hsbc
