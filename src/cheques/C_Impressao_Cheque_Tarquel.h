#pragma once
// "Impressão dos Cheques": the treasury picks a bank, agency and account, reviews
// the cheques payables recorded and that wait for printing, fixes payees, gives
// the range of cheque numbers and prints. The screen numbers the cheques, writes
// number and payee back to their movements and offers the backs, the file
// copies ("Cheque.txt"), the list of issued cheques and the receipts.
//
// The list the screen works on is a session table of its own (ListaCheques), so
// two cheque screens never disturb each other. A print run takes the first
// cheques of the list, in the order the grid shows them, as many as the range
// of numbers holds, and numbers, prints, lists and copies exactly those.

#include <QDialog>
#include <memory>

#include "cheques/cheques.h"
#include "forms/C_Detail_Grid.h"
#include "forms/C_Single_Form.h"
#include "kovrabank/db.h"
#include "kovrabank/rdprint.h"

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace kovra::forms {
class TDBEdit;
class TDBGrid;
}  // namespace kovra::forms

namespace kovra::cheques {

class ListaCheques;

// "Modificar Cheque": the payee of the current cheque of the list (number and
// amount shown, not editable).
class TF_Impressao_Cheque_Modifica_Tarquel : public forms::TF_Detail_Grid {
    Q_OBJECT
public:
    explicit TF_Impressao_Cheque_Modifica_Tarquel(QWidget* parent = nullptr);
    void Vincula(db::Query* lista);

    forms::TDBEdit* DBEdit1 = nullptr;  // documento
    forms::TDBEdit* DBEdit2 = nullptr;  // valor
    forms::TDBEdit* DBEdit3 = nullptr;  // nominal
};

// "Adicionar Cheques": cheques of the account not yet printed, or printed in a
// period (to print again), put in the list one at a time.
class TF_Impressao_Cheque_Adiciona_Tarquel : public forms::TF_Single_Form {
    Q_OBJECT
public:
    TF_Impressao_Cheque_Adiciona_Tarquel(ListaCheques& lista, qint64 conta, QWidget* parent = nullptr);
    ~TF_Impressao_Cheque_Adiciona_Tarquel() override;

    QRadioButton* RB_NaoImpressos = nullptr;  // "Não Impressos"
    QRadioButton* RB_Impressos = nullptr;     // "Impressos"
    QDateEdit* DataInicial = nullptr;
    QDateEdit* DataFinal = nullptr;
    QPushButton* b_executa = nullptr;
    forms::TDBGrid* DBGrid1 = nullptr;
    QPushButton* B_OK = nullptr;       // "&OK"
    QPushButton* B_Cancela = nullptr;  // "&Cancela"
    db::Query Q_Movimentos;

    void b_executaClick();
    void B_OKClick();
    // Cheques put in the list while the dialog was open.
    int Adicionados() const { return adicionados_; }

private:
    void tipoMudou();

    ListaCheques& lista_;
    qint64 conta_;
    int adicionados_ = 0;
};

class TF_Impressao_Cheque_Tarquel : public forms::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Impressao_Cheque_Tarquel(QWidget* parent = nullptr);
    ~TF_Impressao_Cheque_Tarquel() override;

    // Bank, agency, account.
    QSpinBox* AdrockSpinEdit1 = nullptr;  // bank code
    QToolButton* b_conta = nullptr;
    QLineEdit* Edit1 = nullptr;  // agency code
    QToolButton* SpeedButton3 = nullptr;
    QSpinBox* AdrockSpinEdit2 = nullptr;  // account number
    QToolButton* SpeedButton4 = nullptr;
    QLineEdit* Edit2 = nullptr;  // bank name
    QLineEdit* Edit3 = nullptr;  // agency name
    QLineEdit* Edit4 = nullptr;  // account name
    QPushButton* b_executa = nullptr;
    // "Numeração de Cheques".
    QGroupBox* GroupBox1 = nullptr;
    QSpinBox* AdrockSpinEdit3 = nullptr;  // "Inicial"
    QSpinBox* AdrockSpinEdit4 = nullptr;  // "Final"
    forms::TDBGrid* DBGrid1 = nullptr;
    QLineEdit* DBEdit1 = nullptr;  // "Valor Total"
    QPushButton* b_adiciona = nullptr;
    QPushButton* b_modifica = nullptr;
    QPushButton* b_exclui = nullptr;
    // The bar.
    QToolButton* B_Print = nullptr;       // "&Cheque"
    QToolButton* b_verso = nullptr;       // "&Verso"
    QToolButton* SpeedButton1 = nullptr;  // "Cóp&ia "
    QToolButton* b_relacao = nullptr;     // "&Relação"
    QToolButton* SpeedButton2 = nullptr;  // "Reci&bo"
    QToolButton* B_selecionar = nullptr;  // "Selecio&nar Todos"

    db::Query Q_Cheques;  // the grid's rows
    TRDprint RDprint1;    // cheques and backs
    TF_Impressao_Cheque_Modifica_Tarquel* F_Modifica = nullptr;

    // The handlers (public: the host's scripted runs and the tests call them as
    // a click would).
    void BancoExit();
    void AgenciaExit();
    void ContaExit();
    void b_executaClick();
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void B_PrintClick();
    void b_versoClick();
    void SpeedButton1Click();  // copies
    void b_relacaoClick();
    void SpeedButton2Click();  // receipts
    void B_selecionarClick();

    // What a print run, backs, copies and list work on: the first cheques of the
    // list, as many as the range of numbers holds.
    QList<qint64> ChequesDaFaixa() const;
    // Movement keys of the grid's selected rows, in the list's order.
    QList<qint64> MovimentosSelecionados();
    ContextoCheques Contexto();
    ListaCheques& Lista() { return *lista_; }
    qint64 ContaSelecionada() const { return seq_conta; }
    // The copy file and the print job of the last copies.
    QString ArquivoCopias() const { return arquivoCopias_; }
    QString TrabalhoCopias() const { return trabalhoCopias_; }

protected:
    void AoFechar() override;

private:
    void aplicaFiltro();
    void regraDosBotoes();
    void pesquisaBanco();
    void pesquisaAgencia();
    void pesquisaConta();
    bool faixaValida();
    // Prints the cheques (false when the print dialog was cancelled: nothing was
    // printed and no movement numbered).
    bool imprimeCheques(const QList<qint64>& movimentos, qint64 inicial);
    void imprimeVersos(const QList<qint64>& movimentos);
    void imprimeCopias(const QList<qint64>& movimentos);
    void mostraRelacao(const QList<qint64>& movimentos);

    std::unique_ptr<ListaCheques> lista_;
    qint64 seq_conta = 0;
    qint64 seq_agencia = 0;
    bool emSaida_ = false;  // an exit handler is running (its messages move the focus)
    QString arquivoCopias_;
    QString trabalhoCopias_;
};

}  // namespace kovra::cheques
