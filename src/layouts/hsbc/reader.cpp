// U_ProcessarRetornoHSBC: HSBC's return reader. Every position is the writer's,
// found by record and field name in the layout's tables.
#include "layouts/hsbc/reader.h"

#include "kovrabank/text.h"
#include "layouts/hsbc/writer.h"
#include "layouts/layout.h"

namespace kovra::retorno {

namespace {

using leiautes::CampoLido;

// Where each column comes from in one segment (a field of width 0 is one the
// segment does not have).
struct Segmento {
    QString letra;
    QString registro;
    CampoLido numero, fornecedor, banco, agencia, conta, digitoConta;
    CampoLido valor, vencimento, pagamento, ocorrencias, codigoBanco;
    bool campoTotalConta = true;

    std::vector<CampoLido> Lidos() const
    {
        std::vector<CampoLido> r;
        for (const CampoLido& c : {numero, fornecedor, banco, agencia, conta, digitoConta, valor, vencimento,
                                   pagamento, ocorrencias, codigoBanco})
            if (c.tamanho > 0)
                r.push_back(c);
        return r;
    }
};

struct Posicoes {
    familia240::Classificacao classificacao;
    CampoLido modo;         // header de arquivo, position 181
    CampoLido tipoServico;  // header de lote
    std::vector<Segmento> segmentos;
};

Posicoes Monta()
{
    const std::vector<leiautes::DescricaoRegistro> registros = remessa::hsbc::Descricao();
    const auto campo = [&registros](const QString& registro, const char* nome) {
        return layout::Posicao(registros, registro, QLatin1String(nome));
    };
    // The family's recognition, without a J-52 complement: HSBC writes none.
    familia240::Classificacao c;
    c.tipoRegistro = campo(QStringLiteral("header de lote"), "tipo_registro");
    c.formaLancamento = campo(QStringLiteral("header de lote"), "forma_lancamento");
    c.segmento = campo(QStringLiteral("segmento J"), "segmento");
    c.codigoBanco = campo(QStringLiteral("header de arquivo"), "codigo_banco");
    c.remessaRetorno = campo(QStringLiteral("header de arquivo"), "remessa_retorno");
    Posicoes p{c, campo(QStringLiteral("header de arquivo"), "tipo_retorno"),
               campo(QStringLiteral("header de lote"), "tipo_servico"), {}};

    Segmento a;
    a.letra = QStringLiteral("A");
    a.registro = QStringLiteral("segmento A");
    a.numero = campo(a.registro, "seu_numero");
    a.fornecedor = campo(a.registro, "nome_favorecido");
    a.banco = campo(a.registro, "banco_favorecido");
    a.agencia = campo(a.registro, "agencia_favorecido");
    a.conta = campo(a.registro, "conta_favorecido");
    a.digitoConta = campo(a.registro, "digito_conta_favorecido");
    a.valor = campo(a.registro, "valor_pagamento");
    // The date the file asked for: the bank answers on it.
    a.vencimento = campo(a.registro, "data_pagamento");
    a.pagamento = a.vencimento;
    a.ocorrencias = campo(a.registro, "ocorrencias");
    a.codigoBanco = campo(a.registro, "codigo_banco");
    p.segmentos.push_back(a);

    Segmento j;
    j.letra = QStringLiteral("J");
    j.registro = QStringLiteral("segmento J");
    j.numero = campo(j.registro, "seu_numero");
    j.fornecedor = campo(j.registro, "nome_favorecido");
    j.banco = campo(j.registro, "banco_codigo_barras");
    j.valor = campo(j.registro, "valor_pagamento");
    j.vencimento = campo(j.registro, "data_vencimento");
    j.pagamento = campo(j.registro, "data_pagamento");
    j.ocorrencias = campo(j.registro, "ocorrencias");
    j.codigoBanco = campo(j.registro, "codigo_banco");
    j.campoTotalConta = false;
    p.segmentos.push_back(j);
    return p;
}

const Posicoes& P()
{
    static const Posicoes p = Monta();
    return p;
}

const Segmento* SegmentoDe(const QString& letra)
{
    for (const Segmento& s : P().segmentos)
        if (s.letra == letra)
            return &s;
    return nullptr;
}

QString Texto(const CampoLido& campo, const QString& linha)
{
    return campo.tamanho > 0 ? layout::Le(campo, linha) : QString();
}

}  // namespace

LeitorHSBC::LeitorHSBC() : Leitor240(P().classificacao) {}

bool LeitorHSBC::SegmentoLido(const QString& letra) const
{
    return SegmentoDe(letra) != nullptr;
}

void LeitorHSBC::ConfereCabecalho(const QString& header)
{
    // Another bank's file is named as such, return or remittance.
    const CampoLido& banco = Classifica().codigoBanco;
    const QString codigo = Copy(header, banco.inicio, banco.tamanho);
    if (Classifica().TipoRegistro(header) == u"0" && SoDigitos(codigo) && codigo != u"399")
        throw RetornoRecusado(
            QStringLiteral("O arquivo não é um retorno HSBC: o header é do banco %1, não do 399.").arg(codigo));
    Leitor240::ConfereCabecalho(header);
    const QString modo = Copy(header, P().modo.inicio, P().modo.tamanho);
    if (!SoDigitos(modo))
        throw RetornoRecusado(QStringLiteral("Arquivo de retorno recusado: linha 1, campo %1 (posição %2): \"%3\" não "
                                             "diz se o arquivo é uma consistência (1) ou uma confirmação de "
                                             "pagamentos. Nenhum item foi listado.")
                                  .arg(P().modo.campo)
                                  .arg(P().modo.inicio)
                                  .arg(modo));
}

void LeitorHSBC::ConfereDetalhe(const QString& linha) const
{
    const Segmento& s = *SegmentoDe(Classifica().Segmento(linha));
    ConfereNumero(s.valor, linha);
    for (const CampoLido& data : {s.vencimento, s.pagamento})
        ConfereData(data, linha, QStringLiteral("ddMMyyyy"));
}

void LeitorHSBC::DefineModo(TF_Processar_Retorno& form, const QStringList& linhas)
{
    form_ = &form;
    indice_ = 0;
    tipoServico_.clear();
    rejeitado_ = false;
    modo_ = int(StrToIntDef(Copy(linhas.value(0), P().modo.inicio, P().modo.tamanho), 0));
    form.ModoAgendamento = modo_;
    form.Label8.Caption =
        modo_ == 1 ? QStringLiteral("Consistência de Arquivo") : QStringLiteral("Confirmação de Pagamentos");
}

void LeitorHSBC::Observa(const QString& linha)
{
    Leitor240::Observa(linha);
    if (Classifica().TipoRegistro(linha) == u"1")
        tipoServico_ = layout::Le(P().tipoServico, linha);
    if (Detalhe(linha))
        ++indice_;
}

Registro LeitorHSBC::Le(const QString& linha) const
{
    const Segmento& s = *SegmentoDe(Classifica().Segmento(linha));
    Registro r;
    r.id = indice_;
    r.nossoNumero = Texto(s.numero, linha);
    // The item number says whether it is a transfer: the writer puts a "T" in
    // front of every transfer's key, whatever lot it goes in.
    if (r.nossoNumero.startsWith(u'T'))
        r.tipo = QStringLiteral("T");
    r.tipoDocumento = tipoServico_;
    r.fornecedor = Texto(s.fornecedor, linha);
    r.banco = Texto(s.banco, linha);
    r.agencia = Texto(s.agencia, linha);
    r.contaCorrente = Texto(s.conta, linha);
    r.digitoContaCorrente = Texto(s.digitoConta, linha);
    const Registro gravado = ContaComoNaGrade(r, form_);
    r.campoTotal = s.campoTotalConta ? CampoTotalConta(gravado) : gravado.banco + u'/' + r.fornecedor;
    r.valorDocumento = Texto(s.valor, linha);
    r.valorPagamento = r.valorDocumento;
    r.dataVencimento = Texto(s.vencimento, linha);
    r.dataPagamento = Texto(s.pagamento, linha);
    r.ocorrencias = familia240::Ocorrencias(s.ocorrencias, linha);
    r.codigoBanco = Texto(s.codigoBanco, linha);
    r.formaPagamento = FormaPagamento();
    return r;
}

bool LeitorHSBC::ItemDaTabela(const Registro& r) const
{
    const QString numero = Trim(r.nossoNumero);
    return SoDigitos(numero) || (numero.startsWith(u'T') && SoDigitos(numero.mid(1)));
}

Desfecho LeitorHSBC::Resultado(const Registro& r) const
{
    const QString data = Trim(r.dataPagamento);
    if (data.isEmpty() || data == u"00000000")
        return {};
    const QString codigo = r.ocorrencias.value(0);
    if (modo_ == 1) {
        // Consistency report: "BD" accepted and scheduled; anything else refused.
        if (codigo == u"BD")
            return {QStringLiteral("OK"), 1, DataRetorno(data)};
        rejeitado_ = true;
        return {QStringLiteral("REJEITADO"), QVariant(), QDate()};
    }
    if (codigo == u"00")
        return {QStringLiteral("OK"), 0, DataRetorno(data)};
    // A schedule in a payment confirmation is neither paid nor refused: listed
    // as scheduled, with no outcome the host would act on.
    if (codigo == u"BD")
        return {QVariant(), 1, QDate()};
    return {QStringLiteral("REJEITADO"), QVariant(), QDate()};
}

bool LeitorHSBC::HabilitaProcessa(const TF_Processar_Retorno& /*form*/) const
{
    return modo_ != 1 || rejeitado_;
}

std::vector<CampoLido> LeitorHSBC::Campos()
{
    const std::vector<leiautes::DescricaoRegistro> registros = remessa::hsbc::Descricao();
    const familia240::Classificacao& c = P().classificacao;
    std::vector<CampoLido> r{c.tipoRegistro, c.formaLancamento, c.segmento, c.codigoBanco, c.remessaRetorno,
                             P().modo, P().tipoServico};
    for (const Segmento& s : P().segmentos) {
        for (const char* nome : {"tipo_registro", "segmento"})
            r.push_back(layout::Posicao(registros, s.registro, QLatin1String(nome)));
        for (const CampoLido& c : s.Lidos())
            r.push_back(c);
    }
    return r;
}

}  // namespace kovra::retorno
