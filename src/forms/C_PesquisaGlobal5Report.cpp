// The report search dialog.
#include "forms/C_PesquisaGlobal5Report.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "forms/C_PesquisaGlobal5.h"
#include "kovrabank/entry.h"
#include "kovrabank/ui.h"

namespace kovra::forms {

namespace {

// Compared ignoring case in Oculta and turned into the query's own spelling through NomeDaColuna
// in AjustaColunas.
const QString kSel = QStringLiteral("SEL");

// Draws the SEL column as check boxes from the dialog's marks and lets a click
// on one change it.
class DelegadoSelecao : public QStyledItemDelegate {
public:
    explicit DelegadoSelecao(TF_PesquisaGlobal5Report* dialogo)
        : QStyledItemDelegate(dialogo), dialogo_(dialogo)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        // Every column other than SEL is drawn as the base delegate draws it.
        if (indice.column() != dialogo_->ColunaSel())
            return;
        opcao->features |= QStyleOptionViewItem::HasCheckIndicator;
        // The check state comes from the dialog's marks, not from the model, so marking never
        // writes to the query; the cell's own text is dropped.
        opcao->checkState = dialogo_->Marcada(indice.row()) ? Qt::Checked : Qt::Unchecked;
        opcao->text.clear();
    }

    bool editorEvent(QEvent* evento, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex& indice) override
    {
        if (indice.column() != dialogo_->ColunaSel())
            return false;
        // Only a left-button release toggles, and the event is then consumed so the view does
        // nothing more with it.
        if (evento->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
            dialogo_->AlternaMarca(indice.row());
            return true;
        }
        // A double click on the box marks, it does not choose.
        return evento->type() == QEvent::MouseButtonDblClick;
    }

private:
    TF_PesquisaGlobal5Report* dialogo_;
};

}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : TF_PesquisaCampo(Variante{TF_PesquisaGlobal5::kOperadores, QStringLiteral("&Localizar"),
                                QStringLiteral("B_Localizar"), true, true},
                       parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    Grid->setItemDelegate(new DelegadoSelecao(this));

    Panel_Situacao = new QFrame(this);
    Panel_Situacao->setObjectName(QStringLiteral("Panel_Situacao"));
    CK_Ativos = new QCheckBox(QStringLiteral("Ativos"), Panel_Situacao);
    CK_Ativos->setObjectName(QStringLiteral("CK_Ativos"));
    CK_Inativos = new QCheckBox(QStringLiteral("Inativos"), Panel_Situacao);
    CK_Inativos->setObjectName(QStringLiteral("CK_Inativos"));
    auto* situacao = new QHBoxLayout(Panel_Situacao);
    situacao->setContentsMargins(0, 0, 0, 0);
    situacao->addWidget(CK_Ativos);
    situacao->addWidget(CK_Inativos);
    situacao->addStretch(1);
    // Inserted at position 1 of the base's main layout, right after its first item.
    layoutPrincipal_->insertWidget(1, Panel_Situacao);
    // Changing the situation lists again with the value typed so far.
    for (QCheckBox* caixa : {CK_Ativos, CK_Inativos})
        connect(caixa, &QCheckBox::clicked, this, [this] { GuardEvent(this, [&] { Pesquisa(); }); });

    Panel_Selecao = new QFrame(this);
    Panel_Selecao->setObjectName(QStringLiteral("Panel_Selecao"));
    B_SelecionarTodos = new QPushButton(QStringLiteral("Selecionar Todos"), Panel_Selecao);
    B_SelecionarTodos->setObjectName(QStringLiteral("B_SelecionarTodos"));
    B_DesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), Panel_Selecao);
    B_DesmarcarTodos->setObjectName(QStringLiteral("B_DesmarcarTodos"));
    B_InverterSelecao = new QPushButton(QStringLiteral("Inverter Seleção"), Panel_Selecao);
    B_InverterSelecao->setObjectName(QStringLiteral("B_InverterSelecao"));
    auto* selecao = new QHBoxLayout(Panel_Selecao);
    selecao->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {B_SelecionarTodos, B_DesmarcarTodos, B_InverterSelecao}) {
        // With auto-default off none of these becomes the button that Enter would press in the
        // dialog.
        b->setAutoDefault(false);
        selecao->addWidget(b);
    }
    selecao->addStretch(1);
    // Position 0 puts the selection buttons ahead of the base's own buttons.
    layoutBotoes_->insertWidget(0, Panel_Selecao);
    connect(B_SelecionarTodos, &QPushButton::clicked, this, [this] { SelecionarTodosClick(); });
    connect(B_DesmarcarTodos, &QPushButton::clicked, this, [this] { DesmarcarTodosClick(); });
    connect(B_InverterSelecao, &QPushButton::clicked, this, [this] { InverterSelecaoClick(); });
}

bool TF_PesquisaGlobal5Report::Marcada(int linha) const
{
    // Any row outside the current listing, including -1 for no current row, reads as unmarked.
    return linha >= 0 && linha < int(marcas_.size()) && marcas_[linha];
}

void TF_PesquisaGlobal5Report::AlternaMarca(int linha)
{
    // Out-of-range rows are ignored silently.
    if (linha < 0 || linha >= int(marcas_.size()))
        return;
    marcas_[linha] = !marcas_[linha];
    // The marks live outside the model, so the grid is repainted by hand after each change; the
    // same holds for the three buttons below.
    Grid->viewport()->update();
}

void TF_PesquisaGlobal5Report::SelecionarTodosClick()
{
    // Only the rows of the current listing exist in marcas_, so rows filtered out are never
    // marked.
    std::fill(marcas_.begin(), marcas_.end(), 1);
    Grid->viewport()->update();
}

void TF_PesquisaGlobal5Report::DesmarcarTodosClick()
{
    std::fill(marcas_.begin(), marcas_.end(), 0);
    Grid->viewport()->update();
}

void TF_PesquisaGlobal5Report::InverterSelecaoClick()
{
    for (char& m : marcas_)
        m = !m;
    Grid->viewport()->update();
}

bool TF_PesquisaGlobal5Report::TeclaDaGrade(int tecla)
{
    // Space toggles the current row only when a SEL column is shown; otherwise false leaves the
    // key to whoever handles it next.
    if (tecla != Qt::Key_Space || colunaSel_ < 0)
        return false;
    AlternaMarca(LinhaAtual());
    return true;
}

QString TF_PesquisaGlobal5Report::CondicaoExtra() const
{
    // No active column: no extra condition at all.
    if (ativo_.isEmpty())
        return {};
    const bool ativos = CK_Ativos->isChecked();
    const bool inativos = CK_Inativos->isChecked();
    if (ativos == inativos)
        return {};  // both: every row (neither is refused before searching)
    // E.g. with only Inativos checked the condition is AspasDuplas(ativo_) followed by " = 0".
    return AspasDuplas(ativo_) + (ativos ? QStringLiteral(" = 1") : QStringLiteral(" = 0"));
}

bool TF_PesquisaGlobal5Report::PodePesquisar()
{
    // The case CondicaoExtra lets through unfiltered, neither box checked, is refused here with a
    // warning before any search.
    if (!ativo_.isEmpty() && !CK_Ativos->isChecked() && !CK_Inativos->isChecked()) {
        ui::Current().Message(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                              ui::Icon::Warning);
        return false;
    }
    return true;
}

bool TF_PesquisaGlobal5Report::Oculta(const QString& nome) const
{
    // Besides the base's hidden names, SEL counts as hidden when several rows may be chosen;
    // AjustaColunas makes its grid column visible again itself.
    return TF_PesquisaCampo::Oculta(nome) || (multi_ && nome.compare(kSel, Qt::CaseInsensitive) == 0);
}

bool TF_PesquisaGlobal5Report::Ordenavel(int coluna) const
{
    // The SEL column is never sortable; with colunaSel_ at -1 this excludes nothing.
    return coluna != colunaSel_ && TF_PesquisaCampo::Ordenavel(coluna);
}

void TF_PesquisaGlobal5Report::NomesConhecidos()
{
    // Called only when PrecisaNomes is true, that is when an active column was asked for; Open
    // shows Panel_Situacao only when the result is not empty.
    ativo_ = NomeDaColuna(ativoPedido_);
}

void TF_PesquisaGlobal5Report::AjustaColunas()
{
    TF_PesquisaCampo::AjustaColunas();
    colunaSel_ = -1;
    // Every listing starts with all marks cleared and sized to the new row count, so marks never
    // carry over between listings.
    marcas_.assign(Grid->model()->rowCount(), 0);
    if (!multi_)
        return;
    const QString sel = NomeDaColuna(kSel);
    // Without a SEL field the listing goes without check boxes and colunaSel_ stays -1.
    const auto campo = Query.FindField(sel);
    if (!campo)
        return;
    colunaSel_ = campo->Index();
    Grid->setColumnHidden(colunaSel_, false);
    QHeaderView* titulos = Grid->horizontalHeader();
    // Only the visual position moves to the front; colunaSel_ remains the model column.
    titulos->moveSection(titulos->visualIndex(colunaSel_), 0);
    // A query that brings SEL = 1 lists those rows already marked.
    for (int linha = 0; linha < int(marcas_.size()); ++linha)
        marcas_[linha] = Valor(linha, colunaSel_).toInt() == 1;
}

QStringList TF_PesquisaGlobal5Report::Escolhidos()
{
    QStringList valores;
    // An out-of-range ResultField returns an empty list, the same as a cancel.
    if (ResultField < 1 || ResultField > Query.FieldCount())
        return valores;
    // Any mark wins over the current row; with no marks and no current row nothing is returned.
    const bool algumaMarcada = std::find(marcas_.begin(), marcas_.end(), 1) != marcas_.end();
    const int atual = LinhaAtual();
    if (!algumaMarcada && atual < 0)
        return valores;
    int linha = 0;
    // linha counts dataset rows in step with the mark indices; the walk leaves the dataset cursor
    // at its end.
    for (Query.First(); !Query.Eof(); Query.Next(), ++linha)
        if (algumaMarcada ? Marcada(linha) : linha == atual)
            valores << Query.Fields(ResultField - 1).AsString();
    return valores;
}

QStringList TF_PesquisaGlobal5Report::Open(const TParametrosPesquisa& parametros)
{
    // The state the overrides read (multi_, ativoPedido_, the field definitions) is all set before
    // Prepara.
    multi_ = parametros.MultiSelect;
    // Clearing first keeps a SEL definition from a previous multiple-selection Open out of a
    // single-selection one.
    Query.ClearFieldDefs();
    if (multi_)
        Query.AddFieldDef(kSel, db::FieldType::Integer);  // a Null column when the SQL has no SEL
    ativoPedido_ = parametros.ActiveField;
    // Whole word, any case: "ATIVO" or "ativo" counts, "ATIVOS", "INATIVO" or "DT_ATIVO" do not.
    if (ativoPedido_.isEmpty() &&
        parametros.SQL.contains(QRegularExpression(QStringLiteral("\\bATIVO\\b"),
                                                   QRegularExpression::CaseInsensitiveOption)))
        ativoPedido_ = QStringLiteral("ATIVO");
    // Cleared so a previous search's column does not linger; Panel_Situacao is decided after
    // Prepara, once NomesConhecidos can have filled it.
    ativo_.clear();
    // Each Open starts listing only active rows.
    CK_Ativos->setChecked(true);
    CK_Inativos->setChecked(false);
    // Marking several rows, one found row is not taken at once.
    EscolhaUnica(!multi_);
    Panel_Selecao->setVisible(multi_);

    QStringList resultado;
    try {
        Prepara(parametros.SQL, parametros.ResultField, parametros.OrderField, parametros.Style,
                parametros.DefaultOperator, parametros.DefaultField);
        Panel_Situacao->setVisible(!ativo_.isEmpty());
        if (Executa())
            resultado = Escolhidos();
    } catch (...) {
        Query.Close();
        throw;
    }
    Query.Close();
    return resultado;
}

}  // namespace kovra::forms
