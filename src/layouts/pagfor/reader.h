#pragma once
// Bradesco's PagFor return: the remittance's 500-position records sent back with
// the bank's codes. The header says whether the file confirms schedulings or
// payments; every line between header and trailer is an item, identified by the
// own number the generator wrote (item kind letter + item key) or, for tracked
// titles (modality 30), by the tracking code.

#include <QString>
#include <QVariant>
#include <optional>

#include "kovrabank/host.h"
#include "kovrabank/layouts.h"
#include "layouts/family_registro_unico.h"

namespace kovra::retorno {

class LeitorBradesco final : public familia_unica::LeitorRegistroUnico {
public:
    LeitorBradesco();
    // The fields the reader reads, by the writer's record and field names.
    static std::vector<leiautes::CampoLido> Campos();
    QString Marcador() const override { return QStringLiteral("/*PRG #7326*/"); }
    QString NomeLeiaute() const override { return QStringLiteral("Bradesco PagFor"); }
    // Refuses a remittance file (header position 106 = "0").
    void ConfereCabecalho(const QString& header) override;
    // PagFor is Bradesco's own layout: its files are Bradesco's.
    std::optional<int> BancoDoArquivo() const override { return 237; }
    // The header's position 68 is the mode: 1 confirms schedulings, any other
    // digit payments.
    void DefineModo(TF_Processar_Retorno& form, const QStringList& linhas) override;
    Registro Le(const QString& linha) const override;
    Busca Localiza(TF_Processar_Retorno& form, const Registro& r, qint64 sequencial) override;
    Desfecho Resultado(const Registro& r) const override;
    bool HabilitaProcessa(const TF_Processar_Retorno& form) const override;

protected:
    void ConfereItem(const QString& linha) const override;

private:
    // The record Le read last, for the lookup that follows it.
    struct Atual {
        QString tipo;        // position 120
        QString modalidade;  // 264-265
        QString numeroTitulo;
        QVariant idModalidade;  // modality 30: found by the tracking code in Le
    };

    TF_Processar_Retorno* form_ = nullptr;
    int modo_ = 0;
    mutable Atual atual_;
    mutable bool agendamentoRejeitado_ = false;
};


}  // namespace kovra::retorno
