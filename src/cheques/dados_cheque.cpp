/*
 * Reads a bank's cheque form layout and keeps, for each cheque screen, a session temporary table
 * of the cheques waiting to be printed. ListaCheques creates and fills that table when it is
 * built, serves the grid's statement, totals and key lists from it, renumbers rows, takes them out
 * of the list and re-adds them, and drops the table when it is destroyed. Cheques reads each
 * cheque's number from this table, so it only sees the new numbers after Numera has run.
 * GravaNumeros then writes those numbers and payees into the movements themselves. The free
 * functions find an account's next cheque number, the titles a movement paid, the rows of its file
 * copy and the current company's city.
 */
#include "cheques/dados_cheque.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <atomic>

#include "kovrabank/datamodule.h"
#include "kovrabank/error.h"

namespace kovra::cheques {

namespace {

db::Database& Banco() { return DataModule_Library->Database1; }

// The list's columns, in the order the statements write them.
const char* const kColunas =
    "documento, nominal, valor, imprime, recibo, sequencial_movimento_bancario, sequencial_conta_corrente, DATA";

// Joins the process id with a per-process counter, so the second list made in process 4321 is
// WORK_CHEQUE_4321_2. The counter is atomic, so lists made on different threads never share a
// number. The name holds only letters, digits and '_', which lets the statements splice it in as
// is.
QString NovoNomeDeTabela()
{
    static std::atomic<int> contador{0};
    return QStringLiteral("WORK_CHEQUE_%1_%2").arg(QCoreApplication::applicationPid()).arg(++contador);
}

// "1, 2, 3" from numbers only.
QString ListaDeChaves(const QList<qint64>& chaves)
{
    // QString::number gives only digits and a minus sign, which is why TiraDaLista can splice the
    // joined keys straight into an IN list.
    QStringList partes;
    partes.reserve(chaves.size());
    for (qint64 c : chaves)
        partes << QString::number(c);
    return partes.join(QStringLiteral(", "));
}

// A null column aborts with a message naming the bank and the column in upper case, for example
// "falta LARGURA". A zero passes here; LeLeiauteCheque rejects zero only for the three sheet
// sizes.
int Inteiro(db::Query& q, const char* campo, const QString& banco)
{
    db::Field f = q.FieldByName(QString::fromLatin1(campo));
    if (f.IsNull())
        throw Error(QStringLiteral("O formulário de cheque do banco %1 não está configurado: falta %2 no cadastro do banco.")
                        .arg(banco, QString::fromLatin1(campo).toUpper()));
    return int(f.AsInteger());
}

}  // namespace

// Reads one row of kovra_fin.banco by code. `nome` ("code - name") is used only in error messages,
// while nomeBanco keeps the bare name.
LeiauteCheque LeLeiauteCheque(int codigoBanco)
{
    db::Query q;
    q.SetSQL(QStringLiteral(
        "SELECT codigo_banco, nome, quantidade_linhas, largura, quantidade_cheques, impressao_oitavos,"
        " linha_valor, coluna_valor, linha_extenso1, coluna_extenso1, linha_extenso2, coluna_extenso2,"
        " linha_nominal, coluna_nominal, linha_data, coluna_data, linha_ano, coluna_ano"
        " FROM kovra_fin.banco WHERE codigo_banco = :banco"));
    q.ParamByName(QStringLiteral("banco")).SetAsInteger(codigoBanco);
    q.Open();
    if (q.IsEmpty())
        throw Error(QStringLiteral("Banco Inexistente ! (código %1)").arg(codigoBanco));
    const QString nome = QStringLiteral("%1 - %2").arg(codigoBanco).arg(q.FieldByName(QStringLiteral("nome")).AsString());
    LeiauteCheque l;
    l.codigoBanco = codigoBanco;
    l.nomeBanco = q.FieldByName(QStringLiteral("nome")).AsString();
    l.quantidadeLinhas = Inteiro(q, "quantidade_linhas", nome);
    l.largura = Inteiro(q, "largura", nome);
    l.quantidadeCheques = Inteiro(q, "quantidade_cheques", nome);
    // This flag is not read through Inteiro, so a null value is not an error: only the value 1
    // selects eighth-inch spacing.
    l.oitavos = q.FieldByName(QStringLiteral("impressao_oitavos")).AsInteger() == 1;
    l.linhaValor = Inteiro(q, "linha_valor", nome);
    l.colunaValor = Inteiro(q, "coluna_valor", nome);
    l.linhaExtenso1 = Inteiro(q, "linha_extenso1", nome);
    l.colunaExtenso1 = Inteiro(q, "coluna_extenso1", nome);
    l.linhaExtenso2 = Inteiro(q, "linha_extenso2", nome);
    l.colunaExtenso2 = Inteiro(q, "coluna_extenso2", nome);
    l.linhaNominal = Inteiro(q, "linha_nominal", nome);
    l.colunaNominal = Inteiro(q, "coluna_nominal", nome);
    l.linhaData = Inteiro(q, "linha_data", nome);
    l.colunaData = Inteiro(q, "coluna_data", nome);
    l.linhaAno = Inteiro(q, "linha_ano", nome);
    l.colunaAno = Inteiro(q, "coluna_ano", nome);
    // The three sheet sizes must be positive because ConfiguraFolha multiplies largura by
    // quantidadeCheques to get the sheet width. Line and column positions may be zero.
    if (l.quantidadeLinhas <= 0 || l.largura <= 0 || l.quantidadeCheques <= 0)
        throw Error(QStringLiteral("O formulário de cheque do banco %1 não está configurado: linhas, largura e "
                                   "quantidade de cheques por folha devem ser maiores que zero.")
                        .arg(nome));
    return l;
}

// --- the work list ---------------------------------------------------------------------

ListaCheques::ListaCheques() : tabela_(NovoNomeDeTabela())
{
    db::Database& banco = Banco();
    // On Oracle a session table's definition outlives the session: one left by a
    // program that ended without closing its screen goes first. Elsewhere the
    // table dies with the session, and a failed drop would spoil a transaction
    // the host has open.
    if (banco.dialect().engine() == db::Engine::Oracle) {
        try {
            banco.Execute(QStringLiteral("DROP TABLE ") + tabela_);
        } catch (const Error&) {
            // Not there: the usual case.
        }
    }
    // ON COMMIT PRESERVE ROWS keeps the list across commits made while the screen is open; only
    // dropping the table or ending the session empties it.
    banco.Execute(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE %1 ("
                                 " documento VARCHAR2(10) NOT NULL,"
                                 " nominal VARCHAR2(40),"
                                 " valor NUMBER(12,2) NOT NULL,"
                                 " imprime NUMBER(1),"
                                 " recibo NUMBER(1),"
                                 " sequencial_movimento_bancario NUMBER NOT NULL,"
                                 " sequencial_conta_corrente NUMBER NOT NULL,"
                                 " DATA DATE) ON COMMIT PRESERVE ROWS")
                      .arg(tabela_));
    // The index is on DOCUMENTO, the first key of every ORDER BY used on this table.
    banco.Execute(QStringLiteral("CREATE INDEX AK_%1 ON %1 (DOCUMENTO)").arg(tabela_));
    // Copies every cheque movement still waiting for a number (document '-') into the list with
    // imprime = 1. The movement's imprime_recibo becomes the recibo column.
    banco.Execute(QStringLiteral("INSERT INTO %1 (%2)"
                                 " SELECT documento, nominal, valor, 1, imprime_recibo, sequencial_movimento_bancario,"
                                 " sequencial_conta_corrente, data"
                                 " FROM kovra_fin.movimento_bancario"
                                 " WHERE codigo_especie_movimento = 'CHE' AND documento = '-'"
                                 " ORDER BY documento, nominal, sequencial_movimento_bancario")
                      .arg(tabela_, QLatin1String(kColunas)));
}

// Drops the table only while the database object still exists and is connected. Any exception is
// swallowed, because a destructor must not throw.
ListaCheques::~ListaCheques()
{
    try {
        if (db::Database::IsAlive(&Banco()) && Banco().Connected())
            Banco().Execute(QStringLiteral("DROP TABLE ") + tabela_);
    } catch (...) {
        // The connection may be gone with the host; a session table goes with it.
    }
}

// The account number is formatted into the text, not bound as a parameter. The quoted aliases keep
// the mixed-case column names. With conta < 0 there is no filter, so rows taken out of the list
// (imprime = 0) are shown as well.
QString ListaCheques::SqlLista(qint64 conta) const
{
    QString sql = QStringLiteral("SELECT documento \"Documento\", nominal \"Nominal\", valor \"Valor\", imprime, recibo,"
                                 " sequencial_movimento_bancario, sequencial_conta_corrente, DATA"
                                 " FROM %1")
                      .arg(tabela_);
    if (conta >= 0)
        sql += QStringLiteral(" WHERE (imprime = 1) AND (sequencial_conta_corrente = %1)").arg(conta);
    return sql + QStringLiteral(" ORDER BY documento, nominal, sequencial_movimento_bancario");
}

QList<qint64> ListaCheques::Listados(qint64 conta, int limite) const
{
    // The limit is taken in the list's order: the cheques numbered and printed
    // are the first ones the user sees.
    db::Query q;
    q.SetSQL(QStringLiteral("SELECT sequencial_movimento_bancario FROM %1"
                            " WHERE imprime = 1 AND sequencial_conta_corrente = :conta"
                            " ORDER BY documento, nominal, sequencial_movimento_bancario")
                 .arg(tabela_));
    q.ParamByName(QStringLiteral("conta")).SetAsInteger(conta);
    q.Open();
    QList<qint64> movimentos;
    // The loop stops after `limite` rows. With limite 3 and five listed cheques, the first three
    // in list order are returned; limite 0 gives an empty list, and a negative limit gives all
    // rows.
    for (q.First(); !q.Eof() && (limite < 0 || movimentos.size() < limite); q.Next())
        movimentos << q.Fields(0).AsInteger();
    return movimentos;
}

double ListaCheques::Total(qint64 conta) const
{
    db::Query q;
    // Counts only rows with imprime = 1, so cheques passed to TiraDaLista drop out of the total
    // without leaving the table.
    q.SetSQL(QStringLiteral("SELECT SUM(valor) FROM %1 WHERE imprime = 1 AND sequencial_conta_corrente = :conta")
                 .arg(tabela_));
    q.ParamByName(QStringLiteral("conta")).SetAsInteger(conta);
    q.Open();
    return q.Fields(0).AsFloat();
}

// Numbers are written as text in the order of `movimentos`. With inicial 1500 and three movements
// they become "1500", "1501" and "1502". Only the work table changes; the movements are untouched
// until GravaNumeros.
void ListaCheques::Numera(const QList<qint64>& movimentos, qint64 inicial)
{
    db::Query q;
    q.SetSQL(QStringLiteral("UPDATE %1 SET documento = :documento WHERE sequencial_movimento_bancario = :movimento")
                 .arg(tabela_));
    qint64 numero = inicial;
    for (qint64 m : movimentos) {
        q.ParamByName(QStringLiteral("documento")).SetAsString(QString::number(numero++));
        q.ParamByName(QStringLiteral("movimento")).SetAsInteger(m);
        q.ExecSQL();
    }
}

void ListaCheques::TiraDaLista(const QList<qint64>& movimentos)
{
    // Returning early avoids building a statement with an empty IN ().
    if (movimentos.isEmpty())
        return;
    Banco().Execute(QStringLiteral("UPDATE %1 SET IMPRIME = 0 WHERE sequencial_movimento_bancario IN (%2)")
                        .arg(tabela_, ListaDeChaves(movimentos)));
}

void ListaCheques::Exclui(qint64 movimento)
{
    // Once a row is deleted, a later Adiciona of the same movement copies it again from
    // kovra_fin.movimento_bancario with its current values.
    Banco().Execute(QStringLiteral("DELETE FROM %1 WHERE sequencial_movimento_bancario = :movimento").arg(tabela_),
                    {{QStringLiteral("movimento"), movimento}});
}

ListaCheques::Adicao ListaCheques::Adiciona(qint64 movimento)
{
    db::Query q;
    q.SetSQL(QStringLiteral("SELECT imprime FROM %1 WHERE sequencial_movimento_bancario = :movimento").arg(tabela_));
    q.ParamByName(QStringLiteral("movimento")).SetAsInteger(movimento);
    q.Open();
    // An existing row is never duplicated. A listed row returns JaListado, and a row taken out is
    // set back to imprime = 1. Only a movement absent from the table is copied in.
    if (!q.IsEmpty()) {
        if (q.Fields(0).AsInteger() == 1)
            return Adicao::JaListado;
        Banco().Execute(QStringLiteral("UPDATE %1 SET imprime = 1 WHERE sequencial_movimento_bancario = :movimento")
                            .arg(tabela_),
                        {{QStringLiteral("movimento"), movimento}});
        return Adicao::Relistado;
    }
    // This copy has no filter on kind or document, unlike the constructor's, so an
    // already-numbered movement can be added by key.
    Banco().Execute(QStringLiteral("INSERT INTO %1 (%2)"
                                   " SELECT documento, nominal, valor, 1, imprime_recibo, sequencial_movimento_bancario,"
                                   " sequencial_conta_corrente, data"
                                   " FROM kovra_fin.movimento_bancario WHERE sequencial_movimento_bancario = :movimento")
                        .arg(tabela_, QLatin1String(kColunas)),
                    {{QStringLiteral("movimento"), movimento}});
    return Adicao::Inserido;
}

std::vector<ChequeImpresso> ListaCheques::Cheques(const QList<qint64>& movimentos) const
{
    db::Query q;
    q.SetSQL(QStringLiteral("SELECT w.documento, w.nominal, w.valor, w.DATA, p.imprimir_valor_extenso"
                            " FROM %1 w"
                            " JOIN kovra_fin.movimento_bancario m"
                            "   ON m.sequencial_movimento_bancario = w.sequencial_movimento_bancario"
                            " LEFT JOIN kovra_fin.parametros p ON p.codigo_empresa = m.codigo_empresa"
                            " WHERE w.sequencial_movimento_bancario = :movimento")
                 .arg(tabela_));
    std::vector<ChequeImpresso> cheques;
    cheques.reserve(movimentos.size());
    // The same statement is closed and reopened once per movement, so the result follows the
    // caller's order, not the list's.
    for (qint64 m : movimentos) {
        q.Close();
        q.ParamByName(QStringLiteral("movimento")).SetAsInteger(m);
        q.Open();
        // A movement removed with Exclui after it was chosen stops the whole run here, before any
        // cheque is built.
        if (q.IsEmpty())
            throw Error(QStringLiteral("O cheque do movimento %1 não está mais na lista.").arg(m));
        ChequeImpresso c;
        c.movimento = m;
        c.numero = q.FieldByName(QStringLiteral("documento")).AsString();
        c.nominal = q.FieldByName(QStringLiteral("nominal")).AsString();
        c.valor = q.FieldByName(QStringLiteral("valor")).AsFloat();
        c.data = q.FieldByName(QStringLiteral("DATA")).AsDateTime().date();
        c.valorNoExtenso = q.FieldByName(QStringLiteral("imprimir_valor_extenso")).AsInteger() != 0;
        cheques.push_back(c);
    }
    return cheques;
}

// --- movements and titles -------------------------------------------------------------

qint64 ProximoNumeroCheque(qint64 conta)
{
    db::Query q;
    q.SetSQL(QStringLiteral("SELECT documento FROM kovra_fin.movimento_bancario"
                            " WHERE sequencial_conta_corrente = :conta"
                            " AND codigo_especie_movimento = 'CHE' AND documento <> '-'"));
    q.ParamByName(QStringLiteral("conta")).SetAsInteger(conta);
    q.Open();
    // The pattern allows at most 15 digits, so toLongLong cannot overflow, and it tolerates
    // surrounding spaces.
    static const QRegularExpression numero(QStringLiteral("^\\s*(\\d{1,15})\\s*$"));
    qint64 maior = 0;
    // For documents "99", " 100 " and "A7", the values kept are 99 and 100 and "A7" is skipped, so
    // the result is 101. With no matching document the result is 1.
    for (q.First(); !q.Eof(); q.Next()) {
        const auto m = numero.match(q.Fields(0).AsString());
        if (m.hasMatch())
            maior = std::max(maior, m.captured(1).toLongLong());
    }
    return maior + 1;
}

std::vector<TituloPago> TitulosPagos(qint64 movimento)
{
    db::Query q;
    // The condition p.sequencial_titulo_pagar > 0 leaves out payment rows that point to no title.
    // Every text field is trimmed before it is stored.
    q.SetSQL(QStringLiteral(
        "SELECT t.codigo_especie, t.numero_titulo, t.numero_titulo_banco,"
        " KOVRA_FIN.DESCRICAO_TITULO(t.sequencial_titulo_pagar) descricao, p.valor_liquido"
        " FROM kovra_fin.pagamento_titulo p"
        " JOIN kovra_fin.titulo_pagar t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar"
        " WHERE p.sequencial_movimento_bancario = :movimento AND p.sequencial_titulo_pagar > 0"
        " ORDER BY t.numero_titulo, t.sequencial_titulo_pagar"));
    q.ParamByName(QStringLiteral("movimento")).SetAsInteger(movimento);
    q.Open();
    std::vector<TituloPago> titulos;
    for (q.First(); !q.Eof(); q.Next()) {
        TituloPago t;
        t.especie = q.Fields(0).AsString().trimmed();
        t.numeroTitulo = q.Fields(1).AsString().trimmed();
        t.numeroTituloBanco = q.Fields(2).AsString().trimmed();
        t.descricao = q.Fields(3).AsString().trimmed();
        t.valorLiquido = q.Fields(4).AsFloat();
        titulos.push_back(t);
    }
    return titulos;
}

std::vector<TituloPago> LinhasDaCopia(const ChequeImpresso& cheque)
{
    // The commitment row is tried only when the movement paid no title. Its inner join means a
    // movement without a commitment gives an empty result, and CopiasCheque then skips that copy.
    std::vector<TituloPago> linhas = TitulosPagos(cheque.movimento);
    if (!linhas.empty())
        return linhas;
    db::Query q;
    q.SetSQL(QStringLiteral("SELECT e.descricao, m.valor"
                            " FROM kovra_fin.movimento_bancario m"
                            " JOIN kovra_ger.empenho e ON e.sequencial_empenho = m.sequencial_empenho"
                            " WHERE m.sequencial_movimento_bancario = :movimento"));
    q.ParamByName(QStringLiteral("movimento")).SetAsInteger(cheque.movimento);
    q.Open();
    if (!q.IsEmpty()) {
        TituloPago t;
        t.descricao = q.Fields(0).AsString().trimmed();
        t.valorLiquido = q.Fields(1).AsFloat();
        linhas.push_back(t);
    }
    return linhas;
}

// Writing a number over '-' takes the movement out of the set the ListaCheques constructor loads,
// so a list built afterwards no longer shows it. The payee is written too, as the work table held
// it.
void GravaNumeros(const std::vector<ChequeImpresso>& cheques)
{
    db::Query q;
    q.SetSQL(QStringLiteral("UPDATE Kovra_Fin.Movimento_Bancario SET Documento = :documento, Nominal = :nominal"
                            " WHERE Sequencial_Movimento_Bancario = :movimento"));
    for (const ChequeImpresso& c : cheques) {
        q.ParamByName(QStringLiteral("documento")).SetAsString(c.numero);
        q.ParamByName(QStringLiteral("nominal")).SetAsString(c.nominal);
        q.ParamByName(QStringLiteral("movimento")).SetAsInteger(c.movimento);
        q.ExecSQL();
    }
}

QString CidadeEmpresaAtual()
{
    db::Query q;
    q.SetSQL(QStringLiteral("SELECT cidade FROM KOVRA_FIS.Empresa WHERE codigo_empresa = :empresa"));
    q.ParamByName(QStringLiteral("empresa")).SetAsInteger(EmpresaAtual());
    q.Open();
    // Gives an empty string when the current company has no row; otherwise the trimmed city.
    return q.IsEmpty() ? QString() : q.Fields(0).AsString().trimmed();
}

}  // namespace kovra::cheques
