#pragma once
// The general search dialog: the caller writes the query (which may use the
// parameter :WordSearch), says which column it wants back and whether the
// search panel is shown, and opens it.
//
//   TF_PesquisaGlobal& p = forms::F_PesquisaGlobal();
//   p.Query.SetSQL("SELECT CODIGO_BANCO \"Código\", NOME_BANCO \"Nome\" FROM KOVRA_FIN.BANCO"
//                  " WHERE Upper(NOME_BANCO) LIKE :WordSearch");
//   p.ResultField = 1;
//   p.WordSearch = true;
//   const QVariant codigo = p.Open();  // Null: nothing chosen, change nothing

#include "forms/pesquisa_comum.h"

class QAction;

namespace kovra::forms {

class TF_PesquisaGlobal : public TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    // Set by the caller before Open.
    int ResultField = 1;      // 1-based column whose value Open returns
    bool WordSearch = false;  // search panel shown, :WordSearch given the typed text

    // Shows the dialog modally. OK: the value of column ResultField of the
    // chosen row (Results holds the whole row); otherwise Null. The query is
    // closed in both cases.
    QVariant Open();

    QFrame* Panel_Pesquisa = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RB_Conteudo = nullptr;
    QRadioButton* RB_IniciadoPor = nullptr;
    QRadioButton* RB_FinalizadoPor = nullptr;
    QPushButton* B_Pesquisar = nullptr;
    QAction* A_Pesquisar = nullptr;  // "&Pesquisar" (F3)
    QAction* A_OK = nullptr;         // "OK" (Enter in the grid)

    // The typed text, upper case and trimmed, into :WordSearch as the mode
    // says ("%t%", "t%" or "%t"); the query reopened.
    void Pesquisa();

protected:
    QWidget* FocoInicial() override;

private:
    void DefineParametro();
};

}  // namespace kovra::forms
