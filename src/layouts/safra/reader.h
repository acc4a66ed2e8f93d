#pragma once
// Banco Safra's return: 400-position records, a header, one detail record per
// answer and a trailer. Each detail carries the company's own reference written
// by the remittance (item kind and key), the bank's kind letter ("C" accepted,
// "L" credit made, "K" boleto paid, "A" and others), its occurrence code and a
// list of further codes.

#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>

#include "kovrabank/host.h"
#include "kovrabank/layouts.h"
#include "layouts/family_registro_unico.h"

namespace kovra::retorno {

class LeitorSafra final : public familia_unica::LeitorRegistroUnico {
public:
    LeitorSafra();
    static std::vector<leiautes::CampoLido> Campos();
    QString Marcador() const override { return QStringLiteral("/*PRG #7326*/"); }
    QString NomeLeiaute() const override { return QStringLiteral("Safra"); }
    // Refuses a remittance (header position 2 = "1") and a file of another bank
    // or service.
    void ConfereCabecalho(const QString& header) override;
    std::optional<int> BancoDoArquivo() const override { return 422; }
    // Confirms payments; notes the items the file answers with an outcome.
    void DefineModo(TF_Processar_Retorno& form, const QStringList& linhas) override;
    // "A" records and "K" records of occurrence 11 name no payment to list; a
    // "C" record of an item the same file pays ("L", "K") adds nothing to it.
    bool Detalhe(const QString& linha) const override;
    Registro Le(const QString& linha) const override;
    // Only the kinds the remittance writes name an item: "D" titles, "T" transfers.
    bool ItemDaTabela(const Registro& r) const override;
    Busca Localiza(TF_Processar_Retorno& form, const Registro& r, qint64 sequencial) override;
    Desfecho Resultado(const Registro& r) const override;

protected:
    void ConfereItem(const QString& linha) const override;

private:
    TF_Processar_Retorno* form_ = nullptr;
    mutable QString numeroTitulo_;  // of the record Le read last
    mutable QString tipoItem_;
    QSet<QString> comDesfecho_;  // own references of the "L" and "K" records
};

}  // namespace kovra::retorno
