/*
 * Drives a list screen whose grid shows MainTable and whose query text is rewritten to filter and
 * sort it. Ativa records the filtered query's SQL as SQL_INICIAL_Filtro, reads the rights, sets
 * the buttons and opens MainTable. Filtering goes filtra → TF_FiltroGlobal::Filtro → aplicaSql →
 * trocaSql; sorting goes ordena → trocaSql. Both paths swap the SQL text, carry the parameter
 * values across, and put the old text back if the new one fails. The ULTIMO_* fields carry the
 * criterion, ordering and extra condition from one filter run to the next. AtualizaValueFields
 * re-reads one row through SQL_INICIAL_Filtro into the buffer without writing it.
 */
#include "forms/C_EntryGrid2.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/C_DetailGrid2.h"
#include "forms/C_FiltroGlobal.h"
#include "forms/C_Listagem.h"
#include "forms/forms_comum.h"
#include "kovrabank/db.h"
#include "kovrabank/entry.h"
#include "kovrabank/error.h"

namespace kovra::forms {

namespace {

// Same text the filter dialog writes before its "order by", so ordena can find and cut an ordering
// written by either one.
const QString kMarcaOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// A column name as the caller wrote it, without the double quotes of an alias.
QString semAspas(QString nome)
{
    nome = nome.trimmed();
    // Example: "\"Cod\"" becomes Cod. A lone quote character is left as it is because of the size
    // check.
    if (nome.size() >= 2 && nome.startsWith(u'"') && nome.endsWith(u'"'))
        nome = nome.mid(1, nome.size() - 2);
    return nome;
}

struct Parametro {
    QString nome;
    QVariant valor;
};

// Taken before the text changes, so the values can be reapplied by name to whatever parameters the
// new text has.
std::vector<Parametro> parametrosDe(db::Query& q)
{
    std::vector<Parametro> ps;
    for (int i = 0; i < q.ParamCount(); ++i)
        ps.push_back({q.Params(i).Name(), q.Params(i).Value()});
    return ps;
}

bool temParametro(db::Query& q, const QString& nome)
{
    // Parameter names match regardless of case.
    for (int i = 0; i < q.ParamCount(); ++i)
        if (q.Params(i).Name().compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A new SQL text for `q`, reopened with the parameters it had; when the new text
// cannot be opened the old one is put back (and reopened) before the error goes on.
void trocaSql(db::Query& q, const QString& sql, const std::vector<Parametro>& parametros)
{
    const QStringList antes = q.SQLLines();
    // Remembered so that a restore reopens the old text only if it was open; the new text is
    // always opened.
    const bool aberta = q.Active();
    auto aplica = [&](auto&& texto) {
        q.SetSQL(texto);
        for (const Parametro& p : parametros)
            if (temParametro(q, p.nome))
                q.ParamByName(p.nome).SetValue(p.valor);
        q.Open();
    };
    try {
        aplica(sql);
    } catch (...) {
        // A failure while restoring is swallowed so that the error rethrown below is the one from
        // the new text.
        try {
            q.SetSQL(antes);
            for (const Parametro& p : parametros)
                if (temParametro(q, p.nome))
                    q.ParamByName(p.nome).SetValue(p.valor);
            if (aberta)
                q.Open();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace

TF_EntryGrid2::TF_EntryGrid2(QWidget* parent) : TF_Global_Form(parent)
{
    setObjectName(QStringLiteral("F_EntryGrid2"));
    TeclaEnter = new FiltroEnter(this, FiltroEnter::Modo::ProximoControle, false);

    B_Novo = NovoBotao(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStyle::SP_FileIcon);
    B_Altera = NovoBotao(QStringLiteral("B_Altera"), QStringLiteral("&Altera"), QStyle::SP_FileDialogDetailedView);
    B_Exclui = NovoBotao(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"), QStyle::SP_TrashIcon);
    B_Filtro = NovoBotao(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStyle::SP_FileDialogContentsView);
    B_Print = NovoBotao(QStringLiteral("B_Print"), QStringLiteral("&Imprime"), QStyle::SP_DialogSaveButton);
    Novo1 = NovoItem(QStringLiteral("Novo1"), QStringLiteral("&Novo"));
    Altera1 = NovoItem(QStringLiteral("Altera1"), QStringLiteral("&Altera"));
    Exclui1 = NovoItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"));
    Filtro1 = NovoItem(QStringLiteral("Filtro1"), QStringLiteral("&Filtro"));
    Imprime1 = NovoItem(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"));

    // Button and menu item share one guarded call. Calling through the member pointer dispatches
    // virtually, so a derived screen's override of the handler is the one that runs.
    const auto liga = [this](QToolButton* botao, QAction* item, void (TF_EntryGrid2::*handler)()) {
        const auto executa = [this, handler] { GuardEvent(this, [this, handler] { (this->*handler)(); }); };
        connect(botao, &QToolButton::clicked, this, executa);
        connect(item, &QAction::triggered, this, executa);
    };
    liga(B_Novo, Novo1, &TF_EntryGrid2::B_NovoClick);
    liga(B_Altera, Altera1, &TF_EntryGrid2::B_AlteraClick);
    liga(B_Exclui, Exclui1, &TF_EntryGrid2::B_ExcluiClick);
    liga(B_Filtro, Filtro1, &TF_EntryGrid2::B_FiltroClick);
    liga(B_Print, Imprime1, &TF_EntryGrid2::B_PrintClick);

    Grid = new TDBGrid(Corpo);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* layout = new QVBoxLayout(Corpo);
    layout->setObjectName(QStringLiteral("LayoutCorpo"));
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Grid, 1);
    connect(Grid, &TDBGrid::TituloClicado, this,
            [this](int coluna) { GuardEvent(this, [this, coluna] { OnCliqueTitulo(coluna); }); });
    // B_Altera is never disabled here, so a double-click opens the detail even without the update
    // right, labelled "&Visualiza".
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (B_Altera->isEnabled())
            GuardEvent(this, [this] { B_AlteraClick(); });
    });
}

QString TF_EntryGrid2::sqlBase() const
{
    return SQL_INICIAL_Filtro;
}

void TF_EntryGrid2::Ativa()
{
    // The filter rewrites MainTable unless SetMaintableFiltro chose another query before showing.
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    if (MainTableFiltro)
        SQL_INICIAL_Filtro = MainTableFiltro->SQLText();
    const Direitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    B_Novo->setEnabled(!NO_Insert);
    // Without the update right the button stays enabled and is only relabelled; the menu item
    // copies the button's state.
    const QString alteraOuVe = NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera");
    B_Altera->setText(alteraOuVe);
    B_Exclui->setEnabled(!NO_Delete);
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setText(alteraOuVe);
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    if (MainTable) {
        MainTable->Open();
        // The dataset is reattached only when it differs, so the grid is not reset on every
        // showing.
        if (Grid->DataSet() != MainTable)
            Grid->SetDataSet(MainTable);
    }
    FormShow();
    Grid->setFocus(Qt::OtherFocusReason);
}

void TF_EntryGrid2::AoFechar()
{
    if (MainTable)
        MainTable->Close();
}

void TF_EntryGrid2::B_NovoClick()
{
    if (Detalhe && MainTable)
        Detalhe->NovoRegistro(MainTable);
}

void TF_EntryGrid2::B_AlteraClick()
{
    // Altera and Exclui need an open, non-empty table; Novo only needs the detail and the table.
    if (Detalhe && MainTable && MainTable->Active() && !MainTable->IsEmpty())
        Detalhe->AlteraRegistro(MainTable);
}

void TF_EntryGrid2::B_ExcluiClick()
{
    if (Detalhe && MainTable && MainTable->Active() && !MainTable->IsEmpty())
        Detalhe->ExcluiRegistro(MainTable);
}

void TF_EntryGrid2::B_FiltroClick()
{
    // The dialog path reuses the last extra condition given through AplicaFiltro but never
    // replaces it.
    filtra(false, ULTIMA_CONDICAO_EXTRA);
}

void TF_EntryGrid2::AplicaFiltro(const QString& condicao)
{
    filtra(true, condicao);
}

void TF_EntryGrid2::filtra(bool oculto, const QString& condicaoExtra)
{
    db::Query* q = MainTableFiltro ? MainTableFiltro : MainTable;
    TF_FiltroGlobal* filtro = F_FiltroGlobal();
    if (!q || !filtro)
        return;
    // The filter starts from the text at showing time, so a new filter replaces the previous one
    // instead of nesting inside it.
    filtro->SQL_MAINTABLE = SQL_INICIAL_Filtro.isEmpty() ? q->SQLText() : SQL_INICIAL_Filtro;
    filtro->Criterio = ULTIMO_CRITERIO_Filtro;
    filtro->CONDICAO_EXTRA = condicaoExtra;
    filtro->Ordenacao = ULTIMO_ORDER_BY_Filtro;
    const QString sql = filtro->Filtro(*q, oculto);
    // Filtro returns the current text when cancelled or refused. The case-insensitive comparison
    // also treats an unchanged statement as nothing to apply.
    if (sql.toLower() == q->SQLText().toLower())
        return;  // cancelled, refused, or the same statement
    ULTIMO_CRITERIO_Filtro = filtro->Criterio;
    ULTIMO_ORDER_BY_Filtro = filtro->Ordenacao;
    // Only a hidden run remembers its extra condition.
    if (oculto)
        ULTIMA_CONDICAO_EXTRA = condicaoExtra;
    aplicaSql(*q, sql, *filtro);
}

void TF_EntryGrid2::aplicaSql(db::Query& query, const QString& sql, const TF_FiltroGlobal& filtro)
{
    // The parameters the query had when the filter read them, with their types.
    std::vector<Parametro> parametros;
    for (const ParametroFiltro& p : filtro.ParametersValues) {
        QVariant valor = p.Value;
        // Null values and parameters with no recorded type are passed on unchanged; any other
        // value is converted to the type recorded when the filter read it.
        if (p.DataType.isValid() && !valor.isNull() && valor.metaType() != p.DataType)
            valor.convert(p.DataType);
        parametros.push_back({p.Name, valor});
    }
    Ampulheta ampulheta;
    trocaSql(query, sql, parametros);
}

void TF_EntryGrid2::OnCliqueTitulo(int coluna)
{
    // Sorts the grid's own dataset, which need not be MainTable.
    db::Query* q = Grid ? Grid->DataSet() : nullptr;
    const QString campo = Grid ? Grid->NomeDoCampo(coluna) : QString();
    if (!q || campo.isEmpty())
        return;
    ordena(*q, campo, true);
}

void TF_EntryGrid2::OrdenaPorColuna(db::Query& query, const QString& campo)
{
    ordena(query, campo, false);
}

void TF_EntryGrid2::ordena(db::Query& query, const QString& campo, bool alterna)
{
    Ampulheta ampulheta;
    const QString texto = query.SQLText();
    // Example: "SELECT a FROM t" has no marker and becomes "SELECT * FROM (\nSELECT a FROM t\n)
    // X", then the marker and ORDER BY "a" ASC. A second click finds the marker, cuts there, sees
    // the ASC form and writes DESC. A third click finds no ASC form and goes back to ASC.
    const qsizetype marca = texto.indexOf(kMarcaOrderBy);
    // Behind the marker only the ordering is ever written, so cutting there drops
    // exactly the previous ordering; a text without it is wrapped so its own
    // ORDER BY (if any) stays inside.
    QString base = marca >= 0 ? texto.left(marca) : QStringLiteral("SELECT * FROM (\n") + texto + QStringLiteral("\n) X");
    // Trailing newlines and spaces are dropped so the marker always follows exactly one newline.
    while (base.endsWith(u'\n') || base.endsWith(u' '))
        base.chop(1);
    QString ordem = QStringLiteral("ORDER BY \"") + campo + u'"';
    bool descendente = false;
    // OrdenaPorColuna passes alterna false: no direction is written and descendente stays false.
    if (alterna) {
        descendente = texto.contains(ordem + QStringLiteral(" ASC /* ORDER ASC */"));
        ordem += descendente ? QStringLiteral(" DESC /* ORDER DESC */") : QStringLiteral(" ASC /* ORDER ASC */");
    }
    trocaSql(query, base + u'\n' + kMarcaOrderBy + u'\n' + ordem, parametrosDe(query));
    // The remembered ordering becomes this single column, in the "COL desc" form the filter dialog
    // parses.
    if (&query == MainTable)
        ULTIMO_ORDER_BY_Filtro = QStringList{descendente ? campo + QStringLiteral(" desc") : campo};
}

void TF_EntryGrid2::AtualizaValueFields(const QString& colunaChave)
{
    db::Query* principal = MainTable;
    if (!principal || !principal->Active() || principal->IsEmpty())
        return;
    // A row being edited keeps what the user typed.
    if (principal->State() != db::DataSetState::Browse)
        return;
    // The value is read from the unquoted field name, while the SQL below uses colunaChave as
    // given. Example: "\"Cod\"" is compared in SQL and read from field Cod.
    const QVariant chave = principal->FieldByName(semAspas(colunaChave)).Value();

    // A separate query on the same database, with the parameters of MainTable that the wrapped
    // text also names.
    db::Query busca(principal->ResolveDatabase());
    busca.SetSQL(QStringLiteral("SELECT * FROM ( ") + SQL_INICIAL_Filtro + QStringLiteral(" ) X") +
                 QStringLiteral(" WHERE ") + colunaChave + QStringLiteral(" = :pChaveUnica"));
    for (const Parametro& p : parametrosDe(*principal))
        if (temParametro(busca, p.nome))
            busca.ParamByName(p.nome).SetValue(p.valor);
    busca.ParamByName(QStringLiteral("pChaveUnica")).SetValue(chave);
    busca.Open();
    // No matching row leaves the buffer untouched.
    if (busca.IsEmpty())
        return;

    // With cached updates off and no modify statement, a post only changes the
    // buffer: the row takes the database's values, is not marked pending, and
    // nothing is written. Both are put back whatever happens.
    const bool cached = principal->CachedUpdates;
    const QStringList modify = principal->ModifySQL;
    principal->CachedUpdates = false;
    principal->ModifySQL.clear();
    try {
        principal->Edit();
        // Only fields that the re-read row also has are copied, and only when their values differ.
        for (int i = 0; i < principal->FieldCount(); ++i) {
            const db::Field campo = principal->Fields(i);
            const auto lido = busca.FindField(campo.FieldName());
            if (lido && lido->Value() != campo.Value())
                campo.SetValue(lido->Value());
        }
        principal->Post();
    } catch (...) {
        principal->Cancel();
        principal->CachedUpdates = cached;
        principal->ModifySQL = modify;
        throw;
    }
    principal->CachedUpdates = cached;
    principal->ModifySQL = modify;
}

void TF_EntryGrid2::B_PrintClick()
{
    // Nothing is printed when the grid has no open dataset.
    if (!Grid || !Grid->DataSet() || !Grid->DataSet()->Active())
        return;
    TF_Listagem listagem;
    listagem.MontaDaGrade(*Grid, QStringLiteral("Listagem ") + windowTitle());
    listagem.Visualiza(this);
}

}  // namespace kovra::forms
