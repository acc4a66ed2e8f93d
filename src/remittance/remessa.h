#pragma once
// The remittance run every bank generator follows: reload the items, validate
// every item into the log, stop with the log report when anything was logged,
// name the file, let the bank unit write its records, check the written file and
// only then mark the batch as sent. A bank unit supplies only what is its own.

#include <QString>
#include <QVariant>

#include "kovrabank/bankfile.h"
#include "kovrabank/host.h"

namespace kovra::remessa {

// Library-wide run state: one remittance run at a time.
extern ArquivoTexto ArquivoRemessa;
extern double QuantidadeTitulos;
extern bool ErroRemessa;

// Logs one validation message (committed at once).
void GravaLogRemessa(const QString& mensagem, const QVariant& codigoFornecedor,
                     const QVariant& sequencialTitulo);

// The final check of the written file at `caminho` (bank code and layout name
// from form.Q_Pagamento). Shows its messages and sets ErroRemessa on any fault.
// A position that cannot be read as a number (short or damaged line) counts as a
// failed check and shows that check's message.
// With the bank's generator, a line of the wrong length also names its item.
class GeradorBanco;
void VerificaArquivoRemessa(TF_Enviar_Pagamento_Banco& form, TGeradorRemessa& gerador,
                            const QString& caminho, const GeradorBanco* leiaute = nullptr);

// Expected length of one line in the final check: bank code, layout name
// (LEIAUTE_PAGFOR) and the line itself (payment/trailer files measure by record
// kind). -1: the line is not measured; 0: no length fits (every line fails).
// The rows come from the registry of layouts (kovrabank/layouts.h).
int TamanhoEsperadoLinha(int codigoBanco, const QString& leiaute, const QString& linha);

// What one run knows while it goes: the host's objects and the file.
struct Contexto {
    TF_Enviar_Pagamento_Banco& form;
    TGeradorRemessa& gerador;
    QString caminho;     // full path of the file being written
    QString nomePuro;    // file name without directory and extension
    QVariant validarCnpjCpf;  // configuration value read in the reset step
    qint64 totalItens = 0;    // the batch's items, counted once when the run starts
    qint64 gravados = 0;      // items written so far

    // Logs a failed check for the current row of Q_Arquivo.
    void Log(const QString& mensagem) const;
    // A bank unit calls this once for every item it has written: the run reports
    // its progress and, when the user cancelled, stops here (ui::CancelledByUser).
    void ItemGravado();
};

// What a cancelled send says (it raises ui::CancelledByUser with it).
extern const QString kEnvioCancelado;

// One bank layout. Defaults are what most generators do.
class GeradorBanco {
public:
    virtual ~GeradorBanco() = default;

    // Marker put after the first keyword of every statement ("/*PRG #7863*/").
    virtual QString Marcador() const = 0;
    // The amount the file must total (default: VALOR_TOTAL of Q_Arquivo).
    virtual double ValorTotalPagamento(Contexto& ctx) const;
    // Whether the shared CPF/CNPJ check runs (reads validar_cnpj_cpf).
    virtual bool ValidaCnpjCpf() const { return true; }
    // The shared blank-modality check; banks with other wording override it.
    virtual void ValidaModalidade(Contexto& ctx) const;
    // The bank's own checks for the current row of Q_Arquivo (log with ctx.Log).
    virtual void Valida(Contexto& ctx) = 0;
    // The largest amount, in cents, the layout's amount fields carry (default:
    // 15 digits).
    virtual qint64 CentavosMaximos() const { return 999999999999999; }
    // Extension of the file name (".REM"; some banks ".TXT").
    virtual QString Extensao() const { return QStringLiteral(".REM"); }
    // Resets the figures the bank names besides QuantidadeTitulos and
    // ValorTotalGerado, when the file is created. (Every figure is already 0 from
    // the start of the run; this is for banks that count before writing.)
    virtual void ZeraFiguras(TGeradorRemessa& gerador) const {}
    // Whether an error while writing reaches the host (default: swallowed; the
    // final check reports the damage).
    virtual bool PropagaErroEscrita() const { return false; }
    // Whether the counter update is restricted to the batch's account.
    virtual bool IncrementaSomenteContaDoLote() const { return false; }
    // Whether the log table is emptied before the validation pass.
    virtual bool LimpaLogAntes() const { return false; }
    // Writes every record through ArquivoRemessa.
    virtual void Escreve(Contexto& ctx) = 0;
    // The item a written line belongs to, as the file names it ("D105"); empty
    // for headers, trailers and complements. For the final check's messages.
    virtual QString ItemDaLinha(const QString& linha) const { return {}; }
};

// Runs the whole remittance for the host's form with the bank's generator.
// Cancelled paths show their message and end with kovra::Abort. The run reports
// its progress to the interaction service; when the user cancels it there, it
// stops at the next item (or once the file is checked), removes the file and
// raises ui::CancelledByUser with kEnvioCancelado.
void ExecutaRemessa(TF_Enviar_Pagamento_Banco& form, TGeradorRemessa& gerador, GeradorBanco& banco);

}  // namespace kovra::remessa
