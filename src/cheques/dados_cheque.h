#pragma once
// What the cheque screen reads and writes in the database: the bank's cheque
// form, the screen's work list of cheques, the movements a run numbers, and the
// titles a cheque paid (its back and its file copy).

#include <QList>
#include <QString>
#include <vector>

#include "cheques/cheques.h"

namespace kovra::cheques {

// The screen's list of cheques: a session table of its own, named for this list
// only (WORK_CHEQUE_<process>_<n>), so two cheque screens open at once, in one
// program or in two, never see or drop each other's list. Created and filled
// with every cheque waiting for printing ('CHE', DOCUMENTO '-') when the list is
// made; dropped when it is destroyed.
class ListaCheques {
public:
    ListaCheques();
    ~ListaCheques();
    ListaCheques(const ListaCheques&) = delete;
    ListaCheques& operator=(const ListaCheques&) = delete;

    // The table's name (made of letters, digits and '_' only).
    const QString& Tabela() const { return tabela_; }

    // The statement the grid shows: every row (conta < 0), or the rows still listed
    // (imprime = 1) of the account, in the list's order (documento, nominal,
    // movement).
    QString SqlLista(qint64 conta) const;

    // The movements of the first `limite` listed cheques of the account, in the
    // list's order (all of them when limite < 0).
    QList<qint64> Listados(qint64 conta, int limite = -1) const;
    // Sum of the amounts of the listed cheques of the account.
    double Total(qint64 conta) const;

    // Gives the cheques of `movimentos`, in that order, the numbers inicial,
    // inicial + 1, ...
    void Numera(const QList<qint64>& movimentos, qint64 inicial);
    // Takes the cheques out of the list (imprime = 0); they stay in the table.
    void TiraDaLista(const QList<qint64>& movimentos);
    // Deletes a cheque's row (the movement itself is untouched).
    void Exclui(qint64 movimento);

    enum class Adicao { Inserido, Relistado, JaListado };
    // Puts a movement in the list: a new row from the movement, or a row taken
    // out before listed again; a row already listed is left alone (JaListado).
    Adicao Adiciona(qint64 movimento);

    // The cheques of `movimentos` as the list has them (number, payee, amount,
    // date), in that order, with the company's choice of amount in figures on
    // the words line.
    std::vector<ChequeImpresso> Cheques(const QList<qint64>& movimentos) const;

private:
    QString tabela_;
};

// The greatest cheque number of the account's printed cheques, plus 1 (1 when
// none). Numbers are compared as numbers ("99" comes before "100"); documents
// that are not numbers are left out.
qint64 ProximoNumeroCheque(qint64 conta);

// The titles a movement paid, in the order of their numbers, with who each is
// owed to and its net amount.
std::vector<TituloPago> TitulosPagos(qint64 movimento);
// The rows of a cheque's file copy: its titles; for a cheque that paid none, one
// row with its commitment's description and the movement amount; none when it
// has neither.
std::vector<TituloPago> LinhasDaCopia(const ChequeImpresso& cheque);

// Writes the number and payee of each printed cheque into its movement.
void GravaNumeros(const std::vector<ChequeImpresso>& cheques);

// The city of the current company (the place printed on the cheques).
QString CidadeEmpresaAtual();

}  // namespace kovra::cheques
