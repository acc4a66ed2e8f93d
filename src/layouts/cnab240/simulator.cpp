// The bank simulator's answer to a generic CNAB 240 remittance: the return keeps
// every record; the bank marks the file header as a return and writes its codes
// on each item's first segment (A, J, O, N), with the date and amount of a
// segment A it paid or scheduled. Positions are the writer's, by field name.
#include "layouts/cnab240/module.h"

#include <algorithm>

#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/family_cnab240.h"
#include "layouts/layout.h"

namespace kovra::leiautes::cnab240 {

namespace {

// An item's first segment: where its own number is and where the codes go.
struct Item {
    QString letra;
    QStringList registros;  // the writer's tables of its lines
    CampoLido seuNumero;
    CampoLido ocorrencias;
};

struct Posicoes {
    familia240::Classificacao classificacao;
    CampoLido tipoHeader;      // header de arquivo / tipo_registro: "0"
    CampoLido reservado;       // header de arquivo / uso_febraban_1: blank (banks' own layouts use it)
    CampoLido remessaRetorno;  // header de arquivo: "1" remittance, "2" return
    std::vector<Item> itens;
    // Segment A: what the bank fills on payment, and where it takes it from.
    CampoLido dataPagamento, valorPagamento, dataReal, valorReal;
};

Posicoes Monta()
{
    const std::vector<DescricaoRegistro> registros = Registros();
    const auto campo = [&registros](const QString& registro, const char* nome) {
        return layout::Posicao(registros, registro, QLatin1String(nome));
    };
    const QString header = QStringLiteral("header de arquivo");
    const QString a = QStringLiteral("segmento A");
    Posicoes p{familia240::Classificacao::De(registros),
               campo(header, "tipo_registro"),
               campo(header, "uso_febraban_1"),
               campo(header, "remessa_retorno"),
               {},
               campo(a, "data_pagamento"),
               campo(a, "valor_pagamento"),
               campo(a, "data_real_efetivacao"),
               campo(a, "valor_real_efetivacao")};
    const auto item = [&](const char* letra, QStringList tabelas) {
        // The three N tables share the positions read here; the first gives them.
        p.itens.push_back({QLatin1String(letra), tabelas, campo(tabelas.first(), "seu_numero"),
                           campo(tabelas.first(), "ocorrencias")});
    };
    item("A", {a});
    item("J", {QStringLiteral("segmento J")});
    item("O", {QStringLiteral("segmento O")});
    item("N", {QStringLiteral("segmento N (DARF)"), QStringLiteral("segmento N (GPS)"),
               QStringLiteral("segmento N (DARF Simples)")});
    return p;
}

const Posicoes& P()
{
    static const Posicoes p = Monta();
    return p;
}

// The text at a field's positions, as it is (not trimmed).
QString Em(const QString& linha, const CampoLido& campo)
{
    return Copy(linha, campo.inicio, campo.tamanho);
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

// A file that a bank's own CNAB 240 layout recognises is that layout's, even
// when its header looks like the generic one.
bool DeLeiauteProprio(const QStringList& linhas)
{
    const QString codigo = Em(linhas.first(), P().classificacao.codigoBanco);
    bool numero = false;
    const qint64 banco = StrToIntDef(codigo, -1, &numero);
    if (!numero)
        return false;
    for (const Leiaute& l : Todos()) {
        if (l.pasta == QLatin1String("cnab240") || l.familia != Familia::Cnab240 || !l.reconhece)
            continue;
        for (const Identificacao& id : l.identificacoes)
            if (id.banco == banco && l.reconhece(linhas))
                return true;
    }
    return false;
}

}  // namespace

bool Reconhece(const QStringList& linhas)
{
    return std::all_of(linhas.begin(), linhas.end(), [](const QString& l) { return l.size() == 240; }) &&
           Em(linhas.first(), P().tipoHeader) == QLatin1String("0") && Trim(Em(linhas.first(), P().reservado)).isEmpty() &&
           !DeLeiauteProprio(linhas);
}

QStringList Responde(const QStringList& remessa, const CodigosDoItem& codigosDoItem)
{
    const Posicoes& p = P();
    const QString posicao = QString::number(p.remessaRetorno.inicio);
    const QString indicador = Em(remessa.first(), p.remessaRetorno);
    if (indicador == QLatin1String("2"))
        throw Error(QStringLiteral("O arquivo informado já é um arquivo de retorno (posição %1 do header de "
                                   "arquivo igual a 2).")
                        .arg(posicao));
    if (indicador != QLatin1String("1"))
        throw Error(QStringLiteral("O header do arquivo não o identifica como remessa (posição %1 igual a \"")
                        .arg(posicao) +
                    indicador + QStringLiteral("\", esperado 1)."));

    QStringList retorno;
    for (QString linha : remessa) {
        const QString tipo = p.classificacao.TipoRegistro(linha);
        if (tipo == QLatin1String("0")) {
            layout::Escreve(linha, p.remessaRetorno, QStringLiteral("2"));  // return
        } else if (tipo == QLatin1String("3")) {
            // Each item's first segment; complements (B, J-52, W) carry no
            // occurrence of their own.
            const QString segmento = p.classificacao.Segmento(linha);
            const auto item = std::find_if(p.itens.begin(), p.itens.end(),
                                           [&segmento](const Item& i) { return i.letra == segmento; });
            if (item != p.itens.end() && !(segmento == QLatin1String("J") && p.classificacao.ComplementoJ52(linha))) {
                const QString codigos = codigosDoItem(Em(linha, item->seuNumero));
                layout::Escreve(linha, item->ocorrencias, PreencheEspacosDireita(codigos, item->ocorrencias.tamanho));
                // Segment A leaves the real date and amount of the payment to the
                // bank; J, O and N already carry the date and amount paid.
                if (segmento == QLatin1String("A") && Efetivado(codigos)) {
                    if (ZerosOuBrancos(Em(linha, p.dataReal)))
                        layout::Escreve(linha, p.dataReal, Em(linha, p.dataPagamento));
                    if (ZerosOuBrancos(Em(linha, p.valorReal)))
                        layout::Escreve(linha, p.valorReal, Em(linha, p.valorPagamento));
                }
            }
        }
        retorno << linha;
    }
    return retorno;
}

std::vector<CampoLido> CamposSimulados()
{
    const Posicoes& p = P();
    const std::vector<DescricaoRegistro> registros = Registros();
    const familia240::Classificacao& c = p.classificacao;
    std::vector<CampoLido> r{c.tipoRegistro, c.segmento, c.movimentoJ52, c.registroOpcional};
    r.insert(r.end(), {p.tipoHeader, p.reservado, p.remessaRetorno, p.dataPagamento, p.valorPagamento, p.dataReal, p.valorReal});
    for (const Item& i : p.itens) {
        for (const QString& registro : i.registros) {
            for (const char* nome : {"tipo_registro", "segmento"})
                r.push_back(layout::Posicao(registros, registro, QLatin1String(nome)));
            for (CampoLido c : {i.seuNumero, i.ocorrencias}) {
                c.registro = registro;
                r.push_back(c);
            }
        }
    }
    return r;
}

}  // namespace kovra::leiautes::cnab240
