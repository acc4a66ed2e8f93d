// Bradesco PagFor return reader.
#include "layouts/pagfor/reader.h"

#include <algorithm>

#include "kovrabank/db.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "kovrabank/ui.h"

namespace kovra::retorno {

namespace {

// 1-based position and width of a field, read trimmed.
struct Campo {
    int inicio;
    int tamanho;
    QString Le(const QString& linha) const { return Trim(Copy(linha, inicio, tamanho)); }
};

// Header.
const Campo kModo{68, 1};
const Campo kProcessamento{106, 1};  // "0": a remittance
// Item.
const Campo kCgc{3, 15};
const Campo kFornecedor{18, 30};
const Campo kBanco{96, 3};
const Campo kAgencia{99, 5};
const Campo kDigitoAgencia{104, 1};
const Campo kConta{105, 13};
const Campo kDigitoConta{118, 2};
const int kTipo = 120;
const Campo kNumeroComTipo{121, 15};  // kinds "D" and "T"
const Campo kNumeroSemTipo{120, 16};  // any other kind
const Campo kVencimento{166, 8};
const Campo kValorDocumento{195, 10};
const Campo kValorPagamento{205, 15};
const Campo kTipoDocumento{250, 2};
const Campo kModalidade{264, 2};
const Campo kDataPagamento{266, 8};
const int kPrimeiraOcorrencia = 279;
const Campo kNumeroTitulo{416, 35};

// The file's YYYYMMDD as the DDMMYYYY the run converts; anything else unchanged.
QString DiaMesAno(const QString& aaaammdd)
{
    if (aaaammdd.size() != 8)
        return aaaammdd;
    return aaaammdd.mid(6, 2) + aaaammdd.mid(4, 2) + aaaammdd.left(4);
}

bool SoDigitos(const QString& t)
{
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool Algum(const QStringList& codigos, std::initializer_list<const char*> procurados)
{
    for (const char* p : procurados)
        if (codigos.contains(QLatin1String(p)))
            return true;
    return false;
}

}  // namespace

void LeitorBradesco::DefineModo(TF_Processar_Retorno& form, const QStringList& linhas)
{
    form_ = &form;
    linha_ = 0;
    atual_ = {};
    agendamentoRejeitado_ = false;

    const QString header = linhas.value(0);
    if (kProcessamento.Le(header) == u"0") {
        ui::Current().Message(QStringLiteral("Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"),
                              ui::Icon::Warning);
        throw Abort();
    }
    modo_ = int(StrToInt(Copy(header, kModo.inicio, kModo.tamanho)));
    form.ModoAgendamento = modo_;
    form.Label8.Caption =
        modo_ == 1 ? QStringLiteral("Confirmação de Agendamento") : QStringLiteral("Confirmação de Pagamentos");
}

void LeitorBradesco::Observa(const QString& /*linha*/)
{
    ++linha_;
}

bool LeitorBradesco::Detalhe(const QString& /*linha*/) const
{
    return linha_ > 1;
}

Registro LeitorBradesco::Le(const QString& linha) const
{
    atual_ = {};
    atual_.tipo = Copy(linha, kTipo, 1);
    atual_.modalidade = kModalidade.Le(linha);
    atual_.numeroTitulo = kNumeroTitulo.Le(linha);
    const bool comTipo = atual_.tipo == u"D" || atual_.tipo == u"T";
    const QString numero = (comTipo ? kNumeroComTipo : kNumeroSemTipo).Le(linha);

    Registro r;
    // The item index counts every line after the header, matched or not.
    r.id = linha_ - 1;
    if (atual_.tipo != u"T" && atual_.modalidade == u"30") {
        // A tracked title: the field holds the tracking code; the item comes from
        // the host's look-up by the title's modality ("0" when it finds none).
        try {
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
            }
        } catch (const Error&) {
            atual_.idModalidade = QVariant();
            r.nossoNumero.clear();  // skipped, as a line that matches nothing
        }
    } else if (SoDigitos(numero)) {
        r.nossoNumero = numero;
    }  // a number with anything but digits matches nothing

    r.cgc = kCgc.Le(linha);
    r.fornecedor = kFornecedor.Le(linha);
    r.banco = kBanco.Le(linha);
    r.agencia = kAgencia.Le(linha);
    r.digitoAgencia = kDigitoAgencia.Le(linha);
    r.contaCorrente = kConta.Le(linha);
    r.digitoContaCorrente = kDigitoConta.Le(linha);

    // The display text is made of the values as the grid keeps them: a column the
    // host declares numeric loses its leading zeros.
    const auto comoGravado = [this](const char* coluna, const QString& texto) {
        const std::optional<db::Field> campo =
            form_ ? form_->Q_Retorno.FindField(QLatin1String(coluna)) : std::optional<db::Field>();
        if (!campo || (campo->DataType() != db::FieldType::Integer && campo->DataType() != db::FieldType::Float))
            return texto;
        bool ok = false;
        const qint64 n = StrToIntDef(texto, 0, &ok);
        return ok ? QString::number(n) : QString();
    };
    Registro gravado = r;
    gravado.banco = comoGravado("BANCO", r.banco);
    gravado.agencia = comoGravado("AGENCIA", r.agencia);
    gravado.digitoAgencia = comoGravado("DIGITO_AGENCIA", r.digitoAgencia);
    gravado.contaCorrente = comoGravado("CONTA_CORRENTE", r.contaCorrente);
    gravado.digitoContaCorrente = comoGravado("DIGITO_CONTA_CORRENTE", r.digitoContaCorrente);
    r.campoTotal = CampoTotalConta(gravado);

    r.valorDocumento = kValorDocumento.Le(linha);
    r.valorPagamento = kValorPagamento.Le(linha);
    r.dataVencimento = DiaMesAno(kVencimento.Le(linha));
    r.dataPagamento = DiaMesAno(kDataPagamento.Le(linha));
    for (int i = 0; i < 5; ++i)
        r.ocorrencias << Trim(Copy(linha, kPrimeiraOcorrencia + 2 * i, 2));
    r.tipo = comTipo ? atual_.tipo : QStringLiteral("X");
    r.tipoDocumento = kTipoDocumento.Le(linha);
    r.formaPagamento = atual_.modalidade;
    r.codigoBanco.clear();  // left empty by this layout
    return r;
}

std::optional<Item> LeitorBradesco::Localiza(TF_Processar_Retorno& /*form*/, qint64 sequencial)
{
    Item item;
    if (!atual_.numeroTitulo.isEmpty())
        item.sequencialTituloPagar = atual_.numeroTitulo;  // NUMERO_TITULO: the title number sent

    if (atual_.tipo != u"T" && atual_.modalidade == u"30") {
        if (atual_.idModalidade.isNull())
            return std::nullopt;
        // The tracking code finds the title whatever its item's state; an item
        // whose return was already recorded as paid must not be listed again.
        if (sequencial != 0) {
            db::Query q;
            q.SQLAdd(QStringLiteral("Select ") + Marcador() +
                     QStringLiteral(" retorno from kovra_fin.item_pagamento_eletronico "));
            q.SQLAdd(QStringLiteral(" where sequencial_item_pagamento = :sequencial "));
            q.ParamByName(QStringLiteral("sequencial")).SetAsInteger(sequencial);
            q.Open();
            if (!q.IsEmpty() && Trim(q.FieldByName(QStringLiteral("retorno")).AsString()) == u"O")
                return std::nullopt;
        }
        item.idTituloPagarModalidade = atual_.idModalidade;
        return item;
    }

    db::Query q;
    if (atual_.tipo == u"T") {
        q.SQLAdd(QStringLiteral("Select ") + Marcador() +
                 QStringLiteral(" id_item_pagamento_transf from kovra_fin.item_pagamento_transferencia "));
        q.SQLAdd(QStringLiteral(" where id_item_pagamento_transf = :sequencial "));
    } else {
        q.SQLAdd(QStringLiteral("Select ") + Marcador() +
                 QStringLiteral(" id_titulo_pagar_modalidade from kovra_fin.item_pagamento_eletronico "));
        q.SQLAdd(QStringLiteral(" where sequencial_item_pagamento = :sequencial "));
    }
    q.SQLAdd(QStringLiteral("   and (retorno <> 'O' or retorno is null) "));
    q.ParamByName(QStringLiteral("sequencial")).SetAsInteger(sequencial);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    item.idTituloPagarModalidade =
        atual_.tipo == u"T" ? QVariant(0) : q.FieldByName(QStringLiteral("id_titulo_pagar_modalidade")).Value();
    return item;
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
    return {};
}

}  // namespace kovra::retorno
