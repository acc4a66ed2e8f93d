#pragma once
// The return run every bank reader follows: empty the host's result grid, read
// the file, check all of it (its layout and kind from the header, every line's
// length and kind, the amounts and dates of every detail) before listing
// anything, decide the mode, look each item up by its own number among the
// batches sent to the file's bank, list the ones still open once each, tell the
// user what was not listed and why, then make the first row current and enable
// the process button. A bank unit supplies only what is its own: which lines it
// handles, where the fields are and how its occurrence codes map to an outcome.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "kovrabank/error.h"
#include "kovrabank/host.h"
#include "kovrabank/layouts.h"

namespace kovra::retorno {

// What a reader takes from one detail record: the texts as the file has them
// (trimmed). The run converts them into the grid's columns.
struct Registro {
    QString nossoNumero;  // own-number field as read; the run keeps its digits
    // How messages name the record's item; empty, the own number as read.
    QString identificacao;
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

// What the lookup says of a record's item.
struct Busca {
    enum Estado {
        Aberto,      // in a batch sent to the file's bank, not yet confirmed: listed
        Confirmado,  // already returned as paid: not listed again
        ForaDoLote,  // no such item in a batch sent to the file's bank: reported
    };
    Estado estado = ForaDoLote;
    Item item;
};

// The file is not a return this reader can read: the run shows the text and
// processing stays disabled.
class RetornoRecusado : public Error {
public:
    using Error::Error;
};

// A field of a line that cannot be trusted; the run adds the line number.
class CampoInvalido : public Error {
public:
    CampoInvalido(const QString& campo, const QString& motivo)
        : Error(QStringLiteral("campo %1: %2").arg(campo, motivo)), campo_(campo), motivo_(motivo)
    {
    }
    const QString& Campo() const { return campo_; }
    const QString& Motivo() const { return motivo_; }

private:
    QString campo_;
    QString motivo_;
};

// Checks for ConfereLinha: the field must hold digits only (an amount, a
// count), or a date in the given form ("ddMMyyyy", "yyyyMMdd") where blanks or
// zeros mean no date.
void ConfereNumero(const leiautes::CampoLido& campo, const QString& linha);
void ConfereData(const leiautes::CampoLido& campo, const QString& linha, const QString& formato);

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
// The record with its bank and account fields as the grid of `form` keeps them: a
// column the host declares numeric loses its leading zeros (no form: unchanged).
Registro ContaComoNaGrade(const Registro& r, TF_Processar_Retorno* form);

// One bank layout of return file.
class LeitorRetorno {
public:
    virtual ~LeitorRetorno() = default;

    // Marker put after the first keyword of the reader's statements ("/*PRG #8027*/").
    virtual QString Marcador() const = 0;

    // The layout's name as the user knows it ("CNAB 240") and its record length.
    virtual QString NomeLeiaute() const = 0;
    virtual int TamanhoRegistro() const = 0;
    // Whether the first line is this layout's file header of a return file (not
    // a remittance). Raises RetornoRecusado with the text for the user.
    virtual void ConfereCabecalho(const QString& header) = 0;
    // One line of the right length by its place: its record kind, and for a
    // detail record every field the run converts. Raises CampoInvalido.
    virtual void ConfereLinha(const QString& linha, bool primeira, bool ultima) const = 0;
    // The bank the file's header names, once ConfereCabecalho read it; unset when
    // the layout does not say.
    virtual std::optional<int> BancoDoArquivo() const { return std::nullopt; }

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

    // The lookup statements (parameter :sequencial, and :banco when the file's
    // bank is known) of a title item and of a transfer ("T" records): only items
    // of a batch marked sent (SITUACAO 'E') to an account of the file's bank.
    // Each gives the item's RETORNO.
    virtual QString SqlLocalizaItem() const;
    virtual QString SqlLocalizaTransferencia() const;
    // Looks the record's item up by its key. A database error raises
    // kovra::DatabaseError, which ends the run.
    virtual Busca Localiza(TF_Processar_Retorno& form, const Registro& r, qint64 sequencial);

    // Outcome of a record: the layout's rule for its occurrence codes.
    virtual Desfecho Resultado(const Registro& r) const = 0;

    // Step 6: whether the process button ends enabled.
    virtual bool HabilitaProcessa(const TF_Processar_Retorno& form) const { return true; }
};

// Runs the whole return for the host's form with the bank's reader. A file that
// cannot be opened and a database error raise kovra::Error; a file the reader
// refuses shows its message and ends with kovra::Abort. Either way the grid is
// left empty and processing disabled. The run reports its progress to the
// interaction service; when the user cancels it there, it stops at the next line
// or row, leaves the grid empty and raises ui::CancelledByUser with
// kRetornoCancelado.
void ExecutaRetorno(TF_Processar_Retorno& form, LeitorRetorno& leitor);

extern const QString kRetornoCancelado;

}  // namespace kovra::retorno
