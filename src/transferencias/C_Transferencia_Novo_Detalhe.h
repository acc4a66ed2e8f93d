#pragma once
// "Detalhes Transferência": one transfer between two checking accounts, possibly
// of two companies of the group, entered or changed over the list's query.
//
// Each side (origin, destination) has its company, account, movement kind and
// bank history; then the document, the amount, the complement, the payee (only
// for a cheque origin, kind "CHE") and, when the two accounts are kept in
// different indexes, the exchange rate. The database turns the row into the two
// bank movements; this screen keeps the row consistent:
//   - leaving a company shows its name ("Informe a Empresa! " when empty);
//   - leaving an account looks it up among the active accounts of the side's
//     company (the key chosen in the search wins when numbers repeat between
//     banks), and after the destination checks the indexes and the rate;
//   - leaving a history validates it, applies its movement kind and says whether
//     the kind may be changed;
//   - the origin kind decides whether the payee is asked;
//   - F3 in a company, account or history field opens its search.
// Before a row is stored both histories and both kinds are validated; before a
// transfer is deleted both of its movements must be unreconciled.

#include <QPointer>
#include <QSet>

#include "forms/C_DetailGrid2.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace kovra::forms {
class TDBEdit;
}

namespace kovra::transferencias {

class TF_Transferencia_Novo_Detalhe : public forms::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Transferencia_Novo_Detalhe(QWidget* parent = nullptr);

    // Binds every field to the list's query.
    void Vincula(db::Query* query);

    // Whether date, companies, accounts and kinds may be typed and searched: a
    // new transfer yes, a change no (only histories, payee, document, amount,
    // complement and rate change).
    void LiberaChaves(bool liberadas);
    bool ChavesLiberadas() const { return chavesLiberadas_; }

    // The destination the list presets for new rows.
    int BancoDestino = 0;
    QString AgenciaDestino;
    QString ContaDestino;

    // The accounts use different indexes (the "Índice"/"Câmbio" area is shown).
    bool IndiceDiferente = false;

    // Account numbers when the field was entered and after its last exit.
    QString OldContaOrigem, NewContaOrigem, OldContaDestino, NewContaDestino;
    // History codes last applied to the kinds.
    QString Historico_Origem, Historico_Destino;

    forms::TDBEdit* DBDateEdit1 = nullptr;  // Data
    forms::TDBEdit* DBEdit2 = nullptr;      // Empresa origem
    forms::TDBEdit* DBEdit3 = nullptr;      // Conta origem
    forms::TDBEdit* DBEdit4 = nullptr;      // Espécie origem
    forms::TDBEdit* DBEdit5 = nullptr;      // Histórico origem
    forms::TDBEdit* DBEdit6 = nullptr;      // Empresa destino
    forms::TDBEdit* DBEdit7 = nullptr;      // Nominal
    forms::TDBEdit* DBEdit8 = nullptr;      // Conta destino
    forms::TDBEdit* DBEdit9 = nullptr;      // Espécie destino
    forms::TDBEdit* DBEdit10 = nullptr;     // Histórico destino
    forms::TDBEdit* DBEdit1 = nullptr;      // Documento
    forms::TDBEdit* DBEdit11 = nullptr;     // Valor
    forms::TDBEdit* DBEdit12 = nullptr;     // Histórico (complemento)
    forms::TDBEdit* edtCambio = nullptr;    // Câmbio

    // What the fields look up, shown beside them.
    forms::TDBEdit* RazaoOrigem = nullptr;
    forms::TDBEdit* RazaoDestino = nullptr;
    forms::TDBEdit* NomeContaOrigem = nullptr;
    forms::TDBEdit* NomeContaDestino = nullptr;
    forms::TDBEdit* BancoOrigem = nullptr;
    forms::TDBEdit* BancoDestinoNome = nullptr;
    forms::TDBEdit* AgenciaOrigem = nullptr;
    forms::TDBEdit* AgenciaDestinoNome = nullptr;
    forms::TDBEdit* DescHistoricoOrigem = nullptr;
    forms::TDBEdit* DescHistoricoDestino = nullptr;

    QToolButton* b_EmpresaO = nullptr;
    QToolButton* b_EmpresaD = nullptr;
    QToolButton* b_conta = nullptr;
    QToolButton* b_conta2 = nullptr;
    QToolButton* b_especie = nullptr;
    QToolButton* b_especie2 = nullptr;
    QToolButton* b_historico = nullptr;
    QToolButton* b_historico2 = nullptr;

    QGroupBox* GroupBoxOrigem = nullptr;
    QGroupBox* GroupBoxDestino = nullptr;
    QWidget* PanelIndice = nullptr;  // "Índice" and "Câmbio"
    QLabel* lblIndice = nullptr;
    QLabel* lblNominal = nullptr;
    QWidget* PanelFinal = nullptr;

    // The exits, as leaving each field runs them (also callable by a host).
    void EmpresaOrigemExit();
    void EmpresaDestinoExit();
    void ContaOrigemExit();
    void ContaDestinoExit();
    void EspecieOrigemExit();
    void EspecieDestinoExit();
    void HistoricoOrigemExit();
    void HistoricoDestinoExit();

    // The index check: shows or hides the rate and sets VALOR_CAMBIO.
    void VerificaIndice();

protected:
    void FormShow() override;
    void AposInserir() override;
    void AntesDeGravar() override;
    void AntesDeExcluir() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Lado { Origem = 0, Destino = 1 };

    void empresaExit(Lado lado);
    void contaExit(Lado lado);
    void historicoExit(Lado lado);
    bool validaHistorico(Lado lado);
    bool validaEspecie(Lado lado);
    void pesquisaEmpresa(Lado lado);
    void pesquisaConta(Lado lado);
    void pesquisaEspecie(Lado lado);
    void pesquisaHistorico(Lado lado);
    void mostraNominal(bool mostra);
    void mostraIndice(bool mostra);
    void liberaEspecie(Lado lado, bool liberada);
    void saida(forms::TDBEdit* campo, void (TF_Transferencia_Novo_Detalhe::*handler)());
    void executaSaida(forms::TDBEdit* campo);
    void falha(const QString& mensagem, QWidget* campo);
    QString texto(const char* campo) const;
    void escreve(const char* campo, const QVariant& valor);

    bool chavesLiberadas_ = true;
    bool emSaida_ = false;
    QHash<QObject*, void (TF_Transferencia_Novo_Detalhe::*)()> saidas_;
    QSet<QObject*> saiuPorFoco_;  // fields whose exit the focus already ran since they were entered
    // Per side: the account key chosen in the last search and its number.
    qint64 contaPesquisada_[2] = {0, 0};
    QString numeroPesquisado_[2];
};

}  // namespace kovra::transferencias
