// The host's return form: template grid, look-up and occurrence descriptions.
#include "retorno_host.h"

#include <QHash>

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

#include "kovrabank/layouts.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"

namespace kovra::hostdb {

namespace {

// The template row: one value of the column's type each (the dataset types its
// columns from what the statement returns); the run deletes it first.
const char* const kTemplate[][2] = {
    {"ID", "0"},
    {"SITUACAO", "' '"},
    {"CGC", "' '"},
    {"FORNECEDOR", "' '"},
    {"BANCO", "' '"},
    {"AGENCIA", "' '"},
    {"DIGITO_AGENCIA", "' '"},
    {"CONTA_CORRENTE", "' '"},
    {"DIGITO_CONTA_CORRENTE", "' '"},
    {"CAMPO_TOTAL", "' '"},
    {"NUMERO_PAGAMENTO", "' '"},
    {"VALOR_DOCUMENTO", "0.5"},
    {"VALOR_PAGAMENTO", "0.5"},
    {"TIPO_DOCUMENTO", "0"},
    {"FORMA_PAGAMENTO", "0"},
    {"DATA_VENCIMENTO", "TO_DATE('01/01/2000', 'DD/MM/YYYY')"},
    {"DATA_PAGAMENTO", "TO_DATE('01/01/2000', 'DD/MM/YYYY')"},
    {"IR1", "' '"},
    {"IR2", "' '"},
    {"IR3", "' '"},
    {"IR4", "' '"},
    {"IR5", "' '"},
    {"NUMERO_TITULO", "' '"},
    {"TIPO", "' '"},
    {"CODIGO_BANCO", "0"},
    {"ID_TITULO_PAGAR_MODALIDADE", "0"},
    {"PROCESSAR", "0"},
    {"AGENDAMENTO", "0"},
};

QJsonValue ValorJson(const db::Field& campo)
{
    const QVariant v = campo.Value();
    if (v.isNull())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate)
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return v.toDouble();
    default:
        return v.toString();
    }
}

QString DataTela(const QJsonValue& v)
{
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString Texto(const QJsonValue& v)
{
    if (v.isDouble())
        return QString::number(v.toDouble(), 'f', v.toDouble() == qint64(v.toDouble()) ? 0 : 2);
    return v.toString();
}

}  // namespace

QStringList ColunasRetorno()
{
    QStringList colunas;
    for (const auto& c : kTemplate)
        colunas << QString::fromLatin1(c[0]);
    return colunas;
}

void PreparaFormRetorno(TF_Processar_Retorno& form, const QString& arquivo)
{
    form.Edit2.Text = arquivo;
    form.Label8.Caption.clear();
    form.ModoAgendamento = 0;
    form.b_processa.Enabled = false;

    QStringList selecao;
    for (const auto& c : kTemplate)
        selecao << QString::fromLatin1(c[1]) + QLatin1Char(' ') + QString::fromLatin1(c[0]);
    form.Q_Retorno.Close();
    form.Q_Retorno.SQLClear();
    form.Q_Retorno.SQLAdd(QStringLiteral("SELECT ") + selecao.join(QStringLiteral(", ")));
    form.Q_Retorno.SQLAdd(QStringLiteral("  FROM DUAL"));
    form.Q_Retorno.CachedUpdates = true;
    form.Q_Retorno.Open();

    form.Q_LocalizaPagamento.Close();
    form.Q_LocalizaPagamento.SQLClear();
    form.Q_LocalizaPagamento.SQLAdd(QStringLiteral("SELECT SEQUENCIAL_ITEM_PAGAMENTO"));
    form.Q_LocalizaPagamento.SQLAdd(QStringLiteral("  FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO"));
    form.Q_LocalizaPagamento.SQLAdd(
        QStringLiteral(" WHERE ID_TITULO_PAGAR_MODALIDADE = :id_titulo_pagar_modalidade"));
}

QStringList DescricoesOcorrencias(const QSqlDatabase& db, const QVariant& codigoBanco, const QStringList& codigos)
{
    bool ok = false;
    const qint64 banco = StrToIntDef(codigoBanco.toString(), 0, &ok);
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT DESCRICAO FROM KOVRA_FIN.OCORRENCIA_RETORNO "
                                  "WHERE CODIGO_BANCO = ? AND DIGITO_BANCARIO = ?")))
        throw DatabaseError(QStringLiteral("Não foi possível ler as descrições das ocorrências."),
                            q.lastError().text());
    const auto descricao = [&](qint64 b, const QString& codigo) -> std::optional<QString> {
        q.bindValue(0, b);
        q.bindValue(1, codigo);
        if (!q.exec())
            throw DatabaseError(QStringLiteral("Não foi possível ler as descrições das ocorrências."),
                                q.lastError().text());
        if (q.next())
            return q.value(0).toString();
        return std::nullopt;
    };
    QStringList out;
    for (const QString& c : codigos) {
        const QString codigo = Trim(c);
        if (codigo.isEmpty())
            continue;
        std::optional<QString> d = ok ? descricao(banco, codigo) : std::nullopt;
        if (!d && banco != 0)
            d = descricao(0, codigo);
        out << d.value_or(QStringLiteral("Ocorrência não cadastrada"));
    }
    return out;
}

QVariant BancoDasOcorrencias(const QString& exportacao)
{
    const leiautes::Leiaute* l = leiautes::PorSufixo(exportacao);
    if (!l || l->bancoOcorrencias < 0)
        return {};
    return l->bancoOcorrencias;
}

QList<QJsonObject> LinhasRetorno(TF_Processar_Retorno& form, const QSqlDatabase& db, const QVariant& codigoBanco)
{
    QList<QJsonObject> linhas;
    PercorreLinhasRetorno(form, db, codigoBanco, [&](const QJsonObject& o) { linhas << o; });
    return linhas;
}

void PercorreLinhasRetorno(TF_Processar_Retorno& form, const QSqlDatabase& db, const QVariant& codigoBanco,
                           const std::function<void(const QJsonObject&)>& linha)
{
    db::Query& grade = form.Q_Retorno;
    if (!grade.Active())
        return;
    const int atual = grade.RecNo();
    const QStringList nomes = grade.FieldNames();
    QHash<QString, QStringList> descricoesLidas;
    for (grade.First(); !grade.Eof(); grade.Next()) {
        QJsonObject o;
        for (const QString& nome : nomes)
            o.insert(nome.toUpper(), ValorJson(grade.FieldByName(nome)));
        QStringList codigos;
        for (int i = 1; i <= 5; ++i)
            if (auto ir = grade.FindField(QStringLiteral("IR%1").arg(i)))
                codigos << Trim(ir->AsString());
        codigos.removeAll(QString());
        QVariant banco = codigoBanco;
        if (banco.isNull() && grade.FindField(QStringLiteral("CODIGO_BANCO")))
            banco = grade.FieldByName(QStringLiteral("CODIGO_BANCO")).Value();
        // The same few codes come back on thousands of rows: each set is read once.
        const QString chave = banco.toString() + QLatin1Char('|') + codigos.join(QLatin1Char('|'));
        auto lidas = descricoesLidas.constFind(chave);
        if (lidas == descricoesLidas.constEnd())
            lidas = descricoesLidas.insert(chave, DescricoesOcorrencias(db, banco, codigos));
        const QStringList& descricoes = lidas.value();
        QJsonArray ocorrencias;
        for (int i = 0; i < codigos.size(); ++i)
            ocorrencias.append(QJsonObject{{QStringLiteral("codigo"), codigos[i]},
                                           {QStringLiteral("descricao"), descricoes.value(i)}});
        o.insert(QStringLiteral("OCORRENCIAS"), ocorrencias);
        linha(o);
    }
    // Back to the row that was current.
    grade.First();
    for (int i = 1; i < atual && !grade.Eof(); ++i)
        grade.Next();
}

namespace {

QString TextoOcorrencias(const QJsonObject& l)
{
    QStringList ocorrencias;
    for (const QJsonValue& o : l.value(QStringLiteral("OCORRENCIAS")).toArray())
        ocorrencias << o.toObject().value(QStringLiteral("codigo")).toString() + QStringLiteral(" ") +
                           o.toObject().value(QStringLiteral("descricao")).toString();
    return ocorrencias.join(QStringLiteral("; "));
}

}  // namespace

QList<QPair<QString, QVariant>> CamposLinhaRetorno(const QJsonObject& linha)
{
    QList<QPair<QString, QVariant>> campos;
    for (const QString& coluna : ColunasRetorno())
        if (linha.contains(coluna))
            campos.append({coluna, linha.value(coluna).toVariant()});
    campos.append({QStringLiteral("OCORRENCIAS"), TextoOcorrencias(linha)});
    return campos;
}

QString TextoLinhaRetorno(const QJsonObject& l)
{
    QStringList partes;
    partes << Texto(l.value(QStringLiteral("ID")));
    const QString situacao = l.value(QStringLiteral("SITUACAO")).toString();
    partes << (situacao.isEmpty() ? QStringLiteral("(sem situação)") : situacao) +
                  (l.value(QStringLiteral("AGENDAMENTO")).toInt() == 1 ? QStringLiteral(" (agendado)") : QString());
    partes << QStringLiteral("item ") + l.value(QStringLiteral("NUMERO_PAGAMENTO")).toString();
    partes << QStringLiteral("título ") + l.value(QStringLiteral("NUMERO_TITULO")).toString();
    partes << l.value(QStringLiteral("CAMPO_TOTAL")).toString();
    partes << QStringLiteral("R$ ") +
                  FormatFloat(QStringLiteral("###,###,##0.00"), l.value(QStringLiteral("VALOR_PAGAMENTO")).toDouble());
    partes << QStringLiteral("venc. ") + DataTela(l.value(QStringLiteral("DATA_VENCIMENTO")));
    partes << QStringLiteral("pag. ") + DataTela(l.value(QStringLiteral("DATA_PAGAMENTO")));
    partes << TextoOcorrencias(l);
    return partes.join(QStringLiteral(" | "));
}

}  // namespace kovra::hostdb
