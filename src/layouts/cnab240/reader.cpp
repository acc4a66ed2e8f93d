// U_ProcessarRetornoCNAB240: the generic CNAB 240 return reader. Every position
// is the writer's, found by record and field name in the layout's tables.
#include "layouts/cnab240/reader.h"

#include <algorithm>

#include "kovrabank/text.h"
#include "layouts/cnab240/module.h"
#include "layouts/layout.h"

namespace kovra::retorno {

namespace {

using leiautes::CampoLido;
using leiautes::DescricaoRegistro;

enum class FormaCampoTotal { Conta, Fornecedor, ContaQuando356 };

// Where each column of the grid comes from in one detail segment; a field of
// width 0 is one the segment does not have.
struct Segmento {
    QString letra;
    QStringList registros;  // the writer's tables of its lines
    CampoLido nossoNumero, fornecedor, banco, agencia, digitoAgencia, conta, digitoConta;
    CampoLido valor, vencimento, pagamento, ocorrencias, codigoBanco;
    FormaCampoTotal campoTotal = FormaCampoTotal::Conta;
    CampoLido agencia356, conta356;  // segment O of bank 356 only

    // Each position read once, whatever it stands for.
    std::vector<CampoLido> Lidos() const
    {
        std::vector<CampoLido> r;
        for (const CampoLido& c : {nossoNumero, fornecedor, banco, agencia, digitoAgencia, conta, digitoConta, valor,
                                   vencimento, pagamento, ocorrencias, codigoBanco, agencia356, conta356})
            if (c.tamanho > 0 && std::none_of(r.begin(), r.end(), [&c](const CampoLido& d) {
                    return d.inicio == c.inicio && d.tamanho == c.tamanho;
                }))
                r.push_back(c);
        return r;
    }
};

struct Posicoes {
    familia240::Classificacao classificacao;
    std::vector<Segmento> segmentos;
};

Posicoes Monta()
{
    const std::vector<DescricaoRegistro> registros = leiautes::cnab240::Registros();
    Posicoes p{familia240::Classificacao::De(registros), {}};
    QString registro;
    const auto campo = [&](const char* nome) { return layout::Posicao(registros, registro, QLatin1String(nome)); };

    registro = QStringLiteral("segmento A");
    Segmento a;
    a.letra = QStringLiteral("A");
    a.registros = {registro};
    a.nossoNumero = campo("seu_numero");
    a.fornecedor = campo("nome_favorecido");
    a.banco = campo("banco_favorecido");
    a.agencia = campo("agencia_favorecido");
    a.digitoAgencia = campo("digito_agencia_favorecido");
    a.conta = campo("conta_favorecido");
    // One digit: the second the writer puts in 43 (agency/account digit) is not read.
    a.digitoConta = campo("digito_conta_favorecido");
    // The amount and date of payment are the ones the bank fills in; the due
    // date is read from the date the file asked the payment for.
    a.valor = campo("valor_real_efetivacao");
    a.vencimento = campo("data_pagamento");
    a.pagamento = campo("data_real_efetivacao");
    a.ocorrencias = campo("ocorrencias");
    a.codigoBanco = campo("codigo_banco");
    a.campoTotal = FormaCampoTotal::Conta;
    p.segmentos.push_back(a);

    registro = QStringLiteral("segmento J");
    Segmento j;
    j.letra = QStringLiteral("J");
    j.registros = {registro};
    j.nossoNumero = campo("seu_numero");
    j.fornecedor = campo("nome_beneficiario");
    // The beneficiary's bank: the barcode's first three digits.
    j.banco = layout::Parte(campo("codigo_barras"), 1, 3);
    j.valor = campo("valor_pagamento");
    j.vencimento = campo("data_vencimento");
    j.pagamento = campo("data_pagamento");
    j.ocorrencias = campo("ocorrencias");
    j.codigoBanco = campo("codigo_banco");
    j.campoTotal = FormaCampoTotal::Fornecedor;
    p.segmentos.push_back(j);

    registro = QStringLiteral("segmento O");
    Segmento o;
    o.letra = QStringLiteral("O");
    o.registros = {registro};
    o.nossoNumero = campo("seu_numero");
    o.fornecedor = campo("nome_concessionaria");
    const CampoLido barras = campo("codigo_barras");
    // The collecting bank, agency and account are read inside the barcode: its
    // first three digits, and for bank 356 agency and account after the 20th.
    o.banco = layout::Parte(barras, 1, 3);
    o.agencia356 = layout::Parte(barras, 21, 4);
    o.conta356 = layout::Parte(barras, 25, 7);
    o.valor = campo("valor_pagamento");
    o.vencimento = campo("data_vencimento");
    o.pagamento = campo("data_pagamento");
    o.ocorrencias = campo("ocorrencias");
    o.codigoBanco = campo("codigo_banco");
    o.campoTotal = FormaCampoTotal::ContaQuando356;
    p.segmentos.push_back(o);

    // The three N tables share positions 1-134, where everything read lies; the
    // DARF table gives them.
    registro = QStringLiteral("segmento N (DARF)");
    Segmento n;
    n.letra = QStringLiteral("N");
    n.registros = {registro, QStringLiteral("segmento N (GPS)"), QStringLiteral("segmento N (DARF Simples)")};
    n.nossoNumero = campo("seu_numero");
    n.fornecedor = campo("nome_contribuinte");
    // No payee bank in a tax payment: the bank of the file stands for it.
    n.banco = campo("codigo_banco");
    n.valor = campo("valor_pagamento");
    // Due date and date of payment are both the date the file asked the payment for.
    n.vencimento = campo("data_pagamento");
    n.pagamento = campo("data_pagamento");
    n.ocorrencias = campo("ocorrencias");
    n.codigoBanco = campo("codigo_banco");
    n.campoTotal = FormaCampoTotal::Conta;
    p.segmentos.push_back(n);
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

LeitorCNAB240::LeitorCNAB240() : Leitor240(P().classificacao) {}

bool LeitorCNAB240::SegmentoLido(const QString& letra) const
{
    return SegmentoDe(letra) != nullptr;
}

Registro LeitorCNAB240::Le(const QString& linha) const
{
    const Segmento& s = *SegmentoDe(Classifica().Segmento(linha));
    Registro r;
    r.nossoNumero = Texto(s.nossoNumero, linha);
    r.fornecedor = Texto(s.fornecedor, linha);
    r.banco = Texto(s.banco, linha);
    r.agencia = Texto(s.agencia, linha);
    r.digitoAgencia = Texto(s.digitoAgencia, linha);
    r.contaCorrente = Texto(s.conta, linha);
    r.digitoContaCorrente = Texto(s.digitoConta, linha);

    FormaCampoTotal forma = s.campoTotal;
    if (forma == FormaCampoTotal::ContaQuando356) {
        if (r.banco == QLatin1String("356")) {
            r.agencia = Texto(s.agencia356, linha);
            r.contaCorrente = Texto(s.conta356, linha);
            forma = FormaCampoTotal::Conta;
        } else {
            forma = FormaCampoTotal::Fornecedor;
        }
    }
    r.campoTotal = forma == FormaCampoTotal::Conta ? CampoTotalConta(r)
                                                   : r.banco + QLatin1Char('/') + r.fornecedor;

    r.valorDocumento = Texto(s.valor, linha);
    r.valorPagamento = r.valorDocumento;
    r.dataVencimento = Texto(s.vencimento, linha);
    r.dataPagamento = Texto(s.pagamento, linha);
    r.ocorrencias = familia240::Ocorrencias(s.ocorrencias, linha);
    r.codigoBanco = Texto(s.codigoBanco, linha);
    r.formaPagamento = FormaPagamento();
    if (r.nossoNumero.startsWith(u'T', Qt::CaseInsensitive))
        r.tipo = QStringLiteral("T");
    return r;
}

void LeitorCNAB240::ConfereDetalhe(const QString& linha) const
{
    const Segmento& s = *SegmentoDe(Classifica().Segmento(linha));
    ConfereNumero(s.valor, linha);
    for (const CampoLido& data : {s.vencimento, s.pagamento})
        ConfereData(data, linha, QStringLiteral("ddMMyyyy"));
}

bool LeitorCNAB240::ItemDaTabela(const Registro& r) const
{
    const QString proprio = Trim(r.nossoNumero);
    if (proprio.isEmpty() || (proprio.at(0) >= u'0' && proprio.at(0) <= u'9'))
        return true;
    return proprio.at(0).toUpper() == u'D' || proprio.at(0).toUpper() == u'T';
}

std::vector<CampoLido> LeitorCNAB240::Campos()
{
    const std::vector<DescricaoRegistro> registros = leiautes::cnab240::Registros();
    std::vector<CampoLido> r = P().classificacao.Campos();
    for (const Segmento& s : P().segmentos) {
        for (const QString& registro : s.registros) {
            // Every detail line is told apart by its type and letter first.
            for (const char* nome : {"tipo_registro", "segmento"})
                r.push_back(layout::Posicao(registros, registro, QLatin1String(nome)));
            for (CampoLido c : s.Lidos()) {
                c.registro = registro;
                r.push_back(c);
            }
        }
    }
    return r;
}

}  // namespace kovra::retorno
