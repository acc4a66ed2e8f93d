// U_ProcessarRetornoSafra: Banco Safra's return reader.
#include "layouts/safra/reader.h"

#include "kovrabank/text.h"
#include "layouts/family_400.h"
#include "layouts/layout.h"
#include "layouts/safra/writer.h"

namespace kovra::retorno {

namespace {

using leiautes::CampoLido;

// The fields of one kind of return record.
struct DoTipo {
    // A member left as {} has tamanho 0, meaning that record kind has no such field. Le and Campos
    // test tamanho before using a member.
    CampoLido banco;
    CampoLido agencia;
    CampoLido conta;
    CampoLido valorDocumento;
    CampoLido valorPagamento;
    CampoLido dataPagamento;
    CampoLido adicionais;  // further codes, three characters each
};

// Every position is looked up by record name and field name in the writer's Descricao, so reader
// and writer share one table of positions.
struct Posicoes {
    // Header.
    CampoLido tipoRegistro;
    CampoLido tipoArquivo;  // "1" remittance
    CampoLido servico;
    CampoLido bancoArquivo;
    // Every detail alike.
    CampoLido tipoItem;
    CampoLido numeroItem;
    CampoLido cgc;
    CampoLido numeroTitulo;
    CampoLido tipoMovimento;
    CampoLido ocorrencia;
    CampoLido vencimento;
    CampoLido ocorrencia2;
    CampoLido fornecedor;
    // One set of kind-specific fields for each movement letter: C, L and K.
    DoTipo c, l, k;
};

Posicoes Monta()
{
    const std::vector<leiautes::DescricaoRegistro> r = remessa::safra::Descricao();
    const auto de = [&](const char* registro, const char* campo) {
        return layout::Posicao(r, QString::fromUtf8(registro), QLatin1String(campo));
    };
    Posicoes p;
    p.tipoRegistro = de("header", "tipo_registro");
    p.tipoArquivo = de("header", "tipo_arquivo");
    p.servico = de("header", "codigo_servico");
    p.bancoArquivo = de("header", "codigo_banco");
    // The first 126 positions and a few more are the same in every kind.
    p.tipoItem = de("retorno C", "tipo_item");
    p.numeroItem = de("retorno C", "numero_item");
    p.cgc = de("retorno C", "cnpj_cpf_favorecido");
    p.numeroTitulo = de("retorno C", "numero_titulo");
    p.tipoMovimento = de("retorno C", "tipo_movimento");
    p.ocorrencia = de("retorno C", "ocorrencia");
    p.vencimento = de("retorno C", "data_vencimento");
    p.ocorrencia2 = de("retorno C", "ocorrencia_2");
    p.fornecedor = de("retorno C", "nome_favorecido");
    // A C record has no payment amount of its own: the document value fills both amount slots, and
    // there is no payment-date field.
    p.c = {de("retorno C", "banco"), de("retorno C", "agencia"), de("retorno C", "conta"),
           de("retorno C", "valor_documento"), de("retorno C", "valor_documento"), {},
           de("retorno C", "ocorrencias_adicionais")};
    p.l = {de("retorno L", "banco"), de("retorno L", "agencia"), de("retorno L", "conta"),
           de("retorno L", "valor_documento"), de("retorno L", "valor_pagamento"), de("retorno L", "data_pagamento"),
           de("retorno L", "ocorrencias_adicionais")};
    // A K record has no bank, agency or account. Le then builds campoTotal from the payee's name
    // instead.
    p.k = {{}, {}, {}, de("retorno K", "valor_pagamento"), de("retorno K", "valor_pagamento"),
           de("retorno K", "data_pagamento"), de("retorno K", "ocorrencias_adicionais")};
    return p;
}

const Posicoes& P()
{
    // The positions are built once, on first use, from the writer's description.
    static const Posicoes p = Monta();
    return p;
}

// The text at the field's positions as it is, untrimmed.
QString Bruto(const CampoLido& campo, const QString& linha)
{
    return Copy(linha, campo.inicio, campo.tamanho);
}

// Occurrence codes whose answer depends on the codes that follow them.
bool CodigoComDetalhe(const QString& codigo)
{
    static const QStringList lista{"11", "12", "13", "14", "15", "16", "19", "20", "21"};
    return lista.contains(codigo);
}

// A DDMMYY date of the return: blank or zeros mean none; anything else must be a date.
void ConfereData6(const CampoLido& campo, const QString& linha)
{
    // A blank field or one of all zeros means no date. Anything else must be digits forming a
    // valid date, so "12AB24" throws CampoInvalido.
    const QString t = Bruto(campo, linha);
    if (Trim(t).isEmpty() || t == QString(t.size(), u'0'))
        return;
    if (!SoDigitos(t) || !DataRetorno(familia_400::DataComSeculo(t)).isValid())
        throw CampoInvalido(campo.campo, QStringLiteral("\"%1\" não é uma data (DDMMAA).").arg(t));
}

QString SemZerosEsquerda(QString n)
{
    // Leading zeros are removed but at least one character is kept: "000123" becomes "123" and
    // "0000" becomes "0".
    while (n.size() > 1 && n.startsWith(u'0'))
        n.remove(0, 1);
    return n;
}

}  // namespace

// The record type is read at the header's tipo_registro position, with the family's fixed record
// length.
LeitorSafra::LeitorSafra() : LeitorRegistroUnico(P().tipoRegistro, familia_400::kTamanho) {}

void LeitorSafra::ConfereCabecalho(const QString& header)
{
    // The base check runs first, then a remittance file (type "1") is refused, then anything whose
    // header does not say bank 422 and service 11.
    LeitorRegistroUnico::ConfereCabecalho(header);
    const Posicoes& p = P();
    if (Bruto(p.tipoArquivo, header) == u"1")
        throw RetornoRecusado(QStringLiteral("Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"));
    const QString banco = layout::Le(p.bancoArquivo, header);
    const QString servico = layout::Le(p.servico, header);
    if (banco != u"422" || servico != u"11")
        throw RetornoRecusado(QStringLiteral("O arquivo não é um retorno de pagamentos do Safra: o header (linha 1) "
                                             "traz o banco \"%1\" e o serviço \"%2\", esperados 422 e 11.")
                                  .arg(banco, servico));
}

void LeitorSafra::ConfereItem(const QString& linha) const
{
    const Posicoes& p = P();
    const QString letra = Bruto(p.tipoMovimento, linha);
    // Only the kind's amount and date fields are checked. K with occurrence "11" is skipped,
    // matching ComDesfecho and Detalhe, and other letters are not checked.
    if (letra == u"C") {
        ConfereNumero(p.c.valorDocumento, linha);
    } else if (letra == u"L") {
        ConfereNumero(p.l.valorDocumento, linha);
        ConfereNumero(p.l.valorPagamento, linha);
        ConfereData6(p.l.dataPagamento, linha);
    } else if (letra == u"K" && layout::Le(p.ocorrencia, linha) != u"11") {
        ConfereNumero(p.k.valorPagamento, linha);
        ConfereData6(p.k.dataPagamento, linha);
    }
}

namespace {

QString Referencia(const QString& linha)
{
    // The key is the raw item type followed by the raw item number, the same text for a C record
    // and a later L or K record of the same item.
    return Bruto(P().tipoItem, linha) + Bruto(P().numeroItem, linha);
}

// A record that says what became of the payment.
bool ComDesfecho(const QString& linha)
{
    const QString letra = Bruto(P().tipoMovimento, linha);
    // L always reports an outcome, and K does unless its occurrence is "11". This is the rule
    // Detalhe uses to drop those K records.
    return letra == u"L" || (letra == u"K" && layout::Le(P().ocorrencia, linha) != u"11");
}

}  // namespace

void LeitorSafra::DefineModo(TF_Processar_Retorno& form, const QStringList& linhas)
{
    // form_ is set before the base call so that Le can pass it to ContaComoNaGrade.
    form_ = &form;
    LeitorRegistroUnico::DefineModo(form, linhas);
    // The bank may accept ("C") and pay ("L", "K") an item in one file: listed
    // both, the two would disagree and the item would be left out.
    comDesfecho_.clear();
    for (qsizetype i = 1; i + 1 < linhas.size(); ++i)
        if (ComDesfecho(linhas[i]))
            comDesfecho_.insert(Referencia(linhas[i]));
}

// A C record is kept only if no L or K record in the same file reports on its reference. Records
// with letter A, and K records with occurrence "11", are never details.
bool LeitorSafra::Detalhe(const QString& linha) const
{
    if (!LeitorRegistroUnico::Detalhe(linha))
        return false;
    const QString letra = Bruto(P().tipoMovimento, linha);
    if (letra == u"C")
        return !comDesfecho_.contains(Referencia(linha));
    return letra != u"A" && !(letra == u"K" && layout::Le(P().ocorrencia, linha) == u"11");
}

Registro LeitorSafra::Le(const QString& linha) const
{
    const Posicoes& p = P();
    const QString letra = Bruto(p.tipoMovimento, linha);
    // tipoItem_ and numeroTitulo_ are kept from this line for Localiza, so Localiza must follow
    // the Le of the same line.
    tipoItem_ = layout::Le(p.tipoItem, linha);
    numeroTitulo_ = layout::Le(p.numeroTitulo, linha);
    const QString numero = layout::Le(p.numeroItem, linha);

    Registro r;
    // The detail's place among the details, skipped ones included.
    r.id = IndiceDoItem();
    // The identification has an item type "D" and number "000123", giving "D123".
    r.identificacao = tipoItem_ + SemZerosEsquerda(numero);
    // A number like "00012A" still forms the identification, but nossoNumero stays empty.
    if (SoDigitos(numero))
        r.nossoNumero = SemZerosEsquerda(numero);  // anything but digits names no item
    r.tipo = tipoItem_;
    r.cgc = layout::Le(p.cgc, linha);
    r.fornecedor = layout::Le(p.fornecedor, linha);
    r.dataVencimento = familia_400::DataComSeculo(layout::Le(p.vencimento, linha));

    // An unknown letter gets no kind, which sets both amounts to "0" and leaves banco,
    // dataPagamento and campoTotal empty.
    const DoTipo* tipo = letra == u"C" ? &p.c : letra == u"L" ? &p.l : letra == u"K" ? &p.k : nullptr;
    if (tipo && tipo->banco.tamanho > 0) {
        r.banco = layout::Le(tipo->banco, linha);
        r.agencia = layout::Le(tipo->agencia, linha);
        r.contaCorrente = layout::Le(tipo->conta, linha);
        // campoTotal joins the account as ContaComoNaGrade gives it, as bank/agency/account.
        const Registro gravado = ContaComoNaGrade(r, form_);
        r.campoTotal = gravado.banco + u'/' + gravado.agencia + u'/' + gravado.contaCorrente;
    } else if (letra == u"K") {
        r.campoTotal = QStringLiteral("/") + r.fornecedor;
    }
    r.valorDocumento = tipo ? layout::Le(tipo->valorDocumento, linha) : QStringLiteral("0");
    r.valorPagamento = tipo ? layout::Le(tipo->valorPagamento, linha) : QStringLiteral("0");
    if (tipo && tipo->dataPagamento.tamanho > 0)
        r.dataPagamento = familia_400::DataComSeculo(layout::Le(tipo->dataPagamento, linha));

    // The codes the bank wrote, and only those: the occurrence, the second code
    // and the first three further codes, read from the start of their field up
    // to the first blank one.
    r.ocorrencias << layout::Le(p.ocorrencia, linha) << layout::Le(p.ocorrencia2, linha);
    // A record without a kind reads its further codes at C's positions.
    const CampoLido& adicionais = tipo ? tipo->adicionais : p.c.adicionais;
    // At most three further codes are read, three characters each, starting at positions 1, 4 and
    // 7 of the field as Copy counts them. Reading stops at the first blank one.
    for (int i = 0; i < 3; ++i) {
        const QString codigo = Trim(Copy(Bruto(adicionais, linha), 1 + 3 * i, 3));
        if (codigo.isEmpty())
            break;
        r.ocorrencias << codigo;
    }
    // The list is padded to five entries so that indexes 0 to 4 always exist.
    while (r.ocorrencias.size() < 5)
        r.ocorrencias << QString();
    r.tipoDocumento = QStringLiteral("00");
    r.formaPagamento = QStringLiteral("00");
    r.codigoBanco.clear();
    return r;
}

bool LeitorSafra::ItemDaTabela(const Registro& r) const
{
    // Only item types "D" and "T" are items of the payment table.
    return r.tipo == u"D" || r.tipo == u"T";
}

Busca LeitorSafra::Localiza(TF_Processar_Retorno& form, const Registro& r, qint64 sequencial)
{
    Busca b = LeitorRegistroUnico::Localiza(form, r, sequencial);
    if (b.estado != Busca::ForaDoLote)
        b.item.sequencialTituloPagar = numeroTitulo_.isEmpty() ? QVariant() : QVariant(numeroTitulo_);
    return b;
}

Desfecho LeitorSafra::Resultado(const Registro& r) const
{
    const QDate quando = DataRetorno(r.dataPagamento);
    if (!quando.isValid())
        return {};  // no payment date: the record says nothing of the outcome
    const QString ocorrencia = r.ocorrencias.value(0);
    // With a valid date: "00" is OK on that date; "19" followed by a "00" among the later codes is
    // also OK; "19" with no "00" is REJEITADO with no date. An unlisted code such as "99" gives an
    // empty outcome.
    bool pago = ocorrencia == u"00";
    if (!pago && CodigoComDetalhe(ocorrencia)) {
        for (int i = 1; i < r.ocorrencias.size() && !pago; ++i)
            pago = r.ocorrencias[i] == u"00";
        if (!pago)
            return {QStringLiteral("REJEITADO"), QVariant(), QDate()};
    }
    // A code the reader does not know is never taken for a payment.
    if (!pago)
        return {};
    return {QStringLiteral("OK"), QVariant(), quando};
}

std::vector<leiautes::CampoLido> LeitorSafra::Campos()
{
    const Posicoes& p = P();
    // The thirteen shared fields come first, then each kind's fields whose length is not zero.
    std::vector<CampoLido> c{p.tipoRegistro, p.tipoArquivo, p.servico,       p.bancoArquivo, p.tipoItem,
                             p.numeroItem,   p.cgc,         p.numeroTitulo,  p.tipoMovimento, p.ocorrencia,
                             p.vencimento,   p.ocorrencia2, p.fornecedor};
    for (const DoTipo* t : {&p.c, &p.l, &p.k})
        for (const CampoLido& campo : {t->banco, t->agencia, t->conta, t->valorDocumento, t->valorPagamento,
                                       t->dataPagamento, t->adicionais})
            if (campo.tamanho > 0)
                c.push_back(campo);
    return c;
}

}  // namespace kovra::retorno
