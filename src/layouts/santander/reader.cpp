// U_ProcessarRetornoSantander: Santander's return reader. Every position is the
// writer's, found by record and field name in the layout's tables.
#include "layouts/santander/reader.h"

#include <algorithm>

#include "kovrabank/text.h"
#include "layouts/campos_comuns.h"
#include "layouts/layout.h"
#include "layouts/santander/writer.h"

namespace kovra::retorno {

namespace {

using leiautes::CampoLido;
using remessa::Em;

// How Le builds a row's display text. Conta uses the account fields. Fornecedor is the bank, a
// slash and the payee's name. SemConta uses the bank alone, with the agency and account blanked.
enum class FormaCampoTotal { Conta, Fornecedor, SemConta };

// Where each column of the grid comes from in one detail segment (a field of
// width 0 is one the segment does not have).
struct Segmento {
    // The segment letter that SegmentoDe compares with the classification's reading of a line.
    QString letra;
    // The table name in the writer's description; every position of this segment is looked up
    // under it.
    QString registro;
    CampoLido numero, fornecedor, banco, agencia, digitoAgencia, conta, digitoConta;
    CampoLido valorDocumento, valorPagamento, vencimento, pagamento, ocorrencias, codigoBanco;
    // Segment A alone keeps Conta; the other four segments set their own form in Monta.
    FormaCampoTotal campoTotal = FormaCampoTotal::Conta;

    // Only the fields the segment really has, skipping those of width 0, so Campos lists no
    // position the segment lacks.
    std::vector<CampoLido> Lidos() const
    {
        std::vector<CampoLido> r;
        for (const CampoLido& c : {numero, fornecedor, banco, agencia, digitoAgencia, conta, digitoConta,
                                   valorDocumento, valorPagamento, vencimento, pagamento, ocorrencias, codigoBanco})
            if (c.tamanho > 0)
                r.push_back(c);
        return r;
    }
};

// The line classification plus one Segmento per detail letter read, all taken from the writer's
// tables.
struct Posicoes {
    familia240::Classificacao classificacao;
    std::vector<Segmento> segmentos;
};

// Fills one Segmento at a time in s and pushes a copy. The lookup lambda reads s.registro when it
// is called, so comum must set the record name before any field is looked up. Its reset keeps one
// segment's account fields out of the next.
Posicoes Monta()
{
    const std::vector<leiautes::DescricaoRegistro> registros = remessa::santander::Descricao();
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
        // Without a payee account the bank of the file stands for the payee's.
        s.banco = s.codigoBanco;
    };

    comum("A", "segmento A", "nome_favorecido");
    // Segment A carries a payee account, so it replaces the file's bank that comum put in banco.
    s.banco = campo("banco_favorecido");
    s.agencia = campo("agencia_favorecido");
    s.digitoAgencia = campo("digito_agencia_favorecido");
    s.conta = campo("conta_favorecido");
    s.digitoConta = campo("digito_conta_favorecido");
    // The amount the file asked for and the one the bank paid; the date asked
    // for and the date of the payment.
    s.valorDocumento = campo("valor_pagamento");
    s.valorPagamento = campo("valor_efetivo");
    s.vencimento = campo("data_pagamento");
    s.pagamento = campo("data_efetiva");
    p.segmentos.push_back(s);

    comum("I", "segmento I", "nome_empresa");
    s.valorDocumento = campo("valor_credito");
    s.valorPagamento = campo("valor_credito");
    s.vencimento = campo("data_pagamento");
    s.pagamento = campo("data_pagamento");
    s.campoTotal = FormaCampoTotal::Fornecedor;
    p.segmentos.push_back(s);

    comum("J", "segmento J", "nome_favorecido");
    s.valorDocumento = campo("valor_titulo");
    s.valorPagamento = campo("valor_pagamento");
    s.vencimento = campo("data_vencimento");
    s.pagamento = campo("data_pagamento");
    s.campoTotal = FormaCampoTotal::Fornecedor;
    p.segmentos.push_back(s);

    // Every tax form shares positions 1-110: the GPS table gives them.
    comum("N", "segmento N (GPS)", "nome_contribuinte");
    s.valorDocumento = campo("valor_total");
    s.valorPagamento = campo("valor_total");
    s.vencimento = campo("data_pagamento");
    s.pagamento = campo("data_pagamento");
    s.campoTotal = FormaCampoTotal::SemConta;
    p.segmentos.push_back(s);

    comum("O", "segmento O", "nome_concessionaria");
    s.valorDocumento = campo("valor_pagamento");
    s.valorPagamento = campo("valor_pagamento");
    s.vencimento = campo("data_vencimento");
    s.pagamento = campo("data_pagamento");
    s.campoTotal = FormaCampoTotal::Fornecedor;
    p.segmentos.push_back(s);
    return p;
}

// Built on the first call and shared by every later lookup, so the writer's tables are described
// once per process.
const Posicoes& P()
{
    static const Posicoes p = Monta();
    return p;
}

// Finds the Segmento of a line by its letter; any letter other than A, I, J, N or O gives null.
const Segmento* SegmentoDe(const QString& linha)
{
    const QString letra = P().classificacao.Segmento(linha);
    for (const Segmento& s : P().segmentos)
        if (s.letra == letra)
            return &s;
    return nullptr;
}

// Fields of width 0 read as empty text, so segments without an account leave the row's agency and
// account empty.
QString Texto(const CampoLido& campo, const QString& linha)
{
    return campo.tamanho > 0 ? layout::Le(campo, linha) : QString();
}

// An exact match of a whole code, so "0" or "000" does not count as "00".
bool Algum(const QStringList& codigos, const char* codigo)
{
    return codigos.contains(QLatin1String(codigo));
}

}  // namespace

// The family reader classifies lines with the same classification that Monta built.
LeitorSantander::LeitorSantander() : Leitor240(P().classificacao) {}

bool LeitorSantander::SegmentoLido(const QString& letra) const
{
    return Em(letra, {"A", "I", "J", "N", "O"});
}

// The family's checks run first; the bank code from BancoDoArquivo must then be 33. The message
// quotes positions 1-3 of the header.
void LeitorSantander::ConfereCabecalho(const QString& header)
{
    Leitor240::ConfereCabecalho(header);
    if (BancoDoArquivo() != 33)
        throw RetornoRecusado(QStringLiteral("O arquivo não é um retorno Santander: o header é do banco %1, não do 033.")
                                  .arg(Copy(header, 1, 3)));
}

void LeitorSantander::ConfereDetalhe(const QString& linha) const
{
    const Segmento& s = *SegmentoDe(linha);
    ConfereNumero(s.valorDocumento, linha);
    ConfereNumero(s.valorPagamento, linha);
    for (const CampoLido& data : {s.vencimento, s.pagamento})
        ConfereData(data, linha, QStringLiteral("ddMMyyyy"));
}

// Resets the per-file state, then scans every detail line. The first "00" on any segment sets
// payment mode (ModoAgendamento 0); otherwise the file is read as schedulings (1).
void LeitorSantander::DefineModo(TF_Processar_Retorno& form, const QStringList& linhas)
{
    form_ = &form;
    indice_ = 0;
    rejeitado_ = false;
    pagamentos_ = false;
    for (const QString& linha : linhas) {
        if (!Detalhe(linha))
            continue;
        if (Algum(familia240::Ocorrencias(SegmentoDe(linha)->ocorrencias, linha), "00"))
            pagamentos_ = true;
    }
    form.ModoAgendamento = pagamentos_ ? 0 : 1;
    form.Label8.Caption =
        pagamentos_ ? QStringLiteral("Confirmação de Pagamentos") : QStringLiteral("Confirmação de Agendamento");
}

// The family's bookkeeping runs first; the count then rises once per detail line, and Le uses it
// as the row id.
void LeitorSantander::Observa(const QString& linha)
{
    Leitor240::Observa(linha);
    if (Detalhe(linha))
        ++indice_;
}

Registro LeitorSantander::Le(const QString& linha) const
{
    const Segmento& s = *SegmentoDe(linha);
    Registro r;
    r.id = indice_;
    r.nossoNumero = Texto(s.numero, linha);
    // A number starting with "T" is a transfer item, as the writer's NumeroDoItem marks it.
    if (r.nossoNumero.startsWith(u'T'))
        r.tipo = QStringLiteral("T");
    r.fornecedor = Texto(s.fornecedor, linha);
    r.banco = Texto(s.banco, linha);
    r.agencia = Texto(s.agencia, linha);
    r.digitoAgencia = Texto(s.digitoAgencia, linha);
    r.contaCorrente = Texto(s.conta, linha);
    r.digitoContaCorrente = Texto(s.digitoConta, linha);

    // The display text is made of the values as the grid keeps them.
    Registro gravado = ContaComoNaGrade(r, form_);
    // For I, J and O the bank in the text is the file's own, since Monta left banco at
    // codigo_banco for them.
    switch (s.campoTotal) {
    case FormaCampoTotal::Fornecedor:
        r.campoTotal = gravado.banco + u'/' + r.fornecedor;
        break;
    // Only the copy is blanked; r itself keeps whatever the segment's fields gave.
    case FormaCampoTotal::SemConta:
        gravado.agencia = gravado.digitoAgencia = gravado.contaCorrente = gravado.digitoContaCorrente = QString();
        r.campoTotal = CampoTotalConta(gravado);
        break;
    case FormaCampoTotal::Conta:
        r.campoTotal = CampoTotalConta(gravado);
        break;
    }

    r.valorDocumento = Texto(s.valorDocumento, linha);
    r.valorPagamento = Texto(s.valorPagamento, linha);
    r.dataVencimento = Texto(s.vencimento, linha);
    r.dataPagamento = Texto(s.pagamento, linha);
    // The up to five codes of the segment's occurrences field, split by the family helper.
    r.ocorrencias = familia240::Ocorrencias(s.ocorrencias, linha);
    r.codigoBanco = Texto(s.codigoBanco, linha);
    r.formaPagamento = FormaPagamento();
    return r;
}

bool LeitorSantander::ItemDaTabela(const Registro& r) const
{
    // "123" and "T123" are items of the table; "12A" and "X123" are not.
    const QString numero = Trim(r.nossoNumero);
    return SoDigitos(numero) || (numero.startsWith(u'T') && SoDigitos(numero.mid(1)));
}

Desfecho LeitorSantander::Resultado(const Registro& r) const
{
    // An empty or all-zero payment date gives an empty outcome before any code is looked at, so
    // such a row is neither paid nor rejected.
    const QString data = Trim(r.dataPagamento);
    if (data.isEmpty() || data == u"00000000")
        return {};
    // "00" in any of the five codes: paid. "BD" without it: scheduled, not yet
    // paid. Anything else: rejected.
    if (Algum(r.ocorrencias, "00"))
        return {QStringLiteral("OK"), 0, DataRetorno(data)};
    if (Algum(r.ocorrencias, "BD"))
        return {QStringLiteral("OK"), 1, DataRetorno(data)};
    // Resultado is const, so this flag is mutable; HabilitaProcessa reads it once the rows have
    // been judged.
    rejeitado_ = true;
    return {QStringLiteral("REJEITADO"), QVariant(), QDate()};
}

bool LeitorSantander::HabilitaProcessa(const TF_Processar_Retorno& /*form*/) const
{
    // A file of schedulings enables processing only once some row was rejected.
    return pagamentos_ || rejeitado_;
}

// Lists the classification's fields, then, for each segment, its record-type and segment positions
// and every field it reads. A field that serves twice, such as segment I's valor_credito, appears
// twice.
std::vector<CampoLido> LeitorSantander::Campos()
{
    const std::vector<leiautes::DescricaoRegistro> registros = remessa::santander::Descricao();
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
