// The bank simulator's answer to a Santander remittance: the return keeps every
// record; the bank marks the file header as a return and writes its codes on
// each item's segment (A, I, J, N, O; not the J-52 complement), with the date of
// a segment A it paid or scheduled. Positions are the writer's, by field name.
#include "layouts/santander/module.h"

#include <algorithm>

#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/family_cnab240.h"
#include "layouts/layout.h"
#include "layouts/santander/writer.h"

namespace kovra::leiautes::santander {

namespace {

struct Item {
    QString letra;
    QString registro;
    CampoLido seuNumero;
    CampoLido ocorrencias;
};

struct Posicoes {
    familia240::Classificacao classificacao;
    CampoLido banco, versao;   // header de arquivo: "033", "060"
    CampoLido remessaRetorno;  // header de arquivo: "1" remittance, "2" return
    std::vector<Item> itens;
    // Segment A: the date the bank fills on payment, and where it takes it from.
    CampoLido dataPagamento, dataEfetiva;
};

const Posicoes& P()
{
    static const Posicoes p = [] {
        const std::vector<DescricaoRegistro> r = Registros();
        const auto campo = [&r](const char* registro, const char* nome) {
            return layout::Posicao(r, QString::fromUtf8(registro), QLatin1String(nome));
        };
        Posicoes p{familia240::Classificacao::De(r),
                   campo("header de arquivo", "codigo_banco"),
                   campo("header de arquivo", "versao_leiaute"),
                   campo("header de arquivo", "remessa_retorno"),
                   {},
                   campo("segmento A", "data_pagamento"),
                   campo("segmento A", "data_efetiva")};
        // The N forms keep the item number and the codes at the same positions.
        for (const auto& [letra, registro] :
             {std::pair{"A", "segmento A"}, std::pair{"I", "segmento I"}, std::pair{"J", "segmento J"},
              std::pair{"N", "segmento N (GPS)"}, std::pair{"O", "segmento O"}})
            p.itens.push_back({QLatin1String(letra), QString::fromUtf8(registro), campo(registro, "seu_numero"),
                               campo(registro, "ocorrencias")});
        return p;
    }();
    return p;
}

QString Em(const QString& linha, const CampoLido& campo)
{
    return Copy(linha, campo.inicio, campo.tamanho);
}

bool ZerosOuBrancos(const QString& campo)
{
    return std::all_of(campo.begin(), campo.end(), [](QChar c) { return c == u'0' || c == u' '; });
}

}  // namespace

bool Reconhece(const QStringList& linhas)
{
    const Posicoes& p = P();
    return std::all_of(linhas.begin(), linhas.end(), [](const QString& l) { return l.size() == 240; }) &&
           p.classificacao.TipoRegistro(linhas.first()) == u"0" && Em(linhas.first(), p.banco) == u"033" &&
           Em(linhas.first(), p.versao) == u"060";
}

QStringList Responde(const QStringList& remessa, const CodigosDoItem& codigosDoItem)
{
    const Posicoes& p = P();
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
    for (QString linha : remessa) {
        const QString tipo = p.classificacao.TipoRegistro(linha);
        if (tipo == u"0")
            layout::Escreve(linha, p.remessaRetorno, QStringLiteral("2"));
        const QString letra = p.classificacao.Segmento(linha);
        const auto item =
            std::find_if(p.itens.begin(), p.itens.end(), [&letra](const Item& i) { return i.letra == letra; });
        const bool complemento = letra == u"J" && p.classificacao.ComplementoJ52(linha);
        if (tipo == u"3" && item != p.itens.end() && !complemento) {
            const QString codigos = codigosDoItem(Em(linha, item->seuNumero));
            layout::Escreve(linha, item->ocorrencias, PreencheEspacosDireita(codigos, item->ocorrencias.tamanho));
            // Segment A leaves the date of the payment to the bank.
            const QString primeiro = codigos.left(2);
            if (letra == u"A" && (primeiro == u"00" || primeiro == u"BD") && ZerosOuBrancos(Em(linha, p.dataEfetiva)))
                layout::Escreve(linha, p.dataEfetiva, Em(linha, p.dataPagamento));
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
    std::vector<CampoLido> r{c.tipoRegistro, c.segmento, c.movimentoJ52, c.registroOpcional, p.banco,
                             p.versao, p.remessaRetorno, p.dataPagamento, p.dataEfetiva};
    for (const Item& i : p.itens) {
        for (const char* nome : {"tipo_registro", "segmento"})
            r.push_back(layout::Posicao(registros, i.registro, QLatin1String(nome)));
        r.push_back(i.seuNumero);
        r.push_back(i.ocorrencias);
    }
    return r;
}

}  // namespace kovra::leiautes::santander
