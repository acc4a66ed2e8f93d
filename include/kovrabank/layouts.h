#pragma once
// The registry of bank layouts: one row per layout the library knows, written or
// still to come. Everything that differs from bank to bank outside a layout's own
// folder (src/layouts/<folder>/) is read from here: the export names, the final
// check of the remittance run, the bank simulator, the occurrence codes, the
// reference host's item columns and its demo batch.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace kovra {

namespace remessa {
class GeradorBanco;
}
namespace retorno {
class LeitorRetorno;
}

namespace leiautes {

// Families of records a layout belongs to.
enum class Familia {
    Cnab240,        // FEBRABAN 240 positions: file header, lots, detail segments, trailers
    RegistroUnico,  // one header, one record per item, one trailer; sequence at the end
    PayTrl,         // payment records and a trailer, no header (Citibank)
};

enum class Situacao {
    Pronto,     // writer (and reader, where the bank returns files) built
    Planejado,  // known to the final check only; no export yet
};

// How the remittance run's final check reads the file written for a (bank, layout
// name) pair.
struct Conferencia {
    enum class Estrutura {
        SoTamanho,   // record length only
        ComLotes,    // file header (type 0), lot header (type 1), file trailer (type 9)
        Sequencial,  // header "0" and trailer "9" with the line number in the last six positions
        PayTrl,      // no header; last line "TRL" with the count of "PAY" records at 4-18
                     // and 49-63 and the sum of their 76-90 at 19-33
    };
    enum class Quantidade {
        Nenhuma,
        ArquivoMenosControle,  // records of the file - headers and trailers = items
        LinhasMenosDois,       // lines - 2 = items
        ArquivoMaisControle,   // the run's two figures added = items
    };
    Estrutura estrutura = Estrutura::SoTamanho;
    int tamanho = 0;                // every line; PayTrl: "PAY" 600, "TRL" 100, others unmeasured
    bool headerComLinha = false;    // Sequencial: the header message names line 1
    bool trailerSemRegistro = false;  // "faltando o registro Trailler" instead of "(linha N)"
    Quantidade quantidade = Quantidade::Nenhuma;
    QString itens = QStringLiteral("títulos");  // what the quantity message counts
};

// A (bank code, layout name) pair the final check recognises; an empty layout name
// matches any.
struct Identificacao {
    int banco = 0;
    QString leiaute;
};

// One field of a record as the bank's manual describes it (1-based, inclusive).
struct DescricaoCampo {
    int inicio = 0;
    int fim = 0;
    QString nome;
    bool numerico = false;
    int decimais = 0;
};

// One record table of a layout, by name ("segmento A", "header").
struct DescricaoRegistro {
    QString nome;
    std::vector<DescricaoCampo> campos;
};

// A field read by the return reader or filled by the simulator, named after the
// writer's field it lies in; a part of that field when `inicio`/`tamanho` differ.
struct CampoLido {
    QString registro;
    QString campo;
    int inicio = 0;   // 1-based position in the line
    int tamanho = 0;
};

// An occurrence code of the bank's return file and its description.
struct Ocorrencia {
    const char* codigo;
    const char* descricao;
};

// The codes the simulated bank gives the item of an own number, as written.
using CodigosDoItem = std::function<QString(const QString& nossoNumero)>;

// A column of the host's item SQL (sSQLArquivo): its alias, the expression on a
// title item and on a transfer item.
struct ColunaItem {
    QString alias;
    QString titulo;
    QString transferencia;
};

struct Leiaute {
    QString sufixo;  // ex_gera_pagamento_eletronico_<sufixo>, kovra-host --banco
    QString nome;    // shown to people
    QString pasta;   // src/layouts/<pasta>, tests/layouts/<pasta>
    Situacao situacao = Situacao::Planejado;
    Familia familia = Familia::Cnab240;
    int tamanhoRegistro = 240;
    std::vector<Identificacao> identificacoes;
    Conferencia conferencia;

    // Built layouts only (null otherwise).
    std::unique_ptr<remessa::GeradorBanco> (*gerador)() = nullptr;
    std::unique_ptr<retorno::LeitorRetorno> (*leitor)() = nullptr;
    std::vector<DescricaoRegistro> (*registros)() = nullptr;
    std::vector<CampoLido> (*camposLidos)() = nullptr;      // what the reader reads
    bool (*reconhece)(const QStringList& remessa) = nullptr;  // simulator: is it ours?
    QStringList (*responde)(const QStringList& remessa, const CodigosDoItem& codigos) = nullptr;
    std::vector<CampoLido> (*camposSimulados)() = nullptr;  // what the simulator reads and writes

    // Occurrence codes: the bank code the return's codes are described under in
    // kovra_fin.ocorrencia_retorno (0: FEBRABAN's; -1: each row's own bank), and
    // the rows this layout seeds there under the host schema block `blocoOcorrencias`.
    int bancoOcorrencias = -1;
    std::span<const Ocorrencia> ocorrencias;
    QString blocoOcorrencias;

    // Reference host: the item columns this layout reads in a form of its own
    // (null: the host's standard columns), and the demo batch with its map of
    // simulated codes (files of host/demo/).
    std::vector<ColunaItem> (*colunasItens)() = nullptr;
    QString loteDemo;
    QString mapaDemo;

    bool TemRemessa() const { return gerador != nullptr; }
    bool TemRetorno() const { return leitor != nullptr; }
    QString ExportRemessa() const { return QStringLiteral("ex_gera_pagamento_eletronico_") + sufixo; }
    QString ExportRetorno() const { return QStringLiteral("ex_processar_retorno_") + sufixo; }
};

// Every layout, in the order of the registry.
const std::vector<Leiaute>& Todos();
// The layout of an export suffix (case-insensitive); null when none.
const Leiaute* PorSufixo(const QString& sufixo);
// How the final check reads a file of bank `banco` with layout name `leiaute`
// (compared exactly, trimmed): the row that identifies the pair, else by the
// layout's name ("CNAB 240" ... "CNAB 600"), else nothing fits (length 0).
Conferencia ConferenciaPara(int banco, const QString& leiaute);
// The built layouts' suffixes, for messages and help texts ("cnab240, bradesco").
QString SufixosProntos();

}  // namespace leiautes
}  // namespace kovra
