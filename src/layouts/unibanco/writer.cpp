// U_GeraPagamentoEletronicoUnibanco: Unibanco's payment file (320 positions).
#include "layouts/unibanco/writer.h"
#include "layouts/unibanco/module.h"

#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/campos_comuns.h"
#include "layouts/pagfor/writer.h"

namespace kovra::remessa {

namespace unibanco {

using namespace layout;

namespace {

// Normalizes the item's modalidade_pagamento through Codigo. Every modality test in this file
// reads the code this way: validation, DadosFavorecido, record choice and NomeDetalhe.
QString Modalidade(const Linha& arq)
{
    return Codigo(arq.Texto("modalidade_pagamento"));
}

// An item of tipo "D" is a title, and any other tipo is handled as a transfer. This decides the
// form of seu_numero, whether discounts and surcharges are computed, and which modalities
// validation accepts.
bool Titulo(const Linha& arq)
{
    return Trim(arq.Texto("tipo")) == u"D";
}

// Compares the favored bank's code as a number, so " 409" and "0409" both match. Text that is not
// a number becomes -1 and never matches.
bool PagaNoUnibanco(const Linha& arq)
{
    return StrToIntDef(Trim(arq.Texto("codigo_banco_fornecedor")), -1) == 409;
}

// The item as messages name it: kind and key ("D105").
QString NomeItem(const Linha& arq)
{
    // Both parts are trimmed, so tipo "D" with key " 105 " gives "D105". ItemDaLinha rebuilds the
    // same form from a returned line.
    return Trim(arq.Texto("tipo")) + Trim(arq.Texto("sequencial_item_pagamento"));
}

// The item's row with no modality: the amounts of titles are those of PagFor,
// without its exception for boletos of no document value.
class SemModalidade final : public Linha {
public:
    // Holds only a reference to the wrapped row, so the wrapper must not outlive it.
    // CalculaValores keeps to this by using it inside a single call.
    explicit SemModalidade(const Linha& l) : l_(l) {}
    bool Nulo(const QString& c) const override { return Eh(c) || l_.Nulo(c); }
    QString Texto(const QString& c) const override { return Eh(c) ? QString() : l_.Texto(c); }
    double Numero(const QString& c) const override { return Eh(c) ? 0 : l_.Numero(c); }
    QDate Data(const QString& c) const override { return l_.Data(c); }

private:
    // The name match ignores case, so the column is hidden whether it is asked for as
    // "modalidade_pagamento" or in capitals. Every other column, and every date, passes straight
    // through to the wrapped row.
    static bool Eh(const QString& c) { return c.compare(QLatin1String("modalidade_pagamento"), Qt::CaseInsensitive) == 0; }
    const Linha& l_;
};

// "1 posição", "6 posições".
QString Posicoes(int n)
{
    // Singular for one position and plural otherwise, as the length messages of Validacoes and
    // ValidaConta need.
    return n == 1 ? QStringLiteral("1 posição") : QStringLiteral("%1 posições").arg(n);
}

// A step that puts a CEP through FormataNumero8 before the records cut a prefix or a slice from
// it.
const Passo kCep8([](const QString& s) { return FormataNumero8(s); });

Valor Centavos13(std::function<qint64()> centavos)
{
    // The amount is fetched only when the Valor is rendered, and is then written as cents in 13
    // positions.
    return Valor([c = std::move(centavos)] { return CentavosTexto(c(), 13); });
}

Valor DataDDMMAA(std::function<QDate()> data)
{
    // Lazy like Centavos13: the date is fetched at render time and written as a two-digit day,
    // month and year.
    return Valor([d = std::move(data)] { return d().toString(QStringLiteral("ddMMyy")); });
}

// DATA_VENCIMENTO_SEM_FORMATO is DDMMYYYY: as DDMMYY, or as YYYYMMDD.
QString Vencimento(const Linha& arq, bool anoMesDia)
{
    // Only a trimmed value of exactly eight characters is rearranged; any other length comes back
    // as it is. With characters DDMMYYYY, the short form takes characters 1–4 and 7–8, while the
    // year-first form takes 5–8, then 3–4, then 1–2.
    const QString t = Trim(arq.Texto("data_vencimento_sem_formato"));
    if (t.size() != 8)
        return t;
    return anoMesDia ? t.mid(4, 4) + t.mid(2, 2) + t.left(2) : t.left(4) + t.mid(6, 2);
}

// The item's own number, which the return brings back: the title item's key
// in 15 digits, a transfer's "T" + 14.
Valor SeuNumero(const Linha& arq)
{
    // Captures the row by reference, so the row must stay alive until the record is rendered. On a
    // title, key "105" gives "000000000000105"; on a transfer it gives "T00000000000105", which
    // ItemDaLinha reads back as "T105".
    return Valor([&arq] {
        const QString chave = Trim(arq.Texto("sequencial_item_pagamento"));
        return Titulo(arq) ? PreencheZerosEsquerda(chave, 15) : u'T' + PreencheZerosEsquerda(chave, 14);
    });
}

QString Banco4(const Linha& arq)
{
    // Takes the first four characters of the bank code, left-padded with zeros, so "409" becomes
    // "0409". The same text feeds the record and DadosFavorecido, so the control number is built
    // from the digits actually written.
    return PreencheZerosEsquerda(Copy(arq.Texto("codigo_banco_fornecedor"), 1, 4), 4);
}

QString Agencia4(const Linha& arq)
{
    // Same cut and padding as Banco4, applied to the agency. Validacoes warns when the agency is
    // longer than four characters.
    return PreencheZerosEsquerda(Copy(arq.Texto("codigo_agencia_fornecedor"), 1, 4), 4);
}

// Modality 01's account block: ten digits, or nine and the digit's first
// character when the digit has two.
QString BlocoConta01(const Linha& arq)
{
    const QString conta = arq.Texto("conta_corrente");
    const QString digito = arq.Texto("digito_conta_corrente");
    // With account "12345" and digit "7" this gives "0000012345". With digit "7X" it gives
    // "000012345" + "7", and the second character of the digit goes to position 314 of the
    // modality 01 record.
    if (Trim(digito).size() < 2)
        return PreencheZerosEsquerda(Copy(conta, 1, 10), 10);
    return PreencheZerosEsquerda(Copy(conta, 1, 9), 9) + PreencheZerosEsquerda(Copy(digito, 1, 1), 1);
}

// The company's account (agency 4, account 6, digit 1) from position `inicio`;
// `sufixo` tells the repeats of one record apart.
Registro ContaEmpresa(const Linha& par, int inicio, const QString& sufixo = QString())
{
    // The block spans eleven positions from inicio: at 2 it covers 2–12, and at 26 (the header) it
    // covers 26–36. Each value is cut to its width, which ValidaConta reports beforehand.
    Registro r{
        {inicio, inicio + 3, "agencia_empresa", Num, De(par, "codigo_agencia") | Primeiros(4) | Z(4)},
        {inicio + 4, inicio + 9, "conta_empresa", Num, De(par, "numero_conta") | Primeiros(6) | Z(6)},
        {inicio + 10, inicio + 10, "digito_conta_empresa", Num, De(par, "digito_conta") | Primeiros(1) | Z(1)},
    };
    // The suffix keeps field names distinct when Detalhe1 repeats this block three times in one
    // record.
    for (Campo& c : r)
        c.nome += sufixo;
    return r;
}

Valor TipoInscricao(const Linha& arq)
{
    // "F" gives "01"; anything else, empty included, gives "02".
    return Valor([&arq] { return Trim(arq.Texto("tipo_pessoa_favorecido")) == u"F" ? QStringLiteral("01")
                                                                                   : QStringLiteral("02"); });
}

Valor Inscricao(const Linha& arq)
{
    // Only digits are kept, so a punctuated CNPJ still fits; its first 14 digits are zero-padded
    // to 14.
    return De(arq, "cnpj_favorecido") | Digitos | Primeiros(14) | Z(14);
}

Valor Texto15(const Linha& arq, const char* campo)
{
    return De(arq, campo) | Maiusculas | SemAcentos | Primeiros(15) | S(15);
}

Valor Endereco(const Linha& arq, const char* campo, int n)
{
    return De(arq, campo) | Primeiros(n) | Maiusculas | S(n) | SemAcentos;
}

// --- the blocks of a type 2 record, by modality ----------------------------------

struct Blocos {
    // Each member holds the fields of one position range whose contents vary by modality. Detalhe2
    // places them between the ranges that every type 2 record shares, so each block must cover its
    // range exactly, with no gap and no overlap.
    Registro de13a50;
    Registro de68a82;
    Registro de125a234;
    Registro de237a258;
    Registro de261a262;
    Registro de281a314;
};

// Returns early for modalities 01/04, 02/03 and 31; the tax modalities 05, 06 and 07 fall through
// to the end. The values capture the item's row and f by reference, so f must outlive the blocks.
Blocos BlocosDe(const Fontes& f, const QString& modalidade)
{
    const Linha& arq = f.arq;
    Blocos b;
    const Valor banco = Valor([&arq] { return Banco4(arq); });
    const Valor agencia = Valor([&arq] { return Agencia4(arq); });
    const Valor contaZ10 = De(arq, "conta_corrente") | Primeiros(10) | Z(10);
    const Valor digitoConta = De(arq, "digito_conta_corrente") | Maiusculas | SemAcentos | Primeiros(1) | S(1);
    // Positions 248–258 hold zeros in every non-tax modality. ItemDaLinha relies on this to tell a
    // tax key apart from no key.
    const Registro zeros248{{248, 258, "zeros_248", Num, Zeros(11)}};

    // Positions 68–82 carry seu_numero for these five modalities. The tax modalities put the
    // contributor there instead, and modality 30 is written by Detalhe1.
    if (Em(modalidade, {"01", "02", "03", "04", "31"}))
        b.de68a82 = {{68, 82, "seu_numero", Alfa, SeuNumero(arq)}};

    // Modalities 01 and 04 share this layout. They differ in the account at 41–50 (BlocoConta01
    // against ten zeros), in positions 177–219, 261–262 and 297–314.
    if (modalidade == u"01" || modalidade == u"04") {
        b.de13a50 = {
            {13, 29, "brancos_13", Alfa, Brancos(17)},
            {30, 32, "cep_complemento", Alfa, De(arq, "cep_fornecedor") | kCep8 | Trecho(6, 3) | S(3)},
            {33, 36, "banco_favorecido", Num, banco},
            {37, 40, "agencia_favorecido", Num, agencia},
            {41, 50, "conta_favorecido", Num,
             modalidade == u"01" ? Valor([&arq] { return BlocoConta01(arq); }) : Fixo("0000000000")},
        };
        // The CEP is split across the record: its first five characters go here at 172–176, and
        // the slice Trecho(6, 3) goes to 30–32.
        Registro endereco{
            {125, 154, "endereco_favorecido", Alfa, Endereco(arq, "endereco_fornecedor", 30)},
            {155, 169, "cidade_favorecido", Alfa, Endereco(arq, "cidade_fornecedor", 15)},
            {170, 171, "uf_favorecido", Alfa, Endereco(arq, "uf_fornecedor", 2)},
            {172, 176, "cep_favorecido", Num, De(arq, "cep_fornecedor") | kCep8 | Primeiros(5) | Z(5)},
        };
        if (modalidade == u"01")
            b.de125a234 = endereco + Registro{
                {177, 196, "brancos_177", Alfa, Brancos(20)},
                {197, 216, "nome_agencia", Alfa,
                 Valor([&arq] { return QStringLiteral("AGENCIA ") + arq.Texto("nome_banco_fornecedor"); }) | Maiusculas |
                     SemAcentos | Primeiros(20) | S(20)},
                {217, 219, "zeros_217", Num, Fixo("000")},
                {220, 234, "numero_titulo", Alfa, Texto15(arq, "numero_titulo")},
            };
        else
            b.de125a234 = endereco + Registro{
                {177, 219, "brancos_177", Alfa, Brancos(43)},
                {220, 234, "numero_titulo", Alfa, Texto15(arq, "numero_titulo")},
            };
        b.de237a258 = Registro{{237, 247, "brancos_237", Alfa, Brancos(11)}} + zeros248;
        // Modality 01 writes a zero at 261 and a blank at 262; modality 04 leaves both positions
        // blank.
        b.de261a262 = modalidade == u"01" ? Registro{{261, 261, "zero_261", Num, Fixo("0")},
                                                     {262, 262, "branco_262", Alfa, Brancos(1)}}
                                          : Registro{{261, 262, "brancos_261", Alfa, Brancos(2)}};
        const Registro inscricao{
            {281, 282, "tipo_inscricao", Num, TipoInscricao(arq)},
            {283, 296, "inscricao_favorecido", Num, Inscricao(arq)},
        };
        if (modalidade == u"01")
            b.de281a314 = inscricao + Registro{
                {297, 306, "brancos_297", Alfa, Brancos(10)},
                {307, 311, "cep_favorecido_281", Num, De(arq, "cep_fornecedor") | kCep8 | Primeiros(5) | Z(5)},
                {312, 312, "branco_312", Alfa, Brancos(1)},
                {313, 313, "digito_agencia", Alfa,
                 De(arq, "digito_agencia_fornecedor") | Maiusculas | SemAcentos | Primeiros(1) | S(1)},
                {314, 314, "digito_conta", Alfa, Valor([&arq] {
                     // The digit is uppercased and stripped of accents first. A one-character
                     // digit is written as it is, while for "7X" position 314 gets "X", the
                     // character BlocoConta01 left out.
                     const QString d = RemoveAcentos(arq.Texto("digito_conta_corrente").toUpper());
                     return Trim(d).size() < 2 ? Copy(d, 1, 1) : Copy(d, 2, 1);
                 }) | S(1)},
            };
        else
            b.de281a314 = inscricao + Registro{{297, 314, "brancos_297", Alfa, Brancos(18)}};
        return b;
    }

    // Both modalities take the account's first ten characters, zero-padded, the same text
    // DadosFavorecido uses for the control number.
    if (modalidade == u"02" || modalidade == u"03") {
        b.de13a50 = {
            {13, 32, "brancos_13", Alfa, Brancos(20)},
            {33, 36, "banco_favorecido", Num, banco},
            {37, 40, "agencia_favorecido", Num, agencia},
            {41, 50, "conta_favorecido", Num, contaZ10},
        };
        // Modality 02 fills the inscription and transfer purpose; modality 03 carries an order
        // number, an order code and a due date.
        if (modalidade == u"02") {
            b.de125a234 = {
                {125, 219, "brancos_125", Alfa, Brancos(95)},
                {220, 234, "numero_titulo", Alfa, Texto15(arq, "numero_titulo")},
            };
            b.de237a258 = Registro{{237, 247, "brancos_237", Alfa, Brancos(11)}} + zeros248;
            b.de261a262 = {{261, 261, "zero_261", Num, Fixo("0")}, {262, 262, "branco_262", Alfa, Brancos(1)}};
            b.de281a314 = {
                {281, 282, "tipo_inscricao", Num, TipoInscricao(arq)},
                {283, 296, "inscricao_favorecido", Num, Inscricao(arq)},
                {297, 306, "brancos_297", Alfa, Brancos(10)},
                {307, 311, "finalidade_ted", Alfa, Valor([&arq] {
                     // Codes "1" to "4" of finalidade_doc each pick a fixed five-character code.
                     // Any other value, empty included, leaves five blanks.
                     const QString fin = Trim(arq.Texto("finalidade_doc"));
                     if (fin == u"1") return QStringLiteral("00610");
                     if (fin == u"2") return QStringLiteral("00636");
                     if (fin == u"3") return QStringLiteral("00617");
                     if (fin == u"4") return QStringLiteral("00606");
                     return QStringLiteral("     ");
                 })},
                {312, 313, "brancos_312", Alfa, Brancos(2)},
                {314, 314, "digito_conta", Alfa, digitoConta},
            };
        } else {
            // Only the digits of numero_titulo_banco are kept, cut to 15 and zero-padded.
            // Validacoes requires this field to be filled and not ".".
            b.de125a234 = {
                {125, 219, "brancos_125", Alfa, Brancos(95)},
                {220, 234, "numero_ordem", Num,
                 De(arq, "numero_titulo_banco") | SemAcentos | Digitos | Primeiros(15) | Z(15)},
            };
            // PagaNoUnibanco is evaluated when the record is built, not when it is rendered. This
            // is why the description, built from an empty row, shows "77500".
            b.de237a258 = Registro{
                {237, 241, "codigo_ordem", Num, Fixo(PagaNoUnibanco(arq) ? "77445" : "77500")},
                {242, 247, "data_vencimento", Num,
                 DataDDMMAA([&arq] { return arq.Data("data_vencimento_original"); })},
            } + zeros248;
            b.de261a262 = {{261, 262, "brancos_261", Alfa, Brancos(2)}};
            b.de281a314 = {
                {281, 300, "seu_numero_ordem", Num, De(arq, "sequencial_item_pagamento") | Primeiros(20) | Z(20)},
                {301, 313, "brancos_301", Alfa, Brancos(13)},
                {314, 314, "digito_conta", Alfa, digitoConta},
            };
        }
        return b;
    }

    // Positions 125–168 rebuild the boleto's bar code from its parts. The value at 134–143 is
    // valor_documento in ten positions, and Vencimento turns the due date into its short form.
    if (modalidade == u"31") {
        b.de13a50 = {
            {13, 32, "brancos_13", Alfa, Brancos(20)},
            {33, 36, "banco_favorecido", Num, De(arq, "codigo_banco_fornecedor") | Z(4)},
            {37, 50, "brancos_37", Alfa, Brancos(14)},
        };
        b.de125a234 = {
            {125, 127, "barras_banco", Num, De(arq, "codigo_banco_fornecedor") | Z(3)},
            {128, 128, "barras_moeda", Num, Fixo("9")},
            {129, 129, "barras_digito", Num, De(arq, "digito_codigo_barra") | Primeiros(1) | Z(1)},
            {130, 133, "barras_fator", Num, De(arq, "fator_vencimento") | Z(4)},
            {134, 143, "barras_valor", Num2,
             Valor([&arq] { return CentavosTexto(Centavos(arq.Numero("valor_documento")), 10); })},
            {144, 168, "barras_campo_livre", Alfa, De(arq, "campo_livre") | SemAcentos | Maiusculas | S(25)},
            {169, 196, "brancos_169", Alfa, Brancos(28)},
            {197, 216, "nosso_numero", Alfa, De(arq, "nosso_numero") | Primeiros(20) | S(20)},
            {217, 219, "brancos_217", Alfa, Brancos(3)},
            {220, 234, "numero_titulo", Alfa, Texto15(arq, "numero_titulo")},
        };
        b.de237a258 = Registro{
            {237, 241, "brancos_237", Alfa, Brancos(5)},
            {242, 247, "data_vencimento", Num, Valor([&arq] { return Vencimento(arq, false); })},
        } + zeros248;
        b.de261a262 = {{261, 262, "brancos_261", Alfa, Brancos(2)}};
        b.de281a314 = {
            {281, 285, "agencia_favorecido", Num, De(arq, "codigo_agencia_fornecedor") | Primeiros(5) | Z(5)},
            {286, 300, "conta_favorecido", Num, De(arq, "conta_corrente") | Primeiros(15) | Z(15)},
            {301, 314, "brancos_301", Alfa, Brancos(14)},
        };
        return b;
    }

    // Taxes: 05, 06, 07.
    const auto centavos = [&arq](const char* campo) {
        // Reads the named numeric column as cents when rendered; used for the accumulated revenue,
        // fine and interest amounts.
        return Centavos13([&arq, campo] { return Centavos(arq.Numero(QLatin1String(campo))); });
    };
    // Each call recomputes everything, so every amount field rendered calls CalculaValores again
    // with the same row, payment and date.
    const auto valores = [&f] { return CalculaValores(f.arq, f.pag, f.agora.date()); };
    // Modality 05 writes "2". Modality 06 maps tipo_contribuinte "1" to "2", "2" to "1" and
    // anything else to "0". Modality 07 takes the first character of tipo_documento.
    Valor tipo68 = modalidade == u"05"   ? Fixo("2")
                   : modalidade == u"06" ? Valor([&arq] {
                                               const QString t = Trim(arq.Texto("tipo_contribuinte"));
                                               return t == u"1" ? QStringLiteral("2")
                                                      : t == u"2" ? QStringLiteral("1")
                                                                  : QStringLiteral("0");
                                           })
                                         : De(arq, "tipo_documento") | Primeiros(1) | Z(1);
    b.de68a82 = {
        {68, 68, "tipo_contribuinte", Num, tipo68},
        {69, 82, "id_contribuinte", Num, De(arq, "id_contribuinte") | Digitos | Primeiros(14) | Z(14)},
    };
    if (modalidade == u"05") {
        b.de13a50 = {
            {13, 32, "brancos_13", Alfa, Brancos(20)},
            {33, 45, "receita_bruta", Num2, centavos("valor_receita_bruta_acumulada")},
            {46, 50, "percentual", Num2, Valor([&arq, valores] {
                 // The percentage is the net value in basis points of the accumulated revenue. For
                 // example, 1500 cents against 10000 gives 1500, written as "01500".
                 const std::optional<qint64> p =
                     Percentual(valores().Liquido(), Centavos(arq.Numero("valor_receita_bruta_acumulada")));
                 // Percentual refuses a revenue of zero or less, which leaves this field empty;
                 // Validacoes reports that case before any file is written.
                 return p ? PreencheZerosEsquerda(QString::number(*p), 5) : QString();
             })},
        };
    } else if (modalidade == u"06") {
        b.de13a50 = {
            {13, 32, "brancos_13", Alfa, Brancos(20)},
            {33, 49, "numero_referencia", Num, De(arq, "numero_referencia_tributo") | Primeiros(17) | Z(17)},
            {50, 50, "branco_50", Alfa, Brancos(1)},
        };
    } else {
        b.de13a50 = {{13, 50, "brancos_13", Alfa, Brancos(38)}};
    }
    // The revenue code at 125–128 is shared by the three tax modalities; what follows differs
    // between 07 and 05/06.
    const Registro receita{{125, 128, "codigo_receita", Alfa, De(arq, "codigo_receita_tributo") | Primeiros(4) | S(4)}};
    // Modality 07 splits principal, discounts and surcharges from CalculaValores. Modalities 05
    // and 06 put the net value as principal and read the fine and interest from the MULTA and
    // VALOR_MORA columns.
    if (modalidade == u"07") {
        b.de125a234 = receita + Registro{
            {129, 134, "exercicio", Num, De(arq, "exercicio") | Primeiros(6) | Z(6)},
            {135, 147, "valor_principal", Num2, Centavos13([valores] { return valores().bruto; })},
            {148, 160, "valor_descontos", Num2, Centavos13([valores] { return valores().descontos; })},
            {161, 173, "valor_acrescimos", Num2, Centavos13([valores] { return valores().acrescimos; })},
            {174, 234, "brancos_174", Alfa, Brancos(61)},
        };
    } else {
        b.de125a234 = receita + Registro{
            {129, 136, "exercicio", Num, De(arq, "exercicio") | Primeiros(8) | Z(8)},
            {137, 149, "valor_principal", Num2, Centavos13([valores] { return valores().Liquido(); })},
            {150, 162, "valor_multa", Num2, centavos("MULTA")},
            {163, 175, "valor_juros", Num2, centavos("VALOR_MORA")},
            {176, 234, "brancos_176", Alfa, Brancos(59)},
        };
    }
    // Only modality 06 carries a due date, in year-first form. Modality 05 writes guide type "1"
    // and modality 07 writes "2".
    if (modalidade == u"06")
        b.de237a258 = Registro{
            {237, 237, "tipo_guia", Num, Fixo("1")},
            {238, 239, "brancos_238", Alfa, Brancos(2)},
            {240, 247, "data_vencimento", Num, Valor([&arq] { return Vencimento(arq, true); })},
        };
    else
        b.de237a258 = Registro{
            {237, 237, "tipo_guia", Num, Fixo(modalidade == u"05" ? "1" : "2")},
            {238, 247, "brancos_238", Alfa, Brancos(10)},
        };
    // The item key fills 248–258 for taxes, and ItemDaLinha reads it back through the "detalhe 05"
    // description.
    b.de237a258 = b.de237a258 + Registro{{248, 258, "seu_numero_tributo", Num,
                                          De(arq, "sequencial_item_pagamento") | Primeiros(11) | Z(11)}};
    b.de261a262 = {{261, 262, "brancos_261", Alfa, Brancos(2)}};
    b.de281a314 = {{281, 314, "brancos_281", Alfa, Brancos(34)}};
    return b;
}

Valor NumeroControleValor(const Fontes& f)
{
    // The multiplier is the first character of codigo_compensacao; text that is not a digit
    // becomes -1, which NumeroControle refuses. For example, data "1000", 500 cents and multiplier
    // 7 give (1000 + 500) × 7 = 10500, written in 18 digits.
    return Valor([&f] {
        const Linha& arq = f.arq;
        const QString t = PreencheZerosEsquerda(Copy(arq.Texto("codigo_compensacao"), 1, 1), 1);
        const qint64 v = CalculaValores(arq, f.pag, f.agora.date()).Liquido();
        const std::optional<QString> c = NumeroControle(DadosFavorecido(arq), v, int(StrToIntDef(t, -1)));
        // The validation pass refuses what cannot be computed; a record made
        // without it fails rather than carry a wrong number.
        if (!c)
            throw Error(QStringLiteral("Item %1: o número de controle não pode ser calculado.").arg(NomeItem(arq)));
        return *c;
    });
}

Registro Detalhe2(const Fontes& f, const QString& modalidade)
{
    const Linha& arq = f.arq;
    // The blocks come first; the shared fields are then joined to them in position order from 1 to
    // 320.
    const Blocos b = BlocosDe(f, modalidade);
    const bool tributo = Em(modalidade, {"05", "06", "07"});
    // This is the same net value CentavosDoItem returns for the item.
    const Valor liquido = Centavos13([&f] { return CalculaValores(f.arq, f.pag, f.agora.date()).Liquido(); });
    // The same first character of codigo_compensacao is written at 53 and used as the control
    // number's multiplier. The record number at 315–320 comes from f.sequencia.
    return Registro{{1, 1, "tipo_registro", Num, Fixo("2")}}
           + ContaEmpresa(f.par, 2)
           + b.de13a50
           + Registro{
               {51, 52, "codigo_servico", Num, Fixo("40")},
               {53, 53, "tipo_operacao", Num, De(arq, "codigo_compensacao") | Primeiros(1) | Z(1)},
               {54, 54, "finalidade_doc", Num,
                modalidade == u"03" ? Fixo("0") : De(arq, "finalidade_doc") | Primeiros(1) | Z(1)},
               {55, 67, "valor_pagamento", Num2, liquido},
           }
           + b.de68a82
           + Registro{
               {83, 88, "data_geracao", Num, DataDDMMAA([&f] { return f.agora.date(); })},
               {89, 94, "data_pagamento", Num, DataDDMMAA([&f] { return f.pag.Data("data_pagamento"); })},
               {95, 124, "nome_favorecido", Alfa,
                Nome(arq, tributo ? "nome_contribuinte" : "razao_social_favorecido", 30)},
           }
           + b.de125a234
           + Registro{{235, 236, "codigo_14", Num, Fixo("14")}}
           + b.de237a258
           + Registro{{259, 260, "codigo_01", Num, Fixo("01")}}
           + b.de261a262
           + Registro{{263, 280, "numero_controle", Num, NumeroControleValor(f)}}
           + b.de281a314
           + Registro{{315, 320, "numero_sequencial", Num, Contador(6, f.sequencia)}};
}

// Modality 30 gets a type 1 record: three copies of the company account, then the amounts. Unlike
// type 2, it has no control number and no favored party.
Registro Detalhe1(const Fontes& f)
{
    const Linha& arq = f.arq;
    // As in BlocosDe, every amount field recomputes the values when it is rendered.
    const auto valores = [&f] { return CalculaValores(f.arq, f.pag, f.agora.date()); };
    return Registro{{1, 1, "tipo_registro", Num, Fixo("1")}}
           + ContaEmpresa(f.par, 2)
           + ContaEmpresa(f.par, 13, QStringLiteral("_2"))
           + ContaEmpresa(f.par, 24, QStringLiteral("_3"))
           + Registro{
               {35, 36, "codigo_01", Num, Fixo("01")},
               {37, 43, "brancos_37", Alfa, Brancos(7)},
               {44, 68, "seu_numero", Num, De(arq, "sequencial_item_pagamento") | Aparado | Z(25)},
               {69, 70, "codigo_14", Num, Fixo("14")},
               {71, 72, "codigo_01_71", Num, Fixo("01")},
               {73, 83, "nosso_numero", Num, De(arq, "nosso_numero") | Primeiros(11) | Z(11)},
               {84, 89, "data_pagamento", Num, DataDDMMAA([&f] { return f.pag.Data("data_pagamento"); })},
               {90, 102, "valor_documento", Num2,
                Centavos13([&arq] { return Centavos(arq.Numero("valor_documento")); })},
               {103, 115, "valor_mora", Num2, Centavos13([&arq] { return Centavos(arq.Numero("VALOR_MORA")); })},
               {116, 128, "zeros_116", Num, Zeros(13)},
               {129, 141, "valor_descontos", Num2, Centavos13([valores] { return valores().descontos; })},
               {142, 154, "valor_pagamento", Num2, Centavos13([valores] { return valores().Liquido(); })},
               {155, 167, "valor_acrescimos", Num2, Centavos13([valores] { return valores().acrescimos; })},
               {168, 314, "brancos_168", Alfa, Brancos(147)},
               {315, 320, "numero_sequencial", Num, Contador(6, f.sequencia)},
           };
}

}  // namespace

// --- rules ----------------------------------------------------------------------------

bool ModalidadeSuportada(const QString& modalidade)
{
    // Nine codes are accepted. Modality 30 is written by Detalhe1 and the other eight by Detalhe2.
    return Em(Codigo(modalidade), {"01", "02", "03", "04", "05", "06", "07", "30", "31"});
}

// The gross amount comes from VALOR_BRUTO for every item. Only titles go on to take discounts and
// surcharges from PagFor's calculation; a transfer keeps what Valores holds by default.
Valores CalculaValores(const Linha& arq, const Linha& pag, const QDate& hoje)
{
    Valores v;
    v.bruto = Centavos(arq.Numero("VALOR_BRUTO"));
    if (!Titulo(arq))
        return v;
    // SemModalidade hides this layout's modality from PagFor, so its amounts follow PagFor's
    // general rule for titles.
    const pagfor::Valores p = pagfor::CalculaValores(SemModalidade(arq), pag, hoje);
    v.descontos = Centavos(p.Descontos());
    v.acrescimos = Centavos(p.Acrescimos());
    return v;
}

std::optional<QString> NumeroControle(const QString& dadosFavorecido, qint64 centavos, int tipoOperacao)
{
    // Refuses data that are not all digits or longer than 18, negative cents, and a multiplier
    // outside 0–9. Validacoes applies the same tests, so a validated item does not make
    // NumeroControleValor throw.
    if (!SoDigitos(dadosFavorecido) || dadosFavorecido.size() > 18 || centavos < 0 || tipoOperacao < 0 ||
        tipoOperacao > 9)
        return std::nullopt;
    // Below 10^18 + 10^13 times 9: well inside 128 bits (and 64).
    using U = unsigned __int128;
    const U soma = U(dadosFavorecido.toULongLong()) + U(quint64(centavos));
    // For data "04090123" + "0000012345", 10000 cents and multiplier 5, the result is (data +
    // 10000) × 5, which must stay below 10^18.
    const U c = soma * U(unsigned(tipoOperacao));
    const U limite = U(1000000000000000000ULL);  // 10^18
    // A product of 19 digits or more is refused rather than cut down to 18.
    if (c >= limite)
        return std::nullopt;
    // The result is left-padded with zeros to 18, so a multiplier of 0 gives eighteen zeros.
    return PreencheZerosEsquerda(QString::number(quint64(c)), 18);
}

QString DadosFavorecido(const Linha& arq)
{
    // Builds the digits the control number is computed from, the same text the record writes for
    // the favored party. For modalities 01 to 04 this is bank 4 + agency 4 + account 10, for
    // example "0409" + "0123" + "0000012345".
    const QString modalidade = Modalidade(arq);
    if (modalidade == u"01")
        return Banco4(arq) + Agencia4(arq) + BlocoConta01(arq);
    if (modalidade == u"02" || modalidade == u"03")
        return Banco4(arq) + Agencia4(arq) + PreencheZerosEsquerda(Copy(arq.Texto("conta_corrente"), 1, 10), 10);
    if (modalidade == u"04")
        return Banco4(arq) + Agencia4(arq) + QStringLiteral("0000000000");
    if (modalidade == u"06")
        return PreencheZerosEsquerda(Copy(arq.Texto("numero_referencia_tributo"), 1, 17), 17);
    if (modalidade == u"31")
        return PreencheZerosEsquerda(arq.Texto("codigo_banco_fornecedor"), 4) + QString(14, u'0');
    // Modalities 05, 07 and 30 get eighteen zeros, so for them the control number is just the
    // cents times the multiplier.
    return QString(18, u'0');
}

std::optional<qint64> Percentual(qint64 liquido, qint64 receitaBruta)
{
    // The rounding below assumes both values are non-negative, so a negative net value or a
    // revenue of zero or less has no percentage.
    if (receitaBruta <= 0 || liquido < 0)
        return std::nullopt;
    // Multiplying by 10000 gives basis points, and the 128-bit product cannot overflow.
    const __int128 n = __int128(liquido) * 10000;
    qint64 q = qint64(n / receitaBruta);
    const __int128 resto2 = (n % receitaBruta) * 2;
    // Rounds half to even. With 3 cents against 20000 the quotient is 1 and twice the remainder
    // equals the revenue, so the odd 1 goes up to 2. With 1 cent against 20000 the quotient 0
    // stays 0.
    if (resto2 > receitaBruta || (resto2 == receitaBruta && q % 2 == 1))
        ++q;
    return q;
}

QStringList Validacoes(const Linha& arq, const Linha& pag, const QDate& hoje)
{
    // Collects messages in a fixed order: title-specific checks first, then modality support, then
    // the control number, then truncated lengths, then the sign of the net value. Only an empty or
    // unsupported modality cuts the list short.
    QStringList m;
    const QString modalidade = Modalidade(arq);
    const QString descricao = arq.Texto("descricao_modalidade");
    const QString item = NomeItem(arq);
    const QString kBanco409 = QStringLiteral("Para esta modalidade ") + descricao +
                              QStringLiteral(" o banco do favorecido deve ser 409-Unibanco!");
    const auto vazio = [&arq](const char* c) { return Trim(arq.Texto(QLatin1String(c))).isEmpty(); };

    if (Titulo(arq)) {
        if (modalidade == u"02") {
            if (!PagaNoUnibanco(arq))
                m << kBanco409;
            // A non-numeric value becomes -1, which is neither 5 nor 7 and is therefore reported.
            const qint64 camara = StrToIntDef(Trim(arq.Texto("codigo_compensacao")), -1);
            if (camara != 5 && camara != 7)
                m << QStringLiteral("Para esta modalidade ") + descricao +
                         QStringLiteral(" deve ser informado no campo \"Câmaras de Compensação\" a opção DOC ou TED!");
        }
        if (modalidade == u"03") {
            if (!PagaNoUnibanco(arq))
                m << kBanco409;
            const QString oc = Trim(arq.Texto("numero_titulo_banco"));
            // A lone "." counts as empty, both here and for nosso_numero below.
            if (oc.isEmpty() || oc == u".")
                m << QStringLiteral("É necessário informar o N° da OC no campo \"N° titulo banco\" no cadastro de "
                                    "titulos à pagar!");
        }
        if (modalidade == u"04" && !PagaNoUnibanco(arq))
            m << kBanco409;
        if (modalidade == u"30" || modalidade == u"31") {
            const QString nn = Trim(arq.Texto("nosso_numero"));
            if (nn.isEmpty() || nn == u".")
                m << QStringLiteral("É necessário informar o \"Nosso Número\" na modalidade de pagamento!");
        }
        if (modalidade == u"30") {
            // The text is not trimmed here, so a value made only of spaces passes the emptiness
            // test. Only a leading '5' decides the other message.
            const QString livre = arq.Texto("campo_livre");
            if (livre.isEmpty())
                m << QStringLiteral("É necessário informar o \"Campo Livre\"(25 posições) na modalidade de pagamento!");
            else if (livre.startsWith(u'5'))
                m << QStringLiteral("Este boleto deve ser pago com a modalidade \"OCT / Cobrança Especial\" pois é "
                                    "uma cobrança sem registro!");
        }
        if (modalidade == u"31") {
            if (vazio("codigo_banco_fornecedor"))
                m << QStringLiteral("É necessário informar o \"Código Banco Favorecido\" na modalidade de pagamento!");
            if (vazio("digito_codigo_barra"))
                m << QStringLiteral("É necessário informar o \"Dígito do Código de Barra\" na modalidade de pagamento!");
            if (vazio("fator_vencimento"))
                m << QStringLiteral("É necessário informar o \"Fator de Vencimento\" na modalidade de pagamento!");
            if (vazio("campo_livre"))
                m << QStringLiteral("É necessário informar o \"Campo Livre\" na modalidade de pagamento!");
            if (vazio("valor_documento"))
                m << QStringLiteral("É necessário informar o \"Valor Documento\" na modalidade de pagamento!");
        }
    }

    // With no modality there is no record to check further; the title checks above still run.
    if (modalidade.isEmpty())
        return m;  // the run's own message names it

    // What the file cannot carry, found here rather than as a refused file.
    if (!ModalidadeSuportada(modalidade)) {
        m << QStringLiteral("Item %1: a modalidade de pagamento %2 não tem registro no leiaute do Unibanco: o item "
                            "ficaria fora do arquivo.")
                 .arg(item, modalidade);
        return m;
    }
    // A transfer can only be a credit in account; every title modality remains open to items of
    // tipo "D".
    if (!Titulo(arq) && !Em(modalidade, {"01", "02", "04"}))
        m << QStringLiteral("Item %1: uma transferência é um crédito em conta (modalidade 01, 02 ou 04), não a "
                            "modalidade %2.")
                 .arg(item, modalidade);
    // The DOC ended in February 2024: the bank refuses every DOC it is sent.
    if (modalidade == u"02" && StrToIntDef(Trim(arq.Texto("codigo_compensacao")), -1) == 5)
        m << QStringLiteral("Item %1: o DOC (câmara de compensação 5) foi extinto. Use TED (câmara de compensação 7)!")
                 .arg(item);
    // Matches the requirement Percentual places on the revenue, so the percentage field is never
    // left empty in a validated file.
    if (modalidade == u"05" && !(Centavos(arq.Numero("valor_receita_bruta_acumulada")) > 0))
        m << QStringLiteral("Item %1: o campo valor_receita_bruta_acumulada deve ser maior que zero na modalidade 05 "
                            "(o percentual é o valor sobre a receita bruta acumulada).")
                 .arg(item);
    // Modality 30 writes a type 1 record, which has no control number, so these checks are skipped
    // for it.
    if (modalidade != u"30") {
        const QString t = PreencheZerosEsquerda(Copy(arq.Texto("codigo_compensacao"), 1, 1), 1);
        const QString dados = DadosFavorecido(arq);
        // The tests run in the order NumeroControle needs: a digit multiplier first, then
        // digit-only data of at most 18, then a product below 10^18. Only the first failure is
        // reported.
        if (!SoDigitos(t))
            m << QStringLiteral("Item %1: o campo codigo_compensacao (\"%2\") deve ser um dígito.")
                     .arg(item, arq.Texto("codigo_compensacao"));
        else if (!SoDigitos(dados) || dados.size() > 18)
            m << QStringLiteral("Item %1: os dados do favorecido (banco, agência e conta, ou referência do tributo) "
                                "\"%2\" devem ter só dígitos, até 18, para o número de controle.")
                     .arg(item, dados);
        else if (!NumeroControle(dados, CalculaValores(arq, pag, hoje).Liquido(), int(StrToIntDef(t, 0))))
            m << QStringLiteral("Item %1: o número de controle (dados do favorecido \"%2\" mais o valor, vezes %3) "
                                "passa de 18 dígitos.")
                     .arg(item, dados, t);
    }
    // Values the records cut to their first positions: a longer one would send
    // the money to another account or title.
    const auto cabe = [&](const char* campo, int posicoes) {
        // Compares the trimmed text with the width the records cut it to.
        const QString v = Trim(arq.Texto(QLatin1String(campo)));
        if (v.size() > posicoes)
            m << QStringLiteral("Item %1: o campo %2 (\"%3\") passa de %4 do leiaute do Unibanco e seria "
                                "cortado.")
                     .arg(item, QLatin1String(campo), v, Posicoes(posicoes));
    };
    // The lengths checked mirror the record cuts: agency 4, account 10 for 02/03, title order 15,
    // reference 17, nosso_numero 11 for type 1 and 20 for modality 31.
    if (Em(modalidade, {"01", "02", "03", "04"}))
        cabe("codigo_agencia_fornecedor", 4);
    if (Em(modalidade, {"02", "03"}))
        cabe("conta_corrente", 10);
    // For modality 01 the account width matches BlocoConta01: ten positions, or nine when the
    // digit has two characters.
    if (modalidade == u"01")
        cabe("conta_corrente", Trim(arq.Texto("digito_conta_corrente")).size() < 2 ? 10 : 9);
    if (modalidade == u"03")
        cabe("numero_titulo_banco", 15);
    if (modalidade == u"06")
        cabe("numero_referencia_tributo", 17);
    if (modalidade == u"30")
        cabe("nosso_numero", 11);
    if (modalidade == u"31") {
        cabe("codigo_agencia_fornecedor", 5);
        cabe("conta_corrente", 15);
        cabe("nosso_numero", 20);
    }
    // The net value is recomputed here with the same inputs the records will use.
    if (CalculaValores(arq, pag, hoje).Liquido() < 0)
        m << QStringLiteral("Item %1: o valor líquido (valor menos acréscimos mais descontos) ficaria negativo.")
                 .arg(item);
    return m;
}

// --- records ------------------------------------------------------------------------

Registro Header(const Fontes& f)
{
    // The header's record number is fixed at "000001", so the header is always the first record.
    return Registro{
               {1, 1, "tipo_registro", Num, Fixo("0")},
               {2, 2, "codigo_remessa", Num, Fixo("1")},
               {3, 9, "literal_remessa", Alfa, Fixo("REMESSA")},
               {10, 11, "codigo_servico", Num, Fixo("08")},
               {12, 25, "literal_servico", Alfa, Fixo("CONTAS A PAGAR")},
           }
           + ContaEmpresa(f.par, 26)
           + Registro{
               {37, 66, "nome_empresa", Alfa, Nome(f.par, "razao_social_empresa", 30)},
               {67, 84, "banco", Alfa, Fixo("409UNIBANCO") | S(18)},
               {85, 90, "data_geracao", Num, DataDDMMAA([&f] { return f.agora.date(); })},
               {91, 314, "brancos_91", Alfa, Brancos(224)},
               {315, 320, "numero_sequencial", Num, Fixo("000001")},
           };
}

Registro Detalhe(const Fontes& f)
{
    // The modality is read the same way as in Validacoes, so the refusal here matches its earlier
    // message.
    const QString modalidade = Modalidade(f.arq);
    if (!ModalidadeSuportada(modalidade))  // the validation pass blocks it first
        throw Error(QStringLiteral("Item %1: a modalidade de pagamento %2 não tem registro no leiaute do Unibanco.")
                        .arg(NomeItem(f.arq), modalidade));
    // Modality 30 takes the type 1 layout; every other supported modality takes type 2.
    return modalidade == u"30" ? Detalhe1(f) : Detalhe2(f, modalidade);
}

Registro Trailer(const Fontes& f)
{
    // Positions 21–26 and 315–320 read the same counter, f.sequencia.
    return {
        {1, 1, "tipo_registro", Num, Fixo("9")},
        // The detail records the file carries (the batch's items, once each).
        {2, 7, "quantidade_pagamentos", Num, Contador(6, f.transacoes)},
        {8, 20, "valor_total", Num2, Valor([&f] { return CentavosTexto(f.totalCentavos, 13); })},
        {21, 26, "quantidade_registros", Num, Contador(6, f.sequencia)},
        {27, 314, "brancos_27", Alfa, Brancos(288)},
        {315, 320, "numero_sequencial", Num, Contador(6, f.sequencia)},
    };
}

QString NomeDetalhe(const Linha& arq)
{
    // The names these give ("detalhe 01", "detalhe 30" and so on) are the ones ItemDaLinha looks
    // up in the layout's description.
    return QStringLiteral("detalhe ") + Modalidade(arq);
}

std::vector<leiautes::DescricaoRegistro> Descricao()
{
    // The records are built from empty rows and a fixed moment only to list their fields. Each
    // supported modality gets its own detail, with tipo "D" set.
    const LinhaValores vazia;
    const QDateTime quando(QDate(2000, 1, 1), QTime(0, 0));
    std::vector<leiautes::DescricaoRegistro> r{Descreve(QStringLiteral("header"), Header(Fontes{vazia, vazia, vazia, quando}))};
    // This list must match ModalidadeSuportada; a code missing from it would have no described
    // detail for ItemDaLinha to find.
    for (const char* modalidade : {"01", "02", "03", "04", "05", "06", "07", "30", "31"}) {
        const LinhaValores arq(QVariantMap{{QStringLiteral("modalidade_pagamento"), QString::fromLatin1(modalidade)},
                                           {QStringLiteral("tipo"), QStringLiteral("D")}});
        r.push_back(Descreve(NomeDetalhe(arq), Detalhe(Fontes{vazia, vazia, arq, quando})));
    }
    r.push_back(Descreve(QStringLiteral("trailer"), Trailer(Fontes{vazia, vazia, vazia, quando})));
    return r;
}

// The widths 4, 6 and 1 are those ContaEmpresa cuts the paying account to.
QStringList ValidaConta(const Linha& par)
{
    QStringList m;
    const std::pair<const char*, int> campos[] = {{"codigo_agencia", 4}, {"numero_conta", 6}, {"digito_conta", 1}};
    for (const auto& [campo, posicoes] : campos) {
        const QString v = Trim(par.Texto(QLatin1String(campo)));
        if (v.size() > posicoes)
            m << QStringLiteral("Conta pagadora: o campo %1 (\"%2\") passa de %3 do leiaute do Unibanco e seria "
                                "cortado.")
                     .arg(QLatin1String(campo), v, Posicoes(posicoes));
    }
    return m;
}

}  // namespace unibanco

// --- the generator --------------------------------------------------------------------

void GeradorUnibanco::Valida(Contexto& ctx)
{
    // The flag lives on the generator, so the paying account is reported once per generator; the
    // item checks below run for every call.
    if (!contaConferida_) {
        // The paying account is the same on every item: checked once.
        contaConferida_ = true;
        // Account messages go through GravaLogRemessa with no item attached, while item messages
        // go through ctx.Log.
        for (const QString& mensagem : unibanco::ValidaConta(layout::LinhaQuery(ctx.form.Q_Parametro)))
            GravaLogRemessa(mensagem, QVariant(), QVariant());
    }
    // Validacoes gets Clock::Today as its date; the records compute with f.agora.date().
    const layout::LinhaQuery arq(ctx.form.Q_Arquivo), pag(ctx.form.Q_Pagamento);
    for (const QString& mensagem : unibanco::Validacoes(arq, pag, Clock::Today()))
        ctx.Log(mensagem);
}

qint64 GeradorUnibanco::CentavosDoItem(const unibanco::Fontes& f) const
{
    // Uses the same net value written at 55–67 of type 2 and at 142–154 of type 1.
    return unibanco::CalculaValores(f.arq, f.pag, f.agora.date()).Liquido();
}

QString GeradorUnibanco::ItemDaLinha(const QString& linha) const
{
    struct Campos {
        leiautes::CampoLido doBanco, seu, tributo;
    };
    // The three field positions are looked up once, on first use, from the layout's description;
    // C++ makes this static initialization happen only once.
    static const Campos c = [] {
        const std::vector<leiautes::DescricaoRegistro> r = leiautes::unibanco::Registros();
        return Campos{layout::Posicao(r, QStringLiteral("detalhe 30"), QStringLiteral("seu_numero")),
                      layout::Posicao(r, QStringLiteral("detalhe 01"), QStringLiteral("seu_numero")),
                      layout::Posicao(r, QStringLiteral("detalhe 05"), QStringLiteral("seu_numero_tributo"))};
    }();
    const leiautes::CampoLido& doBanco = c.doBanco;
    const leiautes::CampoLido& seu = c.seu;
    const leiautes::CampoLido& tributo = c.tributo;
    // Type 1 records are modality 30 titles. Other types, header and trailer included, give an
    // empty key.
    const QString tipo = Copy(linha, 1, 1);
    if (tipo == u"1")
        return QStringLiteral("D") + QString::number(StrToIntDef(layout::Le(doBanco, linha), 0));
    // From here on only type 2 records are handled.
    if (tipo != u"2")
        return {};
    // A tax record carries its key apart; the others hold zeros there.
    const QString chaveTributo = layout::Le(tributo, linha);
    // A key that is all zeros counts as none, since non-tax records write zeros at 248–258.
    // "00000000105" gives "D105".
    if (!chaveTributo.isEmpty() && chaveTributo != QString(chaveTributo.size(), u'0'))
        return QStringLiteral("D") + QString::number(StrToIntDef(chaveTributo, 0));
    const QString numero = layout::Le(seu, linha);
    // Only a transfer's seu_numero starts with 'T'. StrToIntDef drops the leading zeros, so
    // "T00000000000105" gives "T105".
    if (numero.startsWith(u'T'))
        return QStringLiteral("T") + QString::number(StrToIntDef(numero.mid(1), 0));
    // A title's fifteen digits turn back into the key: "000000000000105" gives "D105", matching
    // NomeItem.
    return QStringLiteral("D") + QString::number(StrToIntDef(numero, 0));
}

}  // namespace kovra::remessa
