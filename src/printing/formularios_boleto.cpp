// The boleto forms, item by item, as they land on each pre-printed form, and the
// exports that print them. Columns already include each form's horizontal shift.
//
//   U_Imprime_Boletos_Nota_Saida_Banco_do_Brasil  ex_imprime_boletos_nota_saida_banco_do_brasil
//   U_Imprime_Boletos_Nota_Saida_Bradesco         ex_imprime_boletos_nota_saida_bradesco
//   U_Imprime_Boletos_Nota_Saida_Pradelvia        ex_imprime_boletos_nota_saida_pradelvia
//   U_Imprime_Boletos_Nota_Saida_Real             ex_imprime_boletos_nota_saida_real
//   U_Impressao_Boleto_Ostrivo                    ex_impressao_boleto_ostrivo
#include "entry/export_guard.h"
#include "kovrabank/error.h"
#include "kovrabank/exports.h"
#include "kovrabank/text.h"
#include "printing/boletos.h"

namespace kovra::boletos {

namespace {

using Conteudo = std::function<std::optional<QString>(const Contexto&)>;

// The text is captured by value, so the item prints the same words on every row.
Conteudo Fixo(const QString& texto)
{
    return [texto](const Contexto&) { return texto; };
}
// The field's text is read from the current row each time the item is evaluated.
Conteudo Campo(const QString& nome)
{
    return [nome](const Contexto& c) { return c.Texto(nome); };
}
// Dates come through display text, which the header gives as dd/mm/yyyy.
Conteudo Data(const QString& nome)
{
    return [nome](const Contexto& c) { return c.Exibicao(nome); };
}
// The value is printed without a currency symbol, grouped with two decimals.
Conteudo Valor(const QString& nome)
{
    return [nome](const Contexto& c) { return FormatoValor(c.Valor(nome)); };
}
// `prefixo` goes before the currency symbol; Bradesco passes an empty one.
Conteudo Dinheiro(const QString& prefixo, const QString& nome)
{
    return [prefixo, nome](const Contexto& c) { return prefixo + FormatoDinheiro(c.Valor(nome)); };
}
// The running number comes from Contexto, so it advances with each row of the run.
Conteudo NumeroBoleto()
{
    return [](const Contexto& c) { return FormatoNumero(c.Numero()); };
}
// Fields joined by `separador`: ENDERECO - BAIRRO, CEP - CIDADE - UF.
Conteudo Junta(const QStringList& campos, const QString& separador)
{
    // An empty field still keeps its separator: ENDERECO "Rua A, 10" and an empty BAIRRO give "Rua
    // A, 10 - ".
    return [campos, separador](const Contexto& c) {
        QStringList partes;
        for (const QString& campo : campos)
            partes << c.Texto(campo);
        return partes.join(separador);
    };
}
// The line number starts at 1; a missing line prints as empty text rather than being skipped.
Conteudo Nota(int linha)
{
    return [linha](const Contexto& c) { return c.Nota(linha); };
}

// Bold is combined with 12 cpi; the due date uses this on every form that prints it in bold.
const Fontes kNegrito12{Fonte::negrito, Fonte::comp12};
const Fontes kComp12{Fonte::comp12};
const Fontes kComp17{Fonte::comp17};
const Fontes kComp20{Fonte::comp20};
// An empty font set makes ImprimeItem use Imp, the component's default pitch.
const Fontes kPadrao{};

const QString kTraco = QStringLiteral(" - ");

// Item at a column / item ending at a column.
Item Em(int linha, int coluna, Fontes fontes, Conteudo conteudo) { return Item{linha, coluna, 0, fontes, std::move(conteudo)}; }
// Column 1 is only a placeholder here, because a positive `ate` always replaces it.
Item Ate(int linha, int ate, Fontes fontes, Conteudo conteudo) { return Item{linha, 1, ate, fontes, std::move(conteudo)}; }

}  // namespace

const Formulario& BancoDoBrasil()
{
    // The form is built on the first call and reused by every later run: 82 columns and 24 lines
    // at 12 cpi, with lines per inch left as the host set them.
    static const Formulario f{
        QStringLiteral("Boletos Banco do Brasil"),
        Geometria{TFonteTamanho::S12cpp, 82, 24, std::nullopt},
        false,
        {
            Em(2, 67, kNegrito12, Data(QStringLiteral("DATA_VENCIMENTO"))),
            Em(5, 2, kPadrao, Data(QStringLiteral("DATA_EMISSAO"))),
            Em(5, 14, kPadrao, Campo(QStringLiteral("NUMERO_TITULO"))),
            Em(5, 38, kPadrao, Fixo(QStringLiteral("DM"))),
            Em(5, 47, kPadrao, Fixo(QStringLiteral("N"))),
            Em(5, 51, kPadrao, Data(QStringLiteral("DATA_EMISSAO"))),
            Ate(6, 80, kPadrao, Valor(QStringLiteral("VALOR"))),
            Em(8, 2, kPadrao, NumeroBoleto()),
            Em(9, 2, kPadrao, Dinheiro(QStringLiteral("Permanencia por dia: "), QStringLiteral("MORA_DIARIA"))),
            Em(10, 2, kPadrao, Fixo(QStringLiteral("Apos o vencimento pagar somente no Banco do Brasil."))),
            Em(11, 2, kPadrao,
               [](const Contexto& c) { return QStringLiteral("CNPJ cedente : ") + c.Texto(QStringLiteral("CNPJ")); }),
            Em(12, 2, kPadrao, Fixo(QStringLiteral("PROTESTAR 05 DIAS APÓS O VENCIMENTO"))),
            Em(15, 6, kPadrao, Campo(QStringLiteral("NOME_CGC_CLIENTE"))),
            Em(16, 6, kPadrao, Junta({QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO")}, kTraco)),
            Em(17, 6, kPadrao, Junta({QStringLiteral("CEP"), QStringLiteral("CIDADE")}, kTraco)),
            Ate(17, 80, kPadrao, Campo(QStringLiteral("CODIGO_CLIENTE_REPRESENTANTE"))),
        }};
    return f;
}

const Formulario& Bradesco()
{
    // Same geometry as Banco do Brasil. The cedente's CNPJ, the discount and the minimum-value fee
    // are printed from row fields.
    static const Formulario f{
        QStringLiteral("Boletos Bradesco"),
        Geometria{TFonteTamanho::S12cpp, 82, 24, std::nullopt},
        false,
        {
            Em(1, 68, kNegrito12, Data(QStringLiteral("DATA_VENCIMENTO"))),
            Em(2, 1, kPadrao, Campo(QStringLiteral("CIDADE"))),
            Em(5, 1, kPadrao, Data(QStringLiteral("DATA_EMISSAO"))),
            Em(5, 13, kPadrao, Campo(QStringLiteral("NUMERO_TITULO"))),
            Em(5, 43, kPadrao, Data(QStringLiteral("DATA_EMISSAO"))),
            Ate(6, 77, kPadrao, Valor(QStringLiteral("VALOR"))),
            Em(8, 1, kPadrao, Dinheiro({}, QStringLiteral("VALOR_DESCONTO"))),
            Em(8, 23, kPadrao, Data(QStringLiteral("DATA_DESCONTO"))),
            Em(8, 35, kPadrao, Dinheiro({}, QStringLiteral("MORA_DIARIA"))),
            Em(10, 1, kPadrao, NumeroBoleto()),
            Em(11, 1, kPadrao,
               [](const Contexto& c) { return QStringLiteral("CNPJ cedente: ") + c.Texto(QStringLiteral("CNPJ")); }),
            Em(12, 1, kPadrao, Fixo(QStringLiteral("PROTESTAR 05 DIAS APÓS O VENCIMENTO"))),
            // The fee of boletos below the bank's minimum, compared in cents.
            Em(13, 1, kPadrao,
               [](const Contexto& c) -> std::optional<QString> {
                   // Amounts are compared as whole cents, so binary rounding cannot tip the test.
                   // With a minimum of 5.00 and a value of 4.99, 500 > 499 and the fee prints; at
                   // exactly 5.00 nothing prints.
                   if (Centavos(c.Valor(QStringLiteral("VALOR_MINIMO_BOLETO"))) <= Centavos(c.Valor(QStringLiteral("VALOR"))))
                       return std::nullopt;
                   return QStringLiteral("Taxa Adicional: ") + FormatoTaxa(c.Valor(QStringLiteral("TAXA_ADICIONAL")));
               }),
            Em(14, 1, kPadrao, Campo(QStringLiteral("observacao_especie"))),
            Em(15, 5, kPadrao, Junta({QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CNPJ_CLIENTE")}, kTraco)),
            Em(16, 5, kPadrao, Junta({QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO")}, kTraco)),
            Em(17, 5, kPadrao, Junta({QStringLiteral("CEP"), QStringLiteral("CIDADE"), QStringLiteral("UF")}, kTraco)),
            Ate(17, 77, kPadrao, Junta({QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("CODIGO_REPRESENTANTE")},
                                       QStringLiteral("/"))),
        }};
    return f;
}

const Formulario& Pradelvia()
{
    // The only form with 32 lines and its own lines per inch; it also prints the cooperative note
    // lines.
    static const Formulario f{
        QStringLiteral("Boletos Pradelvia"),
        Geometria{TFonteTamanho::S12cpp, 82, 32, TLPP::Oito},
        true,
        {
            Em(3, 62, kNegrito12, Data(QStringLiteral("DATA_VENCIMENTO"))),
            Em(7, 1, kPadrao, Data(QStringLiteral("DATA_EMISSAO"))),
            Em(7, 13, kPadrao, Campo(QStringLiteral("NUMERO_TITULO"))),
            Em(7, 44, kComp17, Data(QStringLiteral("DATA_EMISSAO"))),
            Ate(9, 69, kPadrao, Valor(QStringLiteral("VALOR"))),
            Em(12, 1, kComp12, Fixo(QStringLiteral("APOS O VENCIMENTO COBRAR COMISSAO DE PERMANENCIA"))),
            Em(13, 1, kComp12, Fixo(QStringLiteral("DE 5% AO MES"))),
            Em(15, 1, kComp20, Nota(1)),
            Em(16, 1, kComp20, Nota(2)),
            Em(21, 3, kComp20, Junta({QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CNPJ_CLIENTE")}, kTraco)),
            Em(22, 3, kComp20, Junta({QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO")}, kTraco)),
            Em(23, 3, kComp20, Junta({QStringLiteral("CEP"), QStringLiteral("CIDADE"), QStringLiteral("UF")}, kTraco)),
        }};
    return f;
}

const Formulario& Real()
{
    // Prints the note lines like Pradelvia, but on the 24-line geometry.
    static const Formulario f{
        QStringLiteral("Boletos Banco Real"),
        Geometria{TFonteTamanho::S12cpp, 82, 24, std::nullopt},
        true,
        {
            Em(2, 1, kPadrao, Campo(QStringLiteral("CIDADE"))),
            Em(2, 68, kNegrito12, Data(QStringLiteral("DATA_VENCIMENTO"))),
            Em(6, 1, kPadrao, Data(QStringLiteral("DATA_EMISSAO"))),
            Em(6, 13, kPadrao, Campo(QStringLiteral("NUMERO_TITULO"))),
            Em(6, 47, kPadrao, Data(QStringLiteral("DATA_EMISSAO"))),
            Ate(7, 77, kPadrao, Valor(QStringLiteral("VALOR"))),
            Em(9, 1, kPadrao, Fixo(QStringLiteral("APOS O VENCIMENTO COBRAR COMISSAO DE PERMANENCIA DE 5%"))),
            Em(10, 1, kPadrao, Fixo(QStringLiteral("AO MES"))),
            Em(12, 1, kComp20, Nota(1)),
            Em(13, 1, kComp20, Nota(2)),
            Em(15, 5, kComp20, Junta({QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CNPJ_CLIENTE")}, kTraco)),
            Em(16, 5, kComp20, Junta({QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO")}, kTraco)),
            Em(17, 5, kComp20, Junta({QStringLiteral("CEP"), QStringLiteral("CIDADE"), QStringLiteral("UF")}, kTraco)),
        }};
    return f;
}

const Formulario& Ostrivo()
{
    // No geometry, so font, columns, lines and lines per inch stay as the host configured them.
    static const Formulario f{
        QStringLiteral("Boletos Ostrivo"),
        std::nullopt,
        false,
        {
            Em(2, 2, kPadrao, Campo(QStringLiteral("CIDADE"))),
            Em(2, 62, kPadrao, Data(QStringLiteral("DATA_VENCIMENTO"))),
            Em(6, 2, kPadrao, Data(QStringLiteral("DATA_EMISSAO"))),
            Em(6, 14, kPadrao, Campo(QStringLiteral("NUMERO_TITULO"))),
            Em(6, 30, kPadrao, Fixo(QStringLiteral("DUPL."))),
            Em(6, 39, kPadrao, Fixo(QStringLiteral("N"))),
            Ate(7, 71, kPadrao, Valor(QStringLiteral("VALOR"))),
            // Interest per day: the daily rate times the face value.
            Em(9, 36, kPadrao,
               [](const Contexto& c) {
                   // MORA is taken as a daily rate: 0.001 on a value of 1000 gives 1.00, printed
                   // with the currency symbol.
                   return FormatoDinheiro(c.Valor(QStringLiteral("MORA")) * c.Valor(QStringLiteral("VALOR")));
               }),
            Em(11, 2, kPadrao, Fixo(QStringLiteral("PROTESTAR APOS 03 DIAS DO VENCIMENTO"))),
            Em(12, 2, kPadrao, Fixo(QStringLiteral("NAO EFETUAR DEPOSITOS"))),
            Em(16, 9, kPadrao, Campo(QStringLiteral("NOME_CGC_CLIENTE"))),
            Em(17, 9, kPadrao, Junta({QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO")}, kTraco)),
            Em(18, 9, kPadrao, Junta({QStringLiteral("CEP"), QStringLiteral("CIDADE")}, kTraco)),
        }};
    return f;
}

namespace {

void Exporta(db::Query** dados, TRDprint** impressora, const Formulario& formulario)
{
    // Both pointers are checked inside RunExport, so a missing one becomes an error reported to
    // the host and the run never starts.
    RunExport([&] {
        if (!dados || !*dados)
            throw Error(QStringLiteral("Conjunto de dados dos boletos não informado."));
        if (!impressora || !*impressora)
            throw Error(QStringLiteral("Componente de impressão matricial não informado."));
        Imprime(**dados, **impressora, formulario);
    });
}

}  // namespace

}  // namespace kovra::boletos

using kovra::TRDprint;
using kovra::db::Query;

extern "C" {

KOVRA_EXPORT void ex_imprime_boletos_nota_saida_banco_do_brasil(Query** dados, TRDprint** impressora)
{
    // Each export differs only in the form it passes; they all share the same run.
    kovra::boletos::Exporta(dados, impressora, kovra::boletos::BancoDoBrasil());
}

KOVRA_EXPORT void ex_imprime_boletos_nota_saida_bradesco(Query** dados, TRDprint** impressora)
{
    kovra::boletos::Exporta(dados, impressora, kovra::boletos::Bradesco());
}

KOVRA_EXPORT void ex_imprime_boletos_nota_saida_pradelvia(Query** dados, TRDprint** impressora)
{
    kovra::boletos::Exporta(dados, impressora, kovra::boletos::Pradelvia());
}

KOVRA_EXPORT void ex_imprime_boletos_nota_saida_real(Query** dados, TRDprint** impressora)
{
    kovra::boletos::Exporta(dados, impressora, kovra::boletos::Real());
}

KOVRA_EXPORT void ex_impressao_boleto_ostrivo(Query** dados, TRDprint** impressora)
{
    kovra::boletos::Exporta(dados, impressora, kovra::boletos::Ostrivo());
}

}  // extern "C"
