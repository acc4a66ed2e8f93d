/*
 * Builds the bank register's list and detail screens over one cached-updates query. TF_Bancos owns
 * the query, gives it the select text and the three write statements, and hands it to both the
 * grid and the detail form. TF_Bancos_Detalhe lays out five bound edits and, through Vincula, ties
 * each one to a column alias of that same query. The grid and the edits therefore show and change
 * the same current row. The constructor sets the SQL before it calls Vincula, and the destructor
 * removes the bound widgets before the query member is destroyed.
 */
#include "forms/exemplo_bancos.h"

#include <QFormLayout>
#include <QLabel>

#include "forms/forms_comum.h"

namespace kovra::forms {

namespace {

// The aliases are the grid's column titles and the names the statements bind.
const char* const kSelect = R"SQL(SELECT CODIGO_BANCO "Código", NOME_BANCO "Nome",
       LEIAUTE_PAGFOR "Leiaute", VERSAO_LEIAUTE_ARQUIVO_PAGFOR "Versão",
       DENSIDADE_GRAVACAO_PAGFOR "Densidade"
  FROM KOVRA_FIN.BANCO
 ORDER BY CODIGO_BANCO)SQL";

// Each :Name parameter repeats a select alias, so the accented names here must stay spelled
// exactly as in kSelect.
const char* const kInsert = R"SQL(INSERT INTO KOVRA_FIN.BANCO
  (CODIGO_BANCO, NOME_BANCO, LEIAUTE_PAGFOR, VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR)
VALUES (:Código, :Nome, :Leiaute, :Versão, :Densidade))SQL";

// The WHERE uses the :OLD_ form of the key rather than :Código, because the SET may change
// CODIGO_BANCO itself.
const char* const kModify = R"SQL(UPDATE KOVRA_FIN.BANCO
   SET CODIGO_BANCO = :Código, NOME_BANCO = :Nome, LEIAUTE_PAGFOR = :Leiaute,
       VERSAO_LEIAUTE_ARQUIVO_PAGFOR = :Versão, DENSIDADE_GRAVACAO_PAGFOR = :Densidade
 WHERE CODIGO_BANCO = :OLD_Código)SQL";

const char* const kDelete = R"SQL(DELETE FROM KOVRA_FIN.BANCO WHERE CODIGO_BANCO = :OLD_Código)SQL";

}  // namespace

TF_Bancos_Detalhe::TF_Bancos_Detalhe(QWidget* parent) : TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("F_Bancos_Detalhe"));
    setWindowTitle(QStringLiteral("Detalhes Banco"));

    // Each edit is a child of Corpo, so the layout built there places it; the width is an upper
    // limit, not a fixed size.
    auto campo = [this](const char* nome, int largura) {
        auto* e = new TDBEdit(Corpo);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaximumWidth(largura);
        return e;
    };
    DBEdit1 = campo("DBEdit1", 80);
    DBEdit2 = campo("DBEdit2", 360);
    DBEdit3 = campo("DBEdit3", 160);
    DBEdit4 = campo("DBEdit4", 80);
    DBEdit5 = campo("DBEdit5", 80);

    auto* layout = new QFormLayout(Corpo);
    layout->setObjectName(QStringLiteral("LayoutCampos"));
    layout->setContentsMargins(12, 12, 12, 12);
    // setBuddy makes the & mnemonic in each caption (Alt+C, Alt+O, and so on) move focus to the
    // paired edit.
    const auto rotulo = [this](const char* nome, const QString& texto, QWidget* campo) {
        auto* l = new QLabel(texto, Corpo);
        l->setObjectName(QString::fromLatin1(nome));
        l->setBuddy(campo);
        return l;
    };
    layout->addRow(rotulo("Label1", QStringLiteral("&Código"), DBEdit1), DBEdit1);
    layout->addRow(rotulo("Label2", QStringLiteral("N&ome"), DBEdit2), DBEdit2);
    layout->addRow(rotulo("Label3", QStringLiteral("&Leiaute"), DBEdit3), DBEdit3);
    layout->addRow(rotulo("Label4", QStringLiteral("&Versão do leiaute"), DBEdit4), DBEdit4);
    layout->addRow(rotulo("Label5", QStringLiteral("&Densidade de gravação"), DBEdit5), DBEdit5);
    resize(520, 260);
}

// The aliases named here must be columns of the query's SQL; an edit whose name is not found stays
// unbound and shows an empty text.
void TF_Bancos_Detalhe::Vincula(db::Query* query)
{
    DBEdit1->SetDataField(query, QStringLiteral("Código"));
    DBEdit2->SetDataField(query, QStringLiteral("Nome"));
    DBEdit3->SetDataField(query, QStringLiteral("Leiaute"));
    DBEdit4->SetDataField(query, QStringLiteral("Versão"));
    DBEdit5->SetDataField(query, QStringLiteral("Densidade"));
}

// With no MainTable, or in any state other than Insert, the name field gets first focus.
void TF_Bancos_Detalhe::FormShow()
{
    // A new bank starts at its code; a bank's code is its key, so a change
    // starts at the name.
    FirstTabField = MainTable && MainTable->State() == db::DataSetState::Insert ? DBEdit1 : DBEdit2;
}

TF_Bancos::TF_Bancos(QWidget* parent) : TF_EntryGrid2(parent), Q_Banco(std::make_unique<db::Query>())
{
    setObjectName(QStringLiteral("F_Bancos"));
    setWindowTitle(QStringLiteral("Bancos"));

    Q_Banco->SetSQL(QString::fromUtf8(kSelect));
    Q_Banco->CachedUpdates = true;
    // The statement texts are split at newlines because InsertSQL, ModifySQL and DeleteSQL hold
    // lists of lines.
    Q_Banco->InsertSQL = QString::fromUtf8(kInsert).split(u'\n');
    Q_Banco->ModifySQL = QString::fromUtf8(kModify).split(u'\n');
    Q_Banco->DeleteSQL = QString::fromUtf8(kDelete).split(u'\n');
    // MainTable points at the owned query without owning it.
    MainTable = Q_Banco.get();

    Grid->SetDataSet(Q_Banco.get());
    Grid->SetLarguraColuna(QStringLiteral("Código"), 70);
    Grid->SetLarguraColuna(QStringLiteral("Nome"), 280);
    Grid->SetLarguraColuna(QStringLiteral("Leiaute"), 100);
    Grid->SetLarguraColuna(QStringLiteral("Versão"), 70);
    Grid->SetLarguraColuna(QStringLiteral("Densidade"), 90);
    // Only Código is forced to the right; the other columns keep TDBGrid::Alinhamento's type-based
    // default.
    Grid->SetAlinhamentoColuna(QStringLiteral("Código"), Qt::AlignRight);

    // Parented to the list, but deleted explicitly in the destructor, so it is gone before
    // Q_Banco.
    F_Detalhe = new TF_Bancos_Detalhe(this);
    F_Detalhe->Vincula(Q_Banco.get());
    Detalhe = F_Detalhe;
    resize(680, 420);
}

TF_Bancos::~TF_Bancos()
{
    // The forms bound to the query go before it.
    delete F_Detalhe;
    // Grid is reset to null so the pointer left in the object never refers to the deleted view.
    delete Grid;
    Grid = nullptr;
}

}  // namespace kovra::forms
