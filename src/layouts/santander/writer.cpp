// U_GeraPagamentoEletronicoSantander: Santander's CNAB 240 payment file.
#include "layouts/santander/writer.h"

#include <algorithm>
#include <cstdlib>

#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/campos_comuns.h"

namespace kovra::remessa {

namespace santander {

using namespace layout;

namespace {

// The lot's modality as Codigo gives it; the lot header's version and RegistrosDoItem's choice of
// segments both read it from the lot line.
QString Modalidade(const Fontes& f)
{
    return Codigo(f.lote.Texto("modalidade_pagamento"));
}

// Title items carry TIPO "D" and transfers "T", as the host's item columns write them; the value
// is trimmed first.
bool Titulo(const Linha& arq)
{
    return Trim(arq.Texto("TIPO")) == u"D";
}

// "1" for a natural person ("F"), "2" otherwise.
Valor Pessoa(const Linha& l, const QString& campo)
{
    // The text is trimmed but not upper-cased: " F" gives "1", but "f" gives "2".
    return Valor([&l = l, campo] { return Trim(l.Texto(campo)) == u"F" ? QStringLiteral("1") : QStringLiteral("2"); });
}

Valor Documento(const Linha& l, const QString& campo, int n)
{
    // Digits only, then cut to n: "12.345.678/0001-90" with n 14 becomes "12345678000190" before
    // Z(n).
    return De(l, campo) | Digitos | Primeiros(n) | Z(n);
}

// Names written with the accents removed first.
Valor NomeSemAcentos(const Linha& l, const QString& campo, int n)
{
    // The accents go before the cut and the upper case, so the width counts the unaccented
    // letters.
    return De(l, campo) | SemAcentos | Primeiros(n) | Maiusculas | S(n);
}

// Codes people type with separators, kept to their digits: unaccented, cut, Z.
Valor Codigos(const Linha& l, const QString& campo, int n)
{
    // "123.456-7" keeps "1234567" before it is cut to n and zero-filled.
    return De(l, campo) | Digitos | SemAcentos | Primeiros(n) | Z(n);
}

// The item number as the item-number fields of A, I, J, N and O write it.
Valor Item(const Linha& arq)
{
    // NumeroDoItem's text, such as "T45" for a transfer, cut to 20, upper-cased, padded to 20 and
    // then unaccented. The reader and simulator read seu_numero back at these positions.
    return Valor([&arq = arq] { return NumeroDoItem(arq); }) | Primeiros(20) | Maiusculas | S(20) | SemAcentos;
}

// The item's gross amount, VALOR_BRUTO: what the bank is asked to pay.
Quantia Bruto(const Linha& arq)
{
    return NumeroDe(arq, "VALOR_BRUTO");
}

// Deferred: the lambda keeps a reference to f, so the Fontes must still exist when the field's
// value is taken.
Quantia Nominal(const Fontes& f)
{
    return [&f = f] { return ValorNominal(f); };
}

// Only the additions of CalculaAjustes; the GPS and DARF blocks write them as other entities or as
// interest.
Quantia Acrescimos(const Fontes& f)
{
    return [&f = f] { return CalculaAjustes(f.arq, f.pag, f.agora.date()).acrescimos; };
}

// Amounts of the tax blocks: 14 digits, then zero-filled to the field.
Valor Tributo(int largura, Quantia quantia)
{
    // EmCentavos gives 14 digits and Z fills up to the field, so a width of 15 adds one position
    // and a width of 14 adds none.
    return EmCentavos(14, std::move(quantia)) | Z(largura);
}

const Passo kFormataNumero8([](const QString& s) { return FormataNumero8(s); });
const Passo kAlfanumericos([](const QString& s) { return SomenteAlfanumericos(s); });
// An 11-digit RENAVAM is the 9-digit one with "00" in front: the zeros go, never
// the last digits. Any other number is left whole (the check names it).
const Passo kRenavam9([](const QString& s) {
    const QString d = SomenteNumeros(s);
    const qsizetype excesso = d.size() - 9;
    // "00123456789" has two extra digits, both zeros, so it becomes "123456789". "12345678901"
    // keeps all 11 digits. "1234567" is padded to 9.
    return excesso > 0 && d.left(excesso) == QString(excesso, u'0') ? d.right(9) : PreencheZerosEsquerda(d, 9);
});

// Positions 1-14 of every detail segment.
Registro Inicio(const Fontes& f, const QString& letra)
{
    // Positions 1-14 shared by segments A, B, I, J, N and O; the sequence counter reads
    // f.sequenciaLote, and J-52 writes its own.
    return {
        {1, 3, "codigo_banco", Num, Fixo("033")},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("3")},
        {9, 13, "sequencial_registro", Num, Contador(5, f.sequenciaLote)},
        {14, 14, "segmento", Alfa, Fixo(letra)},
    };
}

// Positions 1-17 of the segments with movement type "0" and instruction "00".
Registro InicioComMovimento(const Fontes& f, const QString& letra)
{
    // Segment B does not use this: it writes blanks over positions 15-17.
    return Inicio(f, letra) + Registro{
        {15, 15, "tipo_movimento", Num, Fixo("0")},
        {16, 17, "codigo_instrucao", Num, Fixo("00")},
    };
}

// Positions 18-72 of the file and lot headers: the company and its account.
Registro Empresa(const Linha& par)
{
    // Agency and account are cut to 5 and 12 digits before the zero fill, and each check digit is
    // cut to its first character.
    return {
        {18, 18, "tipo_inscricao_empresa", Num, Inteiro(NumeroDe(par, "tipo_inscricao_empresa")) | Z(1)},
        {19, 32, "inscricao_empresa", Num, Documento(par, "cnpj_empresa", 14)},
        {33, 52, "convenio", Num, De(par, "codigo_convenio_santander") | Z(20)},
        {53, 57, "agencia", Num, De(par, "codigo_agencia") | Primeiros(5) | Z(5)},
        {58, 58, "digito_agencia", Alfa, De(par, "digito_agencia") | Primeiros(1) | Maiusculas | Z(1)},
        {59, 70, "conta", Num, De(par, "numero_conta") | Primeiros(12) | Z(12)},
        {71, 71, "digito_conta", Alfa, De(par, "digito_conta") | Primeiros(1) | Maiusculas | Z(1)},
        {72, 72, "digito_agencia_conta", Alfa, Brancos(1)},
    };
}

Valor NomeEmpresa(const Linha& par, int n)
{
    // Unlike NomeSemAcentos, the cut and the upper case come before the accents are removed.
    return De(par, "razao_social_empresa") | Primeiros(n) | Maiusculas | SemAcentos | S(n);
}

}  // namespace

// --- rules -----------------------------------------------------------------------------

Detalhe DetalheDaModalidade(const QString& modalidade)
{
    // Maps a modality code to the segments an item of it writes, e.g. "41" to A and B and "35" to
    // I. Any other code is Nenhum, which Validacoes reports and EscreveItem refuses.
    const QString m = Codigo(modalidade);
    if (Em(m, {"01", "03", "05", "10", "20", "41", "43"}))
        return Detalhe::AB;
    if (m == u"35")
        return Detalhe::I;
    if (Em(m, {"30", "31"}))
        return Detalhe::JJ52;
    if (Em(m, {"16", "17", "18", "22", "23", "24", "25", "26", "27"}))
        return Detalhe::NB;
    if (m == u"11")
        return Detalhe::O;
    return Detalhe::Nenhum;
}

QString VersaoDoLote(const QString& modalidade)
{
    // E.g. "41" gives "031", "31" gives "030" and "11" gives "010"; a modality without segments
    // gives empty text.
    switch (DetalheDaModalidade(modalidade)) {
    case Detalhe::AB:
        return QStringLiteral("031");
    case Detalhe::I:
    case Detalhe::JJ52:
        return QStringLiteral("030");
    case Detalhe::NB:
    case Detalhe::O:
        return QStringLiteral("010");
    case Detalhe::Nenhum:
        break;
    }
    return {};
}

Ajustes CalculaAjustes(const Linha& arq, const Linha& pag, const QDate& hoje)
{
    Ajustes a;
    // A transfer gets no additions or deductions.
    if (!Titulo(arq))
        return a;

    double despesas = arq.Numero("DESPESAS") != 0 ? arq.Numero("DESPESAS") : 0;
    double juros = 0;
    // Additions depend on lateness. Late with no expenses: MULTA becomes the expenses and
    // VALOR_MORA the interest. Late with expenses: MULTA, or else VALOR_MORA when MORA_DIARIA is
    // set, is the interest. Not late: DESPESAS alone.
    if (arq.Numero("DIAS_ATRASO") > 0) {
        if (despesas == 0) {
            despesas = arq.Numero("MULTA");
            juros = arq.Numero("VALOR_MORA");
        } else if (arq.Numero("MULTA") > 0) {
            juros = arq.Numero("MULTA");
        } else if (arq.Numero("MORA_DIARIA") > 0) {
            juros = arq.Numero("VALOR_MORA");
        }
    }
    // A negative rebate counts as none.
    double abatimento = arq.Numero("ABATIMENTO") > 0 ? arq.Numero("ABATIMENTO") : 0;
    double desconto = 0;

    // A date that is missing is never on or after the payment date.
    const QDate pagamento = pag.Data("data_pagamento");
    // With a payment on 10/05, a date of 10/05 or later qualifies; 09/05 or an invalid date does
    // not.
    const auto ateOPagamento = [&](const QDate& d) { return d.isValid() && pagamento.isValid() && d >= pagamento; };
    const QDate desconto1 = arq.Data("DATA_DESCONTO1");
    const QDate vencimento = arq.Data("DATA_VENCIMENTO_ORIGINAL");
    // With TIPO_DESCONTO "P", DESCONTO is a percent of the gross, so 5 on 1000.00 gives 50.00;
    // otherwise it is an amount.
    const double fixo = Trim(arq.Texto("TIPO_DESCONTO")) == u"P"
                            ? arq.Numero("VALOR_BRUTO") * arq.Numero("DESCONTO") / 100
                            : arq.Numero("DESCONTO");
    const double diario = arq.Numero("DESCONTO_DIARIO");
    // Days from today to the due date; none once it has passed (a negative
    // discount would raise the face value the bank is told).
    const auto dias = [&] { return double(std::max<qint64>(0, hoje.daysTo(vencimento))); };

    // With a rebate, the deduction adds either the fixed discount or the daily one, never both.
    // Without a rebate, the fixed discount takes the rebate's place and the daily one may add to
    // it: DESCONTO 10.00 before its date plus 0.50 a day, four days ahead of the due date, gives
    // 10.00 + 2.00 = 12.00.
    if (abatimento > 0) {
        if (ateOPagamento(desconto1) && arq.Numero("DESCONTO") > 0)
            desconto = fixo;
        else if (ateOPagamento(vencimento) && diario > 0)
            desconto = diario * dias();
    } else {
        if (ateOPagamento(desconto1))
            abatimento = fixo;
        // The daily discount needs the due date still ahead of today, so dias() is at least 1
        // here.
        if (ateOPagamento(vencimento) && diario > 0 && hoje < vencimento)
            desconto = diario * dias();
    }
    // E.g. late with no expenses, MULTA 2.00 and VALOR_MORA 0.30 give additions of 2.30.
    a.acrescimos = despesas + juros;
    a.deducoes = abatimento + desconto;
    return a;
}

double ValorNominal(const Fontes& f)
{
    const Ajustes a = CalculaAjustes(f.arq, f.pag, f.agora.date());
    // The face value the gross came from: a gross of 1000.00 with additions of 2.30 and deductions
    // of 12.00 gives 1009.70. CalculaAjustes runs again on every call, with the date of f.agora.
    return f.arq.Numero("VALOR_BRUTO") - a.acrescimos + a.deducoes;
}

// The percent of revenue in hundredths, rounded half to even on the magnitudes, with the sign put
// back after. 1234 over 100000 cents gives 123. 15 over 20000 is 7.5 and becomes 8. 5 over 20000
// is 2.5 and stays 2.
qint64 PercentualSimples(qint64 valor, qint64 receita)
{
    if (receita == 0)
        throw Error(QStringLiteral("DARF Simples sem receita bruta acumulada: o percentual não pode ser calculado!"));
    qint64 n = valor * 10000;
    qint64 d = receita;
    const bool negativo = (n < 0) != (d < 0);
    n = std::llabs(n);
    d = std::llabs(d);
    qint64 q = n / d;
    const qint64 r = n % d;
    if (2 * r > d || (2 * r == d && q % 2 == 1))
        ++q;
    return negativo ? -q : q;
}

QString ConvenioSegmentoI(const QString& convenio)
{
    // The header's 20 positions are bank (4) + agency (4) + the company's code
    // (12): segment I has room for the code alone.
    QString codigo = SomenteNumeros(convenio);
    // "0033 1234 000000123456" keeps its last 12 digits, "000000123456", then drops leading zeros
    // down to 9, giving "000123456". "123456789012" cannot shrink and gives empty text, which
    // Validacoes reports and SegmentoI refuses.
    if (codigo.size() > 12)
        codigo = codigo.right(12);
    while (codigo.size() > 9 && codigo.startsWith(u'0'))
        codigo.remove(0, 1);
    return codigo.size() > 9 ? QString() : PreencheZerosEsquerda(codigo, 9);
}

QString NumeroDoItem(const Linha& arq)
{
    // A transfer is told apart from the title item of the same number by its "T".
    return (Titulo(arq) ? QString() : QStringLiteral("T")) + Trim(arq.Texto("SEQUENCIAL_ITEM_PAGAMENTO"));
}

// --- records ---------------------------------------------------------------------------

Registro HeaderArquivo(const Fontes& f)
{
    // Bank 033 and version 060 are what the simulator's Reconhece looks for. remessa_retorno "1"
    // is what its Responde requires before it writes "2" there.
    return Registro{
               {1, 3, "codigo_banco", Num, Fixo("033")},
               {4, 7, "lote", Num, Fixo("0000")},
               {8, 8, "tipo_registro", Num, Fixo("0")},
               {9, 17, "brancos_1", Alfa, Brancos(9)},
           }
           + Empresa(f.par)
           + Registro{
               {73, 102, "nome_empresa", Alfa, NomeEmpresa(f.par, 30)},
               {103, 132, "nome_banco", Alfa, Fixo("Banco Santander") | S(30)},
               {133, 142, "brancos_2", Alfa, Brancos(10)},
               {143, 143, "remessa_retorno", Num, Fixo("1")},
               {144, 151, "data_geracao", Num, Fixo(f.agora.date().toString(QStringLiteral("ddMMyyyy")))},
               {152, 157, "hora_geracao", Num, Fixo(f.agora.time().toString(QStringLiteral("hhmmss")))},
               {158, 163, "sequencial_arquivo", Num, De(f.pag, "numero_pagamento") | Z(6)},
               {164, 166, "versao_leiaute", Num, Fixo("060")},
               {167, 171, "densidade", Num, Zeros(5)},
               {172, 230, "brancos_3", Alfa, Brancos(59)},
               {231, 240, "brancos_4", Alfa, Brancos(10)},
           };
}

Registro HeaderLote(const Fontes& f)
{
    const Linha& par = f.par;
    // The version is computed when the value is taken, from the lot's modality. RegistrosDoItem
    // keeps only tipo_servico and forma_lancamento of this record.
    const Valor versao([&f = f] { return VersaoDoLote(Modalidade(f)); });
    return Registro{
               {1, 3, "codigo_banco", Num, Fixo("033")},
               {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
               {8, 8, "tipo_registro", Num, Fixo("1")},
               {9, 9, "tipo_operacao", Alfa, Fixo("C")},
               {10, 11, "tipo_servico", Num, De(f.lote, "finalidade_doc") | Aparado | Z(2)},
               {12, 13, "forma_lancamento", Num, De(f.lote, "modalidade_pagamento") | Aparado | Z(2)},
               {14, 16, "versao_leiaute", Num, versao},
               {17, 17, "brancos_1", Alfa, Brancos(1)},
           }
           + Empresa(par)
           + Registro{
               {73, 102, "nome_empresa", Alfa, NomeEmpresa(par, 30)},
               {103, 142, "brancos_2", Alfa, Brancos(40)},
               {143, 172, "endereco", Alfa, Nome(par, "endereco", 30)},
               {173, 177, "numero", Num, Zeros(5)},
               {178, 192, "complemento", Alfa, Brancos(15)},
               {193, 212, "cidade", Alfa, Nome(par, "cidade", 20)},
               {213, 217, "cep", Num, De(par, "cep") | Z(5)},
               {218, 220, "complemento_cep", Num, De(par, "complemento_cep") | Z(3)},
               {221, 222, "uf", Alfa, Nome(par, "uf", 2)},
               {223, 230, "brancos_3", Alfa, Brancos(8)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoA(const Fontes& f)
{
    const Linha& arq = f.arq;
    // Takes the nth character of the trimmed account digit: "12" writes "1" at 42 and "2" at 43,
    // while "7" leaves 43 blank.
    const auto digito = [&arq = arq](int n) {
        return Valor([&arq = arq, n] {
            return PreencheEspacosDireita(Copy(Trim(arq.Texto("digito_conta_corrente")), n, 1), 1);
        });
    };
    // The requested and the effective amount are both the gross. data_efetiva stays zeros for the
    // bank; the simulator fills it from data_pagamento when it pays or schedules.
    return InicioComMovimento(f, QStringLiteral("A"))
           + Registro{
               {18, 20, "camara", Num, De(arq, "codigo_compensacao") | Z(3)},
               {21, 23, "banco_favorecido", Num, De(arq, "codigo_banco_fornecedor") | Z(3)},
               {24, 28, "agencia_favorecido", Num, De(arq, "codigo_agencia_fornecedor") | Primeiros(5) | Z(5)},
               {29, 29, "digito_agencia_favorecido", Alfa, Brancos(1)},
               {30, 41, "conta_favorecido", Num, De(arq, "conta_corrente") | Primeiros(12) | Z(12)},
               {42, 42, "digito_conta_favorecido", Alfa, digito(1)},
               {43, 43, "digito_agencia_conta_favorecido", Alfa, digito(2)},
               {44, 73, "nome_favorecido", Alfa, Nome(arq, "razao_social_favorecido", 30)},
               {74, 93, "seu_numero", Alfa, Item(arq)},
               {94, 101, "data_pagamento", Num, DataDe(arq, "data_pagamento_sem_formato")},
               {102, 104, "tipo_moeda", Alfa, Fixo("BRL")},
               {105, 119, "quantidade_moeda", Num, Zeros(15)},
               {120, 134, "valor_pagamento", Num2, EmCentavos(15, Bruto(arq))},
               {135, 154, "nosso_numero", Alfa, De(arq, "nosso_numero") | Z(20)},
               {155, 162, "data_efetiva", Num, Fixo("00000000")},
               {163, 177, "valor_efetivo", Num2, EmCentavos(15, Bruto(arq))},
               {178, 217, "informacao_2", Alfa, De(arq, "observacao_pagfor") | Primeiros(40) | S(40)},
               {218, 229, "brancos_1", Alfa, Brancos(12)},
               {230, 230, "aviso", Num, Fixo("0")},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoB(const Fontes& f)
{
    const Linha& arq = f.arq;
    // The document value is the face value from Nominal. Rebate, discount, mora and fine are the
    // title's raw fields, not the results of CalculaAjustes.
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
               {118, 125, "cep", Num, De(arq, "CEP_FORNECEDOR") | kFormataNumero8 | Primeiros(8) | Z(8)},
               {126, 127, "uf", Alfa, De(arq, "UF_FORNECEDOR") | Maiusculas | S(2)},
               {128, 135, "data_vencimento", Num, DataDe(arq, "data_vencimento_sem_formato")},
               {136, 150, "valor_documento", Num2, EmCentavos(15, Nominal(f))},
               {151, 165, "valor_abatimento", Num2, EmCentavos(15, NumeroDe(arq, "ABATIMENTO"))},
               {166, 180, "valor_desconto", Num2, EmCentavos(15, NumeroDe(arq, "DESCONTO"))},
               {181, 195, "valor_mora", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_MORA"))},
               {196, 210, "valor_multa", Num2, EmCentavos(15, NumeroDe(arq, "MULTA"))},
               {211, 214, "hora", Num, Fixo(f.agora.time().toString(QStringLiteral("hhmm")))},
               {215, 225, "brancos_2", Alfa, Brancos(11)},
               {226, 229, "codigo_historico", Num, Fixo("0183")},
               {230, 230, "aviso", Num, Fixo("0")},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoI(const Fontes& f)
{
    const Linha& arq = f.arq;
    // Validacoes reports a code that does not fit and names the item; this throw stops the write
    // if such a value reaches it.
    const Valor convenio([&par = f.par] {
        const QString c = ConvenioSegmentoI(par.Texto("codigo_convenio_santander"));
        // Refused by the validation pass, with its own message.
        if (c.isEmpty())
            throw Error(QStringLiteral("O código do convênio Santander não cabe nas 9 posições do segmento I!"));
        return c;
    });
    return InicioComMovimento(f, QStringLiteral("I"))
           + Registro{
               {18, 32, "brancos_1", Alfa, Brancos(15)},
               {33, 72, "nome_empresa", Alfa, NomeEmpresa(f.par, 40)},
               {73, 112, "descricao", Alfa, Fixo("OCT identificada") | S(40)},
               {113, 127, "valor_credito", Num2, EmCentavos(15, Nominal(f))},
               {128, 135, "data_pagamento", Num, DataDe(f.pag, "data_pagamento")},
               {136, 155, "seu_numero", Alfa, Item(arq)},
               {156, 175, "identificacao_empresa", Num, De(f.par, "identificacao_empresa") | Z(20)},
               {176, 184, "convenio", Num, convenio},
               {185, 230, "brancos_2", Alfa, Brancos(46)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoJ(const Fontes& f)
{
    const Linha& arq = f.arq;
    // The title value and the quantity field both carry the face value, and the payment carries
    // the gross; discount and mora are written as zeros.
    return InicioComMovimento(f, QStringLiteral("J"))
           + Registro{
               {18, 61, "codigo_barras", Num, De(arq, "codigo_barra_boleto") | Primeiros(44) | Z(44)},
               {62, 91, "nome_favorecido", Alfa, De(arq, "razao_social_favorecido") | Primeiros(30) | S(30)},
               {92, 99, "data_vencimento", Num, DataDe(arq, "data_vencimento_sem_formato")},
               {100, 114, "valor_titulo", Num2, EmCentavos(15, Nominal(f))},
               {115, 129, "valor_desconto", Num2, Zeros(15)},
               {130, 144, "valor_mora_multa", Num2, Zeros(15)},
               {145, 152, "data_pagamento", Num, DataDe(arq, "data_pagamento_sem_formato")},
               {153, 167, "valor_pagamento", Num2, EmCentavos(15, Bruto(arq))},
               {168, 182, "quantidade_moeda", Num, EmCentavos(15, Nominal(f))},
               {183, 202, "seu_numero", Alfa, Item(arq)},
               {203, 222, "nosso_numero", Alfa, De(f.par, "identificacao_empresa") | Z(20)},
               {223, 224, "codigo_moeda", Alfa, Brancos(2)},
               {225, 230, "brancos_1", Alfa, Brancos(6)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoJ52(const Fontes& f)
{
    const Linha& arq = f.arq;
    // The bank code comes from the parameters, not fixed to 033. The blank at 15 and "52" at 18-19
    // are what ItemDaLinha uses to skip this record. Each inscription has 15 digits.
    return Registro{
        {1, 3, "codigo_banco", Num, De(f.par, "codigo_banco") | Z(3)},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("3")},
        {9, 13, "sequencial_registro", Num, Contador(5, f.sequenciaLote)},
        {14, 14, "segmento", Alfa, Fixo("J")},
        {15, 15, "tipo_movimento", Alfa, Brancos(1)},
        {16, 17, "codigo_movimento", Num, Fixo("00")},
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
    // Positions 18-132 are common to every form and 231-240 close the record; 133-230 depend on
    // the modality, and any other modality throws.
    const QString m = Codigo(modalidade);
    const Valor valor = Tributo(15, Bruto(arq));
    const Valor pagamento = DataDe(f.pag, "data_pagamento");
    const Valor vencimento = DataDe(arq, "data_vencimento_sem_formato");
    // For GPS the contributor type keeps only its digits; the other forms cut the raw text.
    const Registro inicio = InicioComMovimento(f, QStringLiteral("N")) + Registro{
        {18, 37, "seu_numero", Alfa, Item(arq)},
        {38, 57, "nosso_numero", Alfa, De(f.par, "identificacao_empresa") | Z(20)},
        {58, 87, "nome_contribuinte", Alfa, De(arq, "nome_contribuinte") | Primeiros(30) | S(30)},
        {88, 95, "data_pagamento", Num, pagamento},
        {96, 110, "valor_total", Num2, EmCentavos(15, Bruto(arq))},
        {111, 116, "codigo_receita", Alfa, De(arq, "codigo_receita_tributo") | Primeiros(6) | S(6)},
        {117, 118, "tipo_contribuinte", Num,
         m == u"17" ? De(arq, "tipo_contribuinte") | Digitos | Primeiros(2) | Z(2)
                    : De(arq, "tipo_contribuinte") | Primeiros(2) | Z(2)},
        {119, 132, "identificacao_contribuinte", Num, Documento(arq, "id_contribuinte", 14)},
    };
    Registro r;
    // GPS: the tax amount is the gross, and the other-entities amount is the additions.
    if (m == u"17") {  // GPS
        r = Registro{
            {133, 134, "codigo_tributo", Num, Fixo("17")},
            {135, 140, "competencia", Num, De(arq, "exercicio") | Primeiros(6) | Z(6)},
            {141, 155, "valor_tributo", Num2, valor},
            {156, 170, "valor_outras_entidades", Num2, Tributo(15, Acrescimos(f))},
            {171, 185, "atualizacao_monetaria", Num2, Zeros(15)},
            {186, 230, "brancos_1", Alfa, Brancos(45)},
        };
    } else if (m == u"16") {  // DARF
        // DARF: the assessment period writes the payment date, and interest and charges are the
        // additions.
        r = Registro{
            {133, 134, "codigo_tributo", Num, Fixo("16")},
            {135, 142, "periodo_apuracao", Num, pagamento},
            {143, 159, "numero_referencia", Num, De(arq, "numero_referencia_tributo") | Primeiros(17) | Z(17)},
            {160, 174, "valor_principal", Num2, valor},
            {175, 189, "valor_multa", Num2, Zeros(15)},
            {190, 204, "valor_juros_encargos", Num2, Tributo(15, Acrescimos(f))},
            {205, 212, "data_vencimento", Num, vencimento},
            {213, 230, "brancos_1", Alfa, Brancos(18)},
        };
    } else if (m == u"18") {  // DARF Simples
        // DARF Simples: the revenue is in cents. The percent is the face value over that revenue,
        // through PercentualSimples. The fine and mora are the title's raw fields.
        const auto receita = [&arq = arq] { return Centavos(arq.Numero("valor_receita_bruta_acumulada")); };
        r = Registro{
            {133, 134, "codigo_tributo", Num, Fixo("18")},
            {135, 142, "periodo_apuracao", Num, pagamento},
            {143, 157, "receita_bruta_acumulada", Num2, Valor([receita] { return CentavosTexto(receita(), 9); }) | Z(15)},
            {158, 164, "percentual_receita_bruta", Num2, Valor([&f = f, receita] {
                 return CentavosTexto(PercentualSimples(Centavos(ValorNominal(f)), receita()), 7);
             })},
            {165, 179, "valor_principal", Num2, valor},
            {180, 194, "valor_multa", Num2, Tributo(15, NumeroDe(arq, "MULTA"))},
            {195, 209, "valor_juros_encargos", Num2, Tributo(15, NumeroDe(arq, "VALOR_MORA"))},
            {210, 230, "brancos_1", Alfa, Brancos(21)},
        };
    } else if (Em(m, {"22", "23", "24"})) {  // GARE
        // GARE: the tax code is the lot's modality trimmed, "22", "23" or "24"; interest and fine
        // get 14 positions each.
        r = Registro{
            {133, 134, "codigo_tributo", Num, De(f.lote, "modalidade_pagamento") | Aparado},
            {135, 142, "data_vencimento", Num, vencimento},
            {143, 154, "inscricao_estadual", Num, Codigos(arq, "inscricao_estadual_tributo", 12)},
            {155, 167, "divida_ativa", Num, Codigos(arq, "codigo_divida_ativa", 13)},
            {168, 173, "periodo_referencia", Num, De(arq, "exercicio") | Primeiros(6) | Z(6)},
            {174, 186, "numero_parcela", Num, Codigos(arq, "numero_parcela_notificacao", 13)},
            {187, 201, "valor_receita", Num2, valor},
            {202, 215, "valor_juros", Num2, Tributo(14, NumeroDe(arq, "VALOR_MORA"))},
            {216, 229, "valor_multa", Num2, Tributo(14, NumeroDe(arq, "MULTA"))},
            {230, 230, "brancos_1", Alfa, Brancos(1)},
        };
    } else if (Em(m, {"25", "26", "27"})) {  // IPVA, licensing, DPVAT
        // IPVA takes its payment option from the first character of the parcel number; licensing
        // and DPVAT write "5".
        const Valor opcao = m == u"25" ? De(arq, "numero_parcela_notificacao") | Primeiros(1) | S(1) : Fixo("5");
        // Where the CRLV is delivered: only licensing issues one.
        const Valor retirada = m == u"26" ? Fixo("1") : Brancos(1);
        r = Registro{
            {133, 134, "codigo_tributo", Num, De(f.lote, "modalidade_pagamento") | Digitos | Z(2)},
            {135, 138, "exercicio", Num, De(arq, "exercicio") | Primeiros(4) | Z(4)},
            {139, 147, "renavam", Num, De(arq, "renavam") | kRenavam9},
            {148, 149, "uf", Alfa, De(arq, "unidade_federativa") | Primeiros(2) | S(2)},
            {150, 154, "codigo_municipio", Num, Codigos(arq, "codigo_municipio", 5)},
            // The plate keeps its letters: a plate of digits alone names another
            // vehicle, or none.
            {155, 161, "placa", Alfa, De(arq, "placa") | SemAcentos | Maiusculas | kAlfanumericos | Primeiros(7) | S(7)},
            {162, 162, "opcao_pagamento", Alfa, opcao},
            {163, 163, "opcao_retirada", Alfa, retirada},
            {164, 175, "novo_renavam", Num, Codigos(arq, "novo_renavam", 12)},
            {176, 230, "brancos_1", Alfa, Brancos(55)},
        };
    } else {
        throw Error(QStringLiteral("Modalidade %1 não tem segmento N no leiaute Santander!").arg(m));
    }
    // The common part, the form's block and the closing occurrences field together fill positions
    // 1-240.
    return inicio + r + Registro{{231, 240, "ocorrencias", Alfa, Brancos(10)}};
}

Registro SegmentoO(const Fontes& f)
{
    const Linha& arq = f.arq;
    // The concessionaire's name comes from nome_contribuinte, the due date from the item and the
    // payment date from the payment line.
    return InicioComMovimento(f, QStringLiteral("O"))
           + Registro{
               {18, 61, "codigo_barras", Num, De(arq, "codigo_barra_boleto") | Primeiros(44) | Z(44)},
               {62, 91, "nome_concessionaria", Alfa, De(arq, "nome_contribuinte") | Primeiros(30) | S(30)},
               {92, 99, "data_vencimento", Num, DataDe(arq, "data_vencimento_sem_formato")},
               {100, 107, "data_pagamento", Num, DataDe(f.pag, "data_pagamento")},
               {108, 122, "valor_pagamento", Num2, EmCentavos(15, Bruto(arq))},
               {123, 142, "seu_numero", Alfa, Item(arq)},
               {143, 162, "nosso_numero", Alfa, De(f.par, "identificacao_empresa") | Z(20)},
               {163, 230, "brancos_1", Alfa, Brancos(68)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro TrailerLote(const Fontes& f)
{
    // The record count comes from the lot counter. The lambda reads f.totalLote when the value is
    // taken, not when the record is built.
    return {
        {1, 3, "codigo_banco", Num, Fixo("033")},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("5")},
        {9, 17, "brancos_1", Alfa, Brancos(9)},
        {18, 23, "quantidade_registros", Num, Contador(6, f.registrosLote)},
        {24, 41, "somatoria_valores", Num2, Valor([&f = f] { return CentavosTexto(f.totalLote, 18); })},
        {42, 59, "somatoria_quantidade_moedas", Num, Zeros(18)},
        {60, 65, "numero_aviso_debito", Num, Zeros(6)},
        {66, 230, "brancos_2", Alfa, Brancos(165)},
        {231, 240, "ocorrencias", Alfa, Brancos(10)},
    };
}

Registro TrailerArquivo(const Fontes& f)
{
    // The lot count comes from the lot line's qtde_lotes, and the record count from
    // f.registrosArquivo when the value is taken.
    return {
        {1, 3, "codigo_banco", Num, Fixo("033")},
        {4, 7, "lote", Num, Fixo("9999")},
        {8, 8, "tipo_registro", Num, Fixo("9")},
        {9, 17, "brancos_1", Alfa, Brancos(9)},
        {18, 23, "quantidade_lotes", Num, De(f.lote, "qtde_lotes") | Z(6)},
        {24, 29, "quantidade_registros", Num, Inteiro([&f = f] { return f.registrosArquivo; }) | Z(6)},
        {30, 240, "brancos_2", Alfa, Brancos(211)},
    };
}

std::vector<std::pair<QString, Registro>> Tabelas(const Fontes& f)
{
    // One table per record. The GARE table, built with 22, stands for 22-24, and the IPVA/DPVAT
    // one, built with 25, for 25-27. The reader, simulator and ItemDaLinha find positions by these
    // names.
    return {
        {QStringLiteral("header de arquivo"), HeaderArquivo(f)},
        {QStringLiteral("header de lote"), HeaderLote(f)},
        {QStringLiteral("segmento A"), SegmentoA(f)},
        {QStringLiteral("segmento B"), SegmentoB(f)},
        {QStringLiteral("segmento I"), SegmentoI(f)},
        {QStringLiteral("segmento J"), SegmentoJ(f)},
        {QStringLiteral("segmento J-52"), SegmentoJ52(f)},
        {QStringLiteral("segmento N (GPS)"), SegmentoN(f, QStringLiteral("17"))},
        {QStringLiteral("segmento N (DARF)"), SegmentoN(f, QStringLiteral("16"))},
        {QStringLiteral("segmento N (DARF Simples)"), SegmentoN(f, QStringLiteral("18"))},
        {QStringLiteral("segmento N (GARE)"), SegmentoN(f, QStringLiteral("22"))},
        {QStringLiteral("segmento N (IPVA/DPVAT)"), SegmentoN(f, QStringLiteral("25"))},
        {QStringLiteral("segmento O"), SegmentoO(f)},
        {QStringLiteral("trailer de lote"), TrailerLote(f)},
        {QStringLiteral("trailer de arquivo"), TrailerArquivo(f)},
    };
}

std::vector<leiautes::DescricaoRegistro> Descricao()
{
    // Built once from empty lines and a fixed date, so the description depends on neither data nor
    // the clock.
    static const std::vector<leiautes::DescricaoRegistro> d = [] {
        static const LinhaValores vazia;
        const Fontes f{vazia, vazia, vazia, vazia, QDateTime(QDate(2000, 1, 1), QTime(0, 0))};
        return Descreve(Tabelas(f));
    }();
    return d;
}

// --- checks ----------------------------------------------------------------------------

namespace {

// The item's records as they would be written, named for the messages.
std::vector<std::pair<QString, Registro>> RegistrosDoItem(const Fontes& f)
{
    // Mirrors EscreveItem's choice of segments, so the widths checked are the ones written; both
    // switches must change together. Nenhum checks only the lot fields.
    const QString m = Modalidade(f);
    // Of the lot header, only what the item gives it: its service type and modality.
    Registro lote;
    for (const Campo& c : HeaderLote(f))
        if (c.nome == u"tipo_servico" || c.nome == u"forma_lancamento")
            lote.push_back(c);
    std::vector<std::pair<QString, Registro>> r{{QStringLiteral("header de lote"), lote}};
    const auto mais = [&r](const char* nome, Registro registro) {
        r.emplace_back(QString::fromUtf8(nome), std::move(registro));
    };
    switch (DetalheDaModalidade(m)) {
    case Detalhe::AB:
        mais("segmento A", SegmentoA(f));
        mais("segmento B", SegmentoB(f));
        break;
    case Detalhe::I:
        mais("segmento I", SegmentoI(f));
        break;
    case Detalhe::JJ52:
        mais("segmento J", SegmentoJ(f));
        mais("segmento J-52", SegmentoJ52(f));
        break;
    case Detalhe::NB:
        mais("segmento N", SegmentoN(f, m));
        mais("segmento B", SegmentoB(f));
        break;
    case Detalhe::O:
        mais("segmento O", SegmentoO(f));
        break;
    case Detalhe::Nenhum:
        break;
    }
    return r;
}

}  // namespace

QStringList Validacoes(const Linha& arq, const Linha& par, const Linha& pag, const QDateTime& agora)
{
    QStringList m;
    const bool titulo = Titulo(arq);
    const QString modalidade = Codigo(arq.Texto("MODALIDADE_PAGAMENTO"));
    // E.g. "Item D45" for a title or "Item T45" for a transfer.
    const QString item = QStringLiteral("Item ") + Trim(arq.Texto("TIPO")) + Trim(arq.Texto("SEQUENCIAL_ITEM_PAGAMENTO"));

    if (titulo && modalidade.isEmpty())
        m << QStringLiteral("Modalidade/Lançamento de pagamento inválida ou não preenchida!");
    if (titulo && Vazio(arq, "FINALIDADE_DOC"))
        m << QStringLiteral("\"Tipo de Serviço\" inválido ou não preenchido!");
    if (titulo && Em(modalidade, {"13", "19", "28"}) && Vazio(arq, "linha_digitavel_boleto"))
        m << QStringLiteral("\"Pagamento\" obriga que seja informado a linha digitável do boleto!");
    if (modalidade.isEmpty())
        m << QStringLiteral("Modalidade de pagamento inválida ou não preenchida!");

    // Lots are the (service type, modality) pairs with a service type: a transfer
    // without one would be left out of the file.
    if (!titulo && Vazio(arq, "FINALIDADE_DOC"))
        m << QStringLiteral("%1: \"Tipo de Serviço\" não preenchido; o item ficaria fora do arquivo!").arg(item);
    // With no modality, nothing else can be checked; an unknown modality also stops, since it has
    // no records to measure.
    if (modalidade.isEmpty())
        return m;

    // Counted but not written, the item would leave the trailers counting a line
    // that is not in the file, and the bank would never pay it.
    if (DetalheDaModalidade(modalidade) == Detalhe::Nenhum) {
        m << QStringLiteral("%1: a modalidade de pagamento %2 não tem segmento no leiaute Santander!")
                 .arg(item, modalidade);
        return m;
    }
    // DOC ended in February 2024.
    if (modalidade == u"03")
        m << QStringLiteral("%1: o DOC (modalidade de pagamento 03) foi extinto. Use TED (modalidade 41 ou 43)!")
                 .arg(item);

    const QString barras = Trim(arq.Texto("codigo_barra_boleto"));
    // Only a code of 44 digits gets its check digit compared: position 5 against
    // DigitoCodigoBarras, and only for boletos (30, 31).
    if (Em(modalidade, {"30", "31", "11"}) && (barras.size() != 44 || !SoDigitos(barras)))
        m << QStringLiteral("%1: o código de barras \"%2\" deve ter 44 dígitos. Confira a leitura do documento!")
                 .arg(item, barras);
    else if (Em(modalidade, {"30", "31"}) && barras.mid(4, 1) != QString::number(DigitoCodigoBarras(barras)))
        m << QStringLiteral("%1: o dígito verificador do código de barras (%2) não confere; o código pede %3. "
                            "Confira a leitura do boleto!")
                 .arg(item, barras.mid(4, 1))
                 .arg(DigitoCodigoBarras(barras));
    // Zero or negative revenue is reported here; PercentualSimples itself throws only on zero.
    if (modalidade == u"18" && Centavos(arq.Numero("valor_receita_bruta_acumulada")) <= 0)
        m << QStringLiteral("%1: DARF Simples sem receita bruta acumulada: o percentual não pode ser calculado!")
                 .arg(item);
    if (modalidade == u"35" && ConvenioSegmentoI(par.Texto("codigo_convenio_santander")).isEmpty())
        m << QStringLiteral("%1: o código do convênio Santander \"%2\" não cabe nas 9 posições do segmento I "
                            "(posições 176 a 184). Confira o convênio nos parâmetros do pagamento eletrônico!")
                 .arg(item, Trim(par.Texto("codigo_convenio_santander")));

    // Every field of the item's records as it would be written: a value wider
    // than its field would shift the line, and the bank reads positions.
    LinhaValores lote;
    // A lot line with number 1 and the item's modality and service type, plus sequence 1, so the
    // lot header and segments build as they would in a lot.
    lote.Define(QStringLiteral("numero_lote"), 1);
    lote.Define(QStringLiteral("modalidade_pagamento"), modalidade);
    lote.Define(QStringLiteral("finalidade_doc"), arq.Texto("FINALIDADE_DOC"));
    Fontes f{par, pag, lote, arq, agora};
    f.sequenciaLote = 1;
    ConfereLarguras(RegistrosDoItem(f), item, m);
    return m;
}

QStringList ValidacoesDaConta(const Linha& par, const Linha& pag, const QDateTime& agora)
{
    static const LinhaValores vazia;
    // Only the two headers depend on the account. A lot line of modality 01 and service type 20
    // lets the lot header build without any item.
    LinhaValores lote;
    lote.Define(QStringLiteral("numero_lote"), 1);
    lote.Define(QStringLiteral("modalidade_pagamento"), QStringLiteral("01"));
    lote.Define(QStringLiteral("finalidade_doc"), QStringLiteral("20"));
    const Fontes f{par, pag, lote, vazia, agora};
    QStringList m;
    ConfereLarguras({{QStringLiteral("header de arquivo"), HeaderArquivo(f)},
                     {QStringLiteral("header de lote"), HeaderLote(f)}},
                    QStringLiteral("Conta da empresa"), m);
    return m;
}

}  // namespace santander

// --- the generator -------------------------------------------------------------------------

void GeradorSantander::Valida(Contexto& ctx)
{
    const layout::LinhaQuery arq(ctx.form.Q_Arquivo), par(ctx.form.Q_Parametro), pag(ctx.form.Q_Pagamento);
    const QDateTime agora = Clock::Now();
    // The flag is set before the messages are logged, so the account is checked once per generator
    // however many items follow.
    if (!contaConferida_) {
        contaConferida_ = true;
        for (const QString& mensagem : santander::ValidacoesDaConta(par, pag, agora))
            ctx.Log(mensagem);
    }
    for (const QString& mensagem : santander::Validacoes(arq, par, pag, agora))
        ctx.Log(mensagem);
}

QString GeradorSantander::ItemDaLinha(const QString& linha) const
{
    // Only detail lines (type 3 at position 8) of an item segment give a number; any other line
    // gives empty text.
    if (Copy(linha, 8, 1) != QLatin1String("3"))
        return {};
    const QString letra = Copy(linha, 14, 1);
    if (!Em(letra, {"A", "I", "J", "O", "N"}))
        return {};
    // A J line with a blank at 15 and "52" at 18-19 is the complement that SegmentoJ52 writes,
    // which carries no item number.
    if (letra == u"J" && Copy(linha, 15, 1) == u" " && Copy(linha, 18, 2) == u"52")
        return {};
    // Every N form keeps seu_numero at 18-37, so the GPS table serves them all.
    const QString registro = letra == u"N" ? QStringLiteral("segmento N (GPS)") : QStringLiteral("segmento ") + letra;
    return layout::Le(layout::Posicao(santander::Descricao(), registro, QStringLiteral("seu_numero")), linha);
}

void GeradorSantander::Escreve(Contexto& ctx)
{
    // EscreveItem adds to this generator's total, and it only adds once Escreve has set the
    // pointer.
    gerador_ = &ctx.gerador;
    Gerador240::Escreve(ctx);
}

void GeradorSantander::EscreveItem(const santander::Fontes& f, Segmentos& segmentos) const
{
    using santander::Detalhe;
    const QString modalidade = Codigo(f.lote.Texto(QStringLiteral("MODALIDADE_PAGAMENTO")));
    // Paired segments are written in this order: A then B, J then J-52, N then B.
    switch (santander::DetalheDaModalidade(modalidade)) {
    case Detalhe::AB:
        segmentos.Grava(santander::SegmentoA(f));
        segmentos.Grava(santander::SegmentoB(f));
        break;
    case Detalhe::I:
        segmentos.Grava(santander::SegmentoI(f));
        break;
    case Detalhe::JJ52:
        segmentos.Grava(santander::SegmentoJ(f));
        segmentos.Grava(santander::SegmentoJ52(f));
        break;
    case Detalhe::NB:
        segmentos.Grava(santander::SegmentoN(f, modalidade));
        segmentos.Grava(santander::SegmentoB(f));
        break;
    case Detalhe::O:
        segmentos.Grava(santander::SegmentoO(f));
        break;
    case Detalhe::Nenhum:
        // Refused by the validation pass; never count a line that is not written.
        throw Error(QStringLiteral("Item %1: a modalidade de pagamento %2 não tem segmento no leiaute Santander!")
                        .arg(santander::NumeroDoItem(f.arq), modalidade));
    }
    // The gross is added only after the item's segments are written, so an item that throws adds
    // nothing.
    if (gerador_)
        gerador_->ValorTotalGerado += f.arq.Numero(QStringLiteral("VALOR_BRUTO"));
}

}  // namespace kovra::remessa
