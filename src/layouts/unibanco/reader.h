#pragma once
// Unibanco's return (bank 409). The bank answers the 320-position remittance
// with records of 500 positions of its own: a header (type 0), one record per
// item it handled (type 1, a title of the bank; type 2, told apart by its
// position 65: account, barcode or tax payment) and a trailer (type 9). Each
// kind carries its own number, amounts, dates and codes at positions of its own;
// the table below names them. The layout confirms payments only: there is no
// scheduling confirmation.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "kovrabank/host.h"
#include "kovrabank/layouts.h"
#include "returns/retorno.h"

namespace kovra::retorno {

namespace unibanco {

inline constexpr int kTamanhoRetorno = 500;

// The kinds of detail record.
enum class Tipo { Nenhum, TituloDoBanco, Conta, CodigoBarras, Tributo, Outro };

// The positions of the return, by record kind. Every one is named after the
// return's record ("retorno conta", ...) and field.
struct Campos {
    leiautes::CampoLido tipoRegistro;   // 1
    // Header.
    leiautes::CampoLido literal;        // 3-9: "RETORNO" ("REMESSA" in a remittance)
    leiautes::CampoLido banco;          // 67-69: "409"
    leiautes::CampoLido tipoPagamento;  // type 2: 65
    struct Registro {
        leiautes::CampoLido fornecedor, banco, agencia, digitoAgencia, conta, digitoConta;
        leiautes::CampoLido nossoNumero, valorDocumento, valorPagamento, situacao, vencimento, presenca;
        leiautes::CampoLido ocorrencias[5];
        leiautes::CampoLido guia;  // tax: 334, "1" DARF, "2" GPS
    };
    Registro titulo, conta, barras, tributo;
};
const Campos& Posicoes();
// Every field of `Posicoes`, for the record-table test.
std::vector<leiautes::CampoLido> Todos();

// The kind of a detail line (Nenhum for header, trailer and anything else).
Tipo TipoDaLinha(const QString& linha);
// A six-digit date (DDMMYY, or YYMMDD when `anoPrimeiro`) in the century that
// puts it nearest to `hoje` (50 years back to 49 ahead); invalid when the text
// is no date ("000000" included).
QDate DataSeisDigitos(const QString& texto, bool anoPrimeiro, const QDate& hoje);

}  // namespace unibanco

class LeitorUnibanco final : public LeitorRetorno {
public:
    static std::vector<leiautes::CampoLido> Campos();
    QString Marcador() const override { return QStringLiteral("/*PRG #7973*/"); }
    QString NomeLeiaute() const override { return QStringLiteral("Unibanco"); }
    int TamanhoRegistro() const override { return unibanco::kTamanhoRetorno; }
    void ConfereCabecalho(const QString& header) override;
    void ConfereLinha(const QString& linha, bool primeira, bool ultima) const override;
    std::optional<int> BancoDoArquivo() const override { return 409; }
    // Payments only: the layout has no scheduling confirmation.
    void DefineModo(TF_Processar_Retorno& form, const QStringList& linhas) override;
    void Observa(const QString& linha) override;
    bool Detalhe(const QString& linha) const override;
    Registro Le(const QString& linha) const override;
    Desfecho Resultado(const Registro& r) const override;

private:
    struct Atual {
        QString presenca;
        QString ir1;
        bool processar = false;
        QDate data;
    };
    int linha_ = 0;             // lines observed, the header being 1
    mutable qint64 detalhes_ = 0;  // detail records read
    mutable Atual atual_;
};

}  // namespace kovra::retorno
