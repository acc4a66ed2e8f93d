// Generic CNAB 240 return reader.
#include "layouts/cnab240/reader.h"

#include "kovrabank/text.h"
#include "layouts/family_cnab240.h"

namespace kovra::retorno {

namespace {

// 1-based position and width of a field; width 0 = the layout has none.
struct Campo {
    int inicio = 0;
    int tamanho = 0;
    QString Le(const QString& linha) const { return tamanho > 0 ? Trim(Copy(linha, inicio, tamanho)) : QString(); }
};

enum class FormaCampoTotal { Conta, Fornecedor, ContaQuando356 };

// Where each column of the grid comes from, per detail segment.
struct Segmento {
    QChar letra;
    Campo nossoNumero, fornecedor, banco, agencia, digitoAgencia, conta, digitoConta;
    Campo valor, vencimento, pagamento;
    FormaCampoTotal campoTotal;
    Campo agencia356, conta356;  // segment O of bank 356 only
};

// clang-format off
const Segmento kSegmentos[] = {
    //     own       supplier  bank     agency   dig.ag.  account  dig.acc. amount     due       paid
    {u'A', {74, 20}, {44, 30}, {21, 3}, {24, 5}, {29, 1}, {30, 12}, {42, 1}, {163, 15}, {94, 8}, {155, 8},
     FormaCampoTotal::Conta, {}, {}},
    {u'J', {183, 20}, {62, 30}, {18, 3}, {}, {}, {}, {}, {153, 15}, {92, 8}, {145, 8},
     FormaCampoTotal::Fornecedor, {}, {}},
    {u'O', {123, 20}, {62, 30}, {18, 3}, {}, {}, {}, {}, {108, 15}, {92, 8}, {100, 8},
     FormaCampoTotal::ContaQuando356, {38, 4}, {42, 7}},
    {u'N', {18, 20}, {58, 30}, {1, 3}, {}, {}, {}, {}, {96, 15}, {88, 8}, {88, 8},
     FormaCampoTotal::Conta, {}, {}},
};
// clang-format on

const Campo kTipoRegistro{8, 1};
const Campo kSegmento{14, 1};
const Campo kFormaPagamentoLote{12, 2};
const Campo kCodigoBanco{1, 3};
const int kPrimeiraOcorrencia = 231;

const Segmento* SegmentoDe(const QString& linha)
{
    const QString letra = kSegmento.Le(linha);
    for (const Segmento& s : kSegmentos)
        if (letra.size() == 1 && letra.at(0) == s.letra)
            return &s;
    return nullptr;
}

}  // namespace

void LeitorCNAB240::Observa(const QString& linha)
{
    if (kTipoRegistro.Le(linha) == QLatin1String("1"))
        formaPagamento_ = kFormaPagamentoLote.Le(linha);
}

bool LeitorCNAB240::ComplementoJ52(const QString& linha) const
{
    return Trim(Copy(linha, 15, 1)).isEmpty() && Copy(linha, 18, 2) == QLatin1String("52");
}

bool LeitorCNAB240::Detalhe(const QString& linha) const
{
    if (kTipoRegistro.Le(linha) != QLatin1String("3"))
        return false;
    const Segmento* s = SegmentoDe(linha);
    if (!s)
        return false;
    return s->letra != u'J' || !ComplementoJ52(linha);
}

Registro LeitorCNAB240::Le(const QString& linha) const
{
    const Segmento& s = *SegmentoDe(linha);
    Registro r;
    r.nossoNumero = s.nossoNumero.Le(linha);
    r.fornecedor = s.fornecedor.Le(linha);
    r.banco = s.banco.Le(linha);
    r.agencia = s.agencia.Le(linha);
    r.digitoAgencia = s.digitoAgencia.Le(linha);
    r.contaCorrente = s.conta.Le(linha);
    r.digitoContaCorrente = s.digitoConta.Le(linha);

    FormaCampoTotal forma = s.campoTotal;
    if (forma == FormaCampoTotal::ContaQuando356) {
        if (r.banco == QLatin1String("356")) {
            r.agencia = s.agencia356.Le(linha);
            r.contaCorrente = s.conta356.Le(linha);
            forma = FormaCampoTotal::Conta;
        } else {
            forma = FormaCampoTotal::Fornecedor;
        }
    }
    r.campoTotal = forma == FormaCampoTotal::Conta ? CampoTotalConta(r)
                                                   : r.banco + QLatin1Char('/') + r.fornecedor;

    r.valorDocumento = s.valor.Le(linha);
    r.valorPagamento = r.valorDocumento;
    r.dataVencimento = s.vencimento.Le(linha);
    r.dataPagamento = s.pagamento.Le(linha);
    for (int i = 0; i < 5; ++i)
        r.ocorrencias << Trim(Copy(linha, kPrimeiraOcorrencia + 2 * i, 2));
    r.codigoBanco = kCodigoBanco.Le(linha);
    r.formaPagamento = formaPagamento_;
    return r;
}

bool LeitorCNAB240::ItemDaTabela(const Registro& r) const
{
    const QString proprio = Trim(r.nossoNumero);
    if (proprio.isEmpty() || (proprio.at(0) >= u'0' && proprio.at(0) <= u'9'))
        return true;
    return proprio.at(0).toUpper() == u'D';
}

Desfecho LeitorCNAB240::Resultado(const Registro& r) const
{
    return familia240::DesfechoCnab240(r.ocorrencias.value(0), r.dataPagamento);
}

std::vector<leiautes::CampoLido> LeitorCNAB240::Campos()
{
    return {};
}

}  // namespace kovra::retorno
