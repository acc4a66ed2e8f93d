#pragma once
// The single-record family: one header, one transaction record per item of the
// batch and one trailer, every record numbered 1, 2, 3... in its last six
// positions (Bradesco PagFor 500; Unibanco 320 and Safra 400 have the same shape).
// The family walks the file and keeps its figures; a layout gives its three
// record tables and its own rules.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>

#include "kovrabank/layouts.h"

#include "layouts/layout.h"
#include "remittance/remessa.h"
#include "returns/retorno.h"

namespace kovra::familia_unica {

// What the records read at one moment of the writing: the run's current rows
// and the file's counters, kept by the walk.
struct Fontes {
    const layout::Linha& par;  // Q_Parametro: the paying account
    const layout::Linha& pag;  // Q_Pagamento: the batch
    const layout::Linha& arq;  // Q_Arquivo: the current item
    QDateTime agora;           // header date and time
    int sequencia = 1;         // number of the record being written (last six positions)
    int transacoes = 0;        // transaction records written
    qint64 totalCentavos = 0;  // sum of the items' amounts written, in cents
};

// The remittance of a layout of the family. Escreve writes the header, one
// transaction record per item of Q_Arquivo and the trailer, and counts every
// item written into QuantidadeTitulos and ValorTotalGerado.
class GeradorRegistroUnico : public remessa::GeradorBanco {
public:
    void Escreve(remessa::Contexto& ctx) final;

protected:
    // The records for the current rows and counters. The transaction record is
    // made with `sequencia` already its own number; the trailer with every item
    // counted.
    virtual layout::Registro Header(const Fontes& f) const = 0;
    virtual layout::Registro Transacao(const Fontes& f) const = 0;
    virtual layout::Registro Trailer(const Fontes& f) const = 0;
    // The amount the current item adds to the file's total, read once its record
    // is written.
    virtual double ValorDoItem(const layout::Linha& arq) const = 0;
};

// The return of a layout of the family: the header is the first line and every
// line after it is an item (the run stops before the trailer).
class LeitorRegistroUnico : public retorno::LeitorRetorno {
public:
    // `tipoRegistro`: where every record says its kind (0 header, 1 item, 9
    // trailer); `tamanho`: the length of every record.
    LeitorRegistroUnico(leiautes::CampoLido tipoRegistro, int tamanho)
        : tipoRegistro_(std::move(tipoRegistro)), tamanho_(tamanho)
    {
    }
    int TamanhoRegistro() const override { return tamanho_; }
    // A header record first. A layout whose header says more (a remittance
    // mark) checks that too.
    void ConfereCabecalho(const QString& header) override;
    // Header first, trailer last, items between them, each checked by
    // ConfereItem.
    void ConfereLinha(const QString& linha, bool primeira, bool ultima) const override;
    // Confirms payments, as the default reader does, from the first line on.
    void DefineModo(TF_Processar_Retorno& form, const QStringList& linhas) override;
    void Observa(const QString& linha) override;
    bool Detalhe(const QString& linha) const override;

protected:
    // The amounts and dates of an item record (raises retorno::CampoInvalido).
    virtual void ConfereItem(const QString& linha) const = 0;
    // A reader that decides its own mode starts its count here.
    void ReiniciaLinhas() { linha_ = 0; }
    // The place of the line last observed among the items (1 = first after the
    // header), skipped lines included.
    int IndiceDoItem() const { return linha_ - 1; }

private:
    leiautes::CampoLido tipoRegistro_;
    int tamanho_;
    int linha_ = 0;  // lines observed, the header being 1
};

// Simulator: whether `linhas` is a file of the family with records of `tamanho`
// positions (every line that long, a header "0" first).
bool Reconhece(const QStringList& linhas, int tamanho);

}  // namespace kovra::familia_unica
