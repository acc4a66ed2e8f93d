// U_GeraPagamentoEletronicoBrasil: Banco do Brasil's payment file.
#include "layouts/brasil/writer.h"

#include <algorithm>
#include <cstdlib>

#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/campos_comuns.h"

namespace kovra::remessa {

namespace brasil {

using namespace layout;

namespace {

constexpr Picture Num5{true, 5};

// The lot's modality code decides three things: whether the payee is blanked, the clearing code,
// and the debit-notice field of the lot trailer.
QString Modalidade(const Fontes& f)
{
    return Codigo(f.lote.Texto("modalidade_pagamento"));
}

// Only items of type "D" count as titles (boletos). Titles get the additions and deductions and a
// bare item number; every other type is a transfer whose number carries a "T".
bool Titulo(const Linha& arq)
{
    return Trim(arq.Texto("TIPO")) == u"D";
}

// "1" for a natural person ("F"), "2" otherwise.
Valor Pessoa(const Linha& l, const QString& campo)
{
    // The field name is copied into the value, but the line is held by reference, so the line must
    // outlive the record that uses this value.
    return Valor([&l = l, campo] { return Trim(l.Texto(campo)) == u"F" ? QStringLiteral("1") : QStringLiteral("2"); });
}

Valor Documento(const Linha& l, const QString& campo, int n)
{
    // Keeps only the digits, cuts them to n and zero-pads on the left. For example,
    // "12.345.678/0001-90" with n 14 becomes "12345678000190".
    return De(l, campo) | Digitos | Primeiros(n) | Z(n);
}

// Names the supplier's records write with the accents removed first.
Valor NomeSemAcentos(const Linha& l, const QString& campo, int n)
{
    // Accents come off before the cut, so the cut to n counts plain letters.
    return De(l, campo) | SemAcentos | Primeiros(n) | Maiusculas | S(n);
}

// The item number in the segments that cut it (J, N, O).
Valor ItemCortado(const Linha& arq)
{
    // The "seu_numero" fields of J, N and O are 20 wide, so here the number is cut before padding.
    // Segment A only pads it.
    return Valor([&arq = arq] { return NumeroDoItem(arq); }) | Primeiros(20) | Maiusculas | S(20) | SemAcentos;
}

Quantia Bruto(const Linha& arq)
{
    return NumeroDe(arq, "VALOR_BRUTO");
}

Quantia Acrescimos(const Fontes& f)
{
    // Each read recomputes CalculaAjustes from the item, the payment and the clock. f is held by
    // reference and must outlive the record.
    return [&f = f] { return CalculaAjustes(f.arq, f.pag, f.agora.date()).acrescimos; };
}

Quantia Deducoes(const Fontes& f)
{
    return [&f = f] { return CalculaAjustes(f.arq, f.pag, f.agora.date()).deducoes; };
}

Quantia Soma(const Linha& l, const char* a, const char* b)
{
    // Adds two numeric fields of the same line. The N forms use it to put mora and
    // "valor_outras_entidades" in one interest field.
    return [&l = l, a, b] { return l.Numero(QLatin1String(a)) + l.Numero(QLatin1String(b)); };
}

// Text helpers wrapped as steps, so they can sit in a field's pipe like the library's own steps.
const Passo kFormataNumero8([](const QString& s) { return FormataNumero8(s); });
const Passo kAlfanumericos([](const QString& s) { return SomenteAlfanumericos(s); });

// Positions 1-14 of every detail segment.
Registro Inicio(const Fontes& f, const QString& letra)
{
    // The lot number comes from the lot line. The record's place in the lot is written from
    // f.sequenciaLote at five digits, so each detail segment built on this prefix shares that
    // counter.
    return {
        {1, 3, "codigo_banco", Num, Fixo("001")},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("3")},
        {9, 13, "sequencial_registro", Num, Contador(5, f.sequenciaLote)},
        {14, 14, "segmento", Alfa, Fixo(letra)},
    };
}

// Positions 1-17 of the segments with movement "0" and instruction "00".
Registro InicioComMovimento(const Fontes& f, const QString& letra)
{
    // Segments B and W use Inicio alone, because their positions 15-17 hold other fields.
    return Inicio(f, letra) + Registro{
        {15, 15, "tipo_movimento", Num, Fixo("0")},
        {16, 17, "codigo_instrucao", Num, Fixo("00")},
    };
}

// Positions 18-72 of the file and lot headers: the company and its account.
Registro Empresa(const Linha& par)
{
    // Both headers insert this block at 18-102, so their own fields must leave those positions
    // free.
    return {
        {18, 18, "tipo_inscricao_empresa", Num, Inteiro(NumeroDe(par, "tipo_inscricao_empresa")) | Z(1)},
        {19, 32, "inscricao_empresa", Num, Documento(par, "cnpj_empresa", 14)},
        // The agreement with the bank and the product "0126" (payments).
        {33, 52, "convenio", Alfa,
         Valor([&par = par] {
             // For example, agreement "12345" gives "000012345" plus "0126", 13 characters, then
             // seven spaces to reach 20. Only the first nine characters of a longer agreement are
             // kept.
             return PreencheEspacosDireita(
                 PreencheZerosEsquerda(Copy(par.Texto("codigo_convenio_pagamento"), 1, 9), 9) + QStringLiteral("0126"),
                 20);
         })},
        {53, 57, "agencia", Num, De(par, "codigo_agencia") | Primeiros(5) | Z(5)},
        {58, 58, "digito_agencia", Alfa, De(par, "digito_agencia") | Primeiros(1) | S(1)},
        {59, 70, "conta", Num, De(par, "numero_conta") | Primeiros(12) | Z(12)},
        {71, 71, "digito_conta", Alfa, De(par, "digito_conta") | Trecho(1, 1) | Maiusculas | S(1)},
        {72, 72, "digito_agencia_conta", Alfa, De(par, "digito_conta") | Trecho(2, 1) | Maiusculas | S(1)},
        {73, 102, "nome_empresa", Alfa, Nome(par, "razao_social_empresa", 30)},
    };
}

// The payee's bank, agency and account (positions 21-43 of segment A); blank
// for a payment order.
struct Favorecido {
    // The six parts as they are written, each already padded to its field width.
    QString banco, agencia, digitoAgencia, conta, digitoConta, digitoAgenciaConta;
};

Favorecido FavorecidoDe(const Fontes& f)
{
    const Linha& arq = f.arq;
    const QString m = Modalidade(f);
    // A payment order (modality 10) sends no payee account, so all six parts are blanks of their
    // widths.
    if (m == u"10")
        return {Espacos(3), Espacos(5), Espacos(1), Espacos(12), Espacos(1), Espacos(1)};
    // The account digit field holds up to two characters. For example, "5X" writes "5" as the
    // account digit and "X" as the agency/account digit; a one-character digit leaves the second
    // blank.
    const QString digito = Trim(arq.Texto("digito_conta_corrente"));
    // The bank, agency and account are trimmed and zero-padded to 3, 5 and 12. Modality 03 writes
    // its agency digit blank.
    return {PreencheZerosEsquerda(Trim(arq.Texto("codigo_banco_fornecedor")), 3),
            PreencheZerosEsquerda(Trim(arq.Texto("codigo_agencia_fornecedor")), 5),
            m == u"03" ? Espacos(1) : PreencheEspacosDireita(Copy(arq.Texto("digito_agencia_fornecedor"), 1, 1), 1),
            PreencheZerosEsquerda(Trim(arq.Texto("conta_corrente")), 12),
            PreencheEspacosDireita(Copy(digito, 1, 1), 1), PreencheEspacosDireita(Copy(digito, 2, 1), 1)};
}

Valor DoFavorecido(const Fontes& f, QString Favorecido::*parte)
{
    // The whole Favorecido is rebuilt for each of the six fields and one member is picked, so all
    // six come from the same item data.
    return Valor([&f = f, parte] { return FavorecidoDe(f).*parte; });
}

QString NomeDoItem(const Linha& arq)
{
    // The type letter plus the sequence, for example "D" and "12" give "D12". It only names the
    // item in messages; NumeroDoItem is what goes into the file.
    return Trim(arq.Texto("TIPO")) + Trim(arq.Texto("SEQUENCIAL_ITEM_PAGAMENTO"));
}

}  // namespace

// --- rules -----------------------------------------------------------------------------

Detalhe DetalheDaModalidade(const QString& modalidade)
{
    const QString m = Codigo(modalidade);
    // Modality 03 still maps to A and B; it is Validacoes that refuses a "700" clearing for it.
    if (Em(m, {"01", "02", "03", "04", "05", "10"}))
        return Detalhe::AB;
    if (Em(m, {"30", "31"}))
        return Detalhe::JJ52;
    if (m == u"11")
        return Detalhe::OW;
    // All seven tax modalities take segment N, and SegmentoN picks the block for each one.
    if (Em(m, {"16", "17", "18", "21", "22", "23", "24"}))
        return Detalhe::N;
    // Every other modality writes nothing. Validacoes refuses it and EscreveItem throws, so no
    // line is ever counted without being written.
    return Detalhe::Nenhum;
}

Ajustes CalculaAjustes(const Linha& arq, const Linha& pag, const QDate& hoje)
{
    // Non-titles return zero for both, so the amounts derived from the adjustments, such as the B
    // and J discount fields, stay at zero.
    Ajustes a;
    if (!Titulo(arq))
        return a;
    a.acrescimos = arq.Numero("DESPESAS") + arq.Numero("TAXA_BOLETO") + arq.Numero("VALOR_MORA") + arq.Numero("MULTA");

    // A date that is missing is never on or after the payment date.
    const QDate pagamento = pag.Data("data_pagamento");
    const auto ateOPagamento = [&](const QDate& d) { return d.isValid() && pagamento.isValid() && d >= pagamento; };
    // The rebate always counts. The first discount and the daily discount count only when their
    // date is on or after the payment date.
    a.deducoes = arq.Numero("ABATIMENTO");
    // A "P" discount is a percentage of the gross amount: gross 1000,00 with DESCONTO 2 deducts
    // 20,00. Any other type takes DESCONTO as an amount.
    if (ateOPagamento(arq.Data("DATA_DESCONTO1")))
        a.deducoes += Trim(arq.Texto("TIPO_DESCONTO")) == u"P"
                          ? arq.Numero("VALOR_BRUTO") * arq.Numero("DESCONTO") / 100
                          : arq.Numero("DESCONTO");
    const QDate vencimento = arq.Data("DATA_VENCIMENTO_ORIGINAL");
    // Days are counted from today, not from the payment date, up to the original due date. For
    // example, 1,50 a day with the due date five days away deducts 7,50. Nothing is deducted when
    // today is on or past it.
    if (ateOPagamento(vencimento) && hoje.isValid() && hoje < vencimento)
        a.deducoes += arq.Numero("DESCONTO_DIARIO") * double(hoje.daysTo(vencimento));
    return a;
}

QString Camara(const Linha& arq, const QString& modalidade)
{
    const QString m = Codigo(modalidade);
    // Payments inside the bank (payee bank 1) and modalities 02, 04 and 05 use "000". A bank code
    // that is not a number gives -1 and so never matches 1.
    if (StrToIntDef(Trim(arq.Texto("codigo_banco_fornecedor")), -1) == 1 || Em(m, {"02", "04", "05"}))
        return QStringLiteral("000");
    // TED has had no minimum amount for years: below 5000,00 the "700" of a DOC
    // would send a transfer the bank no longer makes.
    if (Trim(arq.Texto("codigo_compensacao")) == u"018")
        return QStringLiteral("018");
    // Otherwise the first three characters of the item's clearing code are upper-cased,
    // zero-padded and stripped of accents, so "7" becomes "007". A "700" passes through here and
    // is refused by Validacoes.
    return RemoveAcentos(PreencheZerosEsquerda(CaixaAlta(Copy(arq.Texto("codigo_compensacao"), 1, 3)), 3));
}

QString FatorDaData(const QDate& vencimento)
{
    // A missing due date writes the factor "0000".
    if (!vencimento.isValid())
        return QStringLiteral("0000");
    // The day count goes through FatorVencimento, so counts above 9999 wrap the same way a typed
    // factor does. A due date 10000 days after the base writes "1000".
    const qint64 dias = QDate(1997, 10, 7).daysTo(vencimento);
    return FatorVencimento(QString::number(dias));
}

QString FatorVencimento(const QString& fator)
{
    const QString t = Trim(fator);
    bool numero = false;
    const qint64 dias = StrToIntDef(t, 0, &numero);
    // Counts above 9999 wrap into 1000-9999: 10000 gives 1000, 12345 gives 3345, and 19000 gives
    // 1000 again. Smaller or non-numeric text is only zero-padded, so "123" becomes "0123".
    if (numero && dias > 9999)
        return QString::number((dias - 10000) % 9000 + 1000);
    return PreencheZerosEsquerda(t, 4);
}

QString CodigoBarras(const Linha& arq)
{
    const QString banco = PreencheZerosEsquerda(Trim(arq.Texto("codigo_banco_fornecedor")), 3);
    const QString livre = PreencheEspacosDireita(CaixaAlta(RemoveAcentos(arq.Texto("campo_livre"))), 25);
    QString codigo;
    // With a document amount, the code is rebuilt from the boleto's own parts: bank, currency "9",
    // its check digit, factor, value in 10 digits and the 25-character free field, 44 characters
    // in all.
    if (Centavos(arq.Numero("VALOR_DOCUMENTO")) != 0) {
        codigo = banco + u'9' + PreencheZerosEsquerda(Copy(arq.Texto("DIGITO_CODIGO_BARRA"), 1, 1), 1) +
                 FatorVencimento(arq.Texto("fator_vencimento")) +
                 CentavosTexto(Centavos(arq.Numero("VALOR_DOCUMENTO")), 10) + livre;
    } else {
        // Built from the title: its due date and amount; the check digit computed.
        codigo = banco + QStringLiteral("90") + FatorDaData(arq.Data("DATA_VENCIMENTO_SEM_FORMATO")) +
                 CentavosTexto(Centavos(arq.Numero("VALOR_BRUTO")), 10) + livre;
        // Position 5 holds a "0" until here and then gets the digit computed over the assembled
        // code. Copy counts from 1 and mid from 0, so together they replace exactly the fifth
        // character.
        codigo = Copy(codigo, 1, 4) + QString::number(DigitoCodigoBarras(codigo)) + codigo.mid(5);
    }
    // A code shorter than 44, for example one with a short bank, is zero-padded on the left.
    return PreencheZerosEsquerda(CaixaAlta(RemoveAcentos(codigo)), 44);
}

qint64 PercentualSimples(qint64 valor, qint64 receita)
{
    // A zero revenue would divide by zero. Validacoes reports this beforehand for modality 18.
    if (receita == 0)
        throw Error(QStringLiteral("DARF Simples sem receita bruta acumulada: o percentual não pode ser calculado!"));
    // The percentage of the revenue, with two decimals, rounded half to even. For example, 1500,00
    // over 100000,00 in cents gives 1500000000 / 10000000 = 150, written as 1,50. On a tie, 3 over
    // 20000 gives quotient 1 and remainder exactly half, so it rounds up to 2; a tie on an even
    // quotient stays.
    qint64 n = valor * 10000;
    qint64 d = receita;
    // The sign is worked out apart so that rounding acts on magnitudes. The result is negative
    // when exactly one input is negative.
    const bool negativo = (n < 0) != (d < 0);
    n = std::llabs(n);
    d = std::llabs(d);
    qint64 q = n / d;
    const qint64 r = n % d;
    if (2 * r > d || (2 * r == d && q % 2 == 1))
        ++q;
    return negativo ? -q : q;
}

// ItemDaLinha reads this number back from the written line. The reader's ItemDaTabela accepts only
// digits, or "T" followed by digits.
QString NumeroDoItem(const Linha& arq)
{
    // A transfer is told apart from the title item of the same number by its "T".
    return (Titulo(arq) ? QString() : QStringLiteral("T")) + Trim(arq.Texto("SEQUENCIAL_ITEM_PAGAMENTO"));
}

// --- records ---------------------------------------------------------------------------

Registro HeaderArquivo(const Fontes& f)
{
    // Fixed bank "001", lot "0000" and record type 0, then the company block. The generation date
    // and time come from f.agora, and the file sequence from the payment's number.
    return Registro{
               {1, 3, "codigo_banco", Num, Fixo("001")},
               {4, 7, "lote", Num, Fixo("0000")},
               {8, 8, "tipo_registro", Num, Fixo("0")},
               {9, 17, "brancos_1", Alfa, Brancos(9)},
           }
           + Empresa(f.par)
           + Registro{
               {103, 132, "nome_banco", Alfa, Fixo("BANCO DO BRASIL") | S(30)},
               {133, 142, "brancos_2", Alfa, Brancos(10)},
               {143, 143, "remessa_retorno", Num, Fixo("1")},
               {144, 151, "data_geracao", Num, Fixo(f.agora.date().toString(QStringLiteral("ddMMyyyy")))},
               {152, 157, "hora_geracao", Num, Fixo(f.agora.time().toString(QStringLiteral("hhmmss")))},
               {158, 163, "sequencial_arquivo", Num, De(f.pag, "numero_pagamento") | Z(6)},
               {164, 166, "versao_leiaute", Num, Fixo("030")},
               {167, 171, "densidade", Num, Fixo("00000")},
               {172, 222, "reservado_banco", Alfa, Brancos(51)},
               {223, 225, "brancos_3", Alfa, Brancos(3)},
               {226, 228, "zeros", Num, Fixo("000")},
               {229, 230, "brancos_4", Alfa, Brancos(2)},
               {231, 240, "brancos_5", Alfa, Brancos(10)},
           };
}

Registro HeaderLote(const Fontes& f)
{
    const Linha& par = f.par;
    // Service type and modality come from the lot line, trimmed and zero-padded to two. These are
    // the only two fields RegistrosDoItem keeps from this header when checking widths.
    return Registro{
               {1, 3, "codigo_banco", Num, Fixo("001")},
               {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
               {8, 8, "tipo_registro", Num, Fixo("1")},
               {9, 9, "tipo_operacao", Alfa, Fixo("C")},
               {10, 11, "tipo_servico", Num, De(f.lote, "finalidade_doc") | Aparado | Z(2)},
               {12, 13, "forma_lancamento", Num, De(f.lote, "modalidade_pagamento") | Aparado | Z(2)},
               {14, 16, "versao_leiaute", Num, Fixo("020")},
               {17, 17, "brancos_1", Alfa, Brancos(1)},
           }
           + Empresa(par)
           + Registro{
               {103, 142, "mensagem", Alfa, Brancos(40)},
               {143, 172, "endereco", Alfa, Nome(par, "endereco", 30)},
               {173, 177, "numero", Alfa, Brancos(5)},
               {178, 192, "complemento", Alfa, Brancos(15)},
               {193, 212, "cidade", Alfa, Nome(par, "cidade", 20)},
               {213, 217, "cep", Num, De(par, "cep") | Z(5)},
               {218, 220, "complemento_cep", Num, De(par, "complemento_cep") | Z(3)},
               {221, 222, "uf", Alfa, Nome(par, "uf", 2)},
               {223, 240, "brancos_2", Alfa, Brancos(18)},
           };
}

Registro SegmentoA(const Fontes& f)
{
    const Linha& arq = f.arq;
    // The real date and amount are written as zeros. The reader takes the paid amount and date
    // from these same positions in the bank's return. Here seu_numero is padded to 20 but not cut.
    return InicioComMovimento(f, QStringLiteral("A"))
           + Registro{
               {18, 20, "camara", Num, Valor([&f = f] { return Camara(f.arq, Modalidade(f)); })},
               {21, 23, "banco_favorecido", Num, DoFavorecido(f, &Favorecido::banco)},
               {24, 28, "agencia_favorecido", Num, DoFavorecido(f, &Favorecido::agencia)},
               {29, 29, "digito_agencia_favorecido", Alfa, DoFavorecido(f, &Favorecido::digitoAgencia)},
               {30, 41, "conta_favorecido", Num, DoFavorecido(f, &Favorecido::conta)},
               {42, 42, "digito_conta_favorecido", Alfa, DoFavorecido(f, &Favorecido::digitoConta)},
               {43, 43, "digito_agencia_conta", Alfa, DoFavorecido(f, &Favorecido::digitoAgenciaConta)},
               {44, 73, "nome_favorecido", Alfa, Nome(arq, "razao_social_favorecido", 30)},
               {74, 93, "seu_numero", Alfa, Valor([&arq = arq] { return NumeroDoItem(arq); }) | S(20)},
               {94, 101, "data_pagamento", Num, DataDe(f.pag, "data_pagamento")},
               {102, 104, "tipo_moeda", Alfa, Fixo("BRL")},
               {105, 119, "quantidade_moeda", Num5, Zeros(15)},
               {120, 134, "valor_pagamento", Num2, EmCentavos(15, Bruto(arq))},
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
    // The CEP is formatted once to eight characters and then split: the first five go to 118-122
    // and the last three to 123-125.
    const Valor cep = De(arq, "CEP_FORNECEDOR") | kFormataNumero8;
    return Inicio(f, QStringLiteral("B"))
           + Registro{
               {15, 17, "brancos_1", Alfa, Brancos(3)},
               {18, 18, "tipo_inscricao_favorecido", Num, Pessoa(arq, "tipo_pessoa_favorecido")},
               {19, 32, "inscricao_favorecido", Num, Documento(arq, "cnpj_favorecido", 14)},
               {33, 62, "logradouro", Alfa, NomeSemAcentos(arq, "endereco_fornecedor", 30)},
               {63, 67, "numero", Alfa, Brancos(5)},
               {68, 82, "complemento", Alfa, Brancos(15)},
               {83, 97, "bairro", Alfa, NomeSemAcentos(arq, "BAIRRO_FORNECEDOR", 15)},
               {98, 117, "cidade", Alfa, NomeSemAcentos(arq, "CIDADE_FORNECEDOR", 20)},
               {118, 122, "cep", Num, cep | Trecho(1, 5)},
               {123, 125, "complemento_cep", Num, cep | Trecho(6, 3) | S(3)},
               {126, 127, "uf", Alfa, De(arq, "UF_FORNECEDOR") | Maiusculas | S(2)},
               {128, 135, "data_vencimento", Num, DataDe(arq, "data_vencimento_sem_formato")},
               {136, 150, "valor_documento", Num2, EmCentavos(15, Bruto(arq))},
               {151, 165, "valor_abatimento", Num2, EmCentavos(15, NumeroDe(arq, "ABATIMENTO"))},
               {166, 180, "valor_desconto", Num2, EmCentavos(15, Deducoes(f))},
               {181, 195, "valor_mora", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_MORA"))},
               {196, 210, "valor_multa", Num2, Zeros(15)},
               {211, 240, "brancos_2", Alfa, Brancos(30)},
           };
}

Registro SegmentoJ(const Fontes& f)
{
    const Linha& arq = f.arq;
    // Face value: what is paid, the additions taken off and the deductions put back.
    const Quantia nominal = [&f = f] {
        const Ajustes a = CalculaAjustes(f.arq, f.pag, f.agora.date());
        return f.arq.Numero("VALOR_BRUTO") - a.acrescimos + a.deducoes;
    };
    return InicioComMovimento(f, QStringLiteral("J"))
           + Registro{
               {18, 61, "codigo_barras", Num, Valor([&arq = arq] { return CodigoBarras(arq); })},
               {62, 91, "nome_favorecido", Alfa, Nome(arq, "razao_social_favorecido", 30)},
               {92, 99, "data_vencimento", Num, DataDe(arq, "data_vencimento_sem_formato")},
               {100, 114, "valor_titulo", Num2, EmCentavos(15, nominal)},
               {115, 129, "valor_desconto", Num2, EmCentavos(15, Deducoes(f))},
               {130, 144, "valor_acrescimos", Num2, EmCentavos(15, Acrescimos(f))},
               {145, 152, "data_pagamento", Num, DataDe(f.pag, "data_pagamento")},
               {153, 167, "valor_pagamento", Num2, EmCentavos(15, Bruto(arq))},
               {168, 182, "quantidade_moeda", Num5, Zeros(15)},
               {183, 202, "seu_numero", Alfa, ItemCortado(arq)},
               {203, 222, "nosso_numero", Alfa, De(arq, "nosso_numero") | Primeiros(20) | S(20)},
               {223, 224, "codigo_moeda", Num, De(arq, "codigo_indice") | Z(2)},
               {225, 230, "brancos_1", Alfa, Brancos(6)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoJ52(const Fontes& f)
{
    const Linha& arq = f.arq;
    // Not built on Inicio: the bank code comes from the parameters, and position 15 is blank. A
    // blank 15 with "52" at 18-19 is how ItemDaLinha tells this record from segment J, whose
    // position 15 is "0".
    return Registro{
        {1, 3, "codigo_banco", Num, De(f.par, "codigo_banco") | Z(3)},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("3")},
        {9, 13, "sequencial_registro", Num, Contador(5, f.sequenciaLote)},
        {14, 14, "segmento", Alfa, Fixo("J")},
        {15, 15, "tipo_movimento", Alfa, Brancos(1)},
        {16, 17, "codigo_instrucao", Num, Fixo("00")},
        {18, 19, "registro_opcional", Num, Fixo("52")},
        {20, 20, "tipo_inscricao_pagador", Num, Pessoa(arq, "TIPO_PESSOA_PAGADOR")},
        {21, 35, "inscricao_pagador", Num, Documento(arq, "CNPJ_CPF_PAGADOR", 15)},
        {36, 75, "nome_pagador", Alfa, NomeSemAcentos(arq, "RAZAO_SOCIAL_PAGADOR", 40)},
        {76, 76, "tipo_inscricao_beneficiario", Num, Pessoa(arq, "TIPO_PESSOA_FAVORECIDO")},
        {77, 91, "inscricao_beneficiario", Num, Documento(arq, "CNPJ_FAVORECIDO", 15)},
        {92, 131, "nome_beneficiario", Alfa, NomeSemAcentos(arq, "RAZAO_SOCIAL_FAVORECIDO", 40)},
        {132, 132, "tipo_inscricao_sacador", Num, Pessoa(arq, "TIPO_PESSOA_SACADOR")},
        {133, 147, "inscricao_sacador", Num, Documento(arq, "CNPJ_CPF_SACADOR", 15)},
        {148, 187, "nome_sacador", Alfa, NomeSemAcentos(arq, "RAZAO_SOCIAL_SACADOR", 40)},
        {188, 240, "brancos", Alfa, Brancos(53)},
    };
}

Registro SegmentoN(const Fontes& f, const QString& modalidade)
{
    const Linha& arq = f.arq;
    const QString m = Codigo(modalidade);
    // The gross amount and the due date are shared by several of the forms below.
    const Valor valor = EmCentavos(15, Bruto(arq));
    const Valor vencimento = DataDe(arq, "data_vencimento_sem_formato");
    // Positions 1-110 are the same in every N form. The form's own block then fills 111-230, and
    // the occurrences close the line at 231-240.
    Registro r = InicioComMovimento(f, QStringLiteral("N"))
                 + Registro{
                     {18, 37, "seu_numero", Alfa, ItemCortado(arq)},
                     {38, 57, "nosso_numero", Alfa, Brancos(20)},
                     {58, 87, "nome_contribuinte", Alfa, Nome(arq, "nome_contribuinte", 30)},
                     {88, 95, "data_pagamento", Num, DataDe(f.pag, "data_pagamento")},
                     {96, 110, "valor_pagamento", Num2, valor},
                 };
    // Every tax block but DARJ's begins with the revenue code and the taxpayer.
    const Registro contribuinte{
        {111, 116, "codigo_receita", Num, De(arq, "codigo_receita_tributo") | Primeiros(6) | Z(6)},
        {117, 118, "tipo_contribuinte", Num, De(arq, "tipo_contribuinte") | Primeiros(2) | Z(2)},
        {119, 132, "identificacao_contribuinte", Num, Documento(arq, "id_contribuinte", 14)},
    };
    // The tax code at 133-134 that DARF, GPS and DARF Simples place after the taxpayer. GARE
    // writes its own, zero-padded.
    const Campo codigo{133, 134, "codigo_tributo", Num, Fixo(m) | S(2)};
    if (m == u"16") {  // DARF
        r = r + contribuinte + Registro{
            codigo,
            {135, 142, "periodo_apuracao", Num, De(arq, "exercicio") | Primeiros(8) | Z(8)},
            {143, 159, "numero_referencia", Num, De(arq, "numero_referencia_tributo") | Primeiros(17) | Z(17)},
            {160, 174, "valor_principal", Num2, valor},
            {175, 189, "valor_multa", Num2, EmCentavos(15, NumeroDe(arq, "MULTA"))},
            {190, 204, "valor_juros_encargos", Num2, EmCentavos(15, Soma(arq, "VALOR_MORA", "valor_outras_entidades"))},
            {205, 212, "data_vencimento", Num, vencimento},
            {213, 230, "brancos_1", Alfa, Brancos(18)},
        };
    } else if (m == u"17") {  // GPS
        r = r + contribuinte + Registro{
            codigo,
            {135, 140, "competencia", Num, De(arq, "exercicio") | Primeiros(6) | Z(6)},
            {141, 155, "valor_tributo", Num2, valor},
            {156, 170, "valor_outras_entidades", Num2, EmCentavos(15, NumeroDe(arq, "valor_outras_entidades"))},
            {171, 185, "atualizacao_monetaria", Num2, Zeros(15)},
            {186, 230, "brancos_1", Alfa, Brancos(45)},
        };
    } else if (m == u"18") {  // DARF Simples
        // Revenue in cents, read each time the value is formed. The percentage field divides the
        // item's gross amount by it.
        const auto receita = [&arq = arq] { return Centavos(arq.Numero("valor_receita_bruta_acumulada")); };
        r = r + contribuinte + Registro{
            codigo,
            {135, 142, "periodo_apuracao", Num, De(arq, "exercicio") | Primeiros(8) | Z(8)},
            {143, 157, "receita_bruta_acumulada", Num2, Valor([receita] { return CentavosTexto(receita(), 15); })},
            {158, 164, "percentual_receita_bruta", Num2, Valor([&arq = arq, receita] {
                 return CentavosTexto(PercentualSimples(Centavos(arq.Numero("VALOR_BRUTO")), receita()), 7);
             })},
            {165, 179, "valor_principal", Num2, valor},
            {180, 194, "valor_multa", Num2, EmCentavos(15, NumeroDe(arq, "MULTA"))},
            {195, 209, "valor_juros_encargos", Num2, EmCentavos(15, Soma(arq, "VALOR_MORA", "valor_outras_entidades"))},
            {210, 230, "brancos_1", Alfa, Brancos(21)},
        };
    } else if (m == u"21") {  // DARJ
        // In this block the state registration takes positions 133-140, where the other forms keep
        // the tax code.
        r = r + contribuinte + Registro{
            {133, 140, "inscricao_estadual", Num, Documento(arq, "inscricao_estadual_tributo", 8)},
            {141, 156, "documento_origem", Num, Documento(arq, "numero_titulo", 16)},
            {157, 171, "valor_principal", Num2, valor},
            {172, 186, "atualizacao_monetaria", Num2, Zeros(15)},
            {187, 201, "valor_mora", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_MORA"))},
            {202, 216, "valor_multa", Num2, EmCentavos(15, NumeroDe(arq, "MULTA"))},
            {217, 224, "data_vencimento", Num, vencimento},
            {225, 230, "periodo_parcela", Num, De(arq, "exercicio") | Primeiros(6) | Z(6)},
        };
    } else if (Em(m, {"22", "23", "24"})) {  // GARE (ICMS, DR, ITCMD)
        // Modalities 22, 23 and 24 share this block and differ only in the tax code. Its interest
        // and fine fields are 14 wide, not 15.
        r = r + contribuinte + Registro{
            {133, 134, "codigo_tributo", Num, Fixo(m) | Z(2)},
            {135, 142, "data_vencimento", Num, vencimento},
            {143, 154, "inscricao_estadual", Num, Documento(arq, "inscricao_estadual_tributo", 12)},
            {155, 167, "divida_ativa", Num, Documento(arq, "codigo_divida_ativa", 13)},
            {168, 173, "periodo_referencia", Num, De(arq, "exercicio") | Primeiros(6) | Z(6)},
            {174, 186, "numero_parcela", Num, Documento(arq, "numero_parcela_notificacao", 13)},
            {187, 201, "valor_receita", Num2, valor},
            {202, 215, "valor_juros", Num2, EmCentavos(14, Soma(arq, "VALOR_MORA", "valor_outras_entidades"))},
            {216, 229, "valor_multa", Num2, EmCentavos(14, NumeroDe(arq, "MULTA"))},
            {230, 230, "brancos_1", Alfa, Brancos(1)},
        };
    } else {
        // Reached only for a modality outside 16-18 and 21-24. DetalheDaModalidade sends only
        // those here, and Tabelas calls it only with them.
        throw Error(QStringLiteral("Modalidade %1 não tem segmento N no leiaute Banco do Brasil!").arg(m));
    }
    return r + Registro{{231, 240, "ocorrencias", Alfa, Brancos(10)}};
}

Registro SegmentoO(const Fontes& f)
{
    const Linha& arq = f.arq;
    // The barcode is written as typed, cut and padded. The return reader takes the collecting bank
    // from its first three digits and, for bank 356, the agency and account from later in the
    // code.
    return InicioComMovimento(f, QStringLiteral("O"))
           + Registro{
               {18, 61, "codigo_barras", Alfa,
                De(arq, "codigo_barra_boleto") | Primeiros(44) | SemAcentos | Maiusculas | S(44)},
               {62, 91, "nome_concessionaria", Alfa, Nome(arq, "razao_social_favorecido", 30)},
               {92, 99, "data_vencimento", Num, DataDe(arq, "data_vencimento_sem_formato")},
               {100, 107, "data_pagamento", Num, DataDe(f.pag, "data_pagamento")},
               {108, 122, "valor_pagamento", Num2, EmCentavos(15, Bruto(arq))},
               {123, 142, "seu_numero", Alfa, ItemCortado(arq)},
               {143, 162, "nosso_numero", Alfa, De(arq, "nosso_numero") | Primeiros(20) | S(20)},
               {163, 230, "brancos_1", Alfa, Brancos(68)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoW(const Fontes& f)
{
    const Linha& arq = f.arq;
    // The FGTS complement is written right after segment O only when pagamento_fgts is 1. It is
    // built on Inicio because positions 15-16 carry its own fixed flags.
    return Inicio(f, QStringLiteral("W"))
           + Registro{
               {15, 15, "complemento_registro", Num, Fixo("1")},
               {16, 16, "uso_informacoes", Num, Fixo("1")},
               {17, 96, "informacao_1", Alfa, Brancos(80)},
               {97, 176, "informacao_2", Alfa, Brancos(80)},
               {177, 178, "identificador_tributo", Num, Fixo("01")},
               {179, 184, "codigo_receita", Alfa, De(arq, "codigo_receita_tributo") | Primeiros(6) | S(6)},
               {185, 186, "tipo_contribuinte", Alfa, De(arq, "tipo_contribuinte") | Primeiros(2) | S(2)},
               {187, 200, "identificacao_contribuinte", Alfa,
                De(arq, "id_contribuinte") | kAlfanumericos | Primeiros(14) | S(14)},
               {201, 216, "identificador_fgts", Alfa, De(arq, "id_fgts") | Primeiros(16) | S(16)},
               {217, 225, "lacre_conectividade", Num, De(arq, "numero_lacre_conect_social") | Primeiros(9) | Z(9)},
               {226, 227, "digito_lacre", Num, De(arq, "digito_lacre_conect_social") | Primeiros(2) | Z(2)},
               {228, 228, "brancos_1", Alfa, Brancos(1)},
               {229, 230, "brancos_2", Alfa, Brancos(2)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro TrailerLote(const Fontes& f)
{
    // Boleto lots carry the debit notice number, zeros when there is none.
    const Valor aviso([&f = f] { return Em(Modalidade(f), {"30", "31"}) ? QStringLiteral("000000") : Espacos(6); });
    // The record count and the 18-digit total are read from f.registrosLote and f.totalLote.
    return {
        {1, 3, "codigo_banco", Num, Fixo("001")},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("5")},
        {9, 17, "brancos_1", Alfa, Brancos(9)},
        {18, 23, "quantidade_registros", Num, Contador(6, f.registrosLote)},
        {24, 41, "somatoria_valores", Num2, Valor([&f = f] { return CentavosTexto(f.totalLote, 18); })},
        {42, 59, "somatoria_quantidade_moedas", Num5, Zeros(18)},
        {60, 65, "numero_aviso_debito", Alfa, aviso},
        {66, 230, "brancos_2", Alfa, Brancos(165)},
        {231, 240, "ocorrencias", Alfa, Brancos(10)},
    };
}

Registro TrailerArquivo(const Fontes& f)
{
    // The lot count comes from the lot line's qtde_lotes, and the record count from
    // f.registrosArquivo.
    return {
        {1, 3, "codigo_banco", Num, Fixo("001")},
        {4, 7, "lote", Num, Fixo("9999")},
        {8, 8, "tipo_registro", Num, Fixo("9")},
        {9, 17, "brancos_1", Alfa, Brancos(9)},
        {18, 23, "quantidade_lotes", Num, De(f.lote, "qtde_lotes") | Z(6)},
        {24, 29, "quantidade_registros", Num, Inteiro([&f = f] { return f.registrosArquivo; }) | Z(6)},
        {30, 35, "quantidade_contas", Num, Fixo("000000")},
        {36, 240, "brancos_2", Alfa, Brancos(205)},
    };
}

std::vector<std::pair<QString, Registro>> Tabelas(const Fontes& f)
{
    // Each N form has its own table under its own name. GARE's table is built with "22" and stands
    // for 22-24, whose blocks are the same. The reader and ItemDaLinha look fields up by these
    // names.
    return {
        {QStringLiteral("header de arquivo"), HeaderArquivo(f)},
        {QStringLiteral("header de lote"), HeaderLote(f)},
        {QStringLiteral("segmento A"), SegmentoA(f)},
        {QStringLiteral("segmento B"), SegmentoB(f)},
        {QStringLiteral("segmento J"), SegmentoJ(f)},
        {QStringLiteral("segmento J-52"), SegmentoJ52(f)},
        {QStringLiteral("segmento N (DARF)"), SegmentoN(f, QStringLiteral("16"))},
        {QStringLiteral("segmento N (GPS)"), SegmentoN(f, QStringLiteral("17"))},
        {QStringLiteral("segmento N (DARF Simples)"), SegmentoN(f, QStringLiteral("18"))},
        {QStringLiteral("segmento N (DARJ)"), SegmentoN(f, QStringLiteral("21"))},
        {QStringLiteral("segmento N (GARE)"), SegmentoN(f, QStringLiteral("22"))},
        {QStringLiteral("segmento O"), SegmentoO(f)},
        {QStringLiteral("segmento W"), SegmentoW(f)},
        {QStringLiteral("trailer de lote"), TrailerLote(f)},
        {QStringLiteral("trailer de arquivo"), TrailerArquivo(f)},
    };
}

std::vector<leiautes::DescricaoRegistro> Descricao()
{
    // Built once, from empty lines and a fixed time. Only record and field names and positions are
    // used from it, so the values read from the lines do not matter. A function-local static is
    // initialised once, even with concurrent callers.
    static const std::vector<leiautes::DescricaoRegistro> d = [] {
        static const LinhaValores vazia;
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
    // Of the lot header, only what the item gives it: its service type and modality.
    Registro lote;
    // HeaderLote is still built in full, but only these two fields depend on the item.
    for (const Campo& c : HeaderLote(f))
        if (c.nome == u"tipo_servico" || c.nome == u"forma_lancamento")
            lote.push_back(c);
    std::vector<std::pair<QString, Registro>> r{{QStringLiteral("header de lote"), lote}};
    const auto mais = [&r](const char* nome, Registro registro) {
        r.emplace_back(QString::fromUtf8(nome), std::move(registro));
    };
    // This switch mirrors the one in GeradorBrasil::EscreveItem, so widths are checked on exactly
    // the records the item will write. A change to one needs the same change in the other.
    switch (DetalheDaModalidade(m)) {
    case Detalhe::AB:
        mais("segmento A", SegmentoA(f));
        mais("segmento B", SegmentoB(f));
        break;
    case Detalhe::JJ52:
        mais("segmento J", SegmentoJ(f));
        mais("segmento J-52", SegmentoJ52(f));
        break;
    case Detalhe::OW:
        mais("segmento O", SegmentoO(f));
        // As when writing, W joins O only when pagamento_fgts is exactly 1.
        if (f.arq.Numero("pagamento_fgts") == 1)
            mais("segmento W", SegmentoW(f));
        break;
    case Detalhe::N:
        mais("segmento N", SegmentoN(f, m));
        break;
    case Detalhe::Nenhum:
        break;
    }
    return r;
}

// A boleto's barcode the bank can read: its parts are digits, and a check digit
// taken from the boleto matches the code.
void ConfereCodigoBarras(const Linha& arq, const QString& item, QStringList& m)
{
    const QString livre = Trim(arq.Texto("campo_livre"));
    const QString banco = Trim(arq.Texto("codigo_banco_fornecedor"));
    const bool doBoleto = Centavos(arq.Numero("VALOR_DOCUMENTO")) != 0;
    QStringList faltas;
    // The bank must be digits, at most three of them, because CodigoBarras zero-pads it to three.
    if (!SoDigitos(banco) || banco.size() > 3)
        faltas << QStringLiteral("banco do beneficiário \"%1\"").arg(banco);
    // The check digit, factor and value come from the boleto only when a document amount is given,
    // so only then are they checked.
    if (doBoleto) {
        const QString digito = Trim(arq.Texto("DIGITO_CODIGO_BARRA"));
        const QString fator = Trim(arq.Texto("fator_vencimento"));
        if (digito.size() != 1 || !SoDigitos(digito))
            faltas << QStringLiteral("dígito \"%1\"").arg(digito);
        // A factor above 9999 wraps to four digits. A small number typed with extra zeros, such as
        // "00001", stays five long and is refused.
        if (!SoDigitos(fator) || FatorVencimento(fator).size() != 4)
            faltas << QStringLiteral("fator de vencimento \"%1\"").arg(fator);
        // The value takes ten digits in the code, so more than 9999999999 cents cannot be written.
        if (Centavos(arq.Numero("VALOR_DOCUMENTO")) > 9999999999LL || arq.Numero("VALOR_DOCUMENTO") < 0)
            faltas << QStringLiteral("valor do documento");
    }
    if (!livre.isEmpty() && (livre.size() != 25 || !SoDigitos(livre)))
        faltas << QStringLiteral("campo livre \"%1\" (25 dígitos)").arg(livre);
    // All the gaps go into one message, and the digit is not checked on an incomplete code.
    if (!faltas.isEmpty()) {
        m << QStringLiteral("Item %1: o código de barras do boleto não está completo: %2!")
                 .arg(item, faltas.join(QStringLiteral(", ")));
        return;
    }
    // Without a document amount, CodigoBarras computes the digit itself. Without a free field
    // there is nothing to check it against.
    if (!doBoleto || livre.isEmpty())
        return;
    const QString codigo = CodigoBarras(arq);
    const int calculado = DigitoCodigoBarras(codigo);
    // codigo.mid(4, 1) is the fifth character: the digit taken from the boleto.
    if (codigo.mid(4, 1) != QString::number(calculado))
        m << QStringLiteral("Item %1: o dígito verificador do código de barras (%2) não confere; o código pede %3. "
                            "Confira a leitura do boleto!")
                 .arg(item, codigo.mid(4, 1))
                 .arg(calculado);
}

}  // namespace

QStringList Validacoes(const Linha& arq, const Linha& par, const Linha& pag, const QDateTime& agora)
{
    // Messages are returned in the order they are found; an empty list means the item passes.
    QStringList m;
    const bool titulo = Titulo(arq);
    const QString modalidade = Codigo(arq.Texto("MODALIDADE_PAGAMENTO"));
    const QString finalidade = Trim(arq.Texto("FINALIDADE_DOC"));
    const QString item = NomeDoItem(arq);

    // These service-type rules apply to titles only. The checks after them apply to every item.
    if (titulo) {
        if (modalidade == u"04" && finalidade != u"30")
            m << QStringLiteral("Modalidade (cartão salário) deve ser utilizada apenas com o seviço (pagamento de "
                                "salários)!");
        if (modalidade == u"05" && finalidade == u"20")
            m << QStringLiteral("Modalidade (credito em conta poupança) não deve ser utilizada com o seviço "
                                "(pagamento de fornecedor)!");
        if (Em(modalidade, {"30", "31"})) {
            if (finalidade != u"98")
                m << QStringLiteral("Modalidade (pagamento título BB/Outros) deve ser utilizada com o seviço "
                                    "(pagamento diversos)!");
            else if (Vazio(arq, "CAMPO_LIVRE"))
                m << QStringLiteral("Na Modalidade (pagamento título BB/Outros) deve ser informado os dados do Boleto "
                                    "(Campo Livre)!");
        }
    }
    // With no modality nothing else can be checked, so the pass stops here.
    if (modalidade.isEmpty()) {
        m << QStringLiteral("Modalidade de pagamento inválida ou não preenchida!");
        return m;
    }

    // Lots are the (service type, modality) pairs with a service type: an item
    // without one would be left out of the file.
    if (finalidade.isEmpty())
        m << QStringLiteral("Item %1: \"Tipo de Serviço\" não preenchido; o item ficaria fora do arquivo!").arg(item);
    // Counted but not written, the item would leave the trailers counting a line
    // that is not in the file.
    if (DetalheDaModalidade(modalidade) == Detalhe::Nenhum) {
        // Without segments there are no records whose widths could be checked, so the pass stops.
        m << QStringLiteral("Item %1: a modalidade de pagamento %2 não tem segmento no leiaute Banco do Brasil!")
                 .arg(item, modalidade);
        return m;
    }

    // DOC (clearing "700") ended in February 2024; a transfer to another bank
    // goes as TED ("018").
    if (DetalheDaModalidade(modalidade) == Detalhe::AB) {
        // The clearing code is computed exactly as segment A would write it, so the message
        // reflects the file.
        const QString camara = Camara(arq, modalidade);
        if (camara == u"700")
            m << QStringLiteral("Item %1: o DOC (câmara de compensação 700) foi extinto. Use TED (câmara 018)!")
                     .arg(item);
        else if (modalidade == u"03" && camara != u"018" &&
                 StrToIntDef(Trim(arq.Texto("codigo_banco_fornecedor")), -1) != 1)
            m << QStringLiteral("Item %1: a TED (modalidade de pagamento 03) para outro banco deve ter a câmara de "
                                "compensação 018, não \"%2\"!")
                     .arg(item, Trim(arq.Texto("codigo_compensacao")));
    }
    if (Em(modalidade, {"30", "31"}))
        ConfereCodigoBarras(arq, item, m);
    // SegmentoO cuts and pads the typed barcode without checking it, so the length and digits are
    // checked here.
    if (modalidade == u"11") {
        const QString barras = Trim(arq.Texto("codigo_barra_boleto"));
        if (barras.size() != 44 || !SoDigitos(barras))
            m << QStringLiteral("Item %1: o código de barras da conta ou tributo deve ter 44 dígitos: \"%2\"!")
                     .arg(item, barras);
    }
    // Zero or negative revenue is refused here, before PercentualSimples would throw or write a
    // meaningless percentage.
    if (modalidade == u"18" && Centavos(arq.Numero("valor_receita_bruta_acumulada")) <= 0)
        m << QStringLiteral("Item %1: DARF Simples sem receita bruta acumulada: o percentual não pode ser calculado!")
                 .arg(item);

    // Every field of the item's records as it would be written: a value wider
    // than its field would shift the line, and the bank reads positions.
    LinhaValores lote;
    // The lot line carries only what the item's records read from it: lot number 1, the modality
    // and the service type. Sequence 1 keeps the counter within its five digits.
    lote.Define(QStringLiteral("numero_lote"), 1);
    lote.Define(QStringLiteral("modalidade_pagamento"), modalidade);
    lote.Define(QStringLiteral("finalidade_doc"), arq.Texto("FINALIDADE_DOC"));
    Fontes f{par, pag, lote, arq, agora};
    f.sequenciaLote = 1;
    ConfereLarguras(RegistrosDoItem(f), QStringLiteral("Item ") + item, m);
    return m;
}

}  // namespace brasil

// --- the generator -------------------------------------------------------------------------

void GeradorBrasil::Valida(Contexto& ctx)
{
    // The form's three queries supply the item, the parameters and the payment; the clock supplies
    // the current time for the adjustments.
    const layout::LinhaQuery arq(ctx.form.Q_Arquivo), par(ctx.form.Q_Parametro), pag(ctx.form.Q_Pagamento);
    for (const QString& mensagem : brasil::Validacoes(arq, par, pag, Clock::Now()))
        ctx.Log(mensagem);
}

QString GeradorBrasil::ItemDaLinha(const QString& linha) const
{
    // Only detail records, with type "3" at position 8, carry an item number.
    if (Copy(linha, 8, 1) != QLatin1String("3"))
        return {};
    const QString letra = Copy(linha, 14, 1);
    // Segments B and W, and any other letter, carry no item number, so their lines map to no item.
    if (!Em(letra, {"A", "J", "O", "N"}))
        return {};
    if (letra == u"J" && Copy(linha, 15, 1) == u" " && Copy(linha, 18, 2) == u"52")
        return {};
    // The N forms keep the item number at the same positions.
    const QString registro = letra == u"N" ? QStringLiteral("segmento N (DARF)") : QStringLiteral("segmento ") + letra;
    // The position of seu_numero is looked up in the same descriptions the tables give, so it
    // follows any change to them.
    return layout::Le(layout::Posicao(brasil::Descricao(), registro, QStringLiteral("seu_numero")), linha);
}

void GeradorBrasil::Escreve(Contexto& ctx)
{
    // Kept so the const EscreveItem can add to the run's generated total. It is set before the
    // family's walk starts calling EscreveItem.
    gerador_ = &ctx.gerador;
    Gerador240::Escreve(ctx);
}

void GeradorBrasil::EscreveItem(const brasil::Fontes& f, Segmentos& segmentos) const
{
    using brasil::Detalhe;
    // The modality is read from the lot line, since each lot holds a single modality.
    const QString modalidade = Codigo(f.lote.Texto(QStringLiteral("MODALIDADE_PAGAMENTO")));
    switch (brasil::DetalheDaModalidade(modalidade)) {
    case Detalhe::AB:
        segmentos.Grava(brasil::SegmentoA(f));
        segmentos.Grava(brasil::SegmentoB(f));
        break;
    case Detalhe::JJ52:
        segmentos.Grava(brasil::SegmentoJ(f));
        segmentos.Grava(brasil::SegmentoJ52(f));
        break;
    case Detalhe::OW:
        segmentos.Grava(brasil::SegmentoO(f));
        // FGTS items get segment W right after O, as RegistrosDoItem also expects.
        if (f.arq.Numero(QStringLiteral("pagamento_fgts")) == 1)
            segmentos.Grava(brasil::SegmentoW(f));
        break;
    case Detalhe::N:
        segmentos.Grava(brasil::SegmentoN(f, modalidade));
        break;
    case Detalhe::Nenhum:
        // Refused by the validation pass; never count a line that is not written.
        throw Error(QStringLiteral("Item %1: a modalidade de pagamento %2 não tem segmento no leiaute Banco do Brasil!")
                        .arg(brasil::NumeroDoItem(f.arq), modalidade));
    }
    // The amount the file totals, checked against the batch's by the final check.
    if (gerador_)
        gerador_->ValorTotalGerado += f.arq.Numero(QStringLiteral("VALOR_BRUTO"));
}

}  // namespace kovra::remessa
