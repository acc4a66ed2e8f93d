// U_GeraPagamentoEletronicoItau: Itaú's SISPAG payment file.
#include "layouts/itau/writer.h"

#include <algorithm>
#include <cstdlib>

#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/campos_comuns.h"
#include "layouts/pix.h"

namespace kovra::remessa {

namespace itau {

using namespace layout;

namespace {

// The picture of the currency-quantity fields, which carry zeros in segment J and in the AJ lot
// trailer.
constexpr Picture Num5{true, 5};

// The lot's modality, normalized by Codigo. Every per-modality choice in the records reads it from
// the lot row, not from the item.
QString Modalidade(const Fontes& f)
{
    return Codigo(f.lote.Texto("modalidade_pagamento"));
}

// Only a TIPO of "D" makes a title. Anything else is a transfer: its item number gets a "T" and it
// has no adjustments.
bool Titulo(const Linha& arq)
{
    return Trim(arq.Texto("TIPO")) == u"D";
}

// "1" for a natural person ("F"), "2" otherwise.
Valor Pessoa(const Linha& l, const QString& campo)
{
    // The lambda holds a reference to the row, so the row must outlive the returned Valor.
    return Valor([&l = l, campo] { return Trim(l.Texto(campo)) == u"F" ? QStringLiteral("1") : QStringLiteral("2"); });
}

Valor Documento(const Linha& l, const QString& campo, int n)
{
    // Keeps the digits, cuts them to n and zero-fills to n. A CNPJ typed "12.345.678/0001-90"
    // gives the 14 digits "12345678000190".
    return De(l, campo) | Digitos | Primeiros(n) | Z(n);
}

// Names the supplier's records write with the accents removed first.
Valor NomeSemAcentos(const Linha& l, const QString& campo, int n)
{
    // Accents go before the cut and the upper-casing. The result is then space-filled to n.
    return De(l, campo) | SemAcentos | Primeiros(n) | Maiusculas | S(n);
}

// Codes people type with separators, kept to their digits: unaccented, cut, Z.
Valor Codigos(const Linha& l, const QString& campo, int n)
{
    return De(l, campo) | Digitos | SemAcentos | Primeiros(n) | Z(n);
}

Valor Item(const Linha& arq)
{
    // The text written at seu_numero in A, J, O and N. The return reader and ItemDaLinha read it
    // back to find the item.
    return Valor([&arq = arq] { return NumeroDoItem(arq); });
}

Quantia ValorV(const Fontes& f)
{
    // The item's amount as ValorDoItem works it out. It is the same figure EscreveItem adds into
    // the lot trailer's sum.
    return [&f = f] { return ValorDoItem(f); };
}

Quantia Acrescimos(const Fontes& f)
{
    // Adjustments are worked out again from the item, the batch and the generation date each time
    // the value is asked for.
    return [&f = f] { return CalculaAjustes(f.arq, f.pag, f.agora.date()).acrescimos; };
}

Quantia Deducoes(const Fontes& f)
{
    return [&f = f] { return CalculaAjustes(f.arq, f.pag, f.agora.date()).deducoes; };
}

// Writes a running lot total in cents, zero-filled to the given width. It holds a reference to the
// counter, which must outlive it.
Valor Soma(int digitos, const qint64& centavos)
{
    return Valor([digitos, &centavos = centavos] { return CentavosTexto(centavos, digitos); });
}

const Passo kFormataNumero8([](const QString& s) { return FormataNumero8(s); });
const Passo kAlfanumericos([](const QString& s) { return SomenteAlfanumericos(s); });
// An 11-digit RENAVAM is the 9-digit one with "00" in front: the zeros go, never
// the last digits. Any other number is left whole (the check names it).
const Passo kRenavam9([](const QString& s) {
    const QString d = SomenteNumeros(s);
    const qsizetype excesso = d.size() - 9;
    // "00123456789" has an excess of 2 and two leading zeros, so "123456789" is kept. "12345678"
    // is zero-filled to "012345678". "1123456789" goes whole and is reported by the width check.
    return excesso > 0 && d.left(excesso) == QString(excesso, u'0') ? d.right(9) : PreencheZerosEsquerda(d, 9);
});

// The key the bank looks up in the PIX directory, in the directory's form; a
// text that is no key goes as typed (the validation pass has refused it).
Valor Chave(const Linha& arq)
{
    // A key is written in the directory's form, so "123.456.789-09" goes as "12345678909" when its
    // check digits hold. Otherwise the trimmed text goes as typed.
    return Valor([&arq = arq] { return pix::ChavePixDict(arq.Texto("CHAVE_PIX")).value_or(Trim(arq.Texto("CHAVE_PIX"))); });
}

// Positions 1-14 of every detail segment.
Registro Inicio(const Fontes& f, const QString& letra)
{
    // The record sequence at 9-13 is taken from f.sequenciaLote in five digits. The lot number is
    // the lot row's, zero-filled to four.
    return {
        {1, 3, "codigo_banco", Num, Fixo("341")},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("3")},
        {9, 13, "sequencial_registro", Num, Contador(5, f.sequenciaLote)},
        {14, 14, "segmento", Alfa, Fixo(letra)},
    };
}

// Positions 1-17 of the segments that keep the movement type "000".
Registro InicioComMovimento(const Fontes& f, const QString& letra)
{
    // A, J, J-52, O and N carry movement "000" at 15-17. B uses those positions for other data, so
    // it starts from Inicio.
    return Inicio(f, letra) + Registro{{15, 17, "tipo_movimento", Num, Fixo("000")}};
}

// Positions 18-72 of the file and lot headers: the company and its account.
Registro Empresa(const Linha& par)
{
    // Both headers share this, so the inscription and account read the same in each. The agency is
    // cut to 5 and the account to 12 before zero-filling.
    return {
        {18, 18, "tipo_inscricao_empresa", Num, Inteiro(NumeroDe(par, "tipo_inscricao_empresa")) | Z(1)},
        {19, 32, "inscricao_empresa", Num, Documento(par, "cnpj_empresa", 14)},
        {33, 52, "brancos_empresa", Alfa, Brancos(20)},
        {53, 57, "agencia", Num, De(par, "codigo_agencia") | Primeiros(5) | Z(5)},
        {58, 58, "brancos_agencia", Alfa, Brancos(1)},
        {59, 70, "conta", Num, De(par, "numero_conta") | Primeiros(12) | Z(12)},
        {71, 71, "brancos_conta", Alfa, Brancos(1)},
        {72, 72, "dac", Num, De(par, "digito_conta") | Primeiros(1) | Maiusculas | Z(1)},
        {73, 102, "nome_empresa", Alfa,
         De(par, "razao_social_empresa") | Primeiros(30) | Maiusculas | SemAcentos | S(30) | SemAcentos},
    };
}

// Positions 33-127 of segment B: the supplier's address.
Registro Endereco(const Linha& arq)
{
    // Both B forms share this. Number and complement are always blank, and the CEP is reduced to
    // eight digits.
    return {
        {33, 62, "logradouro", Alfa, NomeSemAcentos(arq, "endereco_fornecedor", 30)},
        {63, 67, "numero", Alfa, Brancos(5)},
        {68, 82, "complemento", Alfa, Brancos(15)},
        {83, 97, "bairro", Alfa, NomeSemAcentos(arq, "BAIRRO_FORNECEDOR", 15)},
        {98, 117, "cidade", Alfa, NomeSemAcentos(arq, "CIDADE_FORNECEDOR", 20)},
        {118, 125, "cep", Num, De(arq, "CEP_FORNECEDOR") | kFormataNumero8 | Primeiros(8) | Z(8)},
        {126, 127, "uf", Alfa, De(arq, "UF_FORNECEDOR") | Maiusculas | S(2)},
    };
}

// Positions 166-240 every form of segment N ends with.
Registro FimN(const Fontes& f)
{
    // Every N form ends here, so seu_numero sits at 196-215 in all of them. ItemDaLinha and the
    // reader rely on this when they read it through the GPS table.
    return {
        {166, 195, "nome_contribuinte", Alfa, Nome(f.arq, "nome_contribuinte", 30)},
        {196, 215, "seu_numero", Alfa, Item(f.arq) | S(20)},
        {216, 230, "nosso_numero", Alfa, Brancos(15)},
        {231, 240, "ocorrencias", Alfa, Brancos(10)},
    };
}

// The payee's bank, agency and account (positions 21-43 of segment A): blank for
// a PIX by key; Itaú's own accounts in its 4+5 digit form.
struct Favorecido {
    QString banco, agencia, digitoAgencia, conta, digitoConta;
};

Favorecido FavorecidoDe(const Fontes& f)
{
    const Linha& arq = f.arq;
    const QString m = Modalidade(f);
    // All five parts are blank for PIX by key, at the widths of 21-43 (3, 5, 1, 12, 2).
    if (m == u"45")
        return {Espacos(3), Espacos(5), Espacos(1), Espacos(12), Espacos(2)};
    // The bank is zero-filled to three, so "1" becomes "001".
    const QString banco = PreencheZerosEsquerda(Trim(arq.Texto("codigo_banco_fornecedor")), 3);
    const QString digito = Trim(arq.Texto("digito_conta_corrente"));
    // Itaú accounts (341) get agency "0" plus four digits, account seven zeros plus five digits,
    // and a space before the digit. Agency "1234", account "56789" and digit "0" give "01234",
    // "000000056789" and " 0".
    if (StrToIntDef(Trim(arq.Texto("codigo_banco_fornecedor")), -1) == 341) {
        // Modalities 02 and 10 write an Itaú account as zeros with digit "0", whatever the item
        // holds.
        const bool semConta = Em(m, {"02", "10"});
        return {banco, u'0' + PreencheZerosEsquerda(Copy(arq.Texto("codigo_agencia_fornecedor"), 1, 4), 4),
                Espacos(1),
                QStringLiteral("0000000") +
                    (semConta ? QStringLiteral("00000") : PreencheZerosEsquerda(arq.Texto("conta_corrente"), 5)),
                u' ' + (semConta ? QStringLiteral("0") : PreencheEspacosDireita(Copy(digito, 1, 1), 1))};
    }
    // Other banks get the agency cut to 5 and zero-filled, and the account cut to 12. A
    // one-character digit gets a space before it ("X" gives " X"), while a two-character one fills
    // both positions ("1X" stays "1X").
    return {banco, PreencheZerosEsquerda(Copy(arq.Texto("codigo_agencia_fornecedor"), 1, 5), 5), Espacos(1),
            PreencheZerosEsquerda(Copy(arq.Texto("conta_corrente"), 1, 12), 12),
            digito.size() < 2 ? u' ' + PreencheEspacosDireita(Copy(digito, 1, 1), 1) : Copy(digito, 1, 2)};
}

Valor DoFavorecido(const Fontes& f, QString Favorecido::*parte)
{
    // Each of the five fields calls FavorecidoDe through a pointer to member. All five come from
    // the same rules.
    return Valor([&f = f, parte] { return FavorecidoDe(f).*parte; });
}

QString NomeDoItem(const Linha& arq)
{
    // The item's name in messages is TIPO followed by its number, e.g. "D" and 15 give "D15". The
    // file itself writes NumeroDoItem.
    return Trim(arq.Texto("TIPO")) + Trim(arq.Texto("SEQUENCIAL_ITEM_PAGAMENTO"));
}

}  // namespace

// --- rules -----------------------------------------------------------------------------

Detalhe DetalheDaModalidade(const QString& modalidade)
{
    const QString m = Codigo(modalidade);
    // These modalities get A then B. They include PIX by key (45), TED (41, 43) and DOC (03, 07),
    // which Validacoes refuses.
    if (Em(m, {"01", "02", "03", "05", "06", "07", "10", "41", "43", "60", "45"}))
        return Detalhe::AB;
    // PIX by QR Code (47) gets A, B, J and the PIX J-52, in that order.
    if (m == u"47")
        return Detalhe::ABJJ52;
    // Boletos (30, 31) get J, the boleto J-52 and then B.
    if (Em(m, {"30", "31"}))
        return Detalhe::JJ52B;
    // These are paid by segment O, and Validacoes demands a digitable line for them.
    if (Em(m, {"13", "19", "28"}))
        return Detalhe::O;
    // Tax modalities get an N form and then the tax B. SegmentoN has a form for each of these six.
    if (Em(m, {"16", "17", "18", "22", "25", "27"}))
        return Detalhe::N;
    // Any other code, empty included, is Nenhum. Validacoes refuses it and EscreveItem throws on
    // it.
    return Detalhe::Nenhum;
}

FormaTrailer FormaDoTrailer(const QString& modalidade)
{
    // O and N lots close with their own trailer forms. Every other modality uses the AJ form,
    // Nenhum included.
    switch (DetalheDaModalidade(modalidade)) {
    case Detalhe::O:
        return FormaTrailer::O;
    case Detalhe::N:
        return FormaTrailer::N;
    default:
        return FormaTrailer::AJ;
    }
}

Ajustes CalculaAjustes(const Linha& arq, const Linha& pag, const QDate& hoje)
{
    Ajustes a;
    // A transfer returns both sums as zero.
    if (!Titulo(arq))
        return a;

    double despesas = arq.Numero("DESPESAS") != 0 ? arq.Numero("DESPESAS") : 0;
    double juros = 0;
    // Late charges count only when DIAS_ATRASO is positive. Without expenses, MULTA becomes the
    // expense and VALOR_MORA the interest; otherwise MULTA is the interest, or VALOR_MORA when a
    // daily rate is set. DESPESAS 0, MULTA 2.00 and VALOR_MORA 1.50 give additions of 3.50.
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
    // A negative rebate counts as zero.
    double abatimento = arq.Numero("ABATIMENTO") > 0 ? arq.Numero("ABATIMENTO") : 0;
    double desconto = 0;

    // A date that is missing is never on or after the payment date.
    const QDate pagamento = pag.Data("data_pagamento");
    const auto ateOPagamento = [&](const QDate& d) { return d.isValid() && pagamento.isValid() && d >= pagamento; };
    const QDate desconto1 = arq.Data("DATA_DESCONTO1");
    const QDate vencimento = arq.Data("DATA_VENCIMENTO_ORIGINAL");
    // The fixed discount is a percentage of VALOR_BRUTO when TIPO_DESCONTO is "P", otherwise the
    // amount itself. DESCONTO 2 on 500.00 gives 10.00.
    const double fixo = Trim(arq.Texto("TIPO_DESCONTO")) == u"P"
                            ? arq.Numero("VALOR_BRUTO") * arq.Numero("DESCONTO") / 100
                            : arq.Numero("DESCONTO");
    const double diario = arq.Numero("DESCONTO_DIARIO");
    // Days from today to the due date; none once it has passed (a negative
    // discount would raise the amount the bank is told the title is worth).
    const auto dias = [&] { return double(std::max<qint64>(0, hoje.daysTo(vencimento))); };

    // With a rebate only one discount applies. It is the fixed one when its date is on or after
    // the payment date and DESCONTO is set, otherwise the daily one while the due date is.
    if (abatimento > 0) {
        if (ateOPagamento(desconto1) && arq.Numero("DESCONTO") > 0)
            desconto = fixo;
        else if (ateOPagamento(vencimento) && diario > 0)
            desconto = diario * dias();
    } else {
        // Without a rebate, the fixed discount takes the rebate's place. The daily discount is
        // added only while today is before the due date: 0.50 a day with 10 days to go adds 5.00.
        if (ateOPagamento(desconto1))
            abatimento = fixo;
        if (ateOPagamento(vencimento) && diario > 0 && hoje < vencimento)
            desconto = diario * dias();
    }
    a.acrescimos = despesas + juros;
    // ValorDoItem adds these deductions back to the gross amount of J, O and N items.
    a.deducoes = abatimento + desconto;
    return a;
}

double ValorDoItem(const Fontes& f)
{
    const double bruto = f.arq.Numero("VALOR_BRUTO");
    // J, O and N items carry gross minus additions plus deductions: 100.00 gross, 3.50 added and
    // 5.00 deducted give 101.50. A items and PIX QR items keep the gross amount.
    switch (DetalheDaModalidade(Modalidade(f))) {
    case Detalhe::JJ52B:
    case Detalhe::O:
    case Detalhe::N: {
        const Ajustes a = CalculaAjustes(f.arq, f.pag, f.agora.date());
        return bruto - a.acrescimos + a.deducoes;
    }
    default:
        return bruto;
    }
}

QString FatorVencimento(const QString& fator)
{
    const QString t = Trim(fator);
    bool numero = false;
    const qint64 dias = StrToIntDef(t, 0, &numero);
    // A factor over 9999 folds back into 1000-9999: 10000 and 19000 both give 1000, and 10123
    // gives 1123. Other factors are zero-filled to four, and a longer text stays longer.
    if (numero && dias > 9999)
        return QString::number((dias - 10000) % 9000 + 1000);
    return PreencheZerosEsquerda(t, 4);
}

QString CodigoBarras(const Linha& arq)
{
    // The 44 characters are bank (3), currency "9", check digit, factor (4), amount in cents (10)
    // and the upper-cased free field (25). The check digit lies at index 4.
    return PreencheZerosEsquerda(Trim(arq.Texto("codigo_banco_fornecedor")), 3) + u'9' +
           PreencheZerosEsquerda(Copy(arq.Texto("DIGITO_CODIGO_BARRA"), 1, 1), 1) +
           FatorVencimento(arq.Texto("fator_vencimento")) +
           CentavosTexto(Centavos(arq.Numero("VALOR_DOCUMENTO")), 10) +
           PreencheEspacosDireita(CaixaAlta(RemoveAcentos(arq.Texto("campo_livre"))), 25);
}

qint64 PercentualSimples(qint64 valor, qint64 receita)
{
    // Zero revenue would divide by zero. Validacoes refuses such an item, and this throw stops a
    // run that reaches here anyway.
    if (receita == 0)
        throw Error(QStringLiteral("DARF Simples sem receita bruta acumulada: o percentual não pode ser calculado!"));
    // The percentage comes out in hundredths of a percent, rounded half to even. 250 over 10000
    // gives 250 (2.50%). 1 over 20000 is 0.5 and rounds to 0, while 3 over 20000 is 1.5 and rounds
    // to 2.
    qint64 n = valor * 10000;
    qint64 d = receita;
    // The sign is set aside so that the rounding works on magnitudes and treats negatives the same
    // way.
    const bool negativo = (n < 0) != (d < 0);
    n = std::llabs(n);
    d = std::llabs(d);
    qint64 q = n / d;
    const qint64 r = n % d;
    if (2 * r > d || (2 * r == d && q % 2 == 1))
        ++q;
    return negativo ? -q : q;
}

QString NumeroDoItem(const Linha& arq)
{
    // A transfer is told apart from the title item of the same number by its "T".
    return (Titulo(arq) ? QString() : QStringLiteral("T")) + Trim(arq.Texto("SEQUENCIAL_ITEM_PAGAMENTO"));
}

// --- records ---------------------------------------------------------------------------

Registro HeaderArquivo(const Fontes& f)
{
    // The generation date and time come from f.agora as DDMMYYYY and hhmmss. The file header says
    // layout version 080, the lot header 040.
    return Registro{
               {1, 3, "codigo_banco", Num, Fixo("341")},
               {4, 7, "lote", Num, Fixo("0000")},
               {8, 8, "tipo_registro", Num, Fixo("0")},
               {9, 14, "brancos_1", Alfa, Brancos(6)},
               {15, 17, "versao_leiaute", Num, Fixo("080")},
           }
           + Empresa(f.par)
           + Registro{
               {103, 132, "nome_banco", Alfa, Fixo("BANCO ITAU SA") | S(30)},
               {133, 142, "brancos_2", Alfa, Brancos(10)},
               {143, 143, "remessa_retorno", Num, Fixo("1")},
               {144, 151, "data_geracao", Num, Fixo(f.agora.date().toString(QStringLiteral("ddMMyyyy")))},
               {152, 157, "hora_geracao", Num, Fixo(f.agora.time().toString(QStringLiteral("hhmmss")))},
               {158, 166, "zeros", Num, Zeros(9)},
               {167, 171, "densidade", Num, Zeros(5)},
               {172, 240, "brancos_3", Alfa, Brancos(69)},
           };
}

Registro HeaderLote(const Fontes& f)
{
    const Linha& par = f.par;
    // Service type and modality come from the lot row, trimmed and zero-filled to two. The paying
    // company's address fills 143-222.
    return Registro{
               {1, 3, "codigo_banco", Num, Fixo("341")},
               {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
               {8, 8, "tipo_registro", Num, Fixo("1")},
               {9, 9, "tipo_operacao", Alfa, Fixo("C")},
               {10, 11, "tipo_servico", Num, De(f.lote, "finalidade_doc") | Aparado | Z(2)},
               {12, 13, "forma_lancamento", Num, De(f.lote, "modalidade_pagamento") | Aparado | Z(2)},
               {14, 16, "versao_leiaute", Num, Fixo("040")},
               {17, 17, "brancos_1", Alfa, Brancos(1)},
           }
           + Empresa(par)
           + Registro{
               {103, 132, "finalidade_lote", Alfa, Brancos(30)},
               {133, 142, "historico", Alfa, Brancos(10)},
               {143, 172, "endereco", Alfa, Nome(par, "endereco", 30)},
               {173, 177, "numero", Num, Zeros(5)},
               {178, 192, "complemento", Alfa, Brancos(15)},
               {193, 212, "cidade", Alfa, Nome(par, "cidade", 20)},
               {213, 217, "cep", Num, De(par, "cep") | Z(5)},
               {218, 220, "complemento_cep", Num, De(par, "complemento_cep") | Z(3)},
               {221, 222, "uf", Alfa, Nome(par, "uf", 2)},
               {223, 230, "brancos_2", Alfa, Brancos(8)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoA(const Fontes& f)
{
    const Linha& arq = f.arq;
    // Clearing code "009" for PIX by key, "000" otherwise.
    const Valor camara([&f = f] { return Modalidade(f) == u"45" ? QStringLiteral("009") : QStringLiteral("000"); });
    const Valor ispb([&f = f] {
        // For PIX (45, 47) the payee's ISPB is zero-filled to eight and followed by "0400000",
        // fifteen digits in all. Other modalities get fifteen zeros.
        return Em(Modalidade(f), {"45", "47"})
                   ? PreencheZerosEsquerda(f.arq.Texto("codigo_ispb"), 8) + QStringLiteral("0400000")
                   : Replica(u'0', 15);
    });
    // The amount at 120-134 is VALOR_BRUTO, the same value ValorDoItem gives A items, so the lot
    // sum agrees. The effective date and amount go as zeros; the reader reads them from the
    // return.
    return InicioComMovimento(f, QStringLiteral("A"))
           + Registro{
               {18, 20, "camara", Num, camara},
               {21, 23, "banco_favorecido", Num, DoFavorecido(f, &Favorecido::banco)},
               {24, 28, "agencia_favorecido", Num, DoFavorecido(f, &Favorecido::agencia)},
               {29, 29, "brancos_agencia", Alfa, DoFavorecido(f, &Favorecido::digitoAgencia)},
               {30, 41, "conta_favorecido", Num, DoFavorecido(f, &Favorecido::conta)},
               {42, 43, "dac_favorecido", Alfa, DoFavorecido(f, &Favorecido::digitoConta)},
               {44, 73, "nome_favorecido", Alfa, Nome(arq, "razao_social_favorecido", 30)},
               {74, 93, "seu_numero", Alfa, Item(arq) | S(20)},
               {94, 101, "data_pagamento", Num, DataDe(arq, "data_pagamento_sem_formato")},
               {102, 104, "tipo_moeda", Alfa, Fixo("009")},
               {105, 119, "ispb_pix", Num, ispb},
               {120, 134, "valor_pagamento", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_BRUTO"))},
               {135, 149, "nosso_numero", Alfa, Brancos(15)},
               {150, 154, "brancos_1", Alfa, Brancos(5)},
               {155, 162, "data_efetiva", Num, Fixo("00000000")},
               {163, 177, "valor_efetivo", Num2, Zeros(15)},
               {178, 195, "finalidade_detalhe", Alfa, Brancos(18)},
               {196, 197, "brancos_2", Alfa, Brancos(2)},
               {198, 203, "numero_documento", Num, Fixo("000000")},
               {204, 217, "inscricao_favorecido", Num, Documento(arq, "cnpj_favorecido", 14)},
               {218, 219, "finalidade_doc", Alfa, Brancos(2)},
               {220, 224, "finalidade_ted", Alfa, Brancos(5)},
               {225, 229, "brancos_3", Alfa, Brancos(5)},
               {230, 230, "aviso", Num, Fixo("0")},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoB(const Fontes& f)
{
    const Linha& arq = f.arq;
    const Valor tipoChave([&f = f] {
        // The key type is written only for PIX by key. Other modalities leave 15-17 blank.
        return Modalidade(f) == u"45" ? PreencheEspacosDireita(f.arq.Texto("tipo_chave"), 3) : Espacos(3);
    });
    // 128-227 hold the PIX key for modality 45 and the supplier's e-mail otherwise. Both Valors
    // are copied into the lambda by its init-captures.
    const Valor chaveOuEmail([&f = f, chave = Chave(arq), email = NomeSemAcentos(arq, "EMAIL_FORNECEDOR", 100)] {
        return Modalidade(f) == u"45" ? PreencheEspacosDireita(chave(), 100) : email();
    });
    return Inicio(f, QStringLiteral("B"))
           + Registro{
               {15, 17, "tipo_chave", Alfa, tipoChave},
               {18, 18, "tipo_inscricao_favorecido", Num, Pessoa(arq, "tipo_pessoa_favorecido")},
               {19, 32, "inscricao_favorecido", Num, Documento(arq, "cnpj_favorecido", 14)},
           }
           + Endereco(arq)
           + Registro{
               {128, 227, "chave_pix_email", Alfa, chaveOuEmail},
               {228, 230, "brancos", Alfa, Brancos(3)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoBTributo(const Fontes& f)
{
    const Linha& arq = f.arq;
    const auto gare = [&f = f](Valor v, int brancos) {
        // Wraps a value so it is written only for GARE (22). Other tax lots get spaces of the same
        // width.
        return Valor([&f = f, v = std::move(v), brancos] { return Modalidade(f) == u"22" ? v() : Espacos(brancos); });
    };
    return Inicio(f, QStringLiteral("B"))
           + Registro{{15, 32, "brancos_1", Alfa, Brancos(18)}}
           + Endereco(arq)
           + Registro{
               {128, 138, "telefone", Alfa,
                gare(De(arq, "FONE_FORNECEDOR") | Digitos | SemAcentos | Primeiros(11) | Maiusculas | S(11), 11)},
               {139, 152, "valor_acrescimos", Num2, gare(EmCentavos(14, Acrescimos(f)), 14)},
               {153, 166, "valor_honorarios", Num2, gare(EmCentavos(14, NumeroDe(arq, "valor_honorario")), 14)},
               {167, 230, "brancos_2", Alfa, Brancos(64)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoJ(const Fontes& f)
{
    const Linha& arq = f.arq;
    // A PIX QR Code lot (47) writes forty-four zeros instead of a barcode. The payload goes in the
    // PIX J-52 after it.
    const Valor barras([&f = f] { return Modalidade(f) == u"47" ? Replica(u'0', 44) : CodigoBarras(f.arq); });
    // Title value and payment amount are both ValorDoItem, and the discount holds the deductions.
    // The mora/multa field is VALOR_MORA plus MULTA as typed.
    return InicioComMovimento(f, QStringLiteral("J"))
           + Registro{
               {18, 61, "codigo_barras", Num, barras},
               {62, 91, "nome_favorecido", Alfa, Nome(arq, "razao_social_favorecido", 30)},
               {92, 99, "data_vencimento", Num, DataDe(arq, "data_vencimento_sem_formato")},
               {100, 114, "valor_titulo", Num2, EmCentavos(15, ValorV(f))},
               {115, 129, "valor_desconto", Num2, EmCentavos(15, Deducoes(f))},
               {130, 144, "valor_mora_multa", Num2,
                EmCentavos(15, [&arq = arq] { return arq.Numero("VALOR_MORA") + arq.Numero("MULTA"); })},
               {145, 152, "data_pagamento", Num, DataDe(f.pag, "data_pagamento")},
               {153, 167, "valor_pagamento", Num2, EmCentavos(15, ValorV(f))},
               {168, 182, "quantidade_moeda", Num5, Zeros(15)},
               {183, 202, "seu_numero", Alfa, Item(arq) | Primeiros(20) | Maiusculas | S(20) | SemAcentos},
               {203, 215, "brancos", Alfa, Brancos(13)},
               {216, 230, "nosso_numero", Alfa, Brancos(15)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

// Positions 1-131 of both forms of J-52: payer and payee.
Registro InicioJ52(const Fontes& f)
{
    const Linha& arq = f.arq;
    // Both J-52 forms start like a J, with "52" at 18-19. That mark, together with a non-"9" at
    // the barcode's currency position, is how ComplementoJ52 tells them from a J.
    return InicioComMovimento(f, QStringLiteral("J"))
           + Registro{
               {18, 19, "registro_opcional", Num, Fixo("52")},
               {20, 20, "tipo_inscricao_pagador", Num, Pessoa(arq, "TIPO_PESSOA_PAGADOR")},
               {21, 35, "inscricao_pagador", Num, Documento(arq, "CNPJ_CPF_PAGADOR", 15)},
               {36, 75, "nome_pagador", Alfa, NomeSemAcentos(arq, "RAZAO_SOCIAL_PAGADOR", 40)},
               {76, 76, "tipo_inscricao_beneficiario", Num, Pessoa(arq, "TIPO_PESSOA_FAVORECIDO")},
               {77, 91, "inscricao_beneficiario", Num, Documento(arq, "CNPJ_FAVORECIDO", 15)},
               {92, 131, "nome_beneficiario", Alfa, NomeSemAcentos(arq, "RAZAO_SOCIAL_FAVORECIDO", 40)},
           };
}

Registro SegmentoJ52(const Fontes& f)
{
    const Linha& arq = f.arq;
    // The boleto J-52 adds the drawer (sacador). Its inscriptions are fifteen digits, one more
    // than in A and B.
    return InicioJ52(f)
           + Registro{
               {132, 132, "tipo_inscricao_sacador", Num, Pessoa(arq, "TIPO_PESSOA_SACADOR")},
               {133, 147, "inscricao_sacador", Num, Documento(arq, "CNPJ_CPF_SACADOR", 15)},
               {148, 187, "nome_sacador", Alfa, NomeSemAcentos(arq, "RAZAO_SOCIAL_SACADOR", 40)},
               {188, 240, "brancos", Alfa, Brancos(53)},
           };
}

Registro SegmentoJ52Pix(const Fontes& f)
{
    // The payload and the key go as the PIX directory reads them: never upper-cased
    // nor cut (the validation pass refuses what does not fit).
    return InicioJ52(f)
           + Registro{
               {132, 208, "qrcode_pix", Alfa, De(f.arq, "PIX_QRCODE") | Aparado | S(77)},
               {209, 240, "chave_pix", Alfa, Chave(f.arq) | S(32)},
           };
}

Registro SegmentoO(const Fontes& f)
{
    const Linha& arq = f.arq;
    // The digitable line is cut and space-filled to 48. Document and payment amounts both carry
    // ValorDoItem, which the O trailer sums.
    return InicioComMovimento(f, QStringLiteral("O"))
           + Registro{
               {18, 65, "codigo_barras", Alfa, De(arq, "linha_digitavel_boleto") | Primeiros(48) | S(48)},
               {66, 95, "nome_concessionaria", Alfa, De(arq, "nome_contribuinte") | Primeiros(30) | S(30)},
               {96, 103, "data_vencimento", Num, DataDe(arq, "data_vencimento_sem_formato")},
               {104, 106, "tipo_moeda", Alfa, Fixo("REA")},
               {107, 121, "valor_documento", Num2, EmCentavos(15, ValorV(f))},
               {122, 136, "valor_pagamento", Num2, EmCentavos(15, ValorV(f))},
               {137, 144, "data_pagamento", Num, DataDe(f.pag, "data_pagamento")},
               {145, 159, "valor_efetivo", Num2, Zeros(15)},
               {160, 174, "brancos_1", Alfa, Brancos(15)},
               {175, 194, "seu_numero", Alfa, Item(arq) | S(20)},
               {195, 215, "brancos_2", Alfa, Brancos(21)},
               {216, 230, "nosso_numero", Alfa, Brancos(15)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoN(const Fontes& f, const QString& modalidade)
{
    const Linha& arq = f.arq;
    // The modality picks the form. The tax code at 18-19 is the form's own: 17→01, 16→02, 18→03,
    // 22→05, 25→07 and 27→08, the codes the reader's table expects.
    const QString m = Codigo(modalidade);
    // The principal is VALOR_BRUTO and the total is ValorDoItem, so the total includes the
    // additions less the deductions.
    const Valor bruto = EmCentavos(14, NumeroDe(arq, "VALOR_BRUTO"));
    const Valor v = EmCentavos(14, ValorV(f));
    const Valor vencimento = DataDe(arq, "data_vencimento_sem_formato");
    const Valor pagamento = DataDe(f.pag, "data_pagamento");
    const auto codigo = [&](const char* c) {
        return InicioComMovimento(f, QStringLiteral("N")) + Registro{{18, 19, "codigo_tributo", Num, Fixo(c)}};
    };
    // DARF and DARF Simples share their beginning.
    const Registro darf{
        {20, 23, "codigo_receita", Alfa, De(arq, "codigo_receita_tributo") | Primeiros(4) | S(4)},
        {24, 24, "tipo_contribuinte", Num, De(arq, "tipo_contribuinte") | Primeiros(1) | Z(1)},
        {25, 38, "identificacao_contribuinte", Num, Documento(arq, "id_contribuinte", 14)},
        {39, 46, "periodo_apuracao", Num, De(arq, "exercicio") | Primeiros(8) | Z(8)},
    };
    Registro r;
    if (m == u"17") {  // GPS
        // GPS puts the additions under other entities and the total at 86-99. It has no due date.
        r = codigo("01") + Registro{
            {20, 23, "codigo_pagamento", Num, De(arq, "codigo_parametro_pag_inss") | Primeiros(4) | Z(4)},
            {24, 29, "competencia", Num, De(arq, "exercicio") | Primeiros(6) | Z(6)},
            {30, 43, "identificacao_contribuinte", Num, Documento(arq, "id_contribuinte", 14)},
            {44, 57, "valor_tributo", Num2, bruto},
            {58, 71, "valor_outras_entidades", Num2, EmCentavos(14, Acrescimos(f))},
            {72, 85, "atualizacao_monetaria", Num2, Zeros(14)},
            {86, 99, "valor_arrecadado", Num2, v},
            {100, 107, "data_pagamento", Num, pagamento},
            {108, 115, "brancos_1", Alfa, Brancos(8)},
            {116, 165, "informacoes_complementares", Alfa, Brancos(50)},
        };
    } else if (m == u"16") {  // DARF
        // DARF puts the additions under interest and charges, with a zero fine.
        r = codigo("02") + darf + Registro{
            {47, 63, "numero_referencia", Num, De(arq, "numero_referencia_tributo") | Primeiros(17) | Z(17)},
            {64, 77, "valor_principal", Num2, bruto},
            {78, 91, "valor_multa", Num2, Zeros(14)},
            {92, 105, "valor_juros_encargos", Num2, EmCentavos(14, Acrescimos(f))},
            {106, 119, "valor_total", Num2, v},
            {120, 127, "data_vencimento", Num, vencimento},
            {128, 135, "data_pagamento", Num, pagamento},
            {136, 165, "brancos_1", Alfa, Brancos(30)},
        };
    } else if (m == u"18") {  // DARF Simples
        // The accumulated gross revenue in cents. It is written at 47-55 and also divides the
        // item's amount for the percentage.
        const auto receita = [&arq = arq] { return Centavos(arq.Numero("valor_receita_bruta_acumulada")); };
        r = codigo("03") + darf + Registro{
            {47, 55, "receita_bruta_acumulada", Num2, Valor([receita] { return CentavosTexto(receita(), 9); })},
            {56, 59, "percentual_receita_bruta", Num2, Valor([&f = f, receita] {
                 // The item's amount over the revenue, in four digits. 1500.00 over 60000.00 gives
                 // 250, written "0250" (2.50%).
                 return CentavosTexto(PercentualSimples(Centavos(ValorDoItem(f)), receita()), 4);
             })},
            {60, 63, "brancos_1", Alfa, Brancos(4)},
            {64, 77, "valor_principal", Num2, bruto},
            {78, 91, "valor_multa", Num2, EmCentavos(14, NumeroDe(arq, "MULTA"))},
            {92, 105, "valor_juros_encargos", Num2, EmCentavos(14, NumeroDe(arq, "VALOR_MORA"))},
            {106, 119, "valor_total", Num2, v},
            {120, 127, "data_vencimento", Num, vencimento},
            {128, 135, "data_pagamento", Num, pagamento},
            {136, 165, "brancos_2", Alfa, Brancos(30)},
        };
    } else if (m == u"22") {  // GARE (ICMS)
        // GARE is the only form whose tax B carries phone, additions and fees (see
        // SegmentoBTributo).
        r = codigo("05") + Registro{
            {20, 23, "codigo_receita", Alfa, De(arq, "codigo_receita_tributo") | Primeiros(4) | S(4)},
            {24, 24, "tipo_contribuinte", Num, De(arq, "tipo_contribuinte") | Primeiros(1) | Z(1)},
            {25, 38, "identificacao_contribuinte", Num, Documento(arq, "id_contribuinte", 14)},
            {39, 50, "inscricao_estadual", Num, Codigos(arq, "inscricao_estadual_tributo", 12)},
            {51, 63, "divida_ativa", Num, Codigos(arq, "codigo_divida_ativa", 13)},
            {64, 69, "periodo_referencia", Num, De(arq, "exercicio") | Primeiros(6) | Z(6)},
            {70, 82, "numero_parcela", Num, Codigos(arq, "numero_parcela_notificacao", 13)},
            {83, 96, "valor_receita", Num2, bruto},
            {97, 110, "valor_juros", Num2, EmCentavos(14, NumeroDe(arq, "VALOR_MORA"))},
            {111, 124, "valor_multa", Num2, EmCentavos(14, NumeroDe(arq, "MULTA"))},
            {125, 138, "valor_pagamento", Num2, v},
            {139, 146, "data_vencimento", Num, vencimento},
            {147, 154, "data_pagamento", Num, pagamento},
            {155, 165, "brancos_1", Alfa, Brancos(11)},
        };
    } else if (m == u"25" || m == u"27") {  // IPVA, DPVAT
        // IPVA (25) and DPVAT (27) share one form, with code 07 or 08. Tax value and payment both
        // carry ValorDoItem, and the discount holds the deductions.
        r = codigo(m == u"25" ? "07" : "08") + Registro{
            {20, 23, "brancos_1", Alfa, Brancos(4)},
            {24, 24, "tipo_contribuinte", Num, De(arq, "tipo_contribuinte") | Primeiros(1) | Z(1)},
            {25, 38, "identificacao_contribuinte", Num, Documento(arq, "id_contribuinte", 14)},
            {39, 42, "exercicio", Num, De(arq, "exercicio") | Primeiros(4) | Z(4)},
            {43, 51, "renavam", Num, De(arq, "renavam") | kRenavam9},
            {52, 53, "uf", Alfa, De(arq, "unidade_federativa") | Primeiros(2) | S(2)},
            {54, 58, "codigo_municipio", Num, Codigos(arq, "codigo_municipio", 5)},
            // The plate keeps its letters: the bank's field is alphanumeric and a
            // plate of digits alone names another vehicle, or none.
            {59, 65, "placa", Alfa,
             De(arq, "placa") | SemAcentos | Maiusculas | kAlfanumericos | Primeiros(7) | S(7)},
            {66, 66, "opcao_pagamento", Alfa, De(arq, "numero_parcela_notificacao") | Primeiros(1) | S(1)},
            {67, 80, "valor_tributo", Num2, v},
            {81, 94, "valor_desconto", Num2, EmCentavos(14, Deducoes(f))},
            {95, 108, "valor_pagamento", Num2, v},
            {109, 116, "data_vencimento", Num, vencimento},
            {117, 124, "data_pagamento", Num, pagamento},
            {125, 165, "brancos_2", Alfa, Brancos(41)},
        };
    } else {
        // A modality outside these forms ends the run with this error, and no partial segment is
        // returned.
        throw Error(QStringLiteral("Modalidade %1 não tem segmento N no leiaute Itaú SISPAG!").arg(m));
    }
    return r + FimN(f);
}

Registro TrailerLote(const Fontes& f, const SomasLote& somas, FormaTrailer forma)
{
    // quantidade_registros is the lot's record count, from f.registrosLote in six digits.
    Registro r{
        {1, 3, "codigo_banco", Num, Fixo("341")},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("5")},
        {9, 17, "brancos_1", Alfa, Brancos(9)},
        {18, 23, "quantidade_registros", Num, Contador(6, f.registrosLote)},
    };
    switch (forma) {
    case FormaTrailer::AJ:
        // A/J lots total the amounts their A or J segments carry.
        r = r + Registro{
            {24, 41, "somatoria_valores", Num2, Soma(18, somas.valores)},
            {42, 59, "somatoria_quantidade_moedas", Num5, Zeros(18)},
            {60, 230, "brancos_2", Alfa, Brancos(171)},
        };
        break;
    case FormaTrailer::O:
        // O lots write the same sum twice: 18 digits as documents and 15 as amounts paid.
        r = r + Registro{
            {24, 41, "somatoria_valores", Num2, Soma(18, somas.valores)},
            {42, 56, "somatoria_valores_pagos", Num2, Soma(15, somas.valores)},
            {57, 230, "brancos_2", Alfa, Brancos(174)},
        };
        break;
    case FormaTrailer::N: {
        // IPVA lots sum their discounts here, GPS lots their amounts again.
        const Valor outras([&f = f, &somas = somas] {
            const QString m = Modalidade(f);
            // Other entities holds the deductions for IPVA (25), the amounts again for GPS (17)
            // and zero for the rest. A GPS lot of 120.00 writes 12000 at 24-37, 38-51 and 66-79.
            return CentavosTexto(m == u"25" ? somas.deducoes : m == u"17" ? somas.valores : 0, 14);
        });
        r = r + Registro{
            {24, 37, "somatoria_valor_principal", Num2, Soma(14, somas.valores)},
            {38, 51, "somatoria_outras_entidades", Num2, outras},
            {52, 65, "somatoria_acrescimos", Num2, Soma(14, somas.acrescimos)},
            {66, 79, "somatoria_valor_arrecadado", Num2, Soma(14, somas.valores)},
            {80, 230, "brancos_2", Alfa, Brancos(151)},
        };
        break;
    }
    }
    // Every form closes with blank occurrences at 231-240.
    return r + Registro{{231, 240, "ocorrencias", Alfa, Brancos(10)}};
}

Registro TrailerArquivo(const Fontes& f)
{
    // The lot count comes from the lot row's qtde_lotes, the record count from f.registrosArquivo,
    // both in six digits.
    return {
        {1, 3, "codigo_banco", Num, Fixo("341")},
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
    // The trailer forms here get zero sums. GeradorItau::TrailerLote passes the lot's real ones.
    static const SomasLote zero;
    // The reader, ComplementoJ52 and ItemDaLinha look fields up by these names, so renaming a
    // record breaks them.
    return {
        {QStringLiteral("header de arquivo"), HeaderArquivo(f)},
        {QStringLiteral("header de lote"), HeaderLote(f)},
        {QStringLiteral("segmento A"), SegmentoA(f)},
        {QStringLiteral("segmento B"), SegmentoB(f)},
        {QStringLiteral("segmento B (tributo)"), SegmentoBTributo(f)},
        {QStringLiteral("segmento J"), SegmentoJ(f)},
        {QStringLiteral("segmento J-52"), SegmentoJ52(f)},
        {QStringLiteral("segmento J-52 (PIX)"), SegmentoJ52Pix(f)},
        {QStringLiteral("segmento O"), SegmentoO(f)},
        {QStringLiteral("segmento N (GPS)"), SegmentoN(f, QStringLiteral("17"))},
        {QStringLiteral("segmento N (DARF)"), SegmentoN(f, QStringLiteral("16"))},
        {QStringLiteral("segmento N (DARF Simples)"), SegmentoN(f, QStringLiteral("18"))},
        {QStringLiteral("segmento N (GARE)"), SegmentoN(f, QStringLiteral("22"))},
        {QStringLiteral("segmento N (IPVA/DPVAT)"), SegmentoN(f, QStringLiteral("25"))},
        {QStringLiteral("trailer de lote"), TrailerLote(f, zero, FormaTrailer::AJ)},
        {QStringLiteral("trailer de lote (O)"), TrailerLote(f, zero, FormaTrailer::O)},
        {QStringLiteral("trailer de lote (N)"), TrailerLote(f, zero, FormaTrailer::N)},
        {QStringLiteral("trailer de arquivo"), TrailerArquivo(f)},
    };
}

std::vector<leiautes::DescricaoRegistro> Descricao()
{
    // Built on first call and kept from then on. The empty rows and the fixed instant only let the
    // tables be built.
    static const std::vector<leiautes::DescricaoRegistro> d = [] {
        static const LinhaValores vazia;
        const Fontes f{vazia, vazia, vazia, vazia, QDateTime(QDate(2000, 1, 1), QTime(0, 0))};
        return Descreve(Tabelas(f));
    }();
    return d;
}

bool ComplementoJ52(const QString& linha)
{
    // Positions are looked up by record and field name, so they follow any change to the tables.
    static const leiautes::CampoLido opcional =
        Posicao(Descricao(), QStringLiteral("segmento J-52"), QStringLiteral("registro_opcional"));
    // The barcode's fourth digit is its currency code, "9" in every boleto.
    static const leiautes::CampoLido moeda =
        Parte(Posicao(Descricao(), QStringLiteral("segmento J"), QStringLiteral("codigo_barras")), 4, 1);
    // A J whose bank code begins "52" would pass the first test. Its fourth barcode digit is
    // always "9", while in a J-52 that position holds the payer's inscription.
    return Le(opcional, linha) == u"52" && Le(moeda, linha) != u"9";
}

// --- checks ----------------------------------------------------------------------------

namespace {

// The records the item would be written as, named for the messages.
std::vector<std::pair<QString, Registro>> RegistrosDoItem(const Fontes& f)
{
    const QString m = Modalidade(f);
    // Of the lot header, only what the item gives it: its service type and modality.
    Registro lote;
    // Of the header, only the two fields the item supplies are checked. The account's fields are
    // left to ValidacoesDaConta-style checks, so they are not reported once per item.
    for (const Campo& c : HeaderLote(f))
        if (c.nome == u"tipo_servico" || c.nome == u"forma_lancamento")
            lote.push_back(c);
    std::vector<std::pair<QString, Registro>> r{{QStringLiteral("header de lote"), lote}};
    const auto mais = [&r](const char* nome, Registro registro) { r.emplace_back(QString::fromUtf8(nome), std::move(registro)); };
    // Same records in the same order as EscreveItem, so the checks see what would be written. Keep
    // the two switches in step.
    switch (DetalheDaModalidade(m)) {
    case Detalhe::AB:
        mais("segmento A", SegmentoA(f));
        mais("segmento B", SegmentoB(f));
        break;
    case Detalhe::ABJJ52:
        mais("segmento A", SegmentoA(f));
        mais("segmento B", SegmentoB(f));
        mais("segmento J", SegmentoJ(f));
        mais("segmento J-52", SegmentoJ52Pix(f));
        break;
    case Detalhe::JJ52B:
        mais("segmento J", SegmentoJ(f));
        mais("segmento J-52", SegmentoJ52(f));
        mais("segmento B", SegmentoB(f));
        break;
    case Detalhe::O:
        mais("segmento O", SegmentoO(f));
        break;
    case Detalhe::N:
        mais("segmento N", SegmentoN(f, m));
        mais("segmento B", SegmentoBTributo(f));
        break;
    // Validacoes returns before reaching here for Nenhum.
    case Detalhe::Nenhum:
        break;
    }
    return r;
}

// A barcode the bank can read: 44 digits whose check digit holds.
void ConfereCodigoBarras(const Linha& arq, const QString& item, QStringList& m)
{
    const QString livre = Trim(arq.Texto("campo_livre"));
    const QString banco = Trim(arq.Texto("codigo_banco_fornecedor"));
    const QString digito = Trim(arq.Texto("DIGITO_CODIGO_BARRA"));
    const QString fator = Trim(arq.Texto("fator_vencimento"));
    QStringList faltas;
    // Each part is checked before the barcode is built. A malformed part is reported by name
    // rather than as a wrong check digit.
    if (!SoDigitos(banco) || banco.size() > 3)
        faltas << QStringLiteral("banco do beneficiário \"%1\"").arg(banco);
    if (digito.size() != 1 || !SoDigitos(digito))
        faltas << QStringLiteral("dígito \"%1\"").arg(digito);
    // A numeric factor over 9999 always folds to four digits, so it passes.
    if (!SoDigitos(fator) || FatorVencimento(fator).size() != 4)
        faltas << QStringLiteral("fator de vencimento \"%1\"").arg(fator);
    if (livre.size() != 25 || !SoDigitos(livre))
        faltas << QStringLiteral("campo livre \"%1\" (25 dígitos)").arg(livre);
    // The amount must fit the barcode's ten digits of cents, up to 99,999,999.99, and must not be
    // negative.
    if (Centavos(arq.Numero("VALOR_DOCUMENTO")) > 9999999999LL || arq.Numero("VALOR_DOCUMENTO") < 0)
        faltas << QStringLiteral("valor do documento");
    if (!faltas.isEmpty()) {
        m << QStringLiteral("Item %1: o código de barras do boleto não está completo: %2!")
                 .arg(item, faltas.join(QStringLiteral(", ")));
        return;
    }
    const QString codigo = CodigoBarras(arq);
    const int calculado = DigitoCodigoBarras(codigo);
    // The typed digit at index 4 is compared with the one DigitoCodigoBarras computes over the
    // built code.
    if (codigo.mid(4, 1) != QString::number(calculado))
        m << QStringLiteral("Item %1: o dígito verificador do código de barras (%2) não confere; o código pede %3. "
                            "Confira a leitura do boleto!")
                 .arg(item, codigo.mid(4, 1))
                 .arg(calculado);
}

}  // namespace

QStringList Validacoes(const Linha& arq, const Linha& par, const Linha& pag, const QDateTime& agora)
{
    QStringList m;
    // Title items must carry a modality and a service type. Items paid by O (13, 19, 28) also need
    // the digitable line.
    const bool titulo = Titulo(arq);
    const QString modalidade = Codigo(arq.Texto("MODALIDADE_PAGAMENTO"));
    const QString item = NomeDoItem(arq);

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
        m << QStringLiteral("Item %1: \"Tipo de Serviço\" não preenchido; o item ficaria fora do arquivo!").arg(item);
    // Without a modality no record can be built, so the remaining checks stop here.
    if (modalidade.isEmpty())
        return m;

    // Counted but not written, the item would leave the trailers counting a line
    // that is not in the file.
    if (DetalheDaModalidade(modalidade) == Detalhe::Nenhum) {
        m << QStringLiteral("Item %1: a modalidade de pagamento %2 não tem segmento no leiaute Itaú SISPAG!")
                 .arg(item, modalidade);
        return m;
    }
    // DOC (03 "C", 07 "D") ended in February 2024.
    if (Em(modalidade, {"03", "07"}))
        m << QStringLiteral("Item %1: o DOC (modalidade de pagamento %2) foi extinto. Use TED (modalidade 41 ou 43)!")
                 .arg(item, modalidade);

    // The key must be one ChavePixDict accepts, because its result is what SegmentoB writes.
    if (modalidade == u"45") {
        const QString chave = Trim(arq.Texto("CHAVE_PIX"));
        if (chave.isEmpty())
            m << QStringLiteral("Item %1: PIX por chave (modalidade 45) sem a chave PIX!").arg(item);
        else if (!pix::ChavePixDict(chave))
            m << QStringLiteral("Item %1: a chave PIX \"%2\" não é um CPF ou CNPJ válido, um telefone "
                                "(+55 e o número), um e-mail nem uma chave aleatória!")
                     .arg(item, chave);
    }
    // A QR payload is CRC-checked only when it starts with "000201". The key is optional in this
    // lot, but a key that is given must be valid.
    if (modalidade == u"47") {
        const QString qr = Trim(arq.Texto("PIX_QRCODE"));
        const QString chave = Trim(arq.Texto("CHAVE_PIX"));
        if (qr.isEmpty())
            m << QStringLiteral("Item %1: PIX por QR Code (modalidade 47) sem o código do QR Code!").arg(item);
        else if (qr.startsWith(QLatin1String("000201")) && !pix::BrCodeValido(qr))
            // A whole copy-and-paste code carries its CRC: a cut or altered one
            // would be refused by the bank.
            m << QStringLiteral("Item %1: o código do QR Code PIX está incompleto ou alterado (o CRC não confere). "
                                "Copie-o de novo do documento!")
                     .arg(item);
        if (!chave.isEmpty() && !pix::ChavePixDict(chave))
            m << QStringLiteral("Item %1: a chave PIX \"%2\" não é um CPF ou CNPJ válido, um telefone "
                                "(+55 e o número), um e-mail nem uma chave aleatória!")
                     .arg(item, chave);
    }
    if (Em(modalidade, {"30", "31"}))
        ConfereCodigoBarras(arq, item, m);
    // The DARF Simples percentage divides by this revenue. Zero or less is refused here, before
    // PercentualSimples would throw while writing.
    if (modalidade == u"18" && Centavos(arq.Numero("valor_receita_bruta_acumulada")) <= 0)
        m << QStringLiteral("Item %1: DARF Simples sem receita bruta acumulada: o percentual não pode ser calculado!")
                 .arg(item);

    // Every field of the item's records as it would be written: a value wider
    // than its field would shift the line, and the bank reads positions.
    LinhaValores lote;
    // The lot values come from the item itself: lot 1, its modality and service type, and sequence
    // 1. That is enough for every field's width to be computed.
    lote.Define(QStringLiteral("numero_lote"), 1);
    lote.Define(QStringLiteral("modalidade_pagamento"), modalidade);
    lote.Define(QStringLiteral("finalidade_doc"), arq.Texto("FINALIDADE_DOC"));
    Fontes f{par, pag, lote, arq, agora};
    f.sequenciaLote = 1;
    // Each field wider than its positions becomes a message prefixed with the item's name.
    ConfereLarguras(RegistrosDoItem(f), QStringLiteral("Item ") + item, m);
    return m;
}

}  // namespace itau

// --- the generator -------------------------------------------------------------------------

void GeradorItau::Valida(Contexto& ctx)
{
    const layout::LinhaQuery arq(ctx.form.Q_Arquivo), par(ctx.form.Q_Parametro), pag(ctx.form.Q_Pagamento);
    // The checks use the current time for the discount and due-date comparisons. Each message is
    // logged on the context.
    for (const QString& mensagem : itau::Validacoes(arq, par, pag, Clock::Now()))
        ctx.Log(mensagem);
}

QString GeradorItau::ItemDaLinha(const QString& linha) const
{
    // Only detail records (type "3" at position 8) can name an item.
    if (Copy(linha, 8, 1) != QLatin1String("3"))
        return {};
    const QString letra = Copy(linha, 14, 1);
    // B segments and J-52 complements carry no item number, so they yield an empty text.
    if (!Em(letra, {"A", "J", "O", "N"}) || (letra == u"J" && itau::ComplementoJ52(linha)))
        return {};
    // The N forms keep the item number at the same positions; GPS gives them.
    const QString registro = letra == u"N" ? QStringLiteral("segmento N (GPS)") : QStringLiteral("segmento ") + letra;
    return layout::Le(layout::Posicao(itau::Descricao(), registro, QStringLiteral("seu_numero")), linha);
}

void GeradorItau::Escreve(Contexto& ctx)
{
    // Keeps the host's generator for EscreveItem's running total, and empties the sums before the
    // family writes the lots.
    gerador_ = &ctx.gerador;
    somas_ = {};
    Gerador240::Escreve(ctx);
}

layout::Registro GeradorItau::HeaderLote(const itau::Fontes& f) const
{
    // Each lot header resets the sums, so each trailer totals only its own lot.
    somas_ = {};
    return itau::HeaderLote(f);
}

layout::Registro GeradorItau::TrailerLote(const itau::Fontes& f) const
{
    // The trailer form follows the lot's modality: O and N lots have their own forms.
    return itau::TrailerLote(f, somas_, itau::FormaDoTrailer(f.lote.Texto(QStringLiteral("modalidade_pagamento"))));
}

void GeradorItau::EscreveItem(const itau::Fontes& f, Segmentos& segmentos) const
{
    using itau::Detalhe;
    // The modality comes from the lot. Lots are grouped by service type and modality, so all items
    // of a lot take the same branch.
    const QString modalidade = Codigo(f.lote.Texto(QStringLiteral("MODALIDADE_PAGAMENTO")));
    switch (itau::DetalheDaModalidade(modalidade)) {
    case Detalhe::AB:
        segmentos.Grava(itau::SegmentoA(f));
        segmentos.Grava(itau::SegmentoB(f));
        break;
    case Detalhe::ABJJ52:
        segmentos.Grava(itau::SegmentoA(f));
        segmentos.Grava(itau::SegmentoB(f));
        segmentos.Grava(itau::SegmentoJ(f));
        segmentos.Grava(itau::SegmentoJ52Pix(f));
        break;
    case Detalhe::JJ52B:
        segmentos.Grava(itau::SegmentoJ(f));
        segmentos.Grava(itau::SegmentoJ52(f));
        segmentos.Grava(itau::SegmentoB(f));
        break;
    case Detalhe::O:
        segmentos.Grava(itau::SegmentoO(f));
        break;
    case Detalhe::N:
        segmentos.Grava(itau::SegmentoN(f, modalidade));
        segmentos.Grava(itau::SegmentoBTributo(f));
        break;
    case Detalhe::Nenhum:
        // Refused by the validation pass; never count a line that is not written.
        throw Error(QStringLiteral("Item %1: a modalidade de pagamento %2 não tem segmento no leiaute Itaú SISPAG!")
                        .arg(itau::NumeroDoItem(f.arq), modalidade));
    }

    // The sums grow only after every segment of the item was written, so a throw above leaves them
    // unchanged.
    const itau::Ajustes a = itau::CalculaAjustes(f.arq, f.pag, f.agora.date());
    // Every item adds ValorDoItem in cents, the amount its A, J, O or N carries.
    somas_.valores += Centavos(itau::ValorDoItem(f));
    // Additions count only in N lots and deductions only in IPVA (25) lots, which is what the N
    // trailer reads.
    if (itau::DetalheDaModalidade(modalidade) == Detalhe::N)
        somas_.acrescimos += Centavos(a.acrescimos);
    if (modalidade == u"25")
        somas_.deducoes += Centavos(a.deducoes);
    // The host's total adds the gross amount, not the adjusted one. gerador_ stays null until
    // Escreve has run.
    if (gerador_)
        gerador_->ValorTotalGerado += f.arq.Numero(QStringLiteral("VALOR_BRUTO"));
}

}  // namespace kovra::remessa
