// The host side of boleto printing: the dataset of the titles, from the
// database or from a file, the printer component, and the export's call.
#include "boletos_host.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "kovrabank/error.h"
#include "kovrabank/rdprint.h"

namespace kovra::hostdb {

namespace {

using db::FieldType;

// A field as the layouts read it. Its type both defines the dataset column in CarregaBoletos and
// decides how a JSON value is checked and converted.
struct Campo {
    const char* nome;
    FieldType tipo;
};

// The fields the layouts read, typed as the titles' SQL gives them.
const std::vector<Campo>& campos()
{
    // This order is the order of CamposBoletos and of the columns CarregaBoletos defines. The
    // names mix case, and every lookup against them ignores case.
    static const std::vector<Campo> c{
        {"numero_primeiro_boleto", FieldType::Integer},
        {"sequencial_titulo_receber", FieldType::Integer},
        {"DATA_VENCIMENTO", FieldType::Date},
        {"DATA_EMISSAO", FieldType::Date},
        {"DATA_DESCONTO", FieldType::Date},
        {"NUMERO_TITULO", FieldType::String},
        {"VALOR", FieldType::Float},
        {"MORA_DIARIA", FieldType::Float},
        {"MORA", FieldType::Float},
        {"VALOR_DESCONTO", FieldType::Float},
        {"VALOR_MINIMO_BOLETO", FieldType::Float},
        {"TAXA_ADICIONAL", FieldType::Float},
        {"observacao_especie", FieldType::String},
        {"CNPJ", FieldType::String},
        {"NOME_CGC_CLIENTE", FieldType::String},
        {"RAZAO_SOCIAL", FieldType::String},
        {"CNPJ_CLIENTE", FieldType::String},
        {"ENDERECO", FieldType::String},
        {"BAIRRO", FieldType::String},
        {"CEP", FieldType::String},
        {"CIDADE", FieldType::String},
        {"UF", FieldType::String},
        {"CODIGO_CLIENTE", FieldType::String},
        {"CODIGO_REPRESENTANTE", FieldType::String},
        {"CODIGO_CLIENTE_REPRESENTANTE", FieldType::String},
    };
    return c;
}

const QString kSequencial = QStringLiteral("sequencial_titulo_receber");
const QString kPrimeiro = QStringLiteral("numero_primeiro_boleto");

// The representative of a title: its own, else its customer's.
const char* const kRepresentante = "NVL(T.CODIGO_REPRESENTANTE, C.CODIGO_REPRESENTANTE)";

// Wraps the query's last error text into a DatabaseError. It never returns.
[[noreturn]] void falhaBanco(const QString& texto, const QSqlQuery& q)
{
    throw DatabaseError(texto, q.lastError().text());
}

}  // namespace

// Entries hold the name typed on the command line, the description used in the print title, and
// the export's name. Only the Ostrivo entry passes a fourth value, true.
const std::vector<LeiauteBoleto>& LeiautesBoleto()
{
    static const std::vector<LeiauteBoleto> l{
        {QStringLiteral("brasil"), QStringLiteral("Banco do Brasil"),
         QStringLiteral("ex_imprime_boletos_nota_saida_banco_do_brasil")},
        {QStringLiteral("bradesco"), QStringLiteral("Bradesco"), QStringLiteral("ex_imprime_boletos_nota_saida_bradesco")},
        {QStringLiteral("pradelvia"), QStringLiteral("Cooperativa Pradelvia"),
         QStringLiteral("ex_imprime_boletos_nota_saida_pradelvia")},
        {QStringLiteral("real"), QStringLiteral("Banco Real"), QStringLiteral("ex_imprime_boletos_nota_saida_real")},
        {QStringLiteral("ostrivo"), QStringLiteral("Ostrivo"), QStringLiteral("ex_impressao_boleto_ostrivo"), true},
    };
    return l;
}

// The argument is trimmed and compared ignoring case, so " Bradesco " finds bradesco. The pointer
// refers to the static list and stays valid for the whole run.
const LeiauteBoleto* LeiauteBoletoPorNome(const QString& nome)
{
    for (const LeiauteBoleto& l : LeiautesBoleto())
        if (l.nome.compare(nome.trimmed(), Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

QString NomesLeiautesBoleto()
{
    QStringList n;
    for (const LeiauteBoleto& l : LeiautesBoleto())
        n << l.nome;
    return n.join(QStringLiteral(", "));
}

// Built once from campos(), keeping its names and order.
const QStringList& CamposBoletos()
{
    static const QStringList nomes = [] {
        QStringList n;
        for (const Campo& c : campos())
            n << QLatin1String(c.nome);
        return n;
    }();
    return nomes;
}

// With zero or fewer titles, the query reads every title of the current company in situation 'G',
// ordered by due date. With n titles, it binds :TITULO1..:TITULOn and orders by a CASE that keeps
// the caller's order. For 3 titles, that gives "IN (:TITULO1, :TITULO2, :TITULO3)" and "CASE
// T.SEQUENCIAL_TITULO_RECEBER WHEN :TITULO1 THEN 1 WHEN :TITULO2 THEN 2 WHEN :TITULO3 THEN 3 END".
// Every row carries the same :NUMERO_PRIMEIRO_BOLETO.
QString SqlBoletos(int titulos)
{
    // Texts are joined only with what is there: '||' keeps a NULL on the
    // embedded engines, where Oracle would skip it.
    QString sql = QStringLiteral(
        "SELECT :NUMERO_PRIMEIRO_BOLETO AS numero_primeiro_boleto,\n"
        "       T.SEQUENCIAL_TITULO_RECEBER AS sequencial_titulo_receber,\n"
        "       T.DATA_VENCIMENTO AS DATA_VENCIMENTO, T.DATA_EMISSAO AS DATA_EMISSAO,\n"
        "       T.DATA_DESCONTO AS DATA_DESCONTO, T.NUMERO_TITULO AS NUMERO_TITULO, T.VALOR AS VALOR,\n"
        "       T.MORA_DIARIA AS MORA_DIARIA, T.MORA AS MORA, T.VALOR_DESCONTO AS VALOR_DESCONTO,\n"
        "       NVL(P.VALOR_MINIMO_BOLETO, 0) AS VALOR_MINIMO_BOLETO, NVL(P.TAXA_ADICIONAL, 0) AS TAXA_ADICIONAL,\n"
        "       T.OBSERVACAO_ESPECIE AS observacao_especie, E.CNPJ AS CNPJ,\n"
        "       CASE WHEN C.CGC IS NULL THEN C.RAZAO_SOCIAL\n"
        "            ELSE C.RAZAO_SOCIAL || ' - ' || C.CGC END AS NOME_CGC_CLIENTE,\n"
        "       C.RAZAO_SOCIAL AS RAZAO_SOCIAL, C.CGC AS CNPJ_CLIENTE,\n"
        "       CASE WHEN C.NUMERO IS NULL THEN C.ENDERECO\n"
        "            ELSE C.ENDERECO || ', ' || C.NUMERO END AS ENDERECO,\n"
        "       C.BAIRRO AS BAIRRO, C.CEP AS CEP, C.CIDADE AS CIDADE, C.UF AS UF,\n"
        "       T.CODIGO_CLIENTE AS CODIGO_CLIENTE, %1 AS CODIGO_REPRESENTANTE,\n"
        "       CASE WHEN %1 IS NULL THEN T.CODIGO_CLIENTE || ''\n"
        "            ELSE T.CODIGO_CLIENTE || '/' || %1 END AS CODIGO_CLIENTE_REPRESENTANTE\n"
        "  FROM KOVRA_FIN.TITULO_RECEBER T\n"
        "  LEFT JOIN KOVRA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
        "  LEFT JOIN KOVRA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "  LEFT JOIN KOVRA_FIN.PARAMETRO_COBRANCA P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n")
                      .arg(QLatin1String(kRepresentante));
    if (titulos <= 0)
        return sql + QStringLiteral(
                         " WHERE T.CODIGO_EMPRESA = KOVRA.PKG_KOVRA.GET_EMPRESA\n"
                         "   AND T.SITUACAO = 'G'\n"
                         " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO, T.SEQUENCIAL_TITULO_RECEBER");
    QStringList lista, ordem;
    for (int i = 1; i <= titulos; ++i) {
        lista << QStringLiteral(":TITULO%1").arg(i);
        ordem << QStringLiteral(" WHEN :TITULO%1 THEN %1").arg(i);
    }
    return sql + QStringLiteral(" WHERE T.SEQUENCIAL_TITULO_RECEBER IN (%1)\n"
                                " ORDER BY CASE T.SEQUENCIAL_TITULO_RECEBER%2 END")
                     .arg(lista.join(QStringLiteral(", ")), ordem.join(QString()));
}

// Returns the company's highest bank number plus one, or 1 when there is none. The value is read
// as a float and rounded, so 1041.0 gives 1041.
qint64 ProximoNumeroBoleto()
{
    db::Query q;
    q.SetSQL(QStringLiteral("SELECT NVL(MAX(NUMERO_TITULO_BANCO), 0) + 1 AS PROXIMO\n"
                            "  FROM KOVRA_FIN.TITULO_RECEBER\n"
                            " WHERE CODIGO_EMPRESA = KOVRA.PKG_KOVRA.GET_EMPRESA"));
    q.Open();
    return std::llround(q.FieldByName(QStringLiteral("PROXIMO")).AsFloat());
}

// Clears any field definitions left by an earlier load, such as CarregaBoletos's, before setting
// the SQL. The SQL must be set before ParamByName, because the parameters it names exist only
// there. An empty list selects every open title and binds no TITULO parameter.
void AbreBoletos(db::Query& dados, const QList<qint64>& titulos, qint64 primeiro)
{
    dados.Close();
    dados.ClearFieldDefs();
    dados.SetSQL(SqlBoletos(int(titulos.size())));
    dados.ParamByName(QStringLiteral("NUMERO_PRIMEIRO_BOLETO")).SetAsInteger(primeiro);
    for (int i = 0; i < titulos.size(); ++i)
        dados.ParamByName(QStringLiteral("TITULO%1").arg(i + 1)).SetAsInteger(titulos[i]);
    dados.Open();
}

// Reuses one prepared statement for every title. A title with no row is reported missing, in input
// order, and a repeated missing title is listed again. finish() closes each result before the next
// bind.
QList<qint64> TitulosInexistentes(const QSqlDatabase& db, const QList<qint64>& titulos)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT 1 FROM KOVRA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = ?")))
        falhaBanco(QStringLiteral("Não foi possível ler os títulos a receber."), q);
    QList<qint64> faltam;
    for (qint64 t : titulos) {
        q.addBindValue(t);
        if (!q.exec())
            falhaBanco(QStringLiteral("Não foi possível ler os títulos a receber."), q);
        if (!q.next())
            faltam << t;
        q.finish();
    }
    return faltam;
}

// --- a dataset from a file -------------------------------------------------------------

namespace {

[[noreturn]] void dadosInvalidos(const QString& caminho, const QString& texto)
{
    throw Error(QStringLiteral("Dados de boletos inválidos em %1: %2").arg(caminho, texto));
}

// Exact name, case ignored. Returns null for an unknown name. LeDadosBoletos passes keys already
// trimmed.
const Campo* campoPorNome(const QString& nome)
{
    for (const Campo& c : campos())
        if (nome.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The value of a field of a row (a null QVariant for null or missing), already
// checked by LeDadosBoletos.
QVariant valorDe(const QJsonObject& linha, const Campo& campo)
{
    QJsonValue v;
    for (auto it = linha.begin(); it != linha.end(); ++it)
        if (it.key().trimmed().compare(QLatin1String(campo.nome), Qt::CaseInsensitive) == 0)
            v = it.value();
    if (v.isNull() || v.isUndefined())
        return {};
    switch (campo.tipo) {
    case FieldType::Integer:
        return qint64(v.toDouble());
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Date:
        return QDate::fromString(v.toString().trimmed(), QStringLiteral("yyyy-MM-dd"));
    default:
        if (v.isDouble()) {
            const double d = v.toDouble();
            return d == std::floor(d) && std::fabs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
        }
        return v.toString();
    }
}

// Why a value does not fit its field; empty when it does.
QString problemaDoValor(const QJsonValue& v, const Campo& campo)
{
    // Null passes for every field, and whether the sequential is present is checked later.
    // Integers must be JSON numbers, whole, above 0 and at most 9e15, so 0, -3, 2.5 and "7" are
    // all rejected. Text fields accept strings or numbers, but not booleans, arrays or objects.
    if (v.isNull())
        return {};
    switch (campo.tipo) {
    case FieldType::Integer: {
        const double d = v.toDouble();
        if (!v.isDouble() || d != std::floor(d) || d <= 0 || d > 9e15)
            return QStringLiteral("deve ser um número inteiro positivo");
        return {};
    }
    case FieldType::Float:
        return v.isDouble() ? QString() : QStringLiteral("deve ser um número");
    case FieldType::Date:
        if (!v.isString() || !QDate::fromString(v.toString().trimmed(), QStringLiteral("yyyy-MM-dd")).isValid())
            return QStringLiteral("deve ser uma data AAAA-MM-DD");
        return {};
    default:
        return v.isString() || v.isDouble() ? QString() : QStringLiteral("deve ser um texto");
    }
}

// QJsonDocument holds only arrays or objects. The value is therefore serialized inside a
// one-element array and the brackets are cut, so "abc" shows as "abc" with its quotes and true as
// true.
QString textoJson(const QJsonValue& v)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

}  // namespace

// Stops at the first fault, naming the row counted from 1. The array comes back unchanged.
// TitulosDosDados, PrimeiroDosDados and CarregaBoletos take objects and field lookups without
// checking them again, so they must only get arrays that passed here.
QJsonArray LeDadosBoletos(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível abrir o arquivo de dados %1.").arg(caminho), f.errorString());
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &erro);
    if (erro.error != QJsonParseError::NoError)
        throw Error(QStringLiteral("O arquivo de dados %1 não é um JSON válido: %2 (posição %3).")
                        .arg(caminho, erro.errorString())
                        .arg(erro.offset));
    if (!doc.isArray())
        dadosInvalidos(caminho, QStringLiteral("o arquivo deve conter uma lista de objetos, um por boleto."));
    const QJsonArray linhas = doc.array();
    if (linhas.isEmpty())
        dadosInvalidos(caminho, QStringLiteral("a lista não tem nenhum boleto."));
    // Maps each title to the first row that named it, for the repeat message.
    QHash<qint64, int> vistos;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString onde = QStringLiteral("na linha %1").arg(i + 1);
        if (!linhas[i].isObject())
            dadosInvalidos(caminho, onde + QStringLiteral(", o valor não é um objeto."));
        const QJsonObject linha = linhas[i].toObject();
        QSet<QString> nomes;
        // Keys are trimmed before lookup, so " VALOR " is accepted as VALOR.
        for (auto it = linha.begin(); it != linha.end(); ++it) {
            const QString nome = it.key().trimmed();
            const Campo* campo = campoPorNome(nome);
            if (!campo)
                dadosInvalidos(caminho, onde + QStringLiteral(", campo desconhecido: %1 (campos: %2).")
                                                   .arg(nome, CamposBoletos().join(QStringLiteral(", "))));
            // Names that differ only in case would leave one of the values unread.
            if (nomes.contains(nome.toUpper()))
                dadosInvalidos(caminho, onde + QStringLiteral(", o campo %1 aparece duas vezes.").arg(nome));
            nomes << nome.toUpper();
            const QString problema = problemaDoValor(it.value(), *campo);
            if (!problema.isEmpty())
                dadosInvalidos(caminho, onde + QStringLiteral(", o campo %1 %2 (veio %3).")
                                                   .arg(nome, problema, textoJson(it.value())));
        }
        // The sequential is checked only after every key passed, and a null value counts as
        // missing.
        const Campo* sequencial = campoPorNome(kSequencial);
        const QVariant chave = valorDe(linha, *sequencial);
        if (chave.isNull())
            dadosInvalidos(caminho, onde + QStringLiteral(", falta sequencial_titulo_receber (o título do boleto)."));
        // For example, title 7 in rows 2 and 5 fails at row 5 with "o título 7 repete o da linha
        // 2".
        if (vistos.contains(chave.toLongLong()))
            dadosInvalidos(caminho, onde + QStringLiteral(", o título %1 repete o da linha %2.")
                                               .arg(chave.toLongLong())
                                               .arg(vistos.value(chave.toLongLong())));
        vistos.insert(chave.toLongLong(), i + 1);
    }
    return linhas;
}

// One title per row, in row order. Duplicates cannot occur after LeDadosBoletos.
QList<qint64> TitulosDosDados(const QJsonArray& linhas)
{
    QList<qint64> t;
    for (const QJsonValue& l : linhas)
        t << valorDe(l.toObject(), *campoPorNome(kSequencial)).toLongLong();
    return t;
}

// Only the first row's numero_primeiro_boleto counts, and the other rows' values are ignored. The
// result is nullopt for an empty array or an absent or null value.
std::optional<qint64> PrimeiroDosDados(const QJsonArray& linhas)
{
    if (linhas.isEmpty())
        return std::nullopt;
    const QVariant v = valorDe(linhas.first().toObject(), *campoPorNome(kPrimeiro));
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

// Clears any SQL, defines the fields from campos() before Open, then appends one record per row.
// Missing fields stay null. numero_primeiro_boleto is set to primeiro on every row, whatever the
// file says. First() leaves the cursor on the first record for the export.
void CarregaBoletos(db::Query& dados, const QJsonArray& linhas, qint64 primeiro)
{
    dados.Close();
    dados.SQLClear();
    dados.ClearFieldDefs();
    for (const Campo& c : campos())
        dados.AddFieldDef(QLatin1String(c.nome), c.tipo);
    dados.Open();
    for (const QJsonValue& l : linhas) {
        const QJsonObject linha = l.toObject();
        dados.Append();
        for (const Campo& c : campos()) {
            const QString nome = QLatin1String(c.nome);
            dados.FieldByName(nome).SetValue(nome == kPrimeiro ? QVariant(primeiro) : valorDe(linha, c));
        }
        dados.Post();
    }
    dados.First();
}

// --- the run -----------------------------------------------------------------------

ResultadoBoletos ImprimeBoletos(ExportaBoletos exporta, const LeiauteBoleto& leiaute, db::Query& dados,
                                const DestinoBoletos& destino)
{
    // Sets up the printer before the export runs, and reads what it produced only after the export
    // returns. The title reads like "Boletos - Bradesco". A file destination is "boletos-" plus
    // the layout name inside destino.pasta, with a relative folder resolved against the current
    // directory.
    TRDprint impressora;
    impressora.Titulo = QStringLiteral("Boletos - ") + leiaute.descricao;
    if (leiaute.geometriaDoHost) {
        // The Ostrivo form: rows up to 18 and texts ending at column 71 fit a
        // boleto of 24 lines at 6 lpi, 80 columns of 10 cpi.
        impressora.FonteTamanhoPadrao = TFonteTamanho::S10cpp;
        impressora.TamanhoQteColunas = 80;
        impressora.TamanhoQteLinhas = 24;
        impressora.TamanhoQteLPP = TLPP::Seis;
    }
    impressora.Opcoes.titulo = impressora.Titulo;
    if (destino.impressora) {
        impressora.Opcoes.destino = ui::OpcoesImpressao::Destino::Impressora;
        impressora.Opcoes.fila = destino.fila;
    } else {
        impressora.Opcoes.destino = ui::OpcoesImpressao::Destino::Arquivo;
        impressora.Opcoes.arquivo = QDir(destino.pasta).absoluteFilePath(QStringLiteral("boletos-") + leiaute.nome);
    }
    // The export gets the addresses of these local pointers, which are valid only during the call.
    db::Query* refDados = &dados;
    TRDprint* refImpressora = &impressora;
    exporta(&refDados, &refImpressora);
    return {impressora.ArquivosGerados(), impressora.TrabalhoEnviado()};
}

// Titles with no row are left out, so the list can be shorter than the input. Texts are trimmed.
// The bank number is rounded to an integer, and a null bank number stays null.
QList<TituloBoleto> LeTitulosBoleto(const QSqlDatabase& db, const QList<qint64>& titulos)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO, SITUACAO "
                                  "FROM KOVRA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = ?")))
        falhaBanco(QStringLiteral("Não foi possível ler os títulos a receber."), q);
    QList<TituloBoleto> lidos;
    for (qint64 t : titulos) {
        q.addBindValue(t);
        if (!q.exec())
            falhaBanco(QStringLiteral("Não foi possível ler os títulos a receber."), q);
        if (q.next()) {
            const QVariant numero = q.value(2);
            lidos.push_back({t, q.value(1).toString().trimmed(),
                             numero.isNull() ? QVariant() : QVariant(qint64(std::llround(numero.toDouble()))),
                             q.value(3).toString().trimmed()});
        }
        q.finish();
    }
    return lidos;
}

// Puts each title back in situation 'G', which SqlBoletos selects when given no list. It also
// clears the bank number, which ProximoNumeroBoleto's MAX then skips. An unknown title updates
// nothing and raises no error.
void ReabreTitulos(const QSqlDatabase& db, const QList<qint64>& titulos)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("UPDATE KOVRA_FIN.TITULO_RECEBER SET SITUACAO = 'G', NUMERO_TITULO_BANCO = NULL "
                                  "WHERE SEQUENCIAL_TITULO_RECEBER = ?")))
        falhaBanco(QStringLiteral("Não foi possível reabrir os títulos de demonstração."), q);
    for (qint64 t : titulos) {
        q.addBindValue(t);
        if (!q.exec())
            falhaBanco(QStringLiteral("Não foi possível reabrir os títulos de demonstração."), q);
    }
}

// A fixed list of sequentials, 1 through 6.
QList<qint64> TitulosDeDemonstracao()
{
    return {1, 2, 3, 4, 5, 6};
}

}  // namespace kovra::hostdb
