#pragma once
// The return run every bank reader follows: empty the host's result grid, count
// the file's lines, decide the mode, read the detail records the reader handles,
// look each item up by its own number and list the ones still open, then make
// the first row current and enable the process button. A bank unit supplies only
// what is its own: which lines it handles, where the fields are and how its
// occurrence codes map to an outcome.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "kovrabank/host.h"

namespace kovra::retorno {

// What a reader takes from one detail record: the texts as the file has them
// (trimmed). The run converts them into the grid's columns.
struct Registro {
    QString nossoNumero;  // own-number field as read; the run keeps its digits
    // ID of the row, for a layout that numbers its items itself (skipped lines
    // included); unset, the run numbers the rows it lists 1, 2, 3, ...
    std::optional<qint64> id;
    QString cgc;
    QString fornecedor;
    QString banco;
    QString agencia;
    QString digitoAgencia;
    QString contaCorrente;
    QString digitoContaCorrente;
    QString campoTotal;
    QString valorDocumento;  // cents, as the file writes them
    QString valorPagamento;  // cents
    QString dataVencimento;  // DDMMYYYY
    QString dataPagamento;   // DDMMYYYY: date of payment or scheduling
    QStringList ocorrencias;  // IR1..IR5, two characters each
    QString codigoBanco;
    QString formaPagamento;
    QString tipo = QStringLiteral("D");
    QString tipoDocumento = QStringLiteral("00");
    QVariant processar;  // PROCESSAR, for the readers that use it
};

// The item a detail record refers to, as the lookup found it.
struct Item {
    QVariant sequencialTituloPagar;
    QVariant idTituloPagarModalidade;
};

// Outcome columns of a row; a null QVariant leaves the column empty.
struct Desfecho {
    QVariant situacao;      // "OK", "REJEITADO"
    QVariant agendamento;   // 1 scheduled, 0 otherwise
    QDate dataPagamento;    // invalid = empty
};

// DDMMYYYY through "DD/MM/YYYY"; an invalid date (zeros included) gives QDate().
QDate DataRetorno(const QString& ddmmaaaa);
// Cents text -> reais, exactly (cents / 100.0). Raises kovra::ConversionError when
// the text is not a whole number.
double ValorRetorno(const QString& centavos);
// bank/agency-digit/account-digit form of CAMPO_TOTAL.
QString CampoTotalConta(const Registro& r);

// One bank layout of return file.
class LeitorRetorno {
public:
    virtual ~LeitorRetorno() = default;

    // Marker put after the first keyword of the reader's statements ("/*PRG #8027*/").
    virtual QString Marcador() const = 0;

    // Step 3: sets ModoAgendamento and Label8. The default confirms payments.
    // Readers that refuse a remittance file show their warning and raise Abort.
    virtual void DefineModo(TF_Processar_Retorno& form, const QStringList& linhas);

    // Every line is shown to the reader first, in order (lot headers, say).
    virtual void Observa(const QString& linha) {}
    // Whether the line is a detail record of a kind the reader handles.
    virtual bool Detalhe(const QString& linha) const = 0;
    // The fields of a handled detail record.
    virtual Registro Le(const QString& linha) const = 0;

    // Whether the record's own number names an item of the lookup table at all
    // (a reader whose file also carries other kinds of item says no for those).
    virtual bool ItemDaTabela(const Registro& r) const { return true; }

    // The item lookup statement (parameter :sequencial). The default is the
    // generic one with the reader's marker.
    virtual QString SqlLocalizaItem() const;
    // Looks the item up by its key; nothing when it is unknown or already
    // returned as OK. A database error raises kovra::DatabaseError.
    virtual std::optional<Item> Localiza(TF_Processar_Retorno& form, qint64 sequencial);

    // Outcome of a record: the layout's rule for its occurrence codes.
    virtual Desfecho Resultado(const Registro& r) const = 0;

    // Step 6: whether the process button ends enabled.
    virtual bool HabilitaProcessa(const TF_Processar_Retorno& form) const { return true; }
};

// Runs the whole return for the host's form with the bank's reader. A file that
// cannot be opened raises kovra::Error (the grid stays empty); an amount that is
// not a number raises kovra::ConversionError (rows already listed stay).
void ExecutaRetorno(TF_Processar_Retorno& form, LeitorRetorno& leitor);

}  // namespace kovra::retorno
