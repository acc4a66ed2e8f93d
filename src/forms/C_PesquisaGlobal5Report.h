#pragma once
// The report search dialog: the third one for report screens, which may take
// several rows at once (a selection column SEL with "Selecionar Todos",
// "Desmarcar Todos" and "Inverter Seleção") and restrict the listing to active
// or inactive rows when the query has an active column.
//
//   forms::TParametrosPesquisa p;
//   p.SQL = "SELECT CODIGO, NOME, ATIVO FROM KOVRA_FIN.HISTORICO";
//   p.MultiSelect = true;
//   const QStringList codigos = forms::F_PesquisaGlobal5Report().Open(p);  // empty: cancelled

#include "forms/pesquisa_comum.h"

#include <vector>

namespace kovra::forms {

// What a report screen asks of the search.
struct TParametrosPesquisa {
    QString SQL;
    int ResultField = 1;   // 1-based column whose values are returned
    QString OrderField;    // initial ordering (none when empty)
    EstiloPesquisa Style = EstiloPesquisa::WordSearch;
    QString DefaultOperator;
    QString DefaultField;
    bool MultiSelect = false;  // several rows chosen through the SEL column
    // Column of the "Ativos"/"Inativos" options (1 = active, 0 = inactive);
    // empty: "ATIVO" when the SQL mentions it, else no options.
    QString ActiveField;
};

class TF_PesquisaGlobal5Report : public TF_PesquisaCampo {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    // As TF_PesquisaGlobal5::Open. OK: the values (as text) of column
    // ResultField of the marked rows, in the order listed — or of the current
    // row when none is marked or without multiple selection; cancel: an empty
    // list. The query is closed in both cases.
    QStringList Open(const TParametrosPesquisa& parametros);

    QFrame* Panel_Selecao = nullptr;
    QPushButton* B_SelecionarTodos = nullptr;
    QPushButton* B_DesmarcarTodos = nullptr;
    QPushButton* B_InverterSelecao = nullptr;
    QFrame* Panel_Situacao = nullptr;
    QCheckBox* CK_Ativos = nullptr;
    QCheckBox* CK_Inativos = nullptr;

    void SelecionarTodosClick();
    void DesmarcarTodosClick();
    void InverterSelecaoClick();

    // Marks of the listed rows (0-based); they last until the next listing.
    bool Marcada(int linha) const;
    void AlternaMarca(int linha);
    // Grid column of SEL; -1 without multiple selection.
    int ColunaSel() const { return colunaSel_; }
    // The active column as the query names it; empty when there is none.
    const QString& CampoAtivo() const { return ativo_; }

protected:
    QString CondicaoExtra() const override;
    bool Oculta(const QString& nome) const override;
    bool Ordenavel(int coluna) const override;
    bool PodePesquisar() override;
    bool PrecisaNomes() const override { return !ativoPedido_.isEmpty(); }
    void NomesConhecidos() override;
    void AjustaColunas() override;
    bool TeclaDaGrade(int tecla) override;

private:
    QStringList Escolhidos();

    bool multi_ = false;
    QString ativoPedido_;
    QString ativo_;
    int colunaSel_ = -1;
    std::vector<char> marcas_;
};

}  // namespace kovra::forms
