#pragma once
// Cheque printing: the data a cheque run works on, shared by the cheque screen
// (C_Impressao_Cheque_Tarquel), the printed cheques, backs and file copies
// (impressao_cheque) and the list of issued cheques and the receipts
// (C_Rel_Cheque_Emitido, C_Relatorio_Recibo, C_Recibo_Cheque).

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace kovra::cheques {

// Where each item goes on a bank's cheque form (the bank's row of
// KOVRA_FIN.BANCO). Rows and columns are 1-based and refer to the first cheque
// of a page; the cheque in position k of a page is shifted k * largura columns
// to the right.
struct LeiauteCheque {
    int codigoBanco = 0;
    QString nomeBanco;
    int quantidadeLinhas = 0;   // lines per printed page
    int largura = 0;            // width of one cheque, in columns
    int quantidadeCheques = 1;  // cheques side by side on a page
    bool oitavos = false;       // 8 lines per inch (else 6)
    int linhaValor = 0, colunaValor = 0;
    int linhaExtenso1 = 0, colunaExtenso1 = 0;
    int linhaExtenso2 = 0, colunaExtenso2 = 0;
    int linhaNominal = 0, colunaNominal = 0;
    int linhaData = 0, colunaData = 0;
    int linhaAno = 0, colunaAno = 0;
};

// Reads the form of a bank; raises kovra::Error (naming the bank and the
// missing item) when the bank has no row or its form is not filled in.
LeiauteCheque LeLeiauteCheque(int codigoBanco);

// One cheque as it is printed.
struct ChequeImpresso {
    qint64 movimento = 0;        // KOVRA_FIN.MOVIMENTO_BANCARIO
    QString numero;              // the cheque number given by this run
    QString nominal;             // payee
    double valor = 0;
    QDate data;                  // the movement date
    bool valorNoExtenso = true;  // KOVRA_FIN.PARAMETROS.IMPRIMIR_VALOR_EXTENSO of the movement's company
};

// A title paid by a cheque, as its back and its file copy list it.
struct TituloPago {
    QString especie;            // TITULO_PAGAR.CODIGO_ESPECIE
    QString numeroTitulo;       // TITULO_PAGAR.NUMERO_TITULO
    QString numeroTituloBanco;  // TITULO_PAGAR.NUMERO_TITULO_BANCO
    QString descricao;          // who it is owed to (KOVRA_FIN.DESCRICAO_TITULO)
    double valorLiquido = 0;    // PAGAMENTO_TITULO.VALOR_LIQUIDO
};

// One cheque's file copy: the cheque as printed and the rows under it (the
// titles it paid; for a cheque that paid none, one row with its commitment and
// the movement amount).
struct CopiaCheque {
    QString nomeBanco;
    QString agencia;  // the agency code as typed on the screen
    ChequeImpresso cheque;
    std::vector<TituloPago> linhas;
};

// What the cheque reports read of the cheque screen that opens them.
struct ContextoCheques {
    QString nomeBanco;       // the bank name the screen shows
    QString tabelaTrabalho;  // the screen's work table (WORK_CHEQUE of this screen)
    qint64 contaCorrente = 0;  // the account the screen lists (sequencial_conta_corrente)
    // The movement keys of the rows selected in the screen's grid, in the work
    // table's order.
    std::function<QList<qint64>()> movimentosSelecionados;
};

}  // namespace kovra::cheques
