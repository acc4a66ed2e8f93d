// The host side of a remittance: the send-payments form's datasets and the batch
// import.
#include "remessa_host.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "hostdb.h"
#include "kovrabank/layouts.h"
#include "remessa_itens.h"
#include "kovrabank/db.h"
#include "kovrabank/error.h"
#include "remessa_tabelas.h"

namespace kovra::hostdb {

namespace {

// --- the item SQL --------------------------------------------------------------------

const QString kVazio = QStringLiteral("NULL");

// The standard columns: those the layouts read as the tables have them.
std::vector<ColunaItem> colunasItens()
{
    // Each entry is the alias, the expression for title rows (tables I, T, F, M, TIPO 'D') and the
    // expression for transfer rows (table X, TIPO 'T'). kVazio writes a NULL literal where a
    // transfer row has no counterpart.
    std::vector<ColunaItem> c{
        {"TIPO", "'D'", "'T'"},
        {"SEQUENCIAL_ITEM_PAGAMENTO", "I.SEQUENCIAL_ITEM_PAGAMENTO", "X.ID_ITEM_PAGAMENTO_TRANSF"},
        {"SEQUENCIAL_PAGAMENTO", "I.SEQUENCIAL_PAGAMENTO", "X.SEQUENCIAL_PAGAMENTO"},
        {"SEQUENCIAL_TITULO_PAGAR", "I.SEQUENCIAL_TITULO_PAGAR", "0"},
        {"ID_TITULO_PAGAR_MODALIDADE", "I.ID_TITULO_PAGAR_MODALIDADE", kVazio},
        {"CODIGO_FORNECEDOR", "T.CODIGO_FORNECEDOR", kVazio},
        {"CGC_FORNECEDOR", "F.CGC", "X.CNPJ_FAVORECIDO"},
        {"TIPO_PESSOA", "F.TIPO_PESSOA", "X.TIPO_PESSOA_FAVORECIDO"},
        {"RAZAO_SOCIAL_FORNECEDOR", "F.RAZAO_SOCIAL", "X.RAZAO_SOCIAL_FAVORECIDO"},
        {"ENDERECO_FORNECEDOR", "F.ENDERECO", kVazio},
        {"BAIRRO_FORNECEDOR", "F.BAIRRO", kVazio},
        {"CIDADE_FORNECEDOR", "F.CIDADE", kVazio},
        {"UF_FORNECEDOR", "F.UF", kVazio},
        {"CEP_FORNECEDOR", "F.CEP", kVazio},
        {"EMAIL_FORNECEDOR", "F.EMAIL", kVazio},
        {"FONE_FORNECEDOR", "F.FONE", kVazio},
        {"MODALIDADE_PAGAMENTO", "M.MODALIDADE_PAGAMENTO", "X.MODALIDADE_PAGAMENTO"},
        {"FINALIDADE_DOC", "M.FINALIDADE_DOC", "X.FINALIDADE_DOC"},
        {"COMP_TIPO_SERVICO", "M.COMP_TIPO_SERVICO", "X.COMP_TIPO_SERVICO"},
        {"CODIGO_COMPENSACAO", "M.CODIGO_COMPENSACAO", "X.CODIGO_COMPENSACAO"},
        {"TIPO_CONTA", "M.TIPO_CONTA", "X.TIPO_CONTA_DESTINO"},
        {"TIPO_CONTA_TITULO_PAGAR", "M.TIPO_CONTA_TITULO_PAGAR", "X.TIPO_CONTA_DESTINO"},
        {"CODIGO_BANCO_FORNECEDOR", "M.CODIGO_BANCO_FORNECEDOR", "X.CODIGO_BANCO_DESTINO"},
        {"CODIGO_AGENCIA_FORNECEDOR", "M.CODIGO_AGENCIA_FORNECEDOR", "X.CODIGO_AGENCIA_DESTINO"},
        {"DIGITO_AGENCIA_FORNECEDOR", "M.DIGITO_AGENCIA_FORNECEDOR", "X.DIGITO_AGENCIA_DESTINO"},
        {"CONTA_CORRENTE", "M.CONTA_CORRENTE", "X.CONTA_CORRENTE_DESTINO"},
        {"DIGITO_CONTA_CORRENTE", "M.DIGITO_CONTA_CORRENTE", "X.DIGITO_CONTA_DESTINO"},
        {"CODIGO_ISPB", "M.CODIGO_ISPB", "X.CODIGO_ISPB"},
        // The payee is the supplier unless the title names another one.
        {"RAZAO_SOCIAL_FAVORECIDO", "NVL(M.RAZAO_SOCIAL_FAVORECIDO, F.RAZAO_SOCIAL)", "X.RAZAO_SOCIAL_FAVORECIDO"},
        {"TIPO_PESSOA_FAVORECIDO", "NVL(M.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA)", "X.TIPO_PESSOA_FAVORECIDO"},
        {"CNPJ_FAVORECIDO", "NVL(M.CNPJ_FAVORECIDO, F.CGC)", "X.CNPJ_FAVORECIDO"},
        {"VALOR_BRUTO", "I.VALOR", "X.VALOR"},
        {"RETORNO", "I.RETORNO", "X.RETORNO"},
        // Dates the layouts read as text.
        {"DATA_VENCIMENTO_SEM_FORMATO", "TO_CHAR(T.DATA_VENCIMENTO, 'DDMMYYYY')",
         "TO_CHAR(:DATA_PAGAMENTO, 'DDMMYYYY')"},
        {"DATA_VENCIMENTO_BOLETO", "TO_CHAR(M.DATA_VENCIMENTO_BOLETO, 'DDMMYYYY')", kVazio},
        {"DATA_PAGAMENTO_BOLETO", "TO_CHAR(:DATA_PAGAMENTO, 'DDMMYYYY')", "TO_CHAR(:DATA_PAGAMENTO, 'DDMMYYYY')"},
        // The batch's totals, on every row.
        ColunaValorTotal(),
        ColunaQtdPagamentos(),
    };

    // Every other column of the title and of its modality, by its own name.
    QSet<QString> usados;
    // The fixed aliases are reserved first, so a table column with the same name is not added a
    // second time.
    for (const ColunaItem& col : c)
        usados << col.alias;
    // Appends each column of the named table whose name is not yet used. On title rows it is read
    // through the given alias; on transfer rows it is NULL.
    auto acrescenta = [&](const char* tabela, const QString& apelido) {
        for (const remessa::Coluna& col : remessa::TabelaPorNome(QLatin1String(tabela)).colunas) {
            const QString nome = QLatin1String(col.nome);
            if (usados.contains(nome))
                continue;
            usados << nome;
            c.push_back({nome, apelido + QLatin1Char('.') + nome, kVazio});
        }
    };
    // Title columns are added before modality columns, so when both tables have a column with the
    // same name, the title's version is the one selected.
    acrescenta("KOVRA_FIN.TITULO_PAGAR", QStringLiteral("T"));
    acrescenta("KOVRA_FIN.TITULO_PAGAR_MODALIDADE", QStringLiteral("M"));
    return c;
}

}  // namespace

// banco selects a layout by suffix. A layout that supplies colunasItens gets item SQL built from
// its own list; an unknown suffix or a layout without one gets the standard columns.
QString SqlArquivo(const QString& banco)
{
    // Layouts that read other columns, or the same in other forms, have their own.
    const leiautes::Leiaute* l = leiautes::PorSufixo(banco);
    if (l && l->colunasItens)
        return SqlItens(l->colunasItens());
    return SqlItens(colunasItens());
}

QString SqlPagamento()
{
    // DATA_PAGAMENTO_ARQUIVO is the payment date as YYYYMMDD text. leLote accepts this name back
    // in an imported "pagamento" object without reading it.
    return QStringLiteral(
        "SELECT V.*, TO_CHAR(V.DATA_PAGAMENTO, 'YYYYMMDD') AS DATA_PAGAMENTO_ARQUIVO\n"
        "  FROM KOVRA_FIN.V_PAGAMENTO_ELETRONICO V\n"
        " WHERE V.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO");
}

QString SqlParametro()
{
    // The LEFT JOIN keeps the parameter row when the account's bank is not in BANCO; the bank
    // columns are then null.
    return QStringLiteral(
        "SELECT R.*, C.CODIGO_BANCO, C.CODIGO_AGENCIA, C.DIGITO_AGENCIA, C.NUMERO_CONTA, C.DIGITO_CONTA,\n"
        "       B.NOME_BANCO AS BANCO, B.LEIAUTE_PAGFOR, B.VERSAO_LEIAUTE_ARQUIVO_PAGFOR,\n"
        "       B.DENSIDADE_GRAVACAO_PAGFOR\n"
        "  FROM KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO R\n"
        "  JOIN KOVRA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE\n"
        "  LEFT JOIN KOVRA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO\n"
        " WHERE R.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE");
}

// The last two characters of each file name are cast to an integer. For example, files of that
// date ending in 03 and 07 give REMESSA 8.
QString SqlRemessa()
{
    // One more than the largest number ending a file name of that payment date;
    // 0 when no batch of that date has a file yet.
    return QStringLiteral(
        "SELECT NVL(MAX(CAST(SUBSTR(NOME_ARQUIVO, LENGTH(NOME_ARQUIVO) - 1, 2) AS INTEGER)) + 1, 0) AS REMESSA\n"
        "  FROM KOVRA_FIN.PAGAMENTO_ELETRONICO\n"
        " WHERE TRUNC(DATA_PAGAMENTO) = TRUNC(:data)\n"
        "   AND NOME_ARQUIVO IS NOT NULL");
}

// Numbers each distinct pair of modality and FINALIDADE_DOC found among the batch's title items
// and transfers, sorted by modality and then by purpose. UNION ALL duplicates collapse under
// DISTINCT, and rows with a blank purpose form no lot. For example, three distinct pairs give
// NUMERO_LOTE 1, 2 and 3, each with QTDE_LOTES 3.
QString SqlLote()
{
    return QStringLiteral(
        "SELECT ROWNUM AS NUMERO_LOTE, L.FINALIDADE_DOC, L.MODALIDADE_PAGAMENTO,\n"
        "       COUNT(*) OVER () AS QTDE_LOTES\n"
        "  FROM (SELECT DISTINCT P.FINALIDADE_DOC, P.MODALIDADE_PAGAMENTO\n"
        "          FROM (SELECT M.FINALIDADE_DOC, M.MODALIDADE_PAGAMENTO\n"
        "                  FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO I\n"
        "                  JOIN KOVRA_FIN.TITULO_PAGAR_MODALIDADE M\n"
        "                    ON M.ID_TITULO_PAGAR_MODALIDADE = I.ID_TITULO_PAGAR_MODALIDADE\n"
        "                 WHERE I.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO\n"
        "                UNION ALL\n"
        "                SELECT X.FINALIDADE_DOC, X.MODALIDADE_PAGAMENTO\n"
        "                  FROM KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA X\n"
        "                 WHERE X.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO) P\n"
        "         WHERE LENGTH(TRIM(P.FINALIDADE_DOC)) > 0\n"
        "         ORDER BY P.MODALIDADE_PAGAMENTO, P.FINALIDADE_DOC) L");
}

// Opens the form's datasets in dependency order. The batch row comes first because its account and
// payment date are the parameters of Q_Parametro, Q_Arquivo and Q_Remessa.
void PreparaFormRemessa(TF_Enviar_Pagamento_Banco& form, const QString& banco, qint64 sequencialPagamento)
{
    form.Q_Pagamento.Close();
    form.Q_Pagamento.SetSQL(SqlPagamento());
    form.Q_Pagamento.ParamByName(QStringLiteral("SEQUENCIAL_PAGAMENTO")).SetAsInteger(sequencialPagamento);
    form.Q_Pagamento.Open();
    // A batch that does not exist stops the call here, before any other dataset is reset.
    if (form.Q_Pagamento.IsEmpty())
        throw Error(QStringLiteral("Pagamento eletrônico %1 não encontrado.").arg(sequencialPagamento));
    const QVariant conta = form.Q_Pagamento.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).Value();
    const QVariant data = form.Q_Pagamento.FieldByName(QStringLiteral("DATA_PAGAMENTO")).Value();

    form.Q_Parametro.Close();
    form.Q_Parametro.SetSQL(SqlParametro());
    form.Q_Parametro.ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetValue(conta);
    form.Q_Parametro.Open();

    form.sSQLArquivo = SqlArquivo(banco);
    form.Q_Arquivo.Close();
    form.Q_Arquivo.SetSQL(form.sSQLArquivo);
    form.Q_Arquivo.ParamByName(QStringLiteral("SEQUENCIAL_PAGAMENTO")).SetAsInteger(sequencialPagamento);
    form.Q_Arquivo.ParamByName(QStringLiteral("DATA_PAGAMENTO")).SetValue(data);
    // Not opened here: the run reads the items itself as it starts (a screen of
    // the ERP opens it to show them; this host has none to show).

    form.Q_Remessa.Close();
    form.Q_Remessa.SetSQL(SqlRemessa());
    form.Q_Remessa.ParamByName(QStringLiteral("data")).SetValue(data);
    // Q_Remessa is filtered only by payment date, so it counts the files of every batch of that
    // day.
    form.Q_Remessa.Open();

    form.Q_Lote.Close();
    form.Q_Lote.SetSQL(SqlLote());
    form.Q_Lote.ParamByName(QStringLiteral("SEQUENCIAL_PAGAMENTO")).SetAsInteger(sequencialPagamento);
    form.Q_Lote.Open();
}

// Deletes every row of the log table, with no filter by batch.
void LimpaLogRemessa(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DELETE FROM KOVRA_FIN.LOG_REMESSA_PAGFOR")))
        throw DatabaseError(QStringLiteral("Não foi possível limpar o log da remessa."), q.lastError().text());
}



// --- the batch import ------------------------------------------------------------------

namespace {

using remessa::Coluna;
using remessa::Tabela;
using remessa::Tipo;

// A JSON object with its keys in upper case, and where it came from (for messages).
struct Fonte {
    QString onde;  // "pagamento", "parametro", "item 3"
    // Chooses the wording of local(): "no item 3" for an item, or the quoted object name for
    // "pagamento" and "parametro".
    bool item = false;
    // Keys are trimmed and upper-cased, so lookups ignore the case the file uses.
    QMap<QString, QJsonValue> campos;
    QMap<QString, QString> nomes;  // the keys as the file writes them
    // Every name some column is read from, found or not: what is left over in
    // `campos` is a name nobody reads (a typo would lose its value silently).
    mutable QSet<QString> conhecidos;

    // The argument is upper-cased too, so tem("codigo_banco") and tem("CODIGO_BANCO") give the
    // same answer.
    bool tem(const QString& campo) const { return campos.contains(campo.toUpper()); }
    QJsonValue valor(const QString& campo) const { return campos.value(campo.toUpper()); }
    // "no item 3", "em "pagamento"": where, in a message.
    QString local() const
    {
        return item ? QStringLiteral("no ") + onde : QStringLiteral("em \"") + onde + QLatin1Char('"');
    }
};

// The reading checks report through this function, prefixing "Lote inválido: " to the text.
// Database conflicts throw Error directly instead.
[[noreturn]] void falha(const QString& texto)
{
    throw Error(QStringLiteral("Lote inválido: ") + texto);
}

// Keys are trimmed and upper-cased. Two keys that differ only in case or surrounding spaces are
// refused, rather than letting one of them silently win.
Fonte fonteDe(const QJsonObject& obj, const QString& onde, bool item)
{
    Fonte f;
    f.onde = onde;
    f.item = item;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QString nome = it.key().trimmed();
        const QString chave = nome.toUpper();
        // Names differ only in case: two of them would leave one value unread.
        if (f.campos.contains(chave))
            falha(QStringLiteral("%1, os campos %2 e %3 são o mesmo campo.").arg(f.local(), f.nomes.value(chave), nome));
        f.campos.insert(chave, it.value());
        f.nomes.insert(chave, nome);
    }
    return f;
}

// Formats a value for messages: a string is shown as is, and anything else as compact JSON, by
// wrapping it in an array and cutting off the brackets. For example, true gives true and {"a":1}
// gives {"a":1}.
QString mostra(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    QJsonArray a{v};
    QString t = QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    return t.mid(1, t.size() - 2);
}

// Null, absent and blank-string values give a null QVariant, which is treated as a missing value.
// Booleans give 1 and 0.
QVariant numeroDe(const QJsonValue& v, const Fonte& f, const QString& campo)
{
    if (v.isNull() || v.isUndefined())
        return {};
    if (v.isBool())
        return qint64(v.toBool() ? 1 : 0);
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        QString t = v.toString().trimmed();
        if (t.isEmpty())
            return {};
        // A comma counts as the decimal point only when the text has no dot. "1,5" reads as 1.5,
        // while "1.234,5" keeps its comma and fails the pattern below.
        if (!t.contains(QLatin1Char('.')))
            t.replace(QLatin1Char(','), QLatin1Char('.'));
        static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
        if (!numero.match(t).hasMatch())
            falha(QStringLiteral("%1, o campo %2 deve ser um número (valor \"%3\").").arg(f.local(), campo.toLower(), v.toString()));
        d = t.toDouble();
    } else {
        falha(QStringLiteral("%1, o campo %2 deve ser um número (valor %3).").arg(f.local(), campo.toLower(), mostra(v)));
    }
    if (!std::isfinite(d))
        falha(QStringLiteral("%1, o campo %2 deve ser um número finito.").arg(f.local(), campo.toLower()));
    // Whole values below 9e15 in magnitude become qint64, so "3.0" and 3 both give 3. Other
    // values, such as 2.5, stay double.
    if (d == std::floor(d) && std::fabs(d) < 9e15)
        return qint64(d);
    return d;
}

// A key is a positive whole number that fits its column. Anything else would be
// taken for a missing key (a new number) or rounded into another row's key.
QVariant chaveDeJson(const Coluna& c, const QJsonValue& v, const Fonte& f, const QString& campo)
{
    // Booleans are refused here, although numeroDe would turn them into 1 and 0.
    if (v.isBool())
        falha(QStringLiteral("%1, o campo %2 deve ser um número inteiro (valor %3).").arg(f.local(), campo.toLower(), mostra(v)));
    const QVariant n = numeroDe(v, f, campo);
    // A missing key is allowed; ImportaLote then assigns the next free number.
    if (n.isNull())
        return n;
    // maior is the largest number with c.tamanho digits; for example, tamanho 4 gives 9999.
    qint64 maior = 1;
    for (int i = 0; i < c.tamanho; ++i)
        maior *= 10;
    --maior;
    // A double with a fraction gets the whole-number message. A whole double of 9e15 or more, and
    // a qint64 outside 1..maior such as 0 or -5, reach the range message below.
    if (n.typeId() != QMetaType::LongLong) {
        const double d = n.toDouble();
        if (d != std::floor(d))
            falha(QStringLiteral("%1, o campo %2 deve ser um número inteiro (valor %3).").arg(f.local(), campo.toLower(), mostra(v)));
    } else if (n.toLongLong() >= 1 && n.toLongLong() <= maior) {
        return n;
    }
    falha(QStringLiteral("%1, o campo %2 deve estar entre 1 e %3 (valor %4).")
              .arg(f.local(), campo.toLower())
              .arg(maior)
              .arg(mostra(v)));
}

// A whole number becomes text without a decimal part (12.0 gives "12"); other numbers keep up to
// 15 significant digits. Booleans give "1" and "0", and arrays and objects are refused.
QVariant textoDeJson(const QJsonValue& v, const Fonte& f, const QString& campo)
{
    if (v.isNull() || v.isUndefined())
        return {};
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    falha(QStringLiteral("%1, o campo %2 deve ser um texto (valor %3).").arg(f.local(), campo.toLower(), mostra(v)));
}

// Accepts YYYY-MM-DD, optionally followed by a space or "T" and HH:MM with optional :SS. A missing
// time means midnight and missing seconds mean 0. A non-string value leaves t empty and so fails
// the pattern.
QVariant dataDe(const QJsonValue& v, const Fonte& f, const QString& campo)
{
    if (v.isNull() || v.isUndefined())
        return {};
    const QString t = v.isString() ? v.toString().trimmed() : QString();
    if (v.isString() && t.isEmpty())
        return {};
    static const QRegularExpression formato(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = formato.match(t);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime h = m.captured(4).isEmpty()
                            ? QTime(0, 0)
                            : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // The pattern checks only digit counts; QDate and QTime reject a month 13, an hour 25 or a
        // day past the end of its month.
        if (d.isValid() && h.isValid())
            return QDateTime(d, h);
    }
    falha(QStringLiteral("%1, o campo %2 deve ser uma data AAAA-MM-DD (valor %3).")
              .arg(f.local(), campo.toLower(), v.isString() ? QStringLiteral("\"") + t + QLatin1Char('"') : mostra(v)));
}

// Key columns go through chaveDeJson whatever their declared type; other columns are converted by
// type.
QVariant converte(const Coluna& c, const QJsonValue& v, const Fonte& f, const QString& campo)
{
    if (c.chave)
        return chaveDeJson(c, v, f, campo);
    switch (c.tipo) {
    case Tipo::Numero:
        return numeroDe(v, f, campo);
    case Tipo::Texto:
        return textoDeJson(v, f, campo);
    case Tipo::Data:
        return dataDe(v, f, campo);
    }
    // A type outside the switch yields null.
    return {};
}

// The values of one table row: only the columns the file gives (a value may be
// null). Missing columns are null on a new row.
using Linha = QMap<QString, QVariant>;

// The names column `nome` is read from, in order of preference (`outros`: column ->
// names in the file; the column's own name unless `outros` lists others).
QStringList nomesDe(const QString& nome, const QMap<QString, QStringList>& outros)
{
    // With outros {NOME_BANCO: [BANCO, NOME_BANCO]}, the column is read from BANCO first and then
    // from NOME_BANCO. A list that leaves out the column's own name means the own name is not
    // read; for example, ENDERECO is read only as ENDERECO_FORNECEDOR.
    QStringList nomes = outros.value(nome);
    if (!outros.contains(nome) || nomes.isEmpty())
        nomes.prepend(nome);
    return nomes;
}

// Marks the names the columns of `tabela` are read from as known to the sources.
void conhece(const Tabela& tabela, const QList<const Fonte*>& fontes,
             const QMap<QString, QStringList>& outros = {}, const QSet<QString>& ignora = {})
{
    // Names are marked whether or not a source holds them, so confereNomes later treats them as
    // read.
    for (const Coluna& c : tabela.colunas) {
        const QString nome = QLatin1String(c.nome);
        if (ignora.contains(nome))
            continue;
        for (const QString& n : nomesDe(nome, outros))
            for (const Fonte* f : fontes)
                f->conhecidos.insert(n);
    }
}

// Fills the columns of `tabela` from the sources, in order of preference; a column
// may be found under other names (`outros`).
Linha linhaDe(const Tabela& tabela, const QList<const Fonte*>& fontes,
              const QMap<QString, QStringList>& outros = {}, const QSet<QString>& ignora = {})
{
    conhece(tabela, fontes, outros, ignora);
    Linha l;
    for (const Coluna& c : tabela.colunas) {
        const QString nome = QLatin1String(c.nome);
        if (ignora.contains(nome))
            continue;
        bool achou = false;
        // Names are tried in order of preference, and each name is looked up in all sources before
        // the next name is tried. With sources {parametro, pagamento}, BANCO in either object
        // beats NOME_BANCO in parametro. Only the first hit is stored.
        for (const QString& n : nomesDe(nome, outros)) {
            for (const Fonte* f : fontes) {
                if (!f->tem(n))
                    continue;
                // The value is converted under the name it was found as, so error messages show
                // that name in lower case.
                l.insert(nome, converte(c, f->valor(n), *f, n));
                achou = true;
                break;
            }
            if (achou)
                break;
        }
    }
    return l;
}

// Refuses the names of `f` that no column is read from and that are not in `aceitos`.
void confereNomes(const Fonte& f, const QSet<QString>& aceitos = {})
{
    // Unknown names are listed as the file spells them, using nomes.
    QStringList desconhecidos;
    for (auto it = f.campos.cbegin(); it != f.campos.cend(); ++it)
        if (!f.conhecidos.contains(it.key()) && !aceitos.contains(it.key()))
            desconhecidos << f.nomes.value(it.key());
    // A single unknown name gets the singular message; several are joined with commas.
    if (desconhecidos.size() == 1)
        falha(QStringLiteral("campo desconhecido %1: %2.").arg(f.local(), desconhecidos.first()));
    if (!desconhecidos.isEmpty())
        falha(QStringLiteral("campos desconhecidos %1: %2.").arg(f.local(), desconhecidos.join(QStringLiteral(", "))));
}

// Item columns a file written from Q_Arquivo carries that the item SQL makes (any
// layout's: totals, dates as text, ...). The import accepts and ignores them.
QSet<QString> calculadasItem()
{
    // Collects the aliases of the standard list, the total columns and the list of each layout
    // that has one, upper-cased to match Fonte keys.
    QSet<QString> s;
    auto acrescenta = [&s](const std::vector<ColunaItem>& colunas) {
        for (const ColunaItem& c : colunas)
            s << c.alias.toUpper();
    };
    acrescenta(colunasItens());
    acrescenta({ColunaValorTotal(), ColunaQtdPagamentos()});
    for (const leiautes::Leiaute& l : leiautes::Todos())
        if (l.colunasItens)
            acrescenta(l.colunasItens());
    return s;
}

// Later values complete earlier ones (a null never erases a value).
void junta(Linha& destino, const Linha& origem)
{
    // For example, an earlier row {A: 1, B: null} merged with a later row {A: null, B: 2, C: null}
    // gives {A: 1, B: 2, C: null}.
    for (auto it = origem.begin(); it != origem.end(); ++it)
        if (!it.value().isNull() || !destino.contains(it.key()))
            destino.insert(it.key(), it.value());
}

qint64 chaveDe(const Linha& l, const char* coluna)
{
    const QVariant v = l.value(QLatin1String(coluna));
    // A missing or null key reads as 0, which callers take to mean that no key was given.
    return v.isNull() ? 0 : v.toLongLong();
}

// titulo is true for TIPO "D". A title item fills fornecedor, tituloPagar, modalidade and item; a
// transfer fills only transferencia.
struct ItemLote {
    bool titulo = true;
    Fonte fonte;
    Linha fornecedor, tituloPagar, modalidade, item;  // titles
    Linha transferencia;                              // transfers
};

// A batch file read and checked, ready to be written.
struct LoteLido {
    Linha banco, conta, parametro, pagamento;
    std::vector<ItemLote> itens;
};

class Gravador {
public:
    // The SQLite driver is recognised by the type name of its native handle, "sqlite3*".
    explicit Gravador(QSqlDatabase db) : db_(std::move(db))
    {
        sqlite_ = db_.driver() && QByteArray(db_.driver()->handle().typeName()) == "sqlite3*";
    }

    QVariant vinculo(const QVariant& v) const
    {
        // On SQLite a QDateTime is bound as the text StoredDateText produces, the form
        // ParseStoredDate reads back. Other engines receive the value as is.
        if (v.typeId() == QMetaType::QDateTime && sqlite_)
            return StoredDateText(v.toDateTime());
        return v;
    }

    // Each statement prepared once per import (a batch writes the same few
    // statements for every item) and run again with the row's values.
    QSqlQuery executa(const QString& sql, const QVariantList& valores) const
    {
        auto it = preparadas_.find(sql);
        if (it == preparadas_.end()) {
            QSqlQuery nova(db_);
            nova.setForwardOnly(true);
            if (!nova.prepare(sql))
                throw DatabaseError(QStringLiteral("Não foi possível importar o lote."),
                                    nova.lastError().text() + QStringLiteral("\n") + sql);
            it = preparadas_.insert(sql, nova);
        }
        // The cached query is reused: finish() drops the previous run's result before the new
        // values are bound by position. A caller must therefore read its result before running the
        // same SQL again.
        QSqlQuery q = it.value();
        q.finish();
        for (int i = 0; i < valores.size(); ++i)
            q.bindValue(i, vinculo(valores[i]));
        if (!q.exec())
            throw DatabaseError(QStringLiteral("Não foi possível importar o lote."), q.lastError().text() + QStringLiteral("\n") + sql);
        return q;
    }

    bool existe(const Tabela& t, const QString& chave, const QVariant& valor) const
    {
        // The table and column names go into the statement text; the key value is bound.
        QSqlQuery q = executa(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(QLatin1String(t.nome), chave), {valor});
        return q.next();
    }

    qint64 proximaChave(const Tabela& t, const QString& chave) const
    {
        QSqlQuery q = executa(QStringLiteral("SELECT MAX(%2) FROM %1").arg(QLatin1String(t.nome), chave), {});
        // On an empty table MAX is null and reads as 0, so the first key is 1. Otherwise the
        // result is the largest key plus one; for example, 41 gives 42.
        return q.next() ? q.value(0).toLongLong() + 1 : 1;
    }

    // Writes the row under key `chave`. Completa: an existing row keeps the
    // columns the row does not give; otherwise the row is replaced whole.
    void grava(const Tabela& t, const QString& chave, const Linha& l, bool completa) const
    {
        // With completa and an existing row, only the columns present in l are updated. A row that
        // gives nothing but the key leaves the stored row untouched.
        const QVariant valorChave = l.value(chave);
        const bool ja = existe(t, chave, valorChave);
        if (ja && completa) {
            QStringList sets;
            QVariantList valores;
            for (auto it = l.begin(); it != l.end(); ++it) {
                if (it.key() == chave)
                    continue;
                sets << it.key() + QStringLiteral(" = ?");
                valores << it.value();
            }
            if (sets.isEmpty())
                return;
            valores << valorChave;
            executa(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                        .arg(QLatin1String(t.nome), sets.join(QStringLiteral(", ")), chave),
                    valores);
            return;
        }
        // Without completa, an existing row is deleted and inserted again from l, so columns that
        // l does not hold lose their stored values.
        if (ja)
            executa(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(t.nome), chave), {valorChave});
        insere(t, l);
    }

    void insere(const Tabela& t, const Linha& l) const
    {
        QStringList cols;
        QStringList marcas;
        QVariantList valores;
        // QMap iterates keys in sorted order, so column names and values stay paired by position.
        for (auto it = l.begin(); it != l.end(); ++it) {
            cols << it.key();
            marcas << QStringLiteral("?");
            valores << it.value();
        }
        executa(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(QLatin1String(t.nome), cols.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                valores);
    }

private:
    QSqlDatabase db_;
    mutable QHash<QString, QSqlQuery> preparadas_;
    bool sqlite_ = false;
};

const Tabela& tab(const char* nome)
{
    return remessa::TabelaPorNome(QLatin1String(nome));
}

// The tables a batch file fills.
struct TabelasDoLote {
    const Tabela& banco = tab("KOVRA_FIN.BANCO");
    const Tabela& conta = tab("KOVRA_FIN.CONTA_CORRENTE");
    const Tabela& parametro = tab("KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO");
    const Tabela& pagamento = tab("KOVRA_FIN.PAGAMENTO_ELETRONICO");
    const Tabela& fornecedor = tab("KOVRA_MAT.FORNECEDOR");
    const Tabela& titulo = tab("KOVRA_FIN.TITULO_PAGAR");
    const Tabela& modalidade = tab("KOVRA_FIN.TITULO_PAGAR_MODALIDADE");
    const Tabela& item = tab("KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO");
    const Tabela& transf = tab("KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA");
};

// Matches a top-level key case-insensitively after trimming. An absent key gives Undefined, which
// fails the isObject and isArray checks in leLote.
QJsonValue chaveJson(const QJsonObject& obj, const QString& nome)
{
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (it.key().trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return it.value();
    return QJsonValue(QJsonValue::Undefined);
}

// Step 1 of the import: read and check everything that needs no database.
LoteLido leLote(const QJsonObject& lote)
{
    const QJsonValue jp = chaveJson(lote, QStringLiteral("pagamento"));
    const QJsonValue jr = chaveJson(lote, QStringLiteral("parametro"));
    const QJsonValue ji = chaveJson(lote, QStringLiteral("itens"));
    if (!jp.isObject())
        falha(QStringLiteral("falta o objeto \"pagamento\"."));
    if (!jr.isObject())
        falha(QStringLiteral("falta o objeto \"parametro\"."));
    if (!ji.isArray())
        falha(QStringLiteral("falta a lista \"itens\"."));
    const Fonte pagamento = fonteDe(jp.toObject(), QStringLiteral("pagamento"), false);
    const Fonte parametro = fonteDe(jr.toObject(), QStringLiteral("parametro"), false);

    const TabelasDoLote t;

    LoteLido l;
    // Bank, account and parameter columns are looked up in "parametro" first, then in "pagamento".
    const QList<const Fonte*> conta{&parametro, &pagamento};
    l.banco = linhaDe(t.banco, conta, {{QStringLiteral("NOME_BANCO"), {QStringLiteral("BANCO"), QStringLiteral("NOME_BANCO")}}});
    // The batch view calls the account's description DESCRICAO_CONTA.
    l.conta = linhaDe(t.conta, conta, {{QStringLiteral("DESCRICAO"), {QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO_CONTA")}}});
    l.parametro = linhaDe(t.parametro, conta);
    // NOME_ARQUIVO and SITUACAO are skipped here so they cannot come from "parametro". The loop
    // below reads them as text from "pagamento" only.
    l.pagamento = linhaDe(t.pagamento, {&pagamento, &parametro}, {},
                          {QStringLiteral("NOME_ARQUIVO"), QStringLiteral("SITUACAO")});
    // The state of the batch as the file gives it (only from "pagamento").
    for (const char* c : {"NOME_ARQUIVO", "SITUACAO"}) {
        const QString nome = QLatin1String(c);
        pagamento.conhecidos.insert(nome);
        if (pagamento.tem(nome))
            l.pagamento.insert(nome, textoDeJson(pagamento.valor(nome), pagamento, nome));
    }
    // DATA_PAGAMENTO_ARQUIVO is the column SqlPagamento adds; it is accepted without being read.
    confereNomes(pagamento, {QStringLiteral("DATA_PAGAMENTO_ARQUIVO")});
    confereNomes(parametro);

    // These checks run after the name checks, so a misspelled field is reported as unknown rather
    // than as missing.
    if (l.banco.value(QStringLiteral("CODIGO_BANCO")).isNull())
        falha(QStringLiteral("informe codigo_banco em \"pagamento\" ou \"parametro\"."));
    if (l.conta.value(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).isNull())
        falha(QStringLiteral("informe sequencial_conta_corrente em \"pagamento\" ou \"parametro\"."));
    if (l.pagamento.value(QStringLiteral("DATA_PAGAMENTO")).isNull())
        falha(QStringLiteral("informe data_pagamento em \"pagamento\" (AAAA-MM-DD)."));

    // For RAZAO_SOCIAL and TIPO_PESSOA, the supplier's own name wins over the payee's. ENDERECO
    // and the columns after it are read only from their _FORNECEDOR forms.
    const QMap<QString, QStringList> nomesFornecedor{
        {QStringLiteral("RAZAO_SOCIAL"), {QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL_FAVORECIDO")}},
        {QStringLiteral("TIPO_PESSOA"), {QStringLiteral("TIPO_PESSOA"), QStringLiteral("TIPO_PESSOA_FAVORECIDO")}},
        {QStringLiteral("CGC"), {QStringLiteral("CGC_FORNECEDOR"), QStringLiteral("CGC")}},
        {QStringLiteral("ENDERECO"), {QStringLiteral("ENDERECO_FORNECEDOR")}},
        {QStringLiteral("BAIRRO"), {QStringLiteral("BAIRRO_FORNECEDOR")}},
        {QStringLiteral("CIDADE"), {QStringLiteral("CIDADE_FORNECEDOR")}},
        {QStringLiteral("UF"), {QStringLiteral("UF_FORNECEDOR")}},
        {QStringLiteral("CEP"), {QStringLiteral("CEP_FORNECEDOR")}},
        {QStringLiteral("EMAIL"), {QStringLiteral("EMAIL_FORNECEDOR")}},
        {QStringLiteral("FONE"), {QStringLiteral("FONE_FORNECEDOR")}},
    };
    const QMap<QString, QStringList> nomesTitulo{
        {QStringLiteral("VALOR_TITULO"), {QStringLiteral("VALOR_TITULO"), QStringLiteral("VALOR_BRUTO")}},
    };
    const QMap<QString, QStringList> nomesItem{
        {QStringLiteral("VALOR"), {QStringLiteral("VALOR_BRUTO"), QStringLiteral("VALOR")}},
    };
    const QMap<QString, QStringList> nomesTransferencia{
        {QStringLiteral("ID_ITEM_PAGAMENTO_TRANSF"), {QStringLiteral("SEQUENCIAL_ITEM_PAGAMENTO"), QStringLiteral("ID_ITEM_PAGAMENTO_TRANSF")}},
        {QStringLiteral("CODIGO_BANCO_DESTINO"), {QStringLiteral("CODIGO_BANCO_FORNECEDOR"), QStringLiteral("CODIGO_BANCO_DESTINO")}},
        {QStringLiteral("CODIGO_AGENCIA_DESTINO"), {QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"), QStringLiteral("CODIGO_AGENCIA_DESTINO")}},
        {QStringLiteral("DIGITO_AGENCIA_DESTINO"), {QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"), QStringLiteral("DIGITO_AGENCIA_DESTINO")}},
        {QStringLiteral("CONTA_CORRENTE_DESTINO"), {QStringLiteral("CONTA_CORRENTE"), QStringLiteral("CONTA_CORRENTE_DESTINO")}},
        {QStringLiteral("DIGITO_CONTA_DESTINO"), {QStringLiteral("DIGITO_CONTA_CORRENTE"), QStringLiteral("DIGITO_CONTA_DESTINO")}},
        {QStringLiteral("TIPO_CONTA_DESTINO"), {QStringLiteral("TIPO_CONTA"), QStringLiteral("TIPO_CONTA_DESTINO")}},
        {QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"), {QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"), QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")}},
        {QStringLiteral("CNPJ_FAVORECIDO"), {QStringLiteral("CNPJ_FAVORECIDO"), QStringLiteral("CGC_FORNECEDOR")}},
        {QStringLiteral("TIPO_PESSOA_FAVORECIDO"), {QStringLiteral("TIPO_PESSOA_FAVORECIDO"), QStringLiteral("TIPO_PESSOA")}},
        {QStringLiteral("VALOR"), {QStringLiteral("VALOR_BRUTO"), QStringLiteral("VALOR")}},
    };
    // Keys that belong to the batch, not to the file's item.
    const QSet<QString> chavesDoLote{QStringLiteral("SEQUENCIAL_PAGAMENTO")};
    // Built once per process, on the first call.
    static const QSet<QString> calculadas = calculadasItem();

    // Item keys seen so far, per kind: a repeated one would overwrite its twin.
    QMap<qint64, int> itensVistos, transferenciasVistas;
    const QJsonArray lista = ji.toArray();
    for (int i = 0; i < lista.size(); ++i) {
        const QString onde = QStringLiteral("item %1").arg(i + 1);
        if (!lista.at(i).isObject())
            falha(QStringLiteral("o %1 de \"itens\" não é um objeto.").arg(onde));
        ItemLote it;
        it.fonte = fonteDe(lista.at(i).toObject(), onde, true);
        // A missing or non-string TIPO gives empty text and fails the check below.
        const QString tipo = it.fonte.valor(QStringLiteral("TIPO")).toString().trimmed().toUpper();
        if (tipo != QLatin1String("D") && tipo != QLatin1String("T"))
            falha(QStringLiteral("no %1, o campo tipo deve ser \"D\" (título) ou \"T\" (transferência).").arg(onde));
        it.titulo = tipo == QLatin1String("D");
        // Each kind reads its own tables; the other kind's names are known too (a
        // file written from Q_Arquivo has every column on every row) but unread.
        const QList<const Fonte*> f{&it.fonte};
        if (it.titulo) {
            it.fornecedor = linhaDe(t.fornecedor, f, nomesFornecedor);
            it.tituloPagar = linhaDe(t.titulo, f, nomesTitulo);
            it.modalidade = linhaDe(t.modalidade, f);
            it.item = linhaDe(t.item, f, nomesItem, chavesDoLote);
            // An item without CODIGO_FORNECEDOR keeps no supplier row, so ImportaLote writes no
            // supplier for it.
            if (it.fornecedor.value(QStringLiteral("CODIGO_FORNECEDOR")).isNull())
                it.fornecedor.clear();
            // The transfer names are marked as known, so a title row that also carries transfer
            // columns is not refused.
            conhece(t.transf, f, nomesTransferencia, chavesDoLote);
        } else {
            it.transferencia = linhaDe(t.transf, f, nomesTransferencia, chavesDoLote);
            conhece(t.fornecedor, f, nomesFornecedor);
            conhece(t.titulo, f, nomesTitulo);
            conhece(t.modalidade, f);
            conhece(t.item, f, nomesItem, chavesDoLote);
        }
        // A name on an item must be read, known to the other kind, or produced by some item SQL.
        confereNomes(it.fonte, calculadas);

        const qint64 chave = it.titulo ? chaveDe(it.item, "SEQUENCIAL_ITEM_PAGAMENTO")
                                       : chaveDe(it.transferencia, "ID_ITEM_PAGAMENTO_TRANSF");
        QMap<qint64, int>& vistos = it.titulo ? itensVistos : transferenciasVistas;
        // Key 0 means no key was given, so such items are neither checked nor recorded and
        // ImportaLote numbers them later. For example, items 2 and 5 both giving key 7 stop the
        // import at item 5, naming item 2.
        if (chave > 0 && vistos.contains(chave))
            falha(QStringLiteral("no %1, o %2 %3 repete o do item %4.")
                      .arg(onde,
                           it.titulo ? QStringLiteral("sequencial_item_pagamento")
                                     : QStringLiteral("sequencial_item_pagamento da transferência"))
                      .arg(chave)
                      .arg(vistos.value(chave)));
        if (chave > 0)
            vistos.insert(chave, i + 1);
        l.itens.push_back(std::move(it));
    }
    return l;
}

QString nomeDoArquivo(const QVariant& nome)
{
    // An empty or blank stored name becomes a placeholder in the message.
    const QString t = nome.toString().trimmed();
    return t.isEmpty() ? QStringLiteral("(sem nome registrado)") : t;
}

// What the database holds that the batch must not take over: a sent batch, and
// items, titles and title modalities of other batches. Keys of the batch's own
// items may come again: the import replaces them.
void confereNoBanco(const Gravador& g, const LoteLido& l, qint64 lote, LoteEnviado enviado)
{
    // Only with Recusa and a key from the file: an existing batch with SITUACAO "E" is refused.
    // With any other LoteEnviado value this check is skipped.
    if (lote > 0 && enviado == LoteEnviado::Recusa) {
        QSqlQuery q = g.executa(QStringLiteral("SELECT SITUACAO, NOME_ARQUIVO FROM KOVRA_FIN.PAGAMENTO_ELETRONICO "
                                               "WHERE SEQUENCIAL_PAGAMENTO = ?"),
                                {lote});
        if (q.next() && q.value(0).toString().trimmed() == QLatin1String("E"))
            throw Error(QStringLiteral("O lote %1 já foi enviado no arquivo %2 e não é substituído pela importação.")
                            .arg(lote)
                            .arg(nomeDoArquivo(q.value(1))));
    }
    // Looks for valor in rows of other batches. A key of 0 or less is not checked, and rows of
    // this batch are allowed because the import replaces them. When lote is 0, any existing row
    // counts as a conflict.
    auto confere = [&](const ItemLote& it, const char* tabela, const char* coluna, qint64 valor, const QString& oque) {
        if (valor <= 0)
            return;
        QSqlQuery q = g.executa(QStringLiteral("SELECT SEQUENCIAL_PAGAMENTO FROM %1 WHERE %2 = ? AND SEQUENCIAL_PAGAMENTO <> ?")
                                    .arg(QLatin1String(tabela), QLatin1String(coluna)),
                                {valor, lote});
        if (q.next())
            throw Error(QStringLiteral("No %1 do lote, o %2 %3 pertence ao lote %4.")
                            .arg(it.fonte.onde, oque)
                            .arg(valor)
                            .arg(q.value(0).toLongLong()));
    };
    for (const ItemLote& it : l.itens) {
        if (!it.titulo) {
            confere(it, "KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA", "ID_ITEM_PAGAMENTO_TRANSF",
                    chaveDe(it.transferencia, "ID_ITEM_PAGAMENTO_TRANSF"),
                    QStringLiteral("sequencial_item_pagamento da transferência"));
            continue;
        }
        confere(it, "KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO", "SEQUENCIAL_ITEM_PAGAMENTO",
                chaveDe(it.item, "SEQUENCIAL_ITEM_PAGAMENTO"), QStringLiteral("sequencial_item_pagamento"));
        // A title or modality already used by an item of another batch is refused, not only a
        // repeated item key.
        confere(it, "KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO", "SEQUENCIAL_TITULO_PAGAR",
                chaveDe(it.tituloPagar, "SEQUENCIAL_TITULO_PAGAR"), QStringLiteral("título (sequencial_titulo_pagar)"));
        confere(it, "KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO", "ID_TITULO_PAGAR_MODALIDADE",
                chaveDe(it.modalidade, "ID_TITULO_PAGAR_MODALIDADE"),
                QStringLiteral("id_titulo_pagar_modalidade"));
    }
}

}  // namespace

// Runs only the reading checks, with no database, and returns the batch key the file gives, or 0.
qint64 ConfereLote(const QJsonObject& lote)
{
    return chaveDe(leLote(lote).pagamento, "SEQUENCIAL_PAGAMENTO");
}

qint64 ImportaLote(QSqlDatabase db, const QJsonObject& lote, LoteEnviado enviado)
{
    if (!db.isOpen())
        throw Error(QStringLiteral("O banco de dados não está aberto."));

    // 1. Read and check everything before writing anything.
    LoteLido l = leLote(lote);
    const TabelasDoLote t;

    // 2. Write, all or nothing.
    const bool propria = db.transaction();
    // The savepoint lets a failure undo only this import when the caller already holds a
    // transaction, in which case propria is false. The results of the savepoint statements are not
    // checked.
    QSqlQuery(db).exec(QStringLiteral("SAVEPOINT kovra_importa_lote"));
    const Gravador g(db);
    try {
        qint64 lotePagamento = chaveDe(l.pagamento, "SEQUENCIAL_PAGAMENTO");
        confereNoBanco(g, l, lotePagamento, enviado);

        // The write order follows the keys. The bank comes first, then the account, which takes
        // the bank's CODIGO_BANCO, then the parameter row keyed by that account.
        g.grava(t.banco, QStringLiteral("CODIGO_BANCO"), l.banco, true);
        l.conta.insert(QStringLiteral("CODIGO_BANCO"), l.banco.value(QStringLiteral("CODIGO_BANCO")));
        g.grava(t.conta, QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), l.conta, true);
        g.grava(t.parametro, QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), l.parametro, true);

        // A file without a batch key gets the largest existing key plus one.
        if (lotePagamento <= 0)
            lotePagamento = g.proximaChave(t.pagamento, QStringLiteral("SEQUENCIAL_PAGAMENTO"));
        l.pagamento.insert(QStringLiteral("SEQUENCIAL_PAGAMENTO"), lotePagamento);
        // A batch imported again is replaced with its items.
        g.executa(QStringLiteral("DELETE FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = ?"), {lotePagamento});
        g.executa(QStringLiteral("DELETE FROM KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA WHERE SEQUENCIAL_PAGAMENTO = ?"), {lotePagamento});
        // The batch row is replaced whole, so columns the file leaves out lose their stored
        // values; its items were deleted just above.
        g.grava(t.pagamento, QStringLiteral("SEQUENCIAL_PAGAMENTO"), l.pagamento, false);

        // Suppliers and titles named by several items are written once, with what
        // all of them give.
        QMap<qint64, Linha> fornecedores;
        // Suppliers and titles are merged by key with junta. A title without a key is not merged
        // here; it gets a row of its own in the loop below.
        QMap<qint64, Linha> titulos;
        for (const ItemLote& it : l.itens) {
            if (!it.titulo)
                continue;
            if (!it.fornecedor.isEmpty())
                junta(fornecedores[chaveDe(it.fornecedor, "CODIGO_FORNECEDOR")], it.fornecedor);
            if (const qint64 t = chaveDe(it.tituloPagar, "SEQUENCIAL_TITULO_PAGAR"); t > 0)
                junta(titulos[t], it.tituloPagar);
        }
        // Suppliers are completed, keeping stored columns the file omits; titles are replaced
        // whole with the merged values.
        for (auto it = fornecedores.begin(); it != fornecedores.end(); ++it)
            g.grava(t.fornecedor, QStringLiteral("CODIGO_FORNECEDOR"), it.value(), true);
        for (auto it = titulos.begin(); it != titulos.end(); ++it)
            g.grava(t.titulo, QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), it.value(), false);

        for (ItemLote& it : l.itens) {
            if (!it.titulo) {
                Linha& x = it.transferencia;
                x.insert(QStringLiteral("SEQUENCIAL_PAGAMENTO"), lotePagamento);
                // Transfers without a key are numbered one at a time. Each row is written before
                // the next proximaChave call, so with a largest key of 41 they get 42, 43, and so
                // on.
                if (chaveDe(x, "ID_ITEM_PAGAMENTO_TRANSF") <= 0)
                    x.insert(QStringLiteral("ID_ITEM_PAGAMENTO_TRANSF"),
                             g.proximaChave(t.transf, QStringLiteral("ID_ITEM_PAGAMENTO_TRANSF")));
                g.grava(t.transf, QStringLiteral("ID_ITEM_PAGAMENTO_TRANSF"), x, false);
                continue;
            }
            qint64 titulo = chaveDe(it.tituloPagar, "SEQUENCIAL_TITULO_PAGAR");
            // A title item without a title key gets a new title of its own, written here; keyed
            // titles were written above.
            if (titulo <= 0) {
                titulo = g.proximaChave(t.titulo, QStringLiteral("SEQUENCIAL_TITULO_PAGAR"));
                it.tituloPagar.insert(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), titulo);
                g.grava(t.titulo, QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), it.tituloPagar, false);
            }
            // The modality is tied to the title before it is written, and a modality without a key
            // gets the next free number.
            it.modalidade.insert(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), titulo);
            qint64 modalidade = chaveDe(it.modalidade, "ID_TITULO_PAGAR_MODALIDADE");
            if (modalidade <= 0) {
                modalidade = g.proximaChave(t.modalidade, QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"));
                it.modalidade.insert(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), modalidade);
            }
            g.grava(t.modalidade, QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), it.modalidade, false);

            Linha& item = it.item;
            // The item takes the batch, title and modality keys found above, overriding any values
            // the file gave for them.
            item.insert(QStringLiteral("SEQUENCIAL_PAGAMENTO"), lotePagamento);
            item.insert(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), titulo);
            item.insert(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), modalidade);
            if (chaveDe(item, "SEQUENCIAL_ITEM_PAGAMENTO") <= 0)
                item.insert(QStringLiteral("SEQUENCIAL_ITEM_PAGAMENTO"),
                            g.proximaChave(t.item, QStringLiteral("SEQUENCIAL_ITEM_PAGAMENTO")));
            g.grava(t.item, QStringLiteral("SEQUENCIAL_ITEM_PAGAMENTO"), item, false);
        }

        // The transaction is committed only when this call opened it; otherwise the caller's
        // transaction stays open and holds the import.
        QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT kovra_importa_lote"));
        if (propria && !db.commit())
            throw DatabaseError(QStringLiteral("Não foi possível importar o lote."), db.lastError().text());
        return lotePagamento;
    } catch (...) {
        // Rolls back to the savepoint and releases it, then rolls back the transaction if this
        // call opened it. The original exception is rethrown unchanged.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO SAVEPOINT kovra_importa_lote"));
        QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT kovra_importa_lote"));
        if (propria)
            db.rollback();
        throw;
    }
}

QJsonObject LeLoteArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível abrir o arquivo de lote ") + caminho + QLatin1Char('.'),
                    f.errorString());
    // On failure the reported offset is a byte position in the file.
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &erro);
    if (erro.error != QJsonParseError::NoError)
        throw Error(QStringLiteral("O arquivo de lote %1 não é um JSON válido: %2 (posição %3).")
                        .arg(caminho, erro.errorString())
                        .arg(erro.offset));
    if (!doc.isObject())
        throw Error(QStringLiteral("O arquivo de lote %1 deve conter um objeto JSON.").arg(caminho));
    return doc.object();
}

// Errors from reading the file and from the import both propagate to the caller.
qint64 ImportaLoteArquivo(QSqlDatabase db, const QString& caminho, LoteEnviado enviado)
{
    return ImportaLote(db, LeLoteArquivo(caminho), enviado);
}

}  // namespace kovra::hostdb
