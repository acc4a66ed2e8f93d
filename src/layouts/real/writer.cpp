// U_GeraPagamentoEletronicoReal: Banco Real's CNAB 240 payment file.
#include "layouts/real/writer.h"

#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/brasil/writer.h"
#include "layouts/campos_comuns.h"
#include "layouts/santander/writer.h"

namespace kovra::remessa {

namespace real {

using namespace layout;

namespace {

// Real's bank code. It goes at positions 1-3 of every record this file writes, and ComBancoReal
// puts it over Banco do Brasil's code in each borrowed record.
const Valor kBanco = Fixo("356");

// The lot's modality as Codigo leaves it. DetalheDaModalidade, VersaoDoLote and the segment N
// branches all compare against this form.
QString Modalidade(const Fontes& f)
{
    return Codigo(f.lote.Texto("modalidade_pagamento"));
}

// "1" for a natural person ("F"), "2" otherwise.
Valor Pessoa(const Linha& l, const QString& campo)
{
    // The field name is copied, but the line is captured by reference, so the line must outlive
    // the value. Only a trimmed "F" gives 1; "f", "J" or an empty field give 2.
    return Valor([&l = l, campo] { return Trim(l.Texto(campo)) == u"F" ? QStringLiteral("1") : QStringLiteral("2"); });
}

// Supplier texts written with the accents removed first.
Valor NomeSemAcentos(const Linha& l, const QString& campo, int n)
{
    // Accents are removed before the text is cut to n characters and upper-cased, so the cut
    // counts letters as they will be written.
    return De(l, campo) | SemAcentos | Primeiros(n) | Maiusculas | S(n);
}

// Codes people type with separators, kept to their digits.
Valor Codigos(const Linha& l, const QString& campo, int n)
{
    // Digits are kept before the cut to n, so the dots and dashes people type do not use up the
    // width. For example, "123.456.789" keeps all nine digits.
    return De(l, campo) | Digitos | SemAcentos | Primeiros(n) | Z(n);
}

// Deferred: ValorNominal runs only when the field is written, reading the sources f refers to. The
// Fontes must therefore outlive every record that holds this value.
Quantia Nominal(const Fontes& f)
{
    return [&f = f] { return ValorNominal(f); };
}

// Santander's deductions and additions for the item, from the item, the payment and today's date.
// Each caller below builds them anew when its field is written.
santander::Ajustes Ajustes(const Fontes& f)
{
    return santander::CalculaAjustes(f.arq, f.pag, f.agora.date());
}

// A step that passes the text through FormataNumero8. Segment B applies it once to the supplier's
// postal code, then splits the result.
const Passo kFormataNumero8([](const QString& s) { return FormataNumero8(s); });

// A RENAVAM typed with the two leading zeros of the 11-digit form keeps its
// last nine digits; any other number is left whole, for the width check to name.
const Passo kRenavam([](const QString& s) {
    // Example: "00123456789" loses both leading zeros and keeps "123456789". "012345678" is
    // already nine digits, so it keeps its zero. "1234567890" has no leading zero and stays ten
    // digits wide.
    QString d = SomenteNumeros(s);
    // The loop stops at nine digits, so a shorter number is never stripped of its zeros before it
    // is padded back to nine.
    while (d.size() > 9 && d.startsWith(u'0'))
        d.remove(0, 1);
    return PreencheZerosEsquerda(d, 9);
});

// The fields of `r` that lie within [de, ate].
Registro Faixa(const Registro& r, int de, int ate)
{
    Registro parte;
    // Only fields lying wholly inside the range are kept. A field that crosses de or ate is
    // dropped, not cut.
    for (const Campo& c : r)
        if (c.inicio >= de && c.fim <= ate)
            parte.push_back(c);
    return parte;
}

// Positions 33-52 of the headers: agency (4) and account (7) followed by "PG".
Valor ContaPG(const Linha& par)
{
    return Valor([&par = par] {
        // Example: agency "12" and account "3456" give "0012" + "0003456" + "PG", padded with
        // spaces to 20. Longer numbers keep only their first 4 and 7 characters.
        return PreencheEspacosDireita(PreencheZerosEsquerda(Copy(par.Texto("codigo_agencia"), 1, 4), 4) +
                                          PreencheZerosEsquerda(Copy(par.Texto("numero_conta"), 1, 7), 7) +
                                          QStringLiteral("PG"),
                                      20);
    });
}

// Positions 1-13 of every detail segment.
Registro Inicio(const Fontes& f, const QString& letra)
{
    // The lot number comes from the lot's numero_lote. The sequence field counts with
    // f.sequenciaLote, which Validacoes sets to 1 for its one-item width check.
    return {
        {1, 3, "codigo_banco", Num, kBanco},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("3")},
        {9, 13, "sequencial_registro", Num, Contador(5, f.sequenciaLote)},
        {14, 14, "segmento", Alfa, Fixo(letra)},
    };
}

Registro InicioComMovimento(const Fontes& f, const QString& letra)
{
    // Segments A and N go on with movement type 0 and instruction 00 at positions 15-17. Segment B
    // uses Inicio alone and puts blanks there.
    return Inicio(f, letra) + Registro{
        {15, 15, "tipo_movimento", Num, Fixo("0")},
        {16, 17, "codigo_instrucao", Num, Fixo("00")},
    };
}

// Banco do Brasil's record with Real's bank code.
Registro ComBancoReal(Registro r)
{
    // The record is taken by value, so the Banco do Brasil record it was built from keeps that
    // bank's code.
    Troca(r, 1, 3, kBanco);
    return r;
}

QString NomeDoItem(const Linha& arq)
{
    // Type and item sequence, trimmed and joined; "T" and "12" give "T12". The messages and errors
    // name the item by this text.
    return Trim(arq.Texto("TIPO")) + Trim(arq.Texto("SEQUENCIAL_ITEM_PAGAMENTO"));
}

}  // namespace

// --- rules -----------------------------------------------------------------------------

Detalhe DetalheDaModalidade(const QString& modalidade)
{
    // 30 and 31 go as segment J, and 11 as O (with W). 16-19 and 22-27 go as N. Everything else
    // goes as A followed by B, including 20, 21 and an empty code.
    const QString m = Codigo(modalidade);
    if (Em(m, {"30", "31"}))
        return Detalhe::J;
    if (m == u"11")
        return Detalhe::OW;
    if (Em(m, {"16", "17", "18", "19", "22", "23", "24", "25", "26", "27"}))
        return Detalhe::N;
    return Detalhe::AB;
}

QString VersaoDoLote(const QString& modalidade)
{
    // 11, 16-20 and 22-27 take lot version 010; all others take 030. For example, "17" gives 010
    // and "03" gives 030. A text that is not a number reads as -1 and gives 030.
    const qint64 m = StrToIntDef(Trim(modalidade), -1);
    return m == 11 || (m >= 16 && m <= 20) || (m >= 22 && m <= 27) ? QStringLiteral("010") : QStringLiteral("030");
}

double ValorNominal(const Fontes& f)
{
    // Santander's rules, with one difference in the daily discount on a title
    // without rebate: it is taken even when today is not before the due date.
    // Those days count as none (a negative discount would raise the face
    // value), so the result is Santander's own.
    return santander::ValorNominal(f);
}

double ValorDoBoleto(const Fontes& f)
{
    // The document's own value is used when it rounds to a non-zero number of cents. A
    // VALOR_DOCUMENTO of 0 or 0.004 falls back to the computed face value.
    const double documento = f.arq.Numero("VALOR_DOCUMENTO");
    return Centavos(documento) != 0 ? documento : ValorNominal(f);
}

qint64 CentavosDoItem(const Fontes& f)
{
    // A segment J item counts the boleto's value; every other item counts its face value.
    // EscreveItem adds this to the lot trailer's total, so it must match what the item's records
    // carry.
    return Centavos(DetalheDaModalidade(Modalidade(f)) == Detalhe::J ? ValorDoBoleto(f) : ValorNominal(f));
}

// --- records ---------------------------------------------------------------------------

Registro HeaderArquivo(const Fontes& f)
{
    // Banco do Brasil's company block (positions 18-102) is reused. Only the part from 33 to 52 is
    // replaced by Real's agency-account-"PG" text.
    Registro empresa = Faixa(brasil::HeaderArquivo(f), 18, 102);
    Troca(empresa, 33, 52, ContaPG(f.par));
    // Positions 1-17 and 103-240 are Real's own. The layout version 040 at 164-166 is what the
    // simulator's Reconhece compares, so changing it changes which files the simulator takes.
    return Registro{
               {1, 3, "codigo_banco", Num, kBanco},
               {4, 7, "lote", Num, Fixo("0000")},
               {8, 8, "tipo_registro", Num, Fixo("0")},
               {9, 17, "brancos_1", Alfa, Brancos(9)},
           }
           + empresa
           + Registro{
               {103, 132, "nome_banco", Alfa, Fixo("ABN AMRO REAL S.A.") | S(30)},
               {133, 142, "brancos_2", Alfa, Brancos(10)},
               {143, 143, "remessa_retorno", Num, Fixo("1")},
               {144, 151, "data_geracao", Num, Fixo(f.agora.date().toString(QStringLiteral("ddMMyyyy")))},
               {152, 157, "hora_geracao", Num, Fixo(f.agora.time().toString(QStringLiteral("hhmmss")))},
               {158, 163, "sequencial_arquivo", Num, De(f.pag, "numero_pagamento") | Z(6)},
               {164, 166, "versao_leiaute", Num, Fixo("040")},
               {167, 171, "densidade", Num, Zeros(5)},
               {172, 240, "brancos_3", Alfa, Brancos(69)},
           };
}

Registro HeaderLote(const Fontes& f)
{
    // Banco do Brasil's lot header with Real's bank code. The version at 14-16 is computed when
    // written, from the lot's modality, because one header serves the whole lot.
    Registro r = ComBancoReal(brasil::HeaderLote(f));
    Troca(r, 14, 16, Valor([&f = f] { return VersaoDoLote(Modalidade(f)); }));
    Troca(r, 33, 52, ContaPG(f.par));
    return r;
}

Registro SegmentoA(const Fontes& f)
{
    const Linha& arq = f.arq;
    // digito(n) takes the nth character of the typed account check digit, or a blank. "5X" puts 5
    // at 42 and X at 43; "5" leaves 43 blank.
    const auto digito = [&arq = arq](int n) {
        return Valor([&arq = arq, n] {
            return PreencheEspacosDireita(Copy(Trim(arq.Texto("digito_conta_corrente")), n, 1), 1);
        });
    };
    // valor_pagamento carries the face value, not VALOR_BRUTO. The face value is also what
    // CentavosDoItem adds to the lot total for this item.
    return InicioComMovimento(f, QStringLiteral("A"))
           + Registro{
               {18, 20, "camara", Num, De(arq, "codigo_compensacao") | Primeiros(3) | Z(3)},
               {21, 23, "banco_favorecido", Num, De(arq, "codigo_banco_fornecedor") | Aparado | Z(3)},
               {24, 28, "agencia_favorecido", Num, De(arq, "codigo_agencia_fornecedor") | Aparado | Z(5)},
               {29, 29, "digito_agencia_favorecido", Alfa, De(arq, "digito_agencia_fornecedor") | Primeiros(1) | S(1)},
               {30, 41, "conta_favorecido", Num, De(arq, "conta_corrente") | Aparado | Z(12)},
               {42, 42, "digito_conta_favorecido", Alfa, digito(1)},
               {43, 43, "digito_agencia_conta", Alfa, digito(2)},
               {44, 73, "nome_favorecido", Alfa, Nome(arq, "razao_social_favorecido", 30)},
               {74, 93, "seu_numero", Alfa, Valor([&arq = arq] { return brasil::NumeroDoItem(arq); }) | S(20)},
               // Real asks for the title's due date here: the bank pays on it.
               {94, 101, "data_pagamento", Num, DataDe(arq, "data_vencimento_sem_formato")},
               {102, 104, "tipo_moeda", Alfa, Fixo("BRL")},
               {105, 119, "quantidade_moeda", Num, Zeros(15)},
               {120, 134, "valor_pagamento", Num2, EmCentavos(15, Nominal(f))},
               {135, 154, "nosso_numero", Alfa, Brancos(20)},
               {155, 162, "data_real_efetivacao", Num, Zeros(8)},
               {163, 177, "valor_real_efetivacao", Num2, Zeros(15)},
               {178, 217, "informacao_2", Alfa, Brancos(40)},
               {218, 229, "brancos_1", Alfa, Brancos(12)},
               {230, 230, "aviso", Num, Fixo("0")},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoB(const Fontes& f)
{
    const Linha& arq = f.arq;
    // The postal code is formatted once, then split: characters 1-5 go to 118-122 and characters
    // 6-8 to 123-125.
    const Valor cep = De(arq, "CEP_FORNECEDOR") | kFormataNumero8;
    // The discount at 166-180 is Santander's deductions for the item. Abatement, mora and fine
    // come straight from the item's fields.
    return Inicio(f, QStringLiteral("B"))
           + Registro{
               {15, 17, "brancos_1", Alfa, Brancos(3)},
               {18, 18, "tipo_inscricao_favorecido", Num, Pessoa(arq, "tipo_pessoa_favorecido")},
               {19, 32, "inscricao_favorecido", Num, De(arq, "cnpj_favorecido") | Digitos | Primeiros(14) | Z(14)},
               {33, 62, "logradouro", Alfa, NomeSemAcentos(arq, "endereco_fornecedor", 30)},
               {63, 67, "numero", Alfa, Brancos(5)},
               {68, 82, "complemento", Alfa, Brancos(15)},
               {83, 97, "bairro", Alfa, NomeSemAcentos(arq, "BAIRRO_FORNECEDOR", 15)},
               {98, 117, "cidade", Alfa, NomeSemAcentos(arq, "CIDADE_FORNECEDOR", 20)},
               {118, 122, "cep", Num, cep | Trecho(1, 5) | Z(5)},
               {123, 125, "complemento_cep", Num, cep | Trecho(6, 3) | S(3)},
               {126, 127, "uf", Alfa, De(arq, "UF_FORNECEDOR") | Maiusculas | S(2)},
               {128, 135, "data_vencimento", Num, Zeros(8)},
               {136, 150, "valor_documento", Num2, Zeros(15)},
               {151, 165, "valor_abatimento", Num2, EmCentavos(15, NumeroDe(arq, "ABATIMENTO"))},
               {166, 180, "valor_desconto", Num2, EmCentavos(15, [&f = f] { return Ajustes(f).deducoes; })},
               {181, 195, "valor_mora", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_MORA"))},
               {196, 210, "valor_multa", Num2, EmCentavos(15, NumeroDe(arq, "MULTA"))},
               {211, 225, "brancos_2", Alfa, Brancos(15)},
               {226, 226, "aviso", Num, Fixo("0")},
               {227, 240, "brancos_3", Alfa, Brancos(14)},
           };
}

Registro SegmentoJ(const Fontes& f)
{
    // Banco do Brasil's segment J (its barcode included) with Real's values.
    Registro r = ComBancoReal(brasil::SegmentoJ(f));
    // Positions 100-114 get the face value, 115-129 the deductions and 130-144 the additions.
    // Positions 153-167 get the boleto's own value, and 223-224 are blanked.
    Troca(r, 100, 114, EmCentavos(15, Nominal(f)));
    Troca(r, 115, 129, EmCentavos(15, [&f = f] { return Ajustes(f).deducoes; }));
    Troca(r, 130, 144, EmCentavos(15, [&f = f] { return Ajustes(f).acrescimos; }));
    Troca(r, 153, 167, EmCentavos(15, [&f = f] { return ValorDoBoleto(f); }));
    Troca(r, 223, 224, Brancos(2));
    return r;
}

Registro SegmentoN(const Fontes& f, const QString& modalidade)
{
    const Linha& arq = f.arq;
    // The modality is normalized once: it picks the tax block and fills codigo_tributo with its
    // first two characters.
    const QString m = Codigo(modalidade);
    // These four values are shared by several tax blocks, so they are defined once before the
    // branch.
    const Valor nominal = EmCentavos(15, Nominal(f));
    const Valor vencimento = DataDe(arq, "data_vencimento_sem_formato");
    const Valor multa = EmCentavos(15, NumeroDe(arq, "MULTA"));
    const Valor mora = EmCentavos(15, NumeroDe(arq, "VALOR_MORA"));
    // Positions 1-134 are common to every tax. Positions 135-230 depend on the modality, and
    // 231-240 close every form.
    Registro r = InicioComMovimento(f, QStringLiteral("N"))
                 + Registro{
                     {18, 37, "seu_numero", Alfa,
                      Valor([&arq = arq] { return brasil::NumeroDoItem(arq); }) | Primeiros(20) | Maiusculas | S(20) |
                          SemAcentos},
                     {38, 57, "nosso_numero", Alfa, Brancos(20)},
                     {58, 87, "nome_contribuinte", Alfa, Nome(arq, "nome_contribuinte", 30)},
                     {88, 95, "data_pagamento", Num, DataDe(f.pag, "data_pagamento")},
                     {96, 110, "valor_pagamento", Num2, nominal},
                     // Every tax block begins with the revenue code and the taxpayer.
                     {111, 116, "codigo_receita", Alfa, De(arq, "codigo_receita_tributo") | Primeiros(6) | S(6)},
                     {117, 118, "tipo_contribuinte", Num, De(arq, "tipo_contribuinte") | Primeiros(2) | Z(2)},
                     {119, 132, "identificacao_contribuinte", Num,
                      De(arq, "id_contribuinte") | Digitos | Primeiros(14) | Z(14)},
                     {133, 134, "codigo_tributo", Alfa, Fixo(m.left(2)) | S(2)},
                 };
    // GPS: the additions from Santander's rules go as the other entities' value. Monetary update
    // is always zero.
    if (m == u"17") {  // GPS
        r = r + Registro{
            {135, 140, "competencia", Num, De(arq, "exercicio") | Primeiros(6) | Z(6)},
            {141, 155, "valor_tributo", Num2, nominal},
            {156, 170, "valor_outras_entidades", Num2, EmCentavos(15, [&f = f] { return Ajustes(f).acrescimos; })},
            {171, 185, "atualizacao_monetaria", Num2, Zeros(15)},
            {186, 230, "brancos_1", Alfa, Brancos(45)},
        };
    } else if (m == u"16") {  // DARF
        r = r + Registro{
            {135, 142, "periodo_apuracao", Num, De(arq, "exercicio") | Primeiros(8) | Z(8)},
            {143, 159, "numero_referencia", Num, De(arq, "numero_referencia_tributo") | Primeiros(17) | Z(17)},
            {160, 174, "valor_principal", Num2, nominal},
            {175, 189, "valor_multa", Num2, multa},
            {190, 204, "valor_juros_encargos", Num2, mora},
            {205, 212, "data_vencimento", Num, vencimento},
            {213, 230, "brancos_1", Alfa, Brancos(18)},
        };
    } else if (m == u"18") {  // DARF Simples
        // The accumulated gross revenue is read each time the lambda is called. Both the revenue
        // field and the percentage call it.
        const auto receita = [&arq = arq] { return Centavos(arq.Numero("valor_receita_bruta_acumulada")); };
        r = r + Registro{
            {135, 142, "periodo_apuracao", Num, De(arq, "exercicio") | Primeiros(8) | Z(8)},
            {143, 157, "receita_bruta_acumulada", Num2, Valor([receita] { return CentavosTexto(receita(), 15); })},
            {158, 164, "percentual_receita_bruta", Num2, Valor([&f = f, receita] {
                 // The percentage comes from the face value in cents and the revenue. Validacoes
                 // refuses revenue of zero or less before this is reached.
                 return CentavosTexto(brasil::PercentualSimples(Centavos(ValorNominal(f)), receita()), 7);
             })},
            {165, 179, "valor_principal", Num2, nominal},
            {180, 194, "valor_multa", Num2, multa},
            {195, 209, "valor_juros_encargos", Num2, mora},
            {210, 230, "brancos_1", Alfa, Brancos(21)},
        };
    } else if (Em(m, {"22", "23", "24"})) {  // GARE (ICMS, DR, ITCMD)
        // GARE: interest and fine are 14 wide here, not 15 as in the other tax blocks. That leaves
        // one blank at 230.
        r = r + Registro{
            {135, 142, "data_vencimento", Num, vencimento},
            {143, 154, "inscricao_estadual", Num, Codigos(arq, "inscricao_estadual_tributo", 12)},
            {155, 167, "divida_ativa", Num, Codigos(arq, "codigo_divida_ativa", 13)},
            {168, 173, "periodo_referencia", Num, De(arq, "exercicio") | Primeiros(6) | Z(6)},
            {174, 186, "numero_parcela", Num, Codigos(arq, "numero_parcela_notificacao", 13)},
            {187, 201, "valor_receita", Num2, nominal},
            {202, 215, "valor_juros", Num2, EmCentavos(14, NumeroDe(arq, "VALOR_MORA"))},
            {216, 229, "valor_multa", Num2, EmCentavos(14, NumeroDe(arq, "MULTA"))},
            {230, 230, "brancos_1", Alfa, Brancos(1)},
        };
    } else if (Em(m, {"25", "26", "27"})) {  // IPVA, licensing, DPVAT
        // IPVA, licensing and DPVAT share this block. opcao_retirada is "1" only for licensing
        // (26).
        r = r + Registro{
            {135, 138, "exercicio", Num, De(arq, "exercicio") | Primeiros(4) | Z(4)},
            {139, 147, "renavam", Num, De(arq, "renavam") | kRenavam},
            {148, 149, "uf", Alfa, De(arq, "unidade_federativa") | Primeiros(2) | S(2)},
            {150, 154, "codigo_municipio", Num, Codigos(arq, "codigo_municipio", 5)},
            {155, 161, "placa", Num, Codigos(arq, "placa", 7)},
            {162, 162, "opcao_pagamento", Alfa, De(arq, "numero_parcela_notificacao") | Primeiros(1) | S(1)},
            {163, 163, "opcao_retirada", Alfa, Fixo(m == u"26" ? QStringLiteral("1") : QStringLiteral(" "))},
            {164, 230, "brancos_1", Alfa, Brancos(67)},
        };
    } else {
        // 19 is refused by the validation pass: Real has no tax block for it.
        throw Error(QStringLiteral("Item %1: o leiaute Real não tem bloco de tributo para a modalidade %2!")
                        .arg(NomeDoItem(arq), m));
    }
    // Every tax form ends with ten blanks for the bank's occurrence codes.
    return r + Registro{{231, 240, "ocorrencias", Alfa, Brancos(10)}};
}

Registro SegmentoO(const Fontes& f)
{
    // Banco do Brasil's segment O with Real's code. The paid amount at 108-122 becomes the face
    // value.
    Registro r = ComBancoReal(brasil::SegmentoO(f));
    Troca(r, 108, 122, EmCentavos(15, Nominal(f)));
    return r;
}

Registro SegmentoW(const Fontes& f)
{
    // Segment W is Banco do Brasil's unchanged, apart from the bank code.
    return ComBancoReal(brasil::SegmentoW(f));
}

Registro TrailerLote(const Fontes& f, const qint64& totalLote)
{
    // Banco do Brasil's lot trailer with Real's code. Positions 60-65 are zeroed.
    Registro r = ComBancoReal(brasil::TrailerLote(f));
    // The lambda holds a reference to totalLote, so the total is read when the field is written,
    // not when the record is built. Whatever the referenced value holds at that moment is what
    // goes out.
    Troca(r, 24, 41, Valor([&totalLote] { return CentavosTexto(totalLote, 18); }));
    Troca(r, 60, 65, Zeros(6));
    return r;
}

Registro TrailerArquivo(const Fontes& f)
{
    return ComBancoReal(brasil::TrailerArquivo(f));
}

std::vector<std::pair<QString, Registro>> Tabelas(const Fontes& f)
{
    // Static, because the trailer's lambda keeps a reference to it after Tabelas returns.
    static const qint64 semTotal = 0;
    // Segment J-52 is taken from Banco do Brasil as it is, without Real's bank code.
    Registro j52 = brasil::SegmentoJ52(f);
    // One table per segment N form. ItemDaLinha finds the item number of every N line by looking
    // up "segmento N (DARF)" by name.
    return {
        {QStringLiteral("header de arquivo"), HeaderArquivo(f)},
        {QStringLiteral("header de lote"), HeaderLote(f)},
        {QStringLiteral("segmento A"), SegmentoA(f)},
        {QStringLiteral("segmento B"), SegmentoB(f)},
        {QStringLiteral("segmento J"), SegmentoJ(f)},
        {QStringLiteral("segmento J-52"), j52},
        {QStringLiteral("segmento N (DARF)"), SegmentoN(f, QStringLiteral("16"))},
        {QStringLiteral("segmento N (GPS)"), SegmentoN(f, QStringLiteral("17"))},
        {QStringLiteral("segmento N (DARF Simples)"), SegmentoN(f, QStringLiteral("18"))},
        {QStringLiteral("segmento N (GARE)"), SegmentoN(f, QStringLiteral("22"))},
        {QStringLiteral("segmento N (IPVA/DPVAT)"), SegmentoN(f, QStringLiteral("25"))},
        {QStringLiteral("segmento O"), SegmentoO(f)},
        {QStringLiteral("segmento W"), SegmentoW(f)},
        {QStringLiteral("trailer de lote"), TrailerLote(f, semTotal)},
        {QStringLiteral("trailer de arquivo"), TrailerArquivo(f)},
    };
}

std::vector<leiautes::DescricaoRegistro> Descricao()
{
    // Built on the first call only; later calls return a copy of the same tables.
    static const std::vector<leiautes::DescricaoRegistro> d = [] {
        // Static, because Fontes holds references and the values' lambdas keep them beyond this
        // function.
        static const LinhaValores vazia;
        // A fixed date, so the description never depends on the clock.
        const Fontes f{vazia, vazia, vazia, vazia, QDateTime(QDate(2000, 1, 1), QTime(0, 0))};
        return Descreve(Tabelas(f));
    }();
    return d;
}

// --- checks ----------------------------------------------------------------------------

namespace {

// The records the item would be written as, named for the messages.
std::vector<std::pair<QString, Registro>> RegistrosDoItem(const Fontes& f)
{
    const QString m = Modalidade(f);
    Registro lote;
    // Of the lot header, only the service type and the form of entry are width-checked for an
    // item.
    for (const Campo& c : HeaderLote(f))
        if (c.nome == u"tipo_servico" || c.nome == u"forma_lancamento")
            lote.push_back(c);
    std::vector<std::pair<QString, Registro>> r{{QStringLiteral("header de lote"), lote}};
    switch (DetalheDaModalidade(m)) {
    case Detalhe::AB:
        r.emplace_back(QStringLiteral("segmento A"), SegmentoA(f));
        r.emplace_back(QStringLiteral("segmento B"), SegmentoB(f));
        break;
    case Detalhe::J:
        r.emplace_back(QStringLiteral("segmento J"), SegmentoJ(f));
        break;
    case Detalhe::OW:
        r.emplace_back(QStringLiteral("segmento O"), SegmentoO(f));
        // Segment W follows O only when pagamento_fgts is 1, the same rule EscreveItem writes by.
        if (f.arq.Numero("pagamento_fgts") == 1)
            r.emplace_back(QStringLiteral("segmento W"), SegmentoW(f));
        break;
    case Detalhe::N:
        r.emplace_back(QStringLiteral("segmento N"), SegmentoN(f, m));
        break;
    }
    return r;
}

// A boleto's barcode as segment J writes it: 44 digits, and a check digit taken
// from the boleto that matches the code.
void ConfereCodigoBarras(const Linha& arq, const QString& item, QStringList& m)
{
    // The barcode as Banco do Brasil's segment J would write it, so the check sees exactly what
    // goes out.
    const QString codigo = brasil::CodigoBarras(arq);
    if (codigo.size() != 44 || !SoDigitos(codigo)) {
        m << QStringLiteral("%1: o código de barras do boleto \"%2\" não tem 44 dígitos: confira banco, dígito, fator "
                            "de vencimento, valor e campo livre do boleto!")
                 .arg(item, codigo);
        return;
    }
    const int calculado = DigitoCodigoBarras(codigo);
    // mid(4, 1) is the fifth character, where a boleto barcode keeps its general check digit.
    if (codigo.mid(4, 1) != QString::number(calculado))
        m << QStringLiteral("%1: o dígito verificador do código de barras (%2) não confere; o código pede %3. "
                            "Confira a leitura do boleto!")
                 .arg(item, codigo.mid(4, 1))
                 .arg(calculado);
}

}  // namespace

QStringList Validacoes(const Linha& arq, const Linha& par, const Linha& pag, const QDateTime& agora)
{
    QStringList m;
    const QString modalidade = Codigo(arq.Texto("MODALIDADE_PAGAMENTO"));
    const QString item = QStringLiteral("Item ") + NomeDoItem(arq);
    // An empty modality gets no messages here; ValidaModalidade logs it.
    if (modalidade.isEmpty())
        return m;  // the run's own message names it

    // Lots are the (service type, modality) pairs: an item without a service
    // type would be left out of the file.
    if (Vazio(arq, "FINALIDADE_DOC"))
        m << QStringLiteral("%1: \"Tipo de Serviço\" não preenchido; o item ficaria fora do arquivo!").arg(item);

    switch (DetalheDaModalidade(modalidade)) {
    case Detalhe::AB: {
        // DOC (clearing "700") ended in February 2024; a transfer to another
        // bank goes as TED ("018"), a credit at Real needs no clearing.
        const QString camara = PreencheZerosEsquerda(Copy(Trim(arq.Texto("codigo_compensacao")), 1, 3), 3);
        if (camara == u"700")
            m << QStringLiteral("%1: o DOC (câmara de compensação 700) foi extinto. Use TED (câmara 018)!").arg(item);
        else if (modalidade == u"03" && camara != u"018" &&
                 StrToIntDef(Trim(arq.Texto("codigo_banco_fornecedor")), -1) != 356)
            m << QStringLiteral("%1: a TED (modalidade de pagamento 03) deve ter a câmara de compensação 018, não "
                                "\"%2\"!")
                     .arg(item, Trim(arq.Texto("codigo_compensacao")));
        break;
    }
    case Detalhe::J:
        ConfereCodigoBarras(arq, item, m);
        break;
    case Detalhe::OW: {
        const QString barras = Trim(arq.Texto("codigo_barra_boleto"));
        // Conveyance and tax barcodes are only checked for 44 digits; no check digit is computed
        // for them.
        if (barras.size() != 44 || !SoDigitos(barras))
            m << QStringLiteral("%1: o código de barras da conta ou tributo deve ter 44 dígitos: \"%2\"!")
                     .arg(item, barras);
        break;
    }
    case Detalhe::N:
        if (modalidade == u"19") {
            // Segment N would go without its tax block and the bank refuses the line.
            m << QStringLiteral("%1: o leiaute Real não tem bloco de tributo para a modalidade 19 (IPTU/tributos "
                                "municipais); pague-o pelo código de barras, na modalidade 11!")
                     .arg(item);
            // Returns before the width pass, because SegmentoN throws for modality 19.
            return m;
        }
        if (modalidade == u"18" && Centavos(arq.Numero("valor_receita_bruta_acumulada")) <= 0) {
            m << QStringLiteral("%1: DARF Simples sem receita bruta acumulada (valor_receita_bruta_acumulada): o "
                                "percentual não pode ser calculado!")
                     .arg(item);
            // Returns before the width pass, which would build the percentage from this revenue.
            return m;
        }
        break;
    }

    // Every field of the item's records as it would be written: a value wider
    // than its field would shift the line, and the bank reads positions.
    LinhaValores lote;
    // A one-item lot, numbered 1, so the item's records can be built exactly as the run would
    // write them.
    lote.Define(QStringLiteral("numero_lote"), 1);
    lote.Define(QStringLiteral("modalidade_pagamento"), modalidade);
    lote.Define(QStringLiteral("finalidade_doc"), arq.Texto("FINALIDADE_DOC"));
    Fontes f{par, pag, lote, arq, agora};
    f.sequenciaLote = 1;
    // Every oversized field adds its message to m.
    ConfereLarguras(RegistrosDoItem(f), item, m);
    return m;
}

}  // namespace real

// --- the generator -------------------------------------------------------------------------

void GeradorReal::ZeraFiguras(TGeradorRemessa& gerador) const
{
    // Both counters go back to zero.
    gerador.QuantidadeRegistrosArquivo = 0;
    gerador.QuantidadeRegistrosControle = 0;
}

void GeradorReal::ValidaModalidade(Contexto& ctx) const
{
    // Validacoes returns early on an empty modality and relies on this message to name it.
    if (Trim(ctx.form.Q_Arquivo.FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).AsString()).isEmpty())
        ctx.Log(QStringLiteral("Modalidade/Lançamento de pagamento inválida ou não preenchida!"));
}

void GeradorReal::Valida(Contexto& ctx)
{
    const layout::LinhaQuery arq(ctx.form.Q_Arquivo), par(ctx.form.Q_Parametro), pag(ctx.form.Q_Pagamento);
    // Passes the current time as agora, so dates in the width pass match a file generated now.
    for (const QString& mensagem : real::Validacoes(arq, par, pag, Clock::Now()))
        ctx.Log(mensagem);
}

QString GeradorReal::ItemDaLinha(const QString& linha) const
{
    // Only detail records (type 3 at position 8) of segments A, J, O and N name an item.
    if (Copy(linha, 8, 1) != QLatin1String("3"))
        return {};
    const QString letra = Copy(linha, 14, 1);
    if (!Em(letra, {"A", "J", "O", "N"}))
        return {};
    // A J-52 complement has a blank at 15 and "52" at 18-19. It names no item.
    if (letra == u"J" && Copy(linha, 15, 1) == u" " && Copy(linha, 18, 2) == u"52")
        return {};
    // The N forms keep the item number at the same positions.
    const QString registro = letra == u"N" ? QStringLiteral("segmento N (DARF)") : QStringLiteral("segmento ") + letra;
    // The item number is read from the seu_numero position in this layout's own description.
    return layout::Le(layout::Posicao(real::Descricao(), registro, QStringLiteral("seu_numero")), linha);
}

void GeradorReal::Escreve(Contexto& ctx)
{
    // Kept so EscreveItem can add each item's gross value to the run's total. EscreveItem skips
    // that step while this is null.
    gerador_ = &ctx.gerador;
    Gerador240::Escreve(ctx);
}

layout::Registro GeradorReal::HeaderLote(const real::Fontes& f) const
{
    // Reset at each lot header, so each lot trailer totals only its own items.
    totalLote_ = 0;
    return real::HeaderLote(f);
}

void GeradorReal::EscreveItem(const real::Fontes& f, Segmentos& segmentos) const
{
    using real::Detalhe;
    // The modality is taken from the lot, so every item of a lot goes as the same kind of segment.
    const QString modalidade = Codigo(f.lote.Texto(QStringLiteral("MODALIDADE_PAGAMENTO")));
    switch (real::DetalheDaModalidade(modalidade)) {
    case Detalhe::AB:
        segmentos.Grava(real::SegmentoA(f));
        segmentos.Grava(real::SegmentoB(f));
        break;
    case Detalhe::J:
        segmentos.Grava(real::SegmentoJ(f));
        break;
    case Detalhe::OW:
        segmentos.Grava(real::SegmentoO(f));
        if (f.arq.Numero(QStringLiteral("pagamento_fgts")) == 1)
            segmentos.Grava(real::SegmentoW(f));
        break;
    case Detalhe::N:
        segmentos.Grava(real::SegmentoN(f, modalidade));
        break;
    }
    // The lot trailer totals the amounts its records carry (the face values, the
    // boleto's own value for J); the run totals what is paid.
    totalLote_ += real::CentavosDoItem(f);
    // The run's total adds VALOR_BRUTO, not the face value the lot total uses.
    if (gerador_)
        gerador_->ValorTotalGerado += f.arq.Numero(QStringLiteral("VALOR_BRUTO"));
}

}  // namespace kovra::remessa
