// U_ProcessarRetornoBrasil: Banco do Brasil's return reader. Every position is the
// writer's, found by record and field name in the layout's tables.
#include "layouts/brasil/reader.h"

#include "kovrabank/text.h"
#include "layouts/brasil/writer.h"
#include "layouts/campos_comuns.h"
#include "layouts/layout.h"

namespace kovra::retorno {

namespace {

using leiautes::CampoLido;
using remessa::Em;

enum class FormaCampoTotal { Conta, Fornecedor, ContaQuando356, SemConta };

// Where each column of the grid comes from in one detail segment (a field of
// width 0 is one the segment does not have).
struct Segmento {
    QString letra;
    QString registro;
    CampoLido numero, fornecedor, banco, agencia, digitoAgencia, conta, digitoConta;
    CampoLido valor, vencimento, pagamento, ocorrencias, codigoBanco;
    CampoLido agencia356, conta356;  // segment O of a bank 356 barcode only
    FormaCampoTotal campoTotal = FormaCampoTotal::Conta;

    std::vector<CampoLido> Lidos() const
    {
        std::vector<CampoLido> r;
        for (const CampoLido& c : {numero, fornecedor, banco, agencia, digitoAgencia, conta, digitoConta, valor,
                                   vencimento, pagamento, ocorrencias, codigoBanco, agencia356, conta356})
            if (c.tamanho > 0)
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
    const std::vector<leiautes::DescricaoRegistro> registros = remessa::brasil::Descricao();
    Posicoes p{familia240::Classificacao::De(registros), {}};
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
    s.digitoAgencia = campo("digito_agencia_favorecido");
    s.conta = campo("conta_favorecido");
    s.digitoConta = campo("digito_conta_favorecido");
    // The amount and date the bank paid; the due date is the date the file asked for.
    s.valor = campo("valor_real_efetivacao");
    s.vencimento = campo("data_pagamento");
    s.pagamento = campo("data_real_efetivacao");
    p.segmentos.push_back(s);

    comum("J", "segmento J", "nome_favorecido");
    // The payee's bank: the barcode's first three digits.
    s.banco = layout::Parte(campo("codigo_barras"), 1, 3);
    s.valor = campo("valor_pagamento");
    s.vencimento = campo("data_vencimento");
    s.pagamento = campo("data_pagamento");
    s.campoTotal = FormaCampoTotal::Fornecedor;
    p.segmentos.push_back(s);

    // The N forms keep these fields at the same positions; DARF's table gives them.
    comum("N", "segmento N (DARF)", "nome_contribuinte");
    // No payee bank in a tax payment: the bank of the file stands for it.
    s.banco = s.codigoBanco;
    s.valor = campo("valor_pagamento");
    s.vencimento = campo("data_pagamento");
    s.pagamento = campo("data_pagamento");
    s.campoTotal = FormaCampoTotal::SemConta;
    p.segmentos.push_back(s);

    comum("O", "segmento O", "nome_concessionaria");
    const CampoLido barras = campo("codigo_barras");
    // The collecting bank in the barcode's first three digits; for a bank 356
    // bill, its agency and account after the 20th.
    s.banco = layout::Parte(barras, 1, 3);
    s.agencia356 = layout::Parte(barras, 21, 4);
    s.conta356 = layout::Parte(barras, 25, 7);
    s.valor = campo("valor_pagamento");
    s.vencimento = campo("data_vencimento");
    s.pagamento = campo("data_pagamento");
    s.campoTotal = FormaCampoTotal::ContaQuando356;
    p.segmentos.push_back(s);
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

LeitorBrasil::LeitorBrasil() : Leitor240(P().classificacao) {}

bool LeitorBrasil::SegmentoLido(const QString& letra) const
{
    return SegmentoDe(letra) != nullptr;
}

void LeitorBrasil::ConfereCabecalho(const QString& header)
{
    // Another bank's file is named as such, return or remittance.
    const CampoLido& banco = Classifica().codigoBanco;
    const QString codigo = Copy(header, banco.inicio, banco.tamanho);
    if (Classifica().TipoRegistro(header) == u"0" && SoDigitos(codigo) && codigo != u"001")
        throw RetornoRecusado(
            QStringLiteral("O arquivo não é um retorno Banco do Brasil: o header é do banco %1.").arg(codigo));
    Leitor240::ConfereCabecalho(header);
}

void LeitorBrasil::ConfereDetalhe(const QString& linha) const
{
    const Segmento& s = *SegmentoDe(Classifica().Segmento(linha));
    ConfereNumero(s.valor, linha);
    for (const CampoLido& data : {s.vencimento, s.pagamento})
        ConfereData(data, linha, QStringLiteral("ddMMyyyy"));
}

void LeitorBrasil::DefineModo(TF_Processar_Retorno& form, const QStringList& linhas)
{
    form_ = &form;
    indice_ = 0;
    ModoPelasOcorrencias(form, linhas,
                         [this](const QString& linha) { return SegmentoDe(Classifica().Segmento(linha))->ocorrencias; });
}

void LeitorBrasil::Observa(const QString& linha)
{
    Leitor240::Observa(linha);
    if (Detalhe(linha))
        ++indice_;
}

Registro LeitorBrasil::Le(const QString& linha) const
{
    const Segmento& s = *SegmentoDe(Classifica().Segmento(linha));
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
    if (forma == FormaCampoTotal::ContaQuando356) {
        if (r.banco == u"356") {
            r.agencia = Texto(s.agencia356, linha);
            r.contaCorrente = Texto(s.conta356, linha);
            forma = FormaCampoTotal::Conta;
        } else {
            forma = FormaCampoTotal::Fornecedor;
        }
    }
    // The display text is made of the values as the grid keeps them.
    const Registro gravado = ContaComoNaGrade(r, form_);
    r.campoTotal = forma == FormaCampoTotal::Fornecedor ? gravado.banco + u'/' + r.fornecedor : CampoTotalConta(gravado);

    r.valorDocumento = Texto(s.valor, linha);
    r.valorPagamento = r.valorDocumento;
    r.dataVencimento = Texto(s.vencimento, linha);
    r.dataPagamento = Texto(s.pagamento, linha);
    r.ocorrencias = familia240::Ocorrencias(s.ocorrencias, linha);
    r.codigoBanco = Texto(s.codigoBanco, linha);
    r.formaPagamento = FormaPagamento();
    return r;
}

bool LeitorBrasil::ItemDaTabela(const Registro& r) const
{
    const QString numero = Trim(r.nossoNumero);
    return SoDigitos(numero) || (numero.startsWith(u'T') && SoDigitos(numero.mid(1)));
}

std::vector<CampoLido> LeitorBrasil::Campos()
{
    const std::vector<leiautes::DescricaoRegistro> registros = remessa::brasil::Descricao();
    std::vector<CampoLido> r = P().classificacao.Campos();
    for (const Segmento& s : P().segmentos) {
        for (const char* nome : {"tipo_registro", "segmento"})
            r.push_back(layout::Posicao(registros, s.registro, QLatin1String(nome)));
        for (const CampoLido& c : s.Lidos())
            r.push_back(c);
    }
    return r;
}

}  // namespace kovra::retorno
