// Bradesco PagFor return reader.
#include "layouts/pagfor/reader.h"

#include <algorithm>

#include "kovrabank/db.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "kovrabank/ui.h"
#include "layouts/layout.h"
#include "layouts/pagfor/module.h"
#include "layouts/pagfor/writer.h"

namespace kovra::retorno {

namespace {

using leiautes::CampoLido;

// Where the reader reads, from the writer's tables.
struct Posicoes {
    CampoLido tipoRegistro;  // the same position in every record
    // Header: the return gives two fields the remittance fills with fixed values
    // meanings of its own. The origin code is the kind of confirmation; the
    // processing type "0" marks a remittance.
    CampoLido modo;
    CampoLido processamento;
    // Item.
    CampoLido cgc;
    CampoLido fornecedor;
    CampoLido banco;
    CampoLido agencia;
    CampoLido digitoAgencia;
    CampoLido conta;
    CampoLido digitoConta;
    CampoLido numeroSemTipo;  // the whole own number: any kind but "D" and "T"
    CampoLido tipo;           // its first position: the item's kind
    CampoLido numeroComTipo;  // the rest: the item key of kinds "D" and "T"
    CampoLido vencimento;
    CampoLido valorDocumento;
    CampoLido valorPagamento;
    CampoLido tipoDocumento;
    CampoLido modalidade;
    CampoLido dataPagamento;
    CampoLido ocorrencias[5];  // two characters each
    CampoLido numeroTitulo;
};

Posicoes Monta()
{
    const std::vector<leiautes::DescricaoRegistro> r = leiautes::pagfor::Registros();
    // The item's modality is known only once it is read: the fields below lie at
    // the same positions in every modality.
    const QString transacao = remessa::pagfor::TransacaoComum();
    const QString header = QStringLiteral("header");
    const auto noHeader = [&](const char* campo) { return layout::Posicao(r, header, QLatin1String(campo)); };
    const auto item = [&](const char* campo) { return layout::Posicao(r, transacao, QLatin1String(campo)); };
    Posicoes p;
    p.tipoRegistro = noHeader("tipo_registro");
    p.modo = noHeader("codigo_origem");
    p.processamento = noHeader("tipo_processamento");
    p.cgc = item("cnpj_cpf_fornecedor");
    p.fornecedor = item("nome_fornecedor");
    p.banco = item("codigo_banco");
    p.agencia = item("codigo_agencia");
    p.digitoAgencia = item("digito_agencia");
    p.conta = item("conta_corrente");
    p.digitoConta = item("digito_conta");
    p.numeroSemTipo = item("numero_pagamento");
    p.tipo = layout::Parte(p.numeroSemTipo, 1, 1);
    p.numeroComTipo = layout::Parte(p.numeroSemTipo, 2, p.numeroSemTipo.tamanho - 1);
    p.vencimento = item("data_vencimento");
    p.valorDocumento = item("valor_documento");
    p.valorPagamento = item("valor_pagamento");
    p.tipoDocumento = item("tipo_documento");
    p.modalidade = item("modalidade_pagamento");
    p.dataPagamento = item("data_efetivacao_pagamento");
    const CampoLido ocorrencias = item("ocorrencias");
    for (int i = 0; i < 5; ++i)
        p.ocorrencias[i] = layout::Parte(ocorrencias, 1 + 2 * i, 2);
    p.numeroTitulo = item("uso_empresa");
    return p;
}

const Posicoes& P()
{
    static const Posicoes p = Monta();
    return p;
}

// Every record is as long as the header's table.
int TamanhoDosRegistros()
{
    int fim = 0;
    for (const leiautes::DescricaoRegistro& r : leiautes::pagfor::Registros())
        if (r.nome == QLatin1String("header"))
            for (const leiautes::DescricaoCampo& c : r.campos)
                fim = std::max(fim, c.fim);
    return fim;
}

// The text at the field's positions as it is, untrimmed.
QString Bruto(const CampoLido& campo, const QString& linha)
{
    return Copy(linha, campo.inicio, campo.tamanho);
}

// The file's YYYYMMDD as the DDMMYYYY the run converts; anything else unchanged.
QString DiaMesAno(const QString& aaaammdd)
{
    if (aaaammdd.size() != 8)
        return aaaammdd;
    return aaaammdd.mid(6, 2) + aaaammdd.mid(4, 2) + aaaammdd.left(4);
}

bool Algum(const QStringList& codigos, std::initializer_list<const char*> procurados)
{
    for (const char* p : procurados)
        if (codigos.contains(QLatin1String(p)))
            return true;
    return false;
}

}  // namespace

LeitorBradesco::LeitorBradesco() : LeitorRegistroUnico(P().tipoRegistro, TamanhoDosRegistros()) {}

void LeitorBradesco::ConfereCabecalho(const QString& header)
{
    LeitorRegistroUnico::ConfereCabecalho(header);
    if (layout::Le(P().processamento, header) == u"0")
        throw RetornoRecusado(QStringLiteral("Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"));
    // The mode is read as a number.
    ConfereNumero(P().modo, header);
}

void LeitorBradesco::ConfereItem(const QString& linha) const
{
    const Posicoes& p = P();
    for (const CampoLido& valor : {p.valorDocumento, p.valorPagamento})
        ConfereNumero(valor, linha);
    for (const CampoLido& data : {p.vencimento, p.dataPagamento})
        ConfereData(data, linha, QStringLiteral("yyyyMMdd"));
}

void LeitorBradesco::DefineModo(TF_Processar_Retorno& form, const QStringList& linhas)
{
    form_ = &form;
    ReiniciaLinhas();
    atual_ = {};
    agendamentoRejeitado_ = false;

    const QString header = linhas.value(0);
    modo_ = int(StrToInt(Bruto(P().modo, header)));
    form.ModoAgendamento = modo_;
    form.Label8.Caption =
        modo_ == 1 ? QStringLiteral("Confirmação de Agendamento") : QStringLiteral("Confirmação de Pagamentos");
}

Registro LeitorBradesco::Le(const QString& linha) const
{
    const Posicoes& p = P();
    atual_ = {};
    atual_.tipo = Bruto(p.tipo, linha);
    atual_.modalidade = layout::Le(p.modalidade, linha);
    atual_.numeroTitulo = layout::Le(p.numeroTitulo, linha);
    const bool comTipo = atual_.tipo == u"D" || atual_.tipo == u"T";
    const QString numero = layout::Le(comTipo ? p.numeroComTipo : p.numeroSemTipo, linha);

    Registro r;
    // The item index counts every line after the header, matched or not.
    r.id = IndiceDoItem();
    r.identificacao = layout::Le(p.numeroSemTipo, linha);
    if (atual_.tipo != u"T" && atual_.modalidade == u"30") {
        // A tracked title: the field holds the tracking code; the item comes from
        // the host's look-up by the title's modality ("0" when it finds none).
        // A database error ends the run (it is not an unknown title).
        db::Query q;
        q.SQLAdd(QStringLiteral("Select ") + Marcador() +
                 QStringLiteral(" id_titulo_pagar_modalidade from kovra_fin.titulo_pagar_modalidade "));
        q.SQLAdd(QStringLiteral(" where codigo_rastreamento = :codigo "));
        q.ParamByName(QStringLiteral("codigo")).SetAsString(numero);
        q.Open();
        if (!q.IsEmpty()) {
            atual_.idModalidade = q.FieldByName(QStringLiteral("id_titulo_pagar_modalidade")).Value();
            db::Query& localiza = form_->Q_LocalizaPagamento;
            localiza.Close();
            localiza.ParamByName(QStringLiteral("id_titulo_pagar_modalidade")).SetValue(atual_.idModalidade);
            localiza.Open();
            r.nossoNumero = localiza.IsEmpty()
                                ? QStringLiteral("0")
                                : Trim(localiza.FieldByName(QStringLiteral("SEQUENCIAL_ITEM_PAGAMENTO")).AsString());
            localiza.Close();
        } else {
            r.nossoNumero = QStringLiteral("0");
        }
    } else if (SoDigitos(numero)) {
        r.nossoNumero = numero;
    }  // a number with anything but digits matches nothing

    r.cgc = layout::Le(p.cgc, linha);
    r.fornecedor = layout::Le(p.fornecedor, linha);
    r.banco = layout::Le(p.banco, linha);
    r.agencia = layout::Le(p.agencia, linha);
    r.digitoAgencia = layout::Le(p.digitoAgencia, linha);
    r.contaCorrente = layout::Le(p.conta, linha);
    r.digitoContaCorrente = layout::Le(p.digitoConta, linha);

    // The display text is made of the values as the grid keeps them.
    Registro gravado = ContaComoNaGrade(r, form_);
    r.campoTotal = CampoTotalConta(gravado);

    r.valorDocumento = layout::Le(p.valorDocumento, linha);
    r.valorPagamento = layout::Le(p.valorPagamento, linha);
    r.dataVencimento = DiaMesAno(layout::Le(p.vencimento, linha));
    r.dataPagamento = DiaMesAno(layout::Le(p.dataPagamento, linha));
    for (const CampoLido& ocorrencia : p.ocorrencias)
        r.ocorrencias << layout::Le(ocorrencia, linha);
    r.tipo = comTipo ? atual_.tipo : QStringLiteral("X");
    r.tipoDocumento = layout::Le(p.tipoDocumento, linha);
    r.formaPagamento = atual_.modalidade;
    r.codigoBanco.clear();  // left empty by this layout
    return r;
}

Busca LeitorBradesco::Localiza(TF_Processar_Retorno& form, const Registro& r, qint64 sequencial)
{
    Busca b = LeitorRegistroUnico::Localiza(form, r, sequencial);
    if (b.estado == Busca::ForaDoLote)
        return b;
    // NUMERO_TITULO: the title number sent.
    b.item.sequencialTituloPagar = atual_.numeroTitulo.isEmpty() ? QVariant() : QVariant(atual_.numeroTitulo);
    if (atual_.tipo != u"T" && atual_.modalidade == u"30")
        b.item.idTituloPagarModalidade = atual_.idModalidade;
    return b;
}

Desfecho LeitorBradesco::Resultado(const Registro& r) const
{
    const QString data = Trim(r.dataPagamento);
    if (data.isEmpty() || data == u"00000000")
        return {};

    const bool hf = r.ocorrencias.contains(QStringLiteral("HF"));
    bool ok = false;
    if (modo_ != 1 || hf) {
        ok = Algum(r.ocorrencias, {"BW", "HF"});
    } else {
        ok = Algum(r.ocorrencias, {"BD", "HA"});
        if (!ok)
            agendamentoRejeitado_ = true;
    }
    if (!ok)
        return {QStringLiteral("REJEITADO"), QVariant(), QDate()};

    const QDate quando = DataRetorno(data);
    if (!quando.isValid())
        throw ConversionError(QStringLiteral("'") + data.left(2) + u'/' + data.mid(2, 2) + u'/' + data.mid(4) +
                              QStringLiteral("' não é uma data válida"));
    return {QStringLiteral("OK"), QVariant(), quando};
}

bool LeitorBradesco::HabilitaProcessa(const TF_Processar_Retorno& /*form*/) const
{
    // A scheduling confirmation in which everything was scheduled needs no action.
    return modo_ != 1 || agendamentoRejeitado_;
}

std::vector<leiautes::CampoLido> LeitorBradesco::Campos()
{
    const Posicoes& p = P();
    std::vector<CampoLido> c{
        p.modo,          p.processamento, p.cgc,           p.fornecedor,     p.banco,
        p.agencia,       p.digitoAgencia, p.conta,         p.digitoConta,    p.tipo,
        p.numeroComTipo, p.numeroSemTipo, p.vencimento,    p.valorDocumento, p.valorPagamento,
        p.tipoDocumento, p.modalidade,    p.dataPagamento,
    };
    c.insert(c.end(), std::begin(p.ocorrencias), std::end(p.ocorrencias));
    c.push_back(p.numeroTitulo);
    return c;
}

}  // namespace kovra::retorno
