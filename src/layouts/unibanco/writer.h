#pragma once
// Unibanco's payment file (bank 409): 320 positions per record, one header
// (type 0), one detail record per item and one trailer (type 9). A title of the
// bank itself (modality 30) is a type 1 record; the other modalities (01 to 07,
// 31) are type 2 records sharing one frame, with the payee or tax block of their
// modality and an 18-digit control number.

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "layouts/family_320.h"
#include "layouts/layout.h"

namespace kovra::remessa {

namespace unibanco {

using Fontes = familia_320::Fontes;

// The modalities the file has a record for.
bool ModalidadeSuportada(const QString& modalidade);

// The amounts of one item, in cents (all zero but the gross for items other
// than titles).
struct Valores {
    qint64 bruto = 0;       // B
    qint64 descontos = 0;   // D = R + S
    qint64 acrescimos = 0;  // A = E + M
    qint64 Liquido() const { return bruto - acrescimos + descontos; }  // V
};
Valores CalculaValores(const layout::Linha& arq, const layout::Linha& pag, const QDate& hoje);

// The control number of a type 2 record: (payee data + amount in cents) times
// the operation digit, in 18 digits. Unset when the payee data is not made of
// digits or the result does not fit in 18 digits.
std::optional<QString> NumeroControle(const QString& dadosFavorecido, qint64 centavos, int tipoOperacao);
// The payee data of the current item's modality (18 digits when the item's
// data are well formed).
QString DadosFavorecido(const layout::Linha& arq);

// The rate of modality 05, in hundredths of a percent, rounded half to even;
// unset when the gross revenue is not positive.
std::optional<qint64> Percentual(qint64 liquidoCentavos, qint64 receitaBrutaCentavos);

// The bank's own checks of the current item, messages in order.
QStringList Validacoes(const layout::Linha& arq, const layout::Linha& pag, const QDate& hoje);

// The paying account's fields the records cut, messages in order.
QStringList ValidaConta(const layout::Linha& par);

layout::Registro Header(const Fontes& f);
layout::Registro Detalhe(const Fontes& f);
layout::Registro Trailer(const Fontes& f);

// The detail table's name for the current item ("detalhe 01", ...).
QString NomeDetalhe(const layout::Linha& arq);
// Every table the file can hold, for the registry.
std::vector<leiautes::DescricaoRegistro> Descricao();

}  // namespace unibanco

// U_GeraPagamentoEletronicoUnibanco: plugs the 320-position file into the run.
class GeradorUnibanco final : public familia_320::GeradorRegistro320 {
public:
    QString Marcador() const override { return QStringLiteral("/*PRG #7968*/"); }
    bool LimpaLogAntes() const override { return true; }
    bool PropagaErroEscrita() const override { return true; }
    void Valida(Contexto& ctx) override;
    // The amount fields have 13 digits.
    qint64 CentavosMaximos() const override { return 9999999999999; }
    // The item key a detail record carries: "D105", "T7".
    QString ItemDaLinha(const QString& linha) const override;

protected:
    layout::Registro Header(const unibanco::Fontes& f) const override { return unibanco::Header(f); }
    layout::Registro Detalhe(const unibanco::Fontes& f) const override { return unibanco::Detalhe(f); }
    layout::Registro Trailer(const unibanco::Fontes& f) const override { return unibanco::Trailer(f); }
    qint64 CentavosDoItem(const unibanco::Fontes& f) const override;

private:
    bool contaConferida_ = false;
};

}  // namespace kovra::remessa
