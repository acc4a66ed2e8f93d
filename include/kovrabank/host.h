#pragma once
// Objects the host owns and hands to the library's exports. Members carry the
// names the library reads; the host builds them as it likes.

#include <QString>
#include <QWidget>

#include "kovrabank/db.h"
#include "kovrabank/extenso.h"
#include "kovrabank/rdprint.h"
#include "kovrabank/text.h"

namespace kovra {

// Tiny stand-ins for the host form's controls the library reads or sets.
struct HostEdit {
    QString Text;
};
struct HostLabel {
    QString Caption;
    bool Visible = true;
};
struct HostButton {
    bool Enabled = false;
};

// The generator's file-selection dialog: the initial name can be set, Execute()
// asks the user (through the interaction service) and FileName holds the choice.
class GeradorFileDialog {
public:
    QString FileName;
    QString Title = QStringLiteral("Salvar arquivo de remessa");
    QString Filter = QStringLiteral("Arquivos de remessa (*.REM *.TXT);;Todos os arquivos (*)");
    bool Execute();
};

// The host's generator object, second argument of every remittance export.
class TGeradorRemessa {
public:
    GeradorFileDialog SaveDialog;
    kovra::ValidadorCNPJ ValidadorCNPJ;  // qualified: the member reuses the type's name
    kovra::ValidadorCPF ValidadorCPF;
    double ValorTotalGerado = 0;
    double ValorTotalPagamento = 0;
    double QuantidadeRegistrosControle = 0;
    double QuantidadeRegistrosArquivo = 0;
};

// The host's send-payments form: the batch, its account parameters, its items,
// the file numbering and its lots, all open in the host's session.
struct TF_Enviar_Pagamento_Banco {
    db::Query Q_Pagamento;
    db::Query Q_Parametro;
    db::Query Q_Arquivo;
    db::Query Q_Remessa;
    db::Query Q_Lote;
    QString sSQLArquivo;  // base SQL of Q_Arquivo
    QWidget* Window = nullptr;  // parent of the reports the library opens (may be null)
};

// The host's return form: the file chosen, the result grid and its controls.
struct TF_Processar_Retorno {
    HostEdit Edit2;                  // path of the return file
    db::Query Q_Retorno;             // result grid (cached updates)
    db::Query Q_LocalizaPagamento;   // host's own look-up
    HostLabel Label8;
    int ModoAgendamento = 0;         // 1 confirms schedulings, 0 payments
    HostButton b_processa;
    QWidget* Window = nullptr;
};

// The host's duplicata screen, passed by reference to the duplicata exports.
// The selections are in KOVRA.CLAUSULA_IN before the call: key 0 holds invoice
// keys (SEQUENCIAL_NOTA_SAIDA), key 2 title keys.
struct TF_Duplicata {
    db::Query Q_Duplicata;              // the titles to print; the exports replace its SQL
    QString sSQLDuplicata;              // its base SQL: ends inside a WHERE, the invoice as alias nf
    db::Query Q_Romaneio;               // the current shipping list (SEQUENCIAL_ROMANEIO)
    db::Query Q_QuantidadeRomaneio;     // :SEQUENCIAL_ROMANEIO -> QUANTIDADE
    QString sSQLDuplicataRomaneio;      // base SQL by shipping list, when the first selection is empty
    TExtenso Extenso;
    TRDprint RDprint;                   // with the geometry the host configured
    db::Query Q_ObservacaoDuplicata;    // a title's observation lines; its SQL is written by the export
    QString sCondicoesEspeciais;        // asked once per screen
    bool bCondicoesInformadas = false;
    QString sExtenso, sExtenso1, sExtenso2, sExtenso3;
    // The text file of the last run that writes one, and the job that took it to
    // the printer (filled by the export).
    QString ArquivoDuplicata;
    QString TrabalhoImpressao;
};

}  // namespace kovra
