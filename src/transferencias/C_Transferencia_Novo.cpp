/*
 * Builds the transfer list screen: one query whose select list comes from three column tables,
 * with insert, update and delete statements held as cached updates. The query feeds a read-only
 * grid, which hides every column past the first seven, and a detail form bound to the same query.
 * The new and change clicks first set which of the detail's key fields may be typed, then run the
 * base form's behaviour, then read the list again so values the database filled in appear. The
 * reread keeps the cursor on the transfer that was current. An exported C entry point builds the
 * screen and hands it to the shared form runner.
 */
#include "transferencias/C_Transferencia_Novo.h"

#include "entry/export_guard.h"
#include "forms/forms_comum.h"
#include "kovrabank/entry.h"
#include "kovrabank/exports.h"
#include "transferencias/C_Transferencia_Novo_Detalhe.h"

namespace kovra::transferencias {

namespace {

// Every column under a quoted name of its own, the same on every engine (a
// title click sorts by the quoted name). The grid's seven columns come first.
struct Coluna {
    const char* expressao;  // %1 the side's suffix, %2..%6 its tables' aliases
    // The quoted alias. Grid titles, widths, hidden columns and the detail's field bindings all
    // refer to a column by this name, so renaming one here means renaming it in each of those
    // places.
    const char* nome;
};

// The order here is the grid's column order. The first entry is the key that recarrega seeks after
// a reread, and that the update and delete statements match on.
const Coluna kGrade[] = {
    {"TRANSFERENCIA_BANCARIA.SEQUENCIAL_TRANSFERENCIA", "SEQUENCIAL_TRANSFERENCIA"},
    {"TRANSFERENCIA_BANCARIA.DATA", "DATA"},
    {"CO.NUMERO_CONTA", "NUMERO_CONTA_ORIGEM"},
    {"CO.NOME", "NOME_CONTA_ORIGEM"},
    {"CD.NUMERO_CONTA", "NUMERO_CONTA_DESTINO"},
    {"CD.NOME", "NOME_CONTA_DESTINO"},
    {"TRANSFERENCIA_BANCARIA.VALOR", "VALOR"},
};

// Stored columns of the transfer row that the grid hides. The two movement keys are only read
// back: the insert and update statements do not write them.
const Coluna kTabela[] = {
    {"TRANSFERENCIA_BANCARIA.SEQUENCIAL_CONTA_ORIGEM", "SEQUENCIAL_CONTA_ORIGEM"},
    {"TRANSFERENCIA_BANCARIA.SEQUENCIAL_CONTA_DESTINO", "SEQUENCIAL_CONTA_DESTINO"},
    {"TRANSFERENCIA_BANCARIA.CODIGO_ESPECIE_ORIGEM", "CODIGO_ESPECIE_ORIGEM"},
    {"TRANSFERENCIA_BANCARIA.CODIGO_ESPECIE_DESTINO", "CODIGO_ESPECIE_DESTINO"},
    {"TRANSFERENCIA_BANCARIA.CODIGO_HISTORICO_ORIGEM", "CODIGO_HISTORICO_ORIGEM"},
    {"TRANSFERENCIA_BANCARIA.CODIGO_HISTORICO_DESTINO", "CODIGO_HISTORICO_DESTINO"},
    {"TRANSFERENCIA_BANCARIA.DOCUMENTO", "DOCUMENTO"},
    {"TRANSFERENCIA_BANCARIA.HISTORICO", "HISTORICO"},
    {"TRANSFERENCIA_BANCARIA.NOMINAL", "NOMINAL"},
    {"TRANSFERENCIA_BANCARIA.VALOR_CAMBIO", "VALOR_CAMBIO"},
    {"TRANSFERENCIA_BANCARIA.MOVIMENTO_BANCARIO_ORIGEM", "MOVIMENTO_BANCARIO_ORIGEM"},
    {"TRANSFERENCIA_BANCARIA.MOVIMENTO_BANCARIO_DESTINO", "MOVIMENTO_BANCARIO_DESTINO"},
};

// Each side's looked-up columns: account %2, company %3, agency %4, bank %5,
// history %6.
const Coluna kLado[] = {
    {"%2.CODIGO_EMPRESA", "CODIGO_EMPRESA_%1"}, {"%3.RAZAO_SOCIAL", "RAZAO_EMPRESA_%1"},
    {"%2.CODIGO_AGENCIA", "CODIGO_AGENCIA_%1"}, {"%4.NOME", "NOME_AGENCIA_%1"},
    {"%2.CODIGO_BANCO", "CODIGO_BANCO_%1"},     {"%5.NOME", "NOME_BANCO_%1"},
    {"%6.DESCRICAO", "DESCRICAO_HISTORICO_%1"},
};

// The hidden columns' names and the select list.
struct Lista {
    QStringList ocultas;
    QStringList itens;
};

// Builds both lists in one pass, so each hidden name is exactly the alias in the select list. Grid
// columns are listed but not hidden; table and side columns are listed and hidden. That gives 7 +
// 12 + 2×7 = 33 select items and 26 hidden names.
Lista Colunas()
{
    Lista l;
    for (const Coluna& c : kGrade)
        l.itens << QStringLiteral("%1 \"%2\"").arg(QLatin1String(c.expressao), QLatin1String(c.nome));
    for (const Coluna& c : kTabela) {
        l.itens << QStringLiteral("%1 \"%2\"").arg(QLatin1String(c.expressao), QLatin1String(c.nome));
        l.ocultas << QLatin1String(c.nome);
    }
    // Row 0 fills the origin, row 1 the destination. Index 0 is the suffix for %1, and indexes 1
    // to 5 are the table aliases for %2 to %6, matching the joins in SelectTransferencias.
    const char* const lados[2][6] = {{"ORIGEM", "CO", "EO", "AO", "BO", "HO"}, {"DESTINO", "CD", "ED", "AD", "BD", "HD"}};
    for (const auto& a : lados)
        for (const Coluna& c : kLado) {
            QString expressao = QLatin1String(c.expressao);
            // Each placeholder is replaced as literal text. With i = 1 the pattern built is "%2",
            // so on the destination side "%4.NOME" becomes "AD.NOME" once i reaches 3.
            for (int i = 1; i < 6; ++i)
                expressao.replace(QStringLiteral("%%1").arg(i + 1), QLatin1String(a[i]));
            // The single %1 in the name takes the side's suffix, e.g. NOME_AGENCIA_%1 becomes
            // NOME_AGENCIA_DESTINO.
            const QString nome = QString::fromLatin1(c.nome).replace(QStringLiteral("%1"), QLatin1String(a[0]));
            l.itens << QStringLiteral("%1 \"%2\"").arg(expressao, nome);
            l.ocultas << nome;
        }
    return l;
}

// Newest date first. The two accounts are inner joins, so a transfer shows only when both account
// rows exist. Company, agency, bank and history are left joins, so their columns are null when the
// lookup has no match.
QString SelectTransferencias()
{
    return QStringLiteral("SELECT ") + Colunas().itens.join(QStringLiteral(",\n       ")) +
           QStringLiteral(R"SQL(
  FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA TRANSFERENCIA_BANCARIA
  JOIN KOVRA_FIN.CONTA_CORRENTE CO ON CO.SEQUENCIAL_CONTA_CORRENTE = TRANSFERENCIA_BANCARIA.SEQUENCIAL_CONTA_ORIGEM
  JOIN KOVRA_FIN.CONTA_CORRENTE CD ON CD.SEQUENCIAL_CONTA_CORRENTE = TRANSFERENCIA_BANCARIA.SEQUENCIAL_CONTA_DESTINO
  LEFT JOIN KOVRA_FIS.EMPRESA EO ON EO.CODIGO_EMPRESA = CO.CODIGO_EMPRESA
  LEFT JOIN KOVRA_FIS.EMPRESA ED ON ED.CODIGO_EMPRESA = CD.CODIGO_EMPRESA
  LEFT JOIN KOVRA_FIN.AGENCIA AO ON AO.SEQUENCIAL_AGENCIA = CO.SEQUENCIAL_AGENCIA
  LEFT JOIN KOVRA_FIN.AGENCIA AD ON AD.SEQUENCIAL_AGENCIA = CD.SEQUENCIAL_AGENCIA
  LEFT JOIN KOVRA_FIN.BANCO BO ON BO.CODIGO_BANCO = CO.CODIGO_BANCO
  LEFT JOIN KOVRA_FIN.BANCO BD ON BD.CODIGO_BANCO = CD.CODIGO_BANCO
  LEFT JOIN KOVRA_FIN.HISTORICO_BANCARIO HO ON HO.CODIGO_HISTORICO = TRANSFERENCIA_BANCARIA.CODIGO_HISTORICO_ORIGEM
  LEFT JOIN KOVRA_FIN.HISTORICO_BANCARIO HD ON HD.CODIGO_HISTORICO = TRANSFERENCIA_BANCARIA.CODIGO_HISTORICO_DESTINO
ORDER BY TRANSFERENCIA_BANCARIA.DATA DESC)SQL");
}

// A null amount is stored as zero through NVL. The movement keys are not in the column list, so a
// row inserted here carries none until the list is read again.
const char* const kInsert = R"SQL(INSERT INTO KOVRA_FIN.TRANSFERENCIA_BANCARIA
  (SEQUENCIAL_TRANSFERENCIA, DATA, SEQUENCIAL_CONTA_ORIGEM, SEQUENCIAL_CONTA_DESTINO, CODIGO_ESPECIE_ORIGEM,
   CODIGO_ESPECIE_DESTINO, CODIGO_HISTORICO_ORIGEM, CODIGO_HISTORICO_DESTINO, VALOR, DOCUMENTO, HISTORICO,
   NOMINAL, VALOR_CAMBIO)
VALUES
  (:SEQUENCIAL_TRANSFERENCIA, :DATA, :SEQUENCIAL_CONTA_ORIGEM, :SEQUENCIAL_CONTA_DESTINO, :CODIGO_ESPECIE_ORIGEM,
   :CODIGO_ESPECIE_DESTINO, :CODIGO_HISTORICO_ORIGEM, :CODIGO_HISTORICO_DESTINO, NVL(:VALOR, 0), :DOCUMENTO,
   :HISTORICO, :NOMINAL, :VALOR_CAMBIO))SQL";

// Matches the row on the OLD_ key parameter while SET rewrites every stored field, the key
// included. The amount goes through NVL as it does on insert.
const char* const kModify = R"SQL(UPDATE KOVRA_FIN.TRANSFERENCIA_BANCARIA
   SET SEQUENCIAL_TRANSFERENCIA = :SEQUENCIAL_TRANSFERENCIA, DATA = :DATA,
       SEQUENCIAL_CONTA_ORIGEM = :SEQUENCIAL_CONTA_ORIGEM, SEQUENCIAL_CONTA_DESTINO = :SEQUENCIAL_CONTA_DESTINO,
       CODIGO_ESPECIE_ORIGEM = :CODIGO_ESPECIE_ORIGEM, CODIGO_ESPECIE_DESTINO = :CODIGO_ESPECIE_DESTINO,
       CODIGO_HISTORICO_ORIGEM = :CODIGO_HISTORICO_ORIGEM, CODIGO_HISTORICO_DESTINO = :CODIGO_HISTORICO_DESTINO,
       VALOR = NVL(:VALOR, 0), DOCUMENTO = :DOCUMENTO, HISTORICO = :HISTORICO, NOMINAL = :NOMINAL,
       VALOR_CAMBIO = :VALOR_CAMBIO
 WHERE SEQUENCIAL_TRANSFERENCIA = :OLD_SEQUENCIAL_TRANSFERENCIA)SQL";

const char* const kDelete =
    "DELETE FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA WHERE SEQUENCIAL_TRANSFERENCIA = :OLD_SEQUENCIAL_TRANSFERENCIA";

}  // namespace

TF_Transferencia_Novo::TF_Transferencia_Novo(QWidget* parent)
    : forms::TF_EntryGrid2(parent), Q_Transferencia(std::make_unique<db::Query>())
{
    setObjectName(QStringLiteral("F_Transferencia_Novo"));
    setWindowTitle(QStringLiteral("Transferência"));

    db::Query& q = *Q_Transferencia;
    q.SetSQL(SelectTransferencias());
    // Edits stay in the query until applied; recarrega skips its reread while any are pending.
    q.CachedUpdates = true;
    q.InsertSQL = QString::fromUtf8(kInsert).split(u'\n');
    q.ModifySQL = QString::fromUtf8(kModify).split(u'\n');
    q.DeleteSQL = QStringList{QString::fromUtf8(kDelete)};
    // Amount and rate both use the grouped two-decimal display, e.g. 1500.5 shows as 1,500.50.
    q.SetDisplayFormat(QStringLiteral("VALOR"), QStringLiteral("##,###,##0.00"));
    q.SetDisplayFormat(QStringLiteral("VALOR_CAMBIO"), QStringLiteral("##,###,##0.00"));
    // Two columns share the title "Nome"; each one tells its side only by sitting beside its own
    // account number.
    const std::pair<const char*, const char*> titulos[] = {
        {"SEQUENCIAL_TRANSFERENCIA", "Chave"}, {"DATA", "Data"},
        {"NUMERO_CONTA_ORIGEM", "Conta Origem"}, {"NOME_CONTA_ORIGEM", "Nome"},
        {"NUMERO_CONTA_DESTINO", "Conta Destino"}, {"NOME_CONTA_DESTINO", "Nome"},
        {"VALOR", "Valor"}};
    for (auto [campo, titulo] : titulos)
        q.SetDisplayLabel(QString::fromLatin1(campo), QString::fromUtf8(titulo));
    MainTable = &q;

    Grid->SetDataSet(&q);
    // The grid only browses: a row is entered or changed through the detail form.
    Grid->SetReadOnly(true);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const std::pair<const char*, int> larguras[] = {
        {"SEQUENCIAL_TRANSFERENCIA", 60}, {"DATA", 85},           {"NUMERO_CONTA_ORIGEM", 100},
        {"NOME_CONTA_ORIGEM", 200},       {"NUMERO_CONTA_DESTINO", 100}, {"NOME_CONTA_DESTINO", 200},
        {"VALOR", 110}};
    for (auto [campo, largura] : larguras)
        Grid->SetLarguraColuna(QString::fromLatin1(campo), largura);
    // The columns past the grid's seven are there for the detail.
    for (const QString& oculta : Colunas().ocultas)
        Grid->SetColunaVisivel(oculta, false);

    // The detail is parented to this form and bound to the same query, so both work on the current
    // record.
    F_Detalhe = new TF_Transferencia_Novo_Detalhe(this);
    F_Detalhe->Vincula(&q);
    // Detalhe is the base form's handle to the detail it opens for new and change.
    Detalhe = F_Detalhe;
    resize(900, 480);
}

TF_Transferencia_Novo::~TF_Transferencia_Novo()
{
    // The forms bound to the query go before it.
    delete F_Detalhe;
    F_Detalhe = nullptr;
    // The grid goes while the query it shows still exists: Q_Transferencia is a member and is
    // released only after this body.
    delete Grid;
    Grid = nullptr;
}

// Only stores the values on the detail. AposInserir writes them into each new row, where a zero
// bank or an empty text leaves that field null.
void TF_Transferencia_Novo::RecebeParametros(const QString& agencia, const QString& conta, int banco)
{
    F_Detalhe->AgenciaDestino = agencia;
    F_Detalhe->ContaDestino = conta;
    F_Detalhe->BancoDestino = banco;
}

// Clears the index flag and frees every key field before the base form opens the detail, so a new
// row starts fully editable with no rate.
void TF_Transferencia_Novo::B_NovoClick()
{
    F_Detalhe->IndiceDiferente = false;
    F_Detalhe->LiberaChaves(true);
    forms::TF_EntryGrid2::B_NovoClick();
    recarrega();
}

// Locks date, companies, accounts and kinds so a stored transfer keeps its sides. Histories,
// payee, rate, document, amount and complement stay typeable.
void TF_Transferencia_Novo::B_AlteraClick()
{
    F_Detalhe->LiberaChaves(false);
    forms::TF_EntryGrid2::B_AlteraClick();
    recarrega();
}

void TF_Transferencia_Novo::recarrega()
{
    db::Query& q = *Q_Transferencia;
    // Rereads only an open query with no cached changes waiting and no row in insert or edit, so
    // the list is read again only once it has settled.
    if (!q.Active() || q.UpdatesPending() || q.State() != db::DataSetState::Browse)
        return;
    // What the database made of the rows (the movements' keys, names looked up
    // again), on the transfer that was current.
    const QVariant chave = q.IsEmpty() ? QVariant() : q.FieldByName(QStringLiteral("SEQUENCIAL_TRANSFERENCIA")).Value();
    q.Close();
    q.Open();
    // An empty list before the reread leaves no key to seek.
    if (!chave.isNull())
        q.Locate(QStringLiteral("SEQUENCIAL_TRANSFERENCIA"), chave);
}

}  // namespace kovra::transferencias

// Transfers between the company's accounts, as the ERP opens them from its menu.
extern "C" KOVRA_EXPORT void ex_transferencia(void* /*ignorado*/, bool modal)
{
    // The screen is created without a parent and handed to ExibeFormulario with the caller's modal
    // flag; the first argument is not used.
    kovra::RunExport([&] { kovra::ExibeFormulario(new kovra::transferencias::TF_Transferencia_Novo(), modal); });
}
