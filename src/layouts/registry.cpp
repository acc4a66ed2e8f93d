// The registry of bank layouts: one row per layout. A new layout is its folder
// (src/layouts/<pasta>/ with module.h), one row here and its test data
// (tests/layouts/<pasta>/); docs/layouts.md has the recipe.
#include "kovrabank/layouts.h"

#include "kovrabank/text.h"
#include "layouts/bradescocnab240/host_items.h"
#include "layouts/bradescocnab240/module.h"
#include "layouts/brasil/module.h"
#include "layouts/citibank/module.h"
#include "layouts/cnab240/module.h"
#include "layouts/hsbc/host_items.h"
#include "layouts/hsbc/module.h"
#include "layouts/itau/host_items.h"
#include "layouts/itau/module.h"
#include "layouts/pagfor/module.h"
#include "layouts/pagfor/host_items.h"
#include "layouts/real/module.h"
#include "layouts/safra/host_items.h"
#include "layouts/safra/module.h"
#include "layouts/santander/host_items.h"
#include "layouts/santander/module.h"
#include "layouts/unibanco/module.h"

namespace kovra::leiautes {

namespace {

using E = Conferencia::Estrutura;
using Q = Conferencia::Quantidade;

// The final check of the CNAB 240 banks: file header, lot header, file trailer,
// detail records = file records - headers and trailers.
Conferencia Cnab240(bool trailerSemRegistro = false, const QString& itens = QStringLiteral("títulos"))
{
    // Sets the CNAB 240 frame's check: a structure with lots, 240-position records, and detail
    // count equal to the file's records minus the control records. trailerSemRegistro and the
    // label of what is counted come from the caller. Brasil passes true and "títulos/lançamentos",
    // HSBC passes true alone, and the other CNAB 240 rows take the defaults.
    Conferencia c;
    c.estrutura = E::ComLotes;
    c.tamanho = 240;
    c.trailerSemRegistro = trailerSemRegistro;
    c.quantidade = Q::ArquivoMenosControle;
    c.itens = itens;
    return c;
}

// Only the record length is set, and every other field keeps the value a default-constructed
// Conferencia gives it. The generic CNAB 240 row uses it, and so does ConferenciaPara for a bank
// with no row, which also uses SoTamanho(0) when the layout name is not one of the known lengths.
Conferencia SoTamanho(int tamanho)
{
    Conferencia c;
    c.tamanho = tamanho;
    return c;
}

// Layouts that are built give their folder's functions.
#define KOVRA_FUNCOES(ns)                                                                       \
    l.gerador = &ns::Gerador;                                                                   \
    l.leitor = &ns::Leitor;                                                                     \
    l.registros = &ns::Registros;                                                               \
    l.camposLidos = &ns::CamposLidos;                                                           \
    l.reconhece = &ns::Reconhece;                                                               \
    l.responde = &ns::Responde;                                                                 \
    l.camposSimulados = &ns::CamposSimulados;                                                   \
    l.ocorrencias = ns::Ocorrencias()

std::vector<Leiaute> Monta()
{
    std::vector<Leiaute> r;
    // The lambda returns a reference to the vector's last element. Each block finishes with its l
    // before the next call to novo, because the next push_back may reallocate the vector and leave
    // that reference dangling.
    const auto novo = [&r](const char* sufixo, const char* nome, const char* pasta, Familia familia, int tamanho,
                           std::vector<Identificacao> identificacoes, Conferencia conferencia) -> Leiaute& {
        Leiaute l;
        l.sufixo = QString::fromLatin1(sufixo);
        l.nome = QString::fromUtf8(nome);
        l.pasta = QString::fromLatin1(pasta);
        l.familia = familia;
        l.tamanhoRegistro = tamanho;
        l.identificacoes = std::move(identificacoes);
        l.conferencia = std::move(conferencia);
        // The default occurrence block is "ocorrencias_" plus the suffix, for example
        // "ocorrencias_itau". The generic CNAB 240 row and the PagFor row overwrite it after the
        // call.
        l.blocoOcorrencias = QStringLiteral("ocorrencias_") + l.sufixo;
        r.push_back(std::move(l));
        return r.back();
    };

    {   // FEBRABAN's generic file, for banks without a layout of their own (Sicoob among them).
        // The identification {756, {}} has an empty layout name, which ConferenciaPara treats as
        // matching any name sent with bank 756.
        Leiaute& l = novo("cnab240", "FEBRABAN CNAB 240 (genérico)", "cnab240", Familia::Cnab240, 240,
                          {{756, {}}}, SoTamanho(240));
        KOVRA_FUNCOES(cnab240);
        l.situacao = Situacao::Pronto;
        l.bancoOcorrencias = 0;
        l.blocoOcorrencias = QStringLiteral("retorno");
        l.loteDemo = QStringLiteral("lote_cnab240.json");
        l.mapaDemo = QStringLiteral("ocorrencias_cnab240.json");
    }
    {   // Its returns say bank 237 but answer with FEBRABAN's codes.
        // Bank 237 appears in two rows, told apart only by the layout name. ConferenciaPara(237,
        // "CNAB 500") skips this row because "CNAB 240" differs, and then matches the PagFor row
        // below.
        Leiaute& l = novo("bradescocnab240", "Bradesco CNAB 240 (com PIX)", "bradescocnab240", Familia::Cnab240,
                          240, {{237, QStringLiteral("CNAB 240")}}, Cnab240());
        KOVRA_FUNCOES(bradescocnab240);
        l.situacao = Situacao::Pronto;
        l.bancoOcorrencias = 0;
        l.colunasItens = &bradescocnab240::ColunasItens;
        l.loteDemo = QStringLiteral("lote_bradescocnab240.json");
        l.mapaDemo = QStringLiteral("ocorrencias_bradescocnab240.json");
    }
    {
        // The check is built from {} and filled field by field: sequential records of 500
        // positions, a trailer without a record count, and items counted as lines minus two.
        Leiaute& l = novo("bradesco", "Bradesco PagFor (CNAB 500)", "pagfor", Familia::RegistroUnico, 500,
                          {{237, QStringLiteral("CNAB 500")}}, {});
        l.conferencia.estrutura = E::Sequencial;
        l.conferencia.tamanho = 500;
        l.conferencia.trailerSemRegistro = true;
        l.conferencia.quantidade = Q::LinhasMenosDois;
        KOVRA_FUNCOES(pagfor);
        l.situacao = Situacao::Pronto;
        l.bancoOcorrencias = 237;
        l.blocoOcorrencias = QStringLiteral("retorno_bradesco");
        l.colunasItens = &pagfor::ColunasItens;
        l.loteDemo = QStringLiteral("lote_pagfor.json");
        l.mapaDemo = QStringLiteral("ocorrencias_pagfor.json");
    }
    {
        // Itaú is identified by bank 341 with any layout name.
        Leiaute& l = novo("itau", "Itaú SISPAG (CNAB 240)", "itau", Familia::Cnab240, 240, {{341, {}}}, Cnab240());
        KOVRA_FUNCOES(itau);
        l.situacao = Situacao::Pronto;
        l.bancoOcorrencias = 341;
        l.colunasItens = &itau::ColunasItens;
        l.loteDemo = QStringLiteral("lote_itau.json");
        l.mapaDemo = QStringLiteral("ocorrencias_itau.json");
    }
    {
        Leiaute& l = novo("brasil", "Banco do Brasil (CNAB 240)", "brasil", Familia::Cnab240, 240, {{1, {}}},
                          Cnab240(true, QStringLiteral("títulos/lançamentos")));
        KOVRA_FUNCOES(brasil);
        l.situacao = Situacao::Pronto;
        l.bancoOcorrencias = 1;
        l.loteDemo = QStringLiteral("lote_brasil.json");
        l.mapaDemo = QStringLiteral("ocorrencias_brasil.json");
    }
    {
        Leiaute& l = novo("santander", "Santander (CNAB 240)", "santander", Familia::Cnab240, 240, {{33, {}}},
                          Cnab240());
        KOVRA_FUNCOES(santander);
        l.situacao = Situacao::Pronto;
        l.bancoOcorrencias = 33;
        l.colunasItens = &santander::ColunasItens;
        l.loteDemo = QStringLiteral("lote_santander.json");
        l.mapaDemo = QStringLiteral("ocorrencias_santander.json");
    }
    {
        // The Real row sets no colunasItens, unlike Santander, Itaú, HSBC and Safra.
        // KOVRA_FUNCOES(real) needs every function the macro names to exist in the real namespace.
        Leiaute& l = novo("real", "Banco Real (CNAB 240)", "real", Familia::Cnab240, 240, {{356, {}}}, Cnab240());
        KOVRA_FUNCOES(real);
        l.situacao = Situacao::Pronto;
        l.bancoOcorrencias = 356;
        l.loteDemo = QStringLiteral("lote_real.json");
        l.mapaDemo = QStringLiteral("ocorrencias_real.json");
    }
    {
        // Unibanco's check counts the header as a line, and its quantity is the file's records
        // plus the control records.
        Leiaute& l = novo("unibanco", "Unibanco (320 posições)", "unibanco", Familia::RegistroUnico, 320,
                          {{409, {}}}, {});
        l.conferencia.estrutura = E::Sequencial;
        l.conferencia.tamanho = 320;
        l.conferencia.headerComLinha = true;
        l.conferencia.quantidade = Q::ArquivoMaisControle;
        KOVRA_FUNCOES(unibanco);
        l.situacao = Situacao::Pronto;
        l.bancoOcorrencias = 409;
        l.loteDemo = QStringLiteral("lote_unibanco.json");
        l.mapaDemo = QStringLiteral("ocorrencias_unibanco.json");
    }
    {
        Leiaute& l = novo("hsbc", "HSBC (CNAB 240)", "hsbc", Familia::Cnab240, 240, {{399, {}}}, Cnab240(true));
        KOVRA_FUNCOES(hsbc);
        l.situacao = Situacao::Pronto;
        l.bancoOcorrencias = 399;
        l.colunasItens = &hsbc::ColunasItens;
        l.loteDemo = QStringLiteral("lote_hsbc.json");
        l.mapaDemo = QStringLiteral("ocorrencias_hsbc.json");
    }
    {   // Its account's layout name is "CNAB 400": header "000001", trailer "9" with the line
        // count, items = lines - 2, as PagFor's.
        Leiaute& l = novo("safra", "Safra (400 posições)", "safra", Familia::RegistroUnico, 400,
                          {{422, QStringLiteral("CNAB 400")}}, {});
        l.conferencia.estrutura = E::Sequencial;
        l.conferencia.tamanho = 400;
        l.conferencia.trailerSemRegistro = true;
        l.conferencia.quantidade = Q::LinhasMenosDois;
        KOVRA_FUNCOES(safra);
        l.situacao = Situacao::Pronto;
        l.bancoOcorrencias = 422;
        l.colunasItens = &safra::ColunasItens;
        l.loteDemo = QStringLiteral("lote_safra.json");
        l.mapaDemo = QStringLiteral("ocorrencias_safra.json");
    }
    {
        // No header; the trailer counts and totals the "PAY" records. Citibank sends no
        // return this library reads: a writer only.
        Leiaute& l = novo("citibank", "Citibank (PAY/TRL)", "citibank", Familia::PayTrl, 600, {{745, {}}}, {});
        // Citibank gets only a generator and a record table, not KOVRA_FUNCOES. Its leitor,
        // reconhece, responde and the other slots stay as a fresh Leiaute leaves them, and it has
        // no mapaDemo.
        l.conferencia.estrutura = E::PayTrl;
        l.conferencia.tamanho = 600;
        l.gerador = &citibank::Gerador;
        l.registros = &citibank::Registros;
        l.situacao = Situacao::Pronto;
        l.loteDemo = QStringLiteral("lote_citibank.json");
    }
    return r;
}

}  // namespace

const std::vector<Leiaute>& Todos()
{
    // The function-local static is built once, on the first call, and C++ makes that
    // initialisation thread-safe. Pointers returned by PorSufixo therefore stay valid for the rest
    // of the program.
    static const std::vector<Leiaute> todos = Monta();
    return todos;
}

const Leiaute* PorSufixo(const QString& sufixo)
{
    // The suffix is trimmed and compared without case, so " ITAU " finds the "itau" row.
    const QString s = sufixo.trimmed();
    for (const Leiaute& l : Todos())
        if (l.sufixo.compare(s, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

Conferencia ConferenciaPara(int banco, const QString& leiaute)
{
    const QString nome = Trim(leiaute);
    // The search runs in registry order, and a row's identification matches when the bank is equal
    // and its layout name is empty or equal to the name given. For example, ConferenciaPara(341,
    // "X") returns Itaú's CNAB 240 check.
    for (const Leiaute& l : Todos())
        for (const Identificacao& id : l.identificacoes)
            if (id.banco == banco && (id.leiaute.isEmpty() || id.leiaute == nome))
                return l.conferencia;
    // Any other bank: the length the layout's name says, nothing else checked.
    for (int tamanho : {240, 320, 400, 500, 600})
        if (nome == QStringLiteral("CNAB %1").arg(tamanho))
            return SoTamanho(tamanho);
    return SoTamanho(0);
}

QString SufixosProntos()
{
    // The suffixes of ready rows are joined in registry order with ", ". Every row above is marked
    // Pronto, so all eleven suffixes are listed, starting "cnab240, bradescocnab240, bradesco".
    QStringList s;
    for (const Leiaute& l : Todos())
        if (l.situacao == Situacao::Pronto)
            s << l.sufixo;
    return s.join(QStringLiteral(", "));
}

}  // namespace kovra::leiautes
