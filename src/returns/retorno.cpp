// The return run shared by every bank reader.
#include "retorno.h"

#include <QWidget>

#include "kovrabank/bankfile.h"
#include "kovrabank/db.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"

namespace kovra::retorno {

namespace {

// The value in the type the host gave the column: the grid is the host's, and a
// host may declare BANCO as text or as a number. Empty texts are Null, as an
// empty string field is in the host.
QVariant NoTipoDaColuna(const QVariant& valor, db::FieldType tipo)
{
    if (valor.isNull())
        return {};
    const bool texto = valor.typeId() == QMetaType::QString;
    if (texto && valor.toString().isEmpty())
        return {};
    switch (tipo) {
    case db::FieldType::Integer:
        if (texto) {
            bool ok = false;
            const qint64 n = StrToIntDef(valor.toString(), 0, &ok);
            return ok ? QVariant(n) : QVariant();
        }
        return valor.toLongLong();
    case db::FieldType::Float:
        if (texto) {
            bool ok = false;
            const double n = StrToFloatDef(valor.toString(), 0, &ok);
            return ok ? QVariant(n) : QVariant();
        }
        return valor.toDouble();
    case db::FieldType::Date:
        return valor.toDate();
    case db::FieldType::DateTime:
        return valor.typeId() == QMetaType::QDate ? QVariant(valor.toDate().startOfDay()) : valor;
    case db::FieldType::String:
        if (valor.typeId() == QMetaType::QDate || valor.typeId() == QMetaType::QDateTime)
            return valor;
        return valor.toString();
    default:
        return valor;
    }
}

void Grava(db::Query& grade, const QString& coluna, const QVariant& valor)
{
    const db::Field campo = grade.FieldByName(coluna);
    campo.SetValue(NoTipoDaColuna(valor, campo.DataType()));
}

void EsvaziaGrade(db::Query& grade)
{
    grade.Close();
    grade.Open();
    // The template row of the host (and anything a host left there).
    while (!grade.IsEmpty()) {
        grade.First();
        grade.Delete();
    }
}

QStringList LeArquivo(const QString& caminho)
{
    if (Trim(caminho).isEmpty())
        throw Error(QStringLiteral("Informe o arquivo de retorno."));
    try {
        return LeitorTexto::LeLinhas(caminho);
    } catch (const Error& e) {
        throw Error(QStringLiteral("Não foi possível abrir o arquivo de retorno ") + caminho + QLatin1Char('.'),
                    e.Detail());
    }
}

// The row of one matched record, converted before the grid is touched so that a
// conversion error never leaves a half-filled row behind.
struct Linha {
    QList<QPair<QString, QVariant>> colunas;
    void Add(const QString& coluna, const QVariant& valor) { colunas.append({coluna, valor}); }
};

Linha MontaLinha(qint64 id, const Registro& r, const QString& numeroPagamento, const Item& item,
                 const Desfecho& desfecho)
{
    const double valorDocumento = ValorRetorno(r.valorDocumento);
    const double valorPagamento = ValorRetorno(r.valorPagamento);
    const QDate vencimento = DataRetorno(r.dataVencimento);

    Linha l;
    l.Add(QStringLiteral("ID"), id);
    l.Add(QStringLiteral("SITUACAO"), desfecho.situacao);
    l.Add(QStringLiteral("CGC"), r.cgc);
    l.Add(QStringLiteral("FORNECEDOR"), r.fornecedor);
    l.Add(QStringLiteral("BANCO"), r.banco);
    l.Add(QStringLiteral("AGENCIA"), r.agencia);
    l.Add(QStringLiteral("DIGITO_AGENCIA"), r.digitoAgencia);
    l.Add(QStringLiteral("CONTA_CORRENTE"), r.contaCorrente);
    l.Add(QStringLiteral("DIGITO_CONTA_CORRENTE"), r.digitoContaCorrente);
    l.Add(QStringLiteral("CAMPO_TOTAL"), r.campoTotal);
    l.Add(QStringLiteral("NUMERO_PAGAMENTO"), numeroPagamento);
    l.Add(QStringLiteral("VALOR_DOCUMENTO"), valorDocumento);
    l.Add(QStringLiteral("VALOR_PAGAMENTO"), valorPagamento);
    l.Add(QStringLiteral("TIPO_DOCUMENTO"), r.tipoDocumento);
    l.Add(QStringLiteral("FORMA_PAGAMENTO"), r.formaPagamento);
    l.Add(QStringLiteral("DATA_VENCIMENTO"), vencimento.isValid() ? QVariant(vencimento) : QVariant());
    l.Add(QStringLiteral("DATA_PAGAMENTO"),
          desfecho.dataPagamento.isValid() ? QVariant(desfecho.dataPagamento) : QVariant());
    for (int i = 0; i < 5; ++i)
        l.Add(QStringLiteral("IR%1").arg(i + 1), r.ocorrencias.value(i));
    l.Add(QStringLiteral("NUMERO_TITULO"),
          item.sequencialTituloPagar.isNull() ? QVariant() : QVariant(item.sequencialTituloPagar.toString()));
    l.Add(QStringLiteral("TIPO"), r.tipo);
    l.Add(QStringLiteral("CODIGO_BANCO"), r.codigoBanco);
    l.Add(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), item.idTituloPagarModalidade);
    if (!r.processar.isNull())
        l.Add(QStringLiteral("PROCESSAR"), r.processar);
    l.Add(QStringLiteral("AGENDAMENTO"), desfecho.agendamento);
    return l;
}

}  // namespace

// --- conversions ---------------------------------------------------------------

QDate DataRetorno(const QString& ddmmaaaa)
{
    const QString t = Trim(ddmmaaaa);
    if (t.size() != 8)
        return {};
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return {};
    // The file's DDMMYYYY read as the text DD/MM/YYYY.
    const QString texto = Copy(t, 1, 2) + QLatin1Char('/') + Copy(t, 3, 2) + QLatin1Char('/') + Copy(t, 5, 4);
    const QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    return data.isValid() ? data : QDate();
}

double ValorRetorno(const QString& centavos)
{
    return double(StrToInt(centavos)) / 100.0;
}

QString CampoTotalConta(const Registro& r)
{
    return r.banco + QLatin1Char('/') + r.agencia + QLatin1Char('-') + r.digitoAgencia + QLatin1Char('/') +
           r.contaCorrente + QLatin1Char('-') + r.digitoContaCorrente;
}

// --- the reader's defaults -------------------------------------------------------

void LeitorRetorno::DefineModo(TF_Processar_Retorno& form, const QStringList& /*linhas*/)
{
    form.ModoAgendamento = 0;
    form.Label8.Caption = QStringLiteral("Confirmação de Pagamentos");
}

QString LeitorRetorno::SqlLocalizaItem() const
{
    return QStringLiteral("Select ") + Marcador() +
           QStringLiteral(" rownum, sequencial_titulo_pagar, id_titulo_pagar_modalidade from "
                          "kovra_fin.item_pagamento_eletronico ") +
           QStringLiteral(" where sequencial_item_pagamento = :sequencial ") +
           QStringLiteral("   and (retorno <> 'O' or retorno is null) ");
}

std::optional<Item> LeitorRetorno::Localiza(TF_Processar_Retorno& /*form*/, qint64 sequencial)
{
    db::Query q;
    q.SQLAdd(SqlLocalizaItem());
    q.ParamByName(QStringLiteral("sequencial")).SetAsInteger(sequencial);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    Item item;
    item.sequencialTituloPagar = q.FieldByName(QStringLiteral("sequencial_titulo_pagar")).Value();
    if (auto id = q.FindField(QStringLiteral("id_titulo_pagar_modalidade")))
        item.idTituloPagarModalidade = id->Value();
    return item;
}

// --- the run -----------------------------------------------------------------------

void ExecutaRetorno(TF_Processar_Retorno& form, LeitorRetorno& leitor)
{
    // Only a finished run enables processing: a run that stops halfway must not
    // leave the button of an earlier run armed over a partial grid.
    form.b_processa.Enabled = false;

    db::Query& grade = form.Q_Retorno;
    EsvaziaGrade(grade);

    const QStringList linhas = LeArquivo(form.Edit2.Text);
    const int n = int(linhas.size());
    if (form.Window)
        form.Window->update();

    leitor.DefineModo(form, linhas);

    // Header and trailer lines are not details: at most N - 2 details are examined.
    const int limite = n - 2;
    int examinados = 0;
    int id = 0;
    for (const QString& linha : linhas) {
        if (examinados >= limite)
            break;
        leitor.Observa(linha);
        if (!leitor.Detalhe(linha))
            continue;
        ++examinados;

        const Registro r = leitor.Le(linha);
        const QString numeroPagamento = SomenteNumeros(r.nossoNumero);
        bool numero = false;
        const qint64 sequencial = StrToIntDef(numeroPagamento, 0, &numero);
        if (!numero || !leitor.ItemDaTabela(r))
            continue;

        std::optional<Item> item;
        try {
            item = leitor.Localiza(form, sequencial);
        } catch (const DatabaseError&) {
            continue;  // the record is skipped, as an unknown item is
        }
        if (!item)
            continue;

        const Linha valores = MontaLinha(r.id.value_or(id + 1), r, numeroPagamento, *item, leitor.Resultado(r));
        grade.Append();
        try {
            for (const auto& [coluna, valor] : valores.colunas)
                Grava(grade, coluna, valor);
            grade.Post();
        } catch (...) {
            grade.Cancel();
            throw;
        }
        ++id;
    }

    grade.First();
    form.b_processa.Enabled = leitor.HabilitaProcessa(form);
}

}  // namespace kovra::retorno
