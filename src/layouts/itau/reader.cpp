// U_ProcessarRetornoItau: Itaú's SISPAG return reader. Every position is the
// writer's, found by record and field name in the layout's tables.
#include "layouts/itau/reader.h"

#include <algorithm>

#include "kovrabank/db.h"
#include "kovrabank/text.h"
#include "layouts/campos_comuns.h"
#include "layouts/itau/writer.h"
#include "layouts/layout.h"

namespace kovra::retorno {

namespace {

using leiautes::CampoLido;
using remessa::Em;

enum class FormaCampoTotal { Conta, Fornecedor, ContaQuando341, SemConta };

// Where each column of the grid comes from in one detail segment (a field of
// width 0 is one the segment does not have). The N forms differ in where their
// amounts and dates lie: `codigo` is the tax code of positions 18-19.
struct Segmento {
    QString letra;
    QString registro;
    QString codigo;
    CampoLido numero, fornecedor, banco, agencia, digitoAgencia, conta, digitoConta;
    CampoLido valorDocumento, valorPagamento, vencimento, pagamento, ocorrencias, codigoBanco;
    CampoLido agencia341, conta341;  // segment O of a bank 341 code only
    FormaCampoTotal campoTotal = FormaCampoTotal::Conta;

    std::vector<CampoLido> Lidos() const
    {
        std::vector<CampoLido> r;
        for (const CampoLido& c : {numero, fornecedor, banco, agencia, digitoAgencia, conta, digitoConta,
                                   valorDocumento, valorPagamento, vencimento, pagamento, ocorrencias, codigoBanco,
                                   agencia341, conta341})
            if (c.tamanho > 0)
                r.push_back(c);
        return r;
    }
};

struct Posicoes {
    familia240::Classificacao classificacao;
    CampoLido codigoTributo;  // segment N, the same in every form
    std::vector<Segmento> segmentos;
};

Posicoes Monta()
{
    const std::vector<leiautes::DescricaoRegistro> registros = remessa::itau::Descricao();
    Posicoes p{familia240::Classificacao::De(registros),
               layout::Posicao(registros, QStringLiteral("segmento N (GPS)"), QStringLiteral("codigo_tributo")),
               {}};
    Segmento s;
    const auto campo = [&](const char* nome) { return layout::Posicao(registros, s.registro, QLatin1String(nome)); };
    const auto comum = [&](const char* letra, const char* registro, const char* fornecedor) {
        s = {};
        s.letra = QLatin1String(letra);
        s.registro = QString::fromUtf8(registro);
        s.numero = campo("seu_numero");
        s.fornecedor = campo(fornecedor);
        s.ocorrencias = campo("ocorrencias");
        s.codigoBanco = campo("codigo_banco");
    };

    comum("A", "segmento A", "nome_favorecido");
    s.banco = campo("banco_favorecido");
    s.agencia = campo("agencia_favorecido");
    s.digitoAgencia = campo("brancos_agencia");
    s.conta = campo("conta_favorecido");
    s.digitoConta = layout::Parte(campo("dac_favorecido"), 1, 1);
    // The amount and date the bank paid, and the date the file asked for.
    s.valorDocumento = campo("valor_pagamento");
    s.valorPagamento = campo("valor_efetivo");
    s.vencimento = campo("data_pagamento");
    s.pagamento = campo("data_efetiva");
    p.segmentos.push_back(s);

    comum("J", "segmento J", "nome_favorecido");
    // The payee's bank: the barcode's first three digits.
    s.banco = layout::Parte(campo("codigo_barras"), 1, 3);
    s.valorDocumento = campo("valor_titulo");
    s.valorPagamento = campo("valor_pagamento");
    s.vencimento = campo("data_vencimento");
    s.pagamento = campo("data_pagamento");
    s.campoTotal = FormaCampoTotal::Fornecedor;
    p.segmentos.push_back(s);

    comum("O", "segmento O", "nome_concessionaria");
    const CampoLido barras = campo("codigo_barras");
    // The collecting bank in the barcode's first three digits; for Itaú's own
    // bills its agency and account after the 20th.
    s.banco = layout::Parte(barras, 1, 3);
    s.agencia341 = layout::Parte(barras, 21, 4);
    s.conta341 = layout::Parte(barras, 25, 7);
    s.valorDocumento = campo("valor_pagamento");
    s.valorPagamento = campo("valor_pagamento");
    s.vencimento = campo("data_vencimento");
    s.pagamento = campo("data_pagamento");
    s.campoTotal = FormaCampoTotal::ContaQuando341;
    p.segmentos.push_back(s);

    // Each tax form keeps its amounts and dates in fields of its own: the amount
    // owed, the amount paid, the due date (GPS has none: its payment date) and
    // the payment date.
    struct FormaN {
        const char* codigo;
        const char* registro;
        const char* documento;
        const char* pago;
        const char* vencimento;
    };
    for (const FormaN& n : {FormaN{"01", "segmento N (GPS)", "valor_tributo", "valor_arrecadado", "data_pagamento"},
                            FormaN{"02", "segmento N (DARF)", "valor_principal", "valor_total", "data_vencimento"},
                            FormaN{"03", "segmento N (DARF Simples)", "valor_principal", "valor_total",
                                   "data_vencimento"},
                            FormaN{"05", "segmento N (GARE)", "valor_receita", "valor_pagamento", "data_vencimento"},
                            FormaN{"07", "segmento N (IPVA/DPVAT)", "valor_tributo", "valor_pagamento",
                                   "data_vencimento"},
                            FormaN{"08", "segmento N (IPVA/DPVAT)", "valor_tributo", "valor_pagamento",
                                   "data_vencimento"}}) {
        comum("N", n.registro, "nome_contribuinte");
        s.codigo = QLatin1String(n.codigo);
        // No payee bank in a tax payment: the bank of the file stands for it.
        s.banco = s.codigoBanco;
        s.valorDocumento = campo(n.documento);
        s.valorPagamento = campo(n.pago);
        s.vencimento = campo(n.vencimento);
        s.pagamento = campo("data_pagamento");
        s.campoTotal = FormaCampoTotal::SemConta;
        p.segmentos.push_back(s);
    }
    return p;
}

const Posicoes& P()
{
    static const Posicoes p = Monta();
    return p;
}

// The segment of a detail line; null for a tax code this layout does not write.
const Segmento* SegmentoDe(const QString& linha)
{
    const QString letra = P().classificacao.Segmento(linha);
    const QString codigo = letra == u"N" ? layout::Le(P().codigoTributo, linha) : QString();
    for (const Segmento& s : P().segmentos)
        if (s.letra == letra && s.codigo == codigo)
            return &s;
    return nullptr;
}

QString Texto(const CampoLido& campo, const QString& linha)
{
    return campo.tamanho > 0 ? layout::Le(campo, linha) : QString();
}

bool Algum(const QStringList& codigos, const char* codigo)
{
    return codigos.contains(QLatin1String(codigo));
}

}  // namespace

LeitorItau::LeitorItau() : Leitor240(P().classificacao) {}

bool LeitorItau::SegmentoLido(const QString& letra) const
{
    return Em(letra, {"A", "J", "O", "N"});
}

bool LeitorItau::ComplementoJ52(const QString& linha) const
{
    return remessa::itau::ComplementoJ52(linha) || FormaPagamento() == u"47";
}

void LeitorItau::ConfereDetalhe(const QString& linha) const
{
    const Segmento* s = SegmentoDe(linha);
    if (!s)
        throw CampoInvalido(P().codigoTributo.campo,
                            QStringLiteral("\"%1\" não é um tributo do leiaute Itaú SISPAG.")
                                .arg(layout::Le(P().codigoTributo, linha)));
    ConfereNumero(s->valorDocumento, linha);
    ConfereNumero(s->valorPagamento, linha);
    for (const CampoLido& data : {s->vencimento, s->pagamento})
        ConfereData(data, linha, QStringLiteral("ddMMyyyy"));
}

void LeitorItau::DefineModo(TF_Processar_Retorno& form, const QStringList& linhas)
{
    form_ = &form;
    indice_ = 0;
    agendamentoRejeitado_ = false;
    pagamentos_ = false;
    // Any "00" on a segment that pays an item makes the file a payment confirmation.
    const familia240::Classificacao& c = Classifica();
    QString forma;
    for (const QString& linha : linhas) {
        const QString tipo = c.TipoRegistro(linha);
        if (tipo == u"1")
            forma = layout::Le(c.formaLancamento, linha);
        const QString letra = c.Segmento(linha);
        if (tipo != u"3" || !SegmentoLido(letra))
            continue;
        if (letra == u"J" && (remessa::itau::ComplementoJ52(linha) || forma == u"47"))
            continue;
        if (const Segmento* s = SegmentoDe(linha); s && Algum(familia240::Ocorrencias(s->ocorrencias, linha), "00"))
            pagamentos_ = true;
    }
    form.ModoAgendamento = pagamentos_ ? 0 : 1;
    form.Label8.Caption =
        pagamentos_ ? QStringLiteral("Confirmação de Pagamentos") : QStringLiteral("Confirmação de Agendamento");
}

void LeitorItau::Observa(const QString& linha)
{
    Leitor240::Observa(linha);
    if (Classifica().TipoRegistro(linha) == u"3" && SegmentoLido(Classifica().Segmento(linha)))
        ++indice_;
}

Registro LeitorItau::Le(const QString& linha) const
{
    const Segmento& s = *SegmentoDe(linha);
    Registro r;
    r.id = indice_;
    r.nossoNumero = Texto(s.numero, linha);
    if (r.nossoNumero.startsWith(u'T'))
        r.tipo = QStringLiteral("T");
    r.fornecedor = Texto(s.fornecedor, linha);
    r.banco = Texto(s.banco, linha);
    r.agencia = Texto(s.agencia, linha);
    r.digitoAgencia = Texto(s.digitoAgencia, linha);
    r.contaCorrente = Texto(s.conta, linha);
    r.digitoContaCorrente = Texto(s.digitoConta, linha);

    FormaCampoTotal forma = s.campoTotal;
    if (forma == FormaCampoTotal::ContaQuando341) {
        if (r.banco == u"341") {
            r.agencia = Texto(s.agencia341, linha);
            r.contaCorrente = Texto(s.conta341, linha);
            forma = FormaCampoTotal::Conta;
        } else {
            forma = FormaCampoTotal::Fornecedor;
        }
    }
    // The display text is made of the values as the grid keeps them.
    Registro gravado = ContaComoNaGrade(r, form_);
    switch (forma) {
    case FormaCampoTotal::Fornecedor:
        r.campoTotal = gravado.banco + u'/' + r.fornecedor;
        break;
    case FormaCampoTotal::SemConta:
        gravado.agencia = gravado.digitoAgencia = gravado.contaCorrente = gravado.digitoContaCorrente = QString();
        r.campoTotal = CampoTotalConta(gravado);
        break;
    default:
        r.campoTotal = CampoTotalConta(gravado);
        break;
    }

    r.valorDocumento = Texto(s.valorDocumento, linha);
    r.valorPagamento = Texto(s.valorPagamento, linha);
    r.dataVencimento = Texto(s.vencimento, linha);
    r.dataPagamento = Texto(s.pagamento, linha);
    r.ocorrencias = familia240::Ocorrencias(s.ocorrencias, linha);
    r.codigoBanco = Texto(s.codigoBanco, linha);
    r.formaPagamento = FormaPagamento();
    return r;
}

bool LeitorItau::ItemDaTabela(const Registro& r) const
{
    const QString numero = Trim(r.nossoNumero);
    return SoDigitos(numero) || (numero.startsWith(u'T') && SoDigitos(numero.mid(1)));
}

Desfecho LeitorItau::Resultado(const Registro& r) const
{
    const QString data = Trim(r.dataPagamento);
    if (data.isEmpty() || data == u"00000000")
        return {};
    // "00" paid; "BD" scheduled, not yet paid (the row says so, whatever the
    // file's mode); anything else rejected.
    if (Algum(r.ocorrencias, "00"))
        return {QStringLiteral("OK"), 0, DataRetorno(data)};
    if (Algum(r.ocorrencias, "BD"))
        return {QStringLiteral("OK"), 1, DataRetorno(data)};
    agendamentoRejeitado_ = true;
    return {QStringLiteral("REJEITADO"), QVariant(), QDate()};
}

bool LeitorItau::HabilitaProcessa(const TF_Processar_Retorno& /*form*/) const
{
    return pagamentos_ || agendamentoRejeitado_;
}

std::vector<CampoLido> LeitorItau::Campos()
{
    const std::vector<leiautes::DescricaoRegistro> registros = remessa::itau::Descricao();
    std::vector<CampoLido> r = P().classificacao.Campos();
    r.push_back(P().codigoTributo);
    for (const Segmento& s : P().segmentos) {
        for (const char* nome : {"tipo_registro", "segmento"})
            r.push_back(layout::Posicao(registros, s.registro, QLatin1String(nome)));
        for (const CampoLido& c : s.Lidos())
            r.push_back(c);
    }
    // The J-52 mark and the barcode's currency digit that tell it from a J.
    r.push_back(layout::Parte(layout::Posicao(registros, QStringLiteral("segmento J"), QStringLiteral("codigo_barras")),
                              4, 1));
    return r;
}

}  // namespace kovra::retorno
