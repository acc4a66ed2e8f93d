#pragma once
// The CNAB 240 family: what every FEBRABAN 240-position layout shares, for a
// bank layout to extend with its own records and rules. The writer walks the
// lots and keeps the counters; the reader tells record kinds apart and maps the
// occurrence codes to an outcome.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "kovrabank/layouts.h"
#include "layouts/layout.h"
#include "remittance/remessa.h"
#include "returns/retorno.h"

namespace kovra::familia240 {

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

// What the records read at one moment of the writing: the current rows and the
// lot and file counters.
struct Fontes {
    const layout::Linha& par;   // Q_Parametro: the paying account
    const layout::Linha& pag;   // Q_Pagamento: the batch
    const layout::Linha& lote;  // Q_Lote: the current lot
    const layout::Linha& arq;   // Q_Arquivo: the current item
    QDateTime agora;            // header date and time; "today" of the adjustments
    int sequenciaLote = 0;      // number of the current detail segment in the lot
    int registrosLote = 1;      // records of the lot, its header and trailer included
    qint64 totalLote = 0;       // sum of the lot's VALOR_BRUTO, in cents
    double registrosArquivo = 0;  // QuantidadeRegistrosArquivo so far
};

// The walk of a CNAB 240 file: file header; for each lot of Q_Lote its header,
// the detail segments of its items (Q_Arquivo re-opened per lot) and its trailer;
// the file trailer. It keeps every counter: QuantidadeRegistrosArquivo (every
// record), QuantidadeRegistrosControle (headers and trailers), QuantidadeTitulos
// (detail segments), the lot's records, total and segment numbers. A bank layout
// gives its record tables and how one item's segments are written.
class Gerador240 : public remessa::GeradorBanco {
public:
    // The file count starts when the file is created.
    void ZeraFiguras(TGeradorRemessa& gerador) const override { gerador.QuantidadeRegistrosArquivo = 0; }
    void Escreve(remessa::Contexto& ctx) override;

protected:
    // Where an item's hook writes its detail segments.
    class Segmentos {
    public:
        // Gives the segment the lot's next number, counts it and writes it. Fields
        // are made as they are written, so a table built before the call reads
        // the new number.
        void Grava(const layout::Registro& segmento);
        // Counts one segment without writing any (an item no detail layout fits
        // still counts as the layout counts it).
        void SemSegmento();

    private:
        friend class Gerador240;
        Segmentos(Fontes& f, TGeradorRemessa& gerador) : f_(f), gerador_(gerador) {}
        void Conta();
        void Controle(const layout::Registro& registro);
        void ContaDetalhe();

        Fontes& f_;
        TGeradorRemessa& gerador_;
    };

    // The Q_Lote fields that pick a lot's items from the derived table V of
    // sSQLArquivo, one condition each, in this order.
    virtual QStringList ChaveLote() const
    {
        return {QStringLiteral("MODALIDADE_PAGAMENTO"), QStringLiteral("FINALIDADE_DOC")};
    }
    virtual layout::Registro HeaderArquivo(const Fontes& f) const = 0;
    virtual layout::Registro HeaderLote(const Fontes& f) const = 0;
    virtual layout::Registro TrailerLote(const Fontes& f) const = 0;
    virtual layout::Registro TrailerArquivo(const Fontes& f) const = 0;
    // The detail segments of the current item (f.arq) of the current lot (f.lote).
    virtual void EscreveItem(const Fontes& f, Segmentos& segmentos) const = 0;

private:
    // Re-opens Q_Arquivo on the items of the current lot.
    void AbreItensDoLote(TF_Enviar_Pagamento_Banco& form) const;
};

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

// Where a line's kind is read, by the layout's field names: record type and
// segment letter sit at the same positions in every record of the family
// (De() refuses tables where they do not), the form of payment in the lot
// header, and the J-52 complement's marks in its own table.
struct Classificacao {
    leiautes::CampoLido tipoRegistro;      // "header de lote" / tipo_registro
    leiautes::CampoLido formaLancamento;   // "header de lote" / forma_lancamento
    leiautes::CampoLido segmento;          // "segmento J-52" / segmento
    leiautes::CampoLido movimentoJ52;      // "segmento J-52" / tipo_movimento: blank
    leiautes::CampoLido registroOpcional;  // "segmento J-52" / registro_opcional: "52"
    leiautes::CampoLido codigoBanco;       // "header de arquivo" / codigo_banco: in every record
    leiautes::CampoLido remessaRetorno;    // "header de arquivo" / remessa_retorno: "1" sent, "2" returned

    // Raises kovra::Error when a field is missing or the shared ones move.
    static Classificacao De(const std::vector<leiautes::DescricaoRegistro>& registros);

    QString TipoRegistro(const QString& linha) const { return layout::Le(tipoRegistro, linha); }
    QString Segmento(const QString& linha) const { return layout::Le(segmento, linha); }
    // A J line that is the J-52 complement (blank movement type, "52").
    bool ComplementoJ52(const QString& linha) const;
    std::vector<leiautes::CampoLido> Campos() const;
};

// The codes of a detail record's occurrence field, two characters each, trimmed.
QStringList Ocorrencias(const leiautes::CampoLido& campo, const QString& linha);

// U_ProcessarRetornoCNAB240's recognition, for every reader of the family: lot
// headers give the form of payment; detail records of the segments the layout
// reads are handled, J-52 complements aside; the outcome is DesfechoCnab240.
class Leitor240 : public retorno::LeitorRetorno {
public:
    explicit Leitor240(Classificacao classificacao) : c_(std::move(classificacao)) {}
    int TamanhoRegistro() const override { return 240; }
    // A file header (type 0) marked as a return ("2"), of a bank code in digits.
    void ConfereCabecalho(const QString& header) override;
    // Header first, trailer (9) last, lot records (1, 3, 5) between them, every
    // one of the header's bank; the details the layout reads by ConfereDetalhe.
    void ConfereLinha(const QString& linha, bool primeira, bool ultima) const override;
    std::optional<int> BancoDoArquivo() const override { return banco_; }
    void Observa(const QString& linha) override;
    bool Detalhe(const QString& linha) const override;
    retorno::Desfecho Resultado(const retorno::Registro& r) const override;

protected:
    // Whether the layout reads detail records of segment `letra`.
    virtual bool SegmentoLido(const QString& letra) const = 0;
    // Whether a J line is the J-52 complement. Layouts that mark it otherwise
    // override this.
    virtual bool ComplementoJ52(const QString& linha) const { return c_.ComplementoJ52(linha); }
    // The amounts and dates of a detail record the layout reads (raises
    // retorno::CampoInvalido).
    virtual void ConfereDetalhe(const QString& linha) const = 0;

    const Classificacao& Classifica() const { return c_; }
    // The form's mode from the first occurrence code of each detail line read: a
    // file that schedules ("BD") and pays nothing ("00") is a scheduling
    // confirmation; told to the host as a payment confirmation, its items would
    // be recorded as paid. `campoDe` gives the occurrence field of a detail line.
    void ModoPelasOcorrencias(TF_Processar_Retorno& form, const QStringList& linhas,
                              const std::function<leiautes::CampoLido(const QString& linha)>& campoDe) const;
    // Form of payment of the current lot, as its header wrote it.
    const QString& FormaPagamento() const { return formaPagamento_; }

private:
    Classificacao c_;
    QString formaPagamento_;
    std::optional<int> banco_;
};

// The row the CNAB 240 readers give: "00" paid, "BD" scheduled, anything else
// rejected; a record without a date of payment (blank, zeros or not a date) says
// nothing about the outcome.
retorno::Desfecho DesfechoCnab240(const QString& ir1, const QString& dataPagamento);

}  // namespace kovra::familia240
