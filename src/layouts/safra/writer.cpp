// U_GeraPagamentoEletronicoSafra: Banco Safra's payment file (400 positions).
#include "layouts/safra/writer.h"
#include "layouts/safra/module.h"

#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/campos_comuns.h"
#include "layouts/pagfor/writer.h"

namespace kovra::remessa {

namespace safra {

using namespace layout;

namespace {

// Fragmento tests against this text by substring, so every piece of it counts: "TE", "CC", "D" and
// even "C," are found in it although none is a whole modality.
const QString kContaCredito = QStringLiteral("CC, DOC, TED");
const QString kCheque = QStringLiteral("CHQ");

// Trimmed and upper-cased, so " ted " and "TED" give the same group and pass the same checks; a
// blank modality gives an empty string.
QString Modalidade(const Linha& arq)
{
    return Trim(arq.Texto("MODALIDADE_PAGAMENTO")).toUpper();
}

// True only for kind "D" after trimming; CalculaValores uses it to pick out titles with no
// document amount.
bool Titulo(const Linha& arq)
{
    return Trim(arq.Texto("tipo")) == u"D";
}

// Oracle keeps no empty texts: an empty value is a Null.
bool Nulo(const Linha& l, const QString& campo)
{
    // Checks both the null flag and the text, so a row read back as an empty string counts as
    // absent just like a true Null.
    return l.Nulo(campo) || l.Texto(campo).isEmpty();
}

// The payee is the supplier unless the title names a favoured party.
bool PagaOFornecedor(const Linha& arq)
{
    // When this is true, Comum takes tipo_pessoa and cpf_fornecedor and Final takes
    // razao_social_fornecedor; otherwise the favorecido variants of all three.
    return Nulo(arq, "RAZAO_SOCIAL_FAVORECIDO");
}

// The item as the messages and the final check name it: "D101".
QString NomeItem(const Linha& arq)
{
    // Unpadded, unlike uso_empresa: kind "D" and key " 101 " give "D101", the same form
    // ItemDaLinha gets back by stripping the 24-digit zero padding.
    return Trim(arq.Texto("tipo")) + Trim(arq.Texto("sequencial_item_pagamento"));
}

// A modality that is only a piece of one of the bank's ("D", "CH", "TE"):
// written as it stands, the bank would read a modality it does not have.
bool Fragmento(const QString& modalidade)
{
    // The four names that stand on their own; "COB", "CAB" and any other code outside both
    // constant texts are not tested here.
    const bool inteira = Em(modalidade, {"CC", "DOC", "TED", "CHQ"});
    // "TE" is not whole and lies inside "CC, DOC, TED", so it is a fragment; "CH" lies inside
    // "CHQ"; "COB" lies in neither, so it is not a fragment and later falls into the boleto group.
    return !inteira && (kContaCredito.contains(modalidade) || kCheque.contains(modalidade));
}

bool ModalidadeValida(const QString& modalidade)
{
    // The three-character limit is the width of positions 140-142: "TEDX" fails on length alone,
    // while an empty modality is handled earlier by Validacoes returning no messages.
    return !modalidade.isEmpty() && modalidade.size() <= 3 && !Fragmento(modalidade);
}

// The row without its modality, for PagFor's amounts: its rule for its own
// boleto modality ("31") is not Safra's.
class SemModalidade final : public Linha {
public:
    // Keeps only a reference, so the wrapped row must outlive this object; CalculaValores builds
    // it as a local for exactly one call.
    explicit SemModalidade(const Linha& l) : l_(l) {}
    // Every accessor treats the modality as absent: null, empty text, zero, invalid date; every
    // other field passes straight through.
    bool Nulo(const QString& campo) const override { return modalidade(campo) || l_.Nulo(campo); }
    QString Texto(const QString& campo) const override { return modalidade(campo) ? QString() : l_.Texto(campo); }
    double Numero(const QString& campo) const override { return modalidade(campo) ? 0 : l_.Numero(campo); }
    QDate Data(const QString& campo) const override { return modalidade(campo) ? QDate() : l_.Data(campo); }

private:
    static bool modalidade(const QString& campo)
    {
        // Case-insensitive, so both "MODALIDADE_PAGAMENTO" and "modalidade_pagamento" are hidden
        // from PagFor.
        return campo.compare(QLatin1String("modalidade_pagamento"), Qt::CaseInsensitive) == 0;
    }
    const Linha& l_;
};

// The title number of positions 80-89: the first ten characters without their
// first "-" and first "/".
QString NumeroTitulo(const Linha& arq)
{
    // Copy is 1-based: "12-34/567890" gives "12-34/5678", then "1234/5678", then "12345678"; the
    // shorter result is space-padded by S(10).
    QString n = Copy(arq.Texto("numero_titulo"), 1, 10);
    // Only the first of each separator goes: "1-2-3" becomes "12-3".
    for (QChar separador : {u'-', u'/'}) {
        const qsizetype i = n.indexOf(separador);
        if (i >= 0)
            n.remove(i, 1);
    }
    return n;
}

// The lambda holds a reference to the row and is run only when the field is written, so the row
// must still be alive then; an empty result is what Validacoes reports as an invalid date.
Valor Data6(const Linha& linha, const char* campo)
{
    return Valor([&linha = linha, campo] { return familia_400::DiaMesAno2(linha, QLatin1String(campo)); });
}

// An amount of 13 digits, in cents.
Valor Quantia13(std::function<qint64()> centavos)
{
    // The cents function is called only when the field is written, so CalculaValores runs at write
    // time, not when the record is built.
    return Valor([centavos = std::move(centavos)] { return CentavosTexto(centavos(), 13); });
}

Valor Soma15(const Fontes& f, const char* campo)
{
    // Adds up the named column across the file through Fontes::Soma; the 15 digits fit the trailer
    // total fields, two wider than the 13-digit detail amounts.
    return Valor([&f = f, campo] { return CentavosTexto(f.Soma(QLatin1String(campo)), 15); });
}

// A field the bank writes in its return; blank in every record here.
Campo Branco(int inicio, int fim, const char* nome, Picture picture = Alfa)
{
    // The width is inclusive: Branco(26, 28, ...) fills 3 blanks. The return descriptions pass Num
    // so the reader knows the field's kind.
    return Campo(inicio, fim, nome, picture, Brancos(fim - inicio + 1));
}

// --- the transaction record --------------------------------------------------------

// Positions 1-142, every group.
Registro Comum(const Fontes& f, Grupo g)
{
    // Both rows are read through references held by lambdas, so f must live until the record is
    // written.
    const Linha& arq = f.arq;
    const Linha& par = f.par;
    const bool fornecedor = PagaOFornecedor(arq);
    // The person type comes from the same party whose CPF/CNPJ and name are written, chosen by
    // PagaOFornecedor.
    const bool pessoaFisica = Trim(arq.Texto(fornecedor ? "tipo_pessoa" : "tipo_pessoa_favorecido")) == u"F";
    const auto bruto = [&arq = arq] { return Centavos(arq.Numero("VALOR_BRUTO")); };
    // A boleto is worth what it is paid less the addition plus the discount.
    const auto titulo = [&f = f, g, bruto] {
        // Only boletos are adjusted; account credits and cheques write the gross amount as it
        // stands.
        if (g != Grupo::Boleto)
            return bruto();
        const Valores v = CalculaValores(f.arq, f.pag, f.agora.date());
        // Gross 105.00 with 5.00 addition and 0.00 discount: 10500 - 500 + 0 = 10000 cents written
        // as valor_titulo.
        return bruto() - v.acrescimos + v.descontos;
    };
    return {
        {1, 1, "tipo_registro", Num, Fixo("1")},
        {2, 3, "tipo_inscricao_empresa", Num, De(par, "TIPO_INSCRICAO_EMPRESA") | Aparado | Z(2)},
        // The company's CNPJ by its digits: the account may keep it with separators.
        {4, 17, "cnpj_empresa", Num, De(par, "CNPJ_EMPRESA") | Digitos | Z(14)},
        {18, 25, "codigo_empresa", Num, De(par, "identificacao_empresa") | Aparado | Z(8)},
        Branco(26, 28, "brancos_26"),
        {29, 35, "agencia_empresa", Num, De(par, "CODIGO_AGENCIA") | Aparado | Z(7)},
        Branco(36, 37, "brancos_36"),
        // The own reference the return is matched by: kind and item key.
        {38, 62, "uso_empresa", Alfa, Valor([&arq = arq] {
             // One kind letter plus the key zero-padded to 24 gives the 25 positions 38-62: "D" +
             // "0…0101"; the return splits them into tipo_item (38) and numero_item (39-62).
             return Trim(arq.Texto("tipo")) + PreencheZerosEsquerda(Trim(arq.Texto("sequencial_item_pagamento")), 24);
         }) | S(25)},
        {63, 76, "cnpj_cpf_favorecido", Num,
         De(arq, fornecedor ? "cpf_fornecedor" : "cpf_favorecido") | Digitos | Z(14)},
        {77, 79, "tipo_documento", Alfa, De(arq, "TIPO_DOCUMENTO") | Maiusculas | S(3) | SemAcentos},
        {80, 89, "numero_titulo", Alfa, Valor([&arq = arq] { return NumeroTitulo(arq); }) | S(10)},
        {90, 90, "indicador_90", Num, Fixo("1")},
        Branco(91, 106, "brancos_91"),
        {107, 107, "tipo_pessoa_favorecido", Alfa,
         g == Grupo::Conta ? Fixo(pessoaFisica ? "1" : "2") : Brancos(1)},
        {108, 108, "tipo_movimento", Alfa, Fixo("C")},
        {109, 110, "forma_pagamento", Num, De(arq, "INDICATIVO_FORMA_PAGAMENTO") | Aparado | Z(2)},
        {111, 120, "numero_titulo_pagar", Num, De(arq, "sequencial_titulo_pagar") | Aparado | Z(10)},
        {121, 126, "data_vencimento", Num, Data6(arq, "data_vencimento_sem_formato")},
        {127, 139, "valor_titulo", Num2, Quantia13(titulo)},
        {140, 142, "modalidade_pagamento", Alfa, Fixo(Modalidade(arq)) | S(3)},
    };
}

// Positions 143-394 of an account credit.
Registro Conta(const Fontes& f)
{
    // Only this group writes the payee's bank, agency, account and ISPB.
    const Linha& arq = f.arq;
    return {
        {143, 145, "banco_favorecido", Num, De(arq, "codigo_banco_fornecedor") | Aparado | Z(3)},
        {146, 152, "agencia_favorecido", Num, De(arq, "codigo_agencia_fornecedor") | Aparado | Z(7)},
        {153, 155, "zeros_153", Num, Zeros(3)},
        {156, 165, "conta_favorecido", Num, De(arq, "conta_corrente") | Aparado | Z(10)},
        Branco(166, 185, "brancos_166"),
        {186, 192, "agencia_pagadora", Num, De(f.par, "CODIGO_AGENCIA") | Aparado | Z(7)},
        Branco(193, 208, "nosso_numero"),
        {209, 216, "ispb", Num, De(arq, "CODIGO_ISPB") | Aparado | Z(8)},
        Branco(217, 247, "brancos_217"),
        {248, 263, "zeros_248", Num, Zeros(16)},
    };
}

// A cheque names no account, so the payee's banking fields are zeros and the ISPB is blank.
Registro Cheque()
{
    return {
        {143, 145, "banco_favorecido", Num, Zeros(3)},
        {146, 152, "agencia_favorecido", Num, Zeros(7)},
        {153, 155, "zeros_153", Num, Zeros(3)},
        {156, 165, "conta_favorecido", Num, Zeros(10)},
        Branco(166, 185, "brancos_166"),
        {186, 192, "agencia_pagadora", Num, Zeros(7)},
        Branco(193, 208, "nosso_numero"),
        Branco(209, 216, "ispb"),
        Branco(217, 247, "brancos_217"),
        {248, 263, "zeros_248", Num, Zeros(16)},
    };
}

Registro Boleto(const Fontes& f)
{
    // f is captured by reference and CalculaValores runs only when the discount field is written.
    const Linha& arq = f.arq;
    const auto descontos = [&f = f] { return CalculaValores(f.arq, f.pag, f.agora.date()).descontos; };
    return {
        {143, 145, "banco_favorecido", Num, De(arq, "codigo_banco_fornecedor") | Aparado | Z(3)},
        {146, 152, "agencia_favorecido", Num, Zeros(7)},
        {153, 155, "zeros_153", Num, Zeros(3)},
        {156, 165, "conta_favorecido", Num, Zeros(10)},
        Branco(166, 185, "brancos_166"),
        {186, 192, "agencia_pagadora", Num, De(f.par, "CODIGO_AGENCIA") | Aparado | Z(7)},
        // The our-number from its 16th character on.
        {193, 208, "nosso_numero", Num, Valor([&arq = arq] { return Copy(arq.Texto("nosso_numero"), 16, 100000); }) | Z(16)},
        Branco(209, 216, "ispb"),
        Branco(217, 247, "brancos_217"),
        {248, 250, "banco_boleto", Num, De(arq, "codigo_banco_fornecedor") | Aparado | Z(3)},
        {251, 263, "valor_desconto", Num2, Quantia13(descontos)},
    };
}

// Positions 264-400: the same fields in every group, some of them zero or blank.
Registro Final(const Fontes& f, Grupo g)
{
    // The boleto branch splits 294-347 into blanks, barcode and addition; the other branch blanks
    // the same span whole, so the positions after 360 line up in every group.
    const Linha& arq = f.arq;
    const bool fornecedor = PagaOFornecedor(arq);
    const bool boleto = g == Grupo::Boleto;
    // Evaluated only when the boleto addition field is written.
    const auto acrescimos = [&f = f] { return CalculaValores(f.arq, f.pag, f.agora.date()).acrescimos; };
    Registro r{
        {264, 293, "nome_favorecido", Alfa,
         Nome(arq, fornecedor ? "razao_social_fornecedor" : "razao_social_favorecido", 30)},
    };
    // Only boletos carry a barcode and an addition amount; the other groups write zeros in
    // 348-360.
    if (boleto) {
        r.push_back(Branco(294, 303, "brancos_294"));
        r.push_back({304, 347, "codigo_barras", Num, De(arq, "CODIGO_BARRA_BOLETO") | Aparado | Z(44)});
        r.push_back({348, 360, "valor_acrescimo", Num2, Quantia13(acrescimos)});
    } else {
        r.push_back(Branco(294, 347, "brancos_294"));
        r.push_back({348, 360, "valor_acrescimo", Num2, Zeros(13)});
    }
    // valor_pagamento is the plain gross amount, so for a boleto valor_titulo equals
    // valor_pagamento less addition plus discount.
    return r + Registro{
                   {361, 366, "data_pagamento", Num, Data6(arq, "data_pagamento_sem_formato")},
                   {367, 379, "valor_pagamento", Num2,
                    Quantia13([&arq = arq] { return Centavos(arq.Numero("VALOR_BRUTO")); })},
                   {380, 383, "moeda", Alfa, Fixo("R$") | S(4)},
                   Branco(384, 391, "brancos_384"),
                   {392, 392, "digito_agencia_favorecido", Alfa,
                    g == Grupo::Conta ? De(arq, "DIGITO_AGENCIA_FORNECEDOR") | Primeiros(1) | S(1) : Brancos(1)},
                   Branco(393, 394, "brancos_393"),
                   {395, 400, "numero_sequencial", Num, Contador(6, f.sequencia)},
               };
}

// --- the return records ---------------------------------------------------------------

// Positions 1-126 of every return record: the remittance's own reference, the
// payee and the bank's kind letter and occurrence.
Registro RetornoComum()
{
    // Blank fields that only describe positions for reading a return; nothing writes them in a
    // remittance.
    return {
        Branco(1, 1, "tipo_registro", Num),
        Branco(2, 37, "dados_empresa"),
        Branco(38, 38, "tipo_item"),
        Branco(39, 62, "numero_item", Num),
        Branco(63, 76, "cnpj_cpf_favorecido", Num),
        Branco(77, 79, "tipo_documento"),
        Branco(80, 89, "numero_titulo"),
        Branco(90, 107, "reservado_90"),
        Branco(108, 108, "tipo_movimento"),
        Branco(109, 110, "ocorrencia"),
        Branco(111, 126, "reservado_111"),
    };
}

}  // namespace

// --- rules -------------------------------------------------------------------------------

Grupo GrupoDe(const QString& modalidade)
{
    // Anything not CC, DOC, TED or CHQ, blank included, falls into the boleto group; Descricao
    // relies on "COB" landing there.
    const QString m = Trim(modalidade).toUpper();
    if (Em(m, {"CC", "DOC", "TED"}))
        return Grupo::Conta;
    if (m == u"CHQ")
        return Grupo::Cheque;
    return Grupo::Boleto;
}

// The amounts are taken from PagFor's rule on the row with its modality hidden, then converted to
// cents.
Valores CalculaValores(const Linha& arq, const Linha& pag, const QDate& hoje)
{
    const SemModalidade semModalidade(arq);
    const pagfor::Valores v = pagfor::CalculaValores(semModalidade, pag, hoje);
    // A "D" title of modality COB or CAB whose valor_documento is zero gets the default Valores;
    // the PagFor amounts already computed above are dropped.
    if (Titulo(arq) && Em(Modalidade(arq), {"COB", "CAB"}) && arq.Numero("valor_documento") == 0)
        return {};
    return {Centavos(v.Descontos()), Centavos(v.Acrescimos())};
}

// Returns messages rather than throwing, so one item can report several problems.
QStringList Validacoes(const Fontes& f)
{
    const Linha& arq = f.arq;
    const QString item = QStringLiteral("Item ") + NomeItem(arq);
    const QString modalidade = Modalidade(arq);
    QStringList m;
    // A blank modality is the shared check's.
    if (modalidade.isEmpty())
        return m;
    // An unknown modality stops here: the group and the width check below depend on a valid
    // modality.
    if (!ModalidadeValida(modalidade)) {
        m << QStringLiteral("%1: a modalidade de pagamento \"%2\" não é uma modalidade do leiaute Safra "
                            "(CC, TED, CHQ, COB, CAB...). Corrija a modalidade do título!")
                 .arg(item, modalidade);
        return m;
    }
    // The DOC ended in February 2024.
    if (modalidade == u"DOC")
        m << QStringLiteral("%1: o DOC (modalidade de pagamento DOC) foi extinto. Use TED (modalidade TED)!").arg(item);

    // DOC still reaches the account group, so its banking fields are checked along with the DOC
    // warning.
    const Grupo g = GrupoDe(modalidade);
    if (g == Grupo::Conta &&
        (Vazio(arq, "codigo_banco_fornecedor") || Vazio(arq, "codigo_agencia_fornecedor") || Vazio(arq, "conta_corrente")))
        m << QStringLiteral("%1: informe o banco, a agência e a conta corrente do favorecido para a modalidade %2!")
                 .arg(item, modalidade);
    if (g == Grupo::Boleto) {
        const QString barras = Trim(arq.Texto("CODIGO_BARRA_BOLETO"));
        // The barcode must be exactly 44 characters, all digits, after trimming; the check digit
        // is tested only when it is.
        if (barras.size() != 44 || !SoDigitos(barras))
            m << QStringLiteral("%1: o código de barras \"%2\" deve ter 44 dígitos. Confira a leitura do boleto!")
                     .arg(item, barras);
        else if (barras.mid(4, 1) != QString::number(DigitoCodigoBarras(barras)))
            m << QStringLiteral("%1: o dígito verificador do código de barras (%2) não confere; o código pede %3. "
                                "Confira a leitura do boleto!")
                     .arg(item, barras.mid(4, 1))
                     .arg(DigitoCodigoBarras(barras));
    }
    // DiaMesAno2 yields an empty string for a missing or invalid date, the same function the
    // written fields use.
    if (familia_400::DiaMesAno2(arq, QStringLiteral("data_vencimento_sem_formato")).isEmpty())
        m << QStringLiteral("%1: data de vencimento inválida ou não preenchida!").arg(item);
    if (familia_400::DiaMesAno2(arq, QStringLiteral("data_pagamento_sem_formato")).isEmpty())
        m << QStringLiteral("%1: data de pagamento inválida ou não preenchida!").arg(item);

    // Every field as it would be written: a value wider than its field would
    // shift the line, and the bank reads positions.
    ConfereLarguras({{NomeTransacao(g), Transacao(f)}}, item, m);
    return m;
}

// The header depends only on the account and the payment, not on any item.
QStringList ValidacoesDaConta(const Fontes& f)
{
    QStringList m;
    // Labelled "Conta pagadora" because the header's values all come from the paying account and
    // payment.
    ConfereLarguras({{QStringLiteral("header"), Header(f)}}, QStringLiteral("Conta pagadora"), m);
    return m;
}

// --- records -----------------------------------------------------------------------------

Registro Header(const Fontes& f)
{
    // Position 2 = "1" is what the simulator requires to answer, and "11" at 10-11 is what
    // Reconhece looks for.
    const Linha& par = f.par;
    return {
        {1, 1, "tipo_registro", Num, Fixo("0")},
        {2, 2, "tipo_arquivo", Num, Fixo("1")},
        {3, 9, "literal_arquivo", Alfa, Fixo("REMESSA")},
        {10, 11, "codigo_servico", Num, Fixo("11")},
        {12, 26, "literal_servico", Alfa, Fixo("PAGTOS FORNECED")},
        {27, 34, "codigo_empresa", Num, De(par, "identificacao_empresa") | Aparado | Z(8)},
        {35, 35, "indicador_35", Alfa, Fixo("S")},
        Branco(36, 37, "brancos_36"),
        {38, 44, "agencia_empresa", Num, De(par, "codigo_agencia") | Aparado | Z(7)},
        Branco(45, 46, "brancos_45"),
        {47, 76, "nome_empresa", Alfa, Nome(par, "razao_social_empresa", 30)},
        {77, 79, "codigo_banco", Num, De(par, "codigo_banco") | Aparado | Z(3)},
        {80, 94, "nome_banco", Alfa, Nome(par, "BANCO", 15)},
        {95, 100, "data_gravacao", Num, Valor([&f = f] { return f.agora.date().toString(QStringLiteral("ddMMyy")); })},
        Branco(101, 101, "brancos_101"),
        Branco(102, 103, "brancos_102"),
        Branco(104, 387, "brancos_104"),
        {388, 388, "indicador_388", Alfa, Fixo("S")},
        {389, 394, "numero_remessa", Num, De(f.pag, "numero_pagamento") | Aparado | Z(6)},
        {395, 400, "numero_sequencial", Num, Fixo("000001")},
    };
}

Registro Transacao(const Fontes& f)
{
    // Comum fills 1-142, the group's own part 143-263 and Final 264-400, so each group writes the
    // full 400 positions.
    const Grupo g = GrupoDe(Modalidade(f.arq));
    Registro meio;
    switch (g) {
    case Grupo::Conta:
        meio = Conta(f);
        break;
    case Grupo::Cheque:
        meio = Cheque();
        break;
    case Grupo::Boleto:
        meio = Boleto(f);
        break;
    }
    return Comum(f, g) + meio + Final(f, g);
}

// valor_titulo sits at 127-139 in 13 digits, its total at 125-139 in 15: the same last column with
// two extra leading digits.
Registro Trailer(const Fontes& f)
{
    // Each total lies under the column it adds up.
    return {
        {1, 1, "tipo_registro", Num, Fixo("9")},
        Branco(2, 124, "brancos_2"),
        {125, 139, "total_valor_titulo", Num2, Soma15(f, "valor_titulo")},
        Branco(140, 248, "brancos_140"),
        {249, 263, "total_desconto", Num2, Soma15(f, "valor_desconto")},
        Branco(264, 345, "brancos_264"),
        {346, 360, "total_acrescimo", Num2, Soma15(f, "valor_acrescimo")},
        Branco(361, 364, "brancos_361"),
        {365, 379, "total_pagamento", Num2, Soma15(f, "valor_pagamento")},
        Branco(380, 394, "brancos_380"),
        {395, 400, "numero_sequencial", Num, Contador(6, f.sequencia)},
    };
}

QStringList CamposSomados()
{
    // These names match the four columns Trailer sums through Soma15.
    return {QStringLiteral("valor_titulo"), QStringLiteral("valor_desconto"), QStringLiteral("valor_acrescimo"),
            QStringLiteral("valor_pagamento")};
}

QString NomeTransacao(Grupo g)
{
    // The strings are the keys the description and the simulator look records up by, e.g.
    // "transação conta" for uso_empresa.
    switch (g) {
    case Grupo::Conta:
        return QStringLiteral("transação conta");
    case Grupo::Cheque:
        return QStringLiteral("transação cheque");
    case Grupo::Boleto:
        break;
    }
    return QStringLiteral("transação boleto");
}

// "C": the item accepted; the payee's account where the remittance had it.
Registro RetornoC()
{
    // Against "L", this layout keeps the bank at 127-129 and the agency and account at 346-362,
    // with no amount paid.
    return RetornoComum() + Registro{
                                Branco(127, 129, "banco", Num),
                                Branco(130, 146, "reservado_130"),
                                Branco(147, 152, "data_vencimento", Num),
                                Branco(153, 165, "valor_documento", Num2),
                                Branco(166, 168, "ocorrencia_2"),
                                Branco(169, 273, "ocorrencias_adicionais"),
                                Branco(274, 295, "reservado_274"),
                                Branco(296, 325, "nome_favorecido"),
                                Branco(326, 345, "reservado_326"),
                                Branco(346, 352, "agencia", Num),
                                Branco(353, 362, "conta", Num),
                                Branco(363, 394, "reservado_363"),
                                Branco(395, 400, "numero_sequencial", Num),
                            };
}

// "L": the credit made, with its amount and date. The further codes end where
// the amount paid begins.
Registro RetornoL()
{
    // The further codes stop at 217: at three characters per code ("NN "), as the simulator writes
    // them, 49 positions fit 16 codes.
    return RetornoComum() + Registro{
                                Branco(127, 146, "reservado_127"),
                                Branco(147, 152, "data_vencimento", Num),
                                Branco(153, 165, "valor_documento", Num2),
                                Branco(166, 168, "ocorrencia_2"),
                                Branco(169, 217, "ocorrencias_adicionais"),
                                Branco(218, 230, "valor_pagamento", Num2),
                                Branco(231, 246, "reservado_231"),
                                Branco(247, 249, "banco", Num),
                                Branco(250, 256, "agencia", Num),
                                Branco(257, 259, "reservado_257"),
                                Branco(260, 269, "conta", Num),
                                Branco(270, 295, "reservado_270"),
                                Branco(296, 325, "nome_favorecido"),
                                Branco(326, 384, "reservado_326"),
                                Branco(385, 390, "data_pagamento", Num),
                                Branco(391, 394, "reservado_391"),
                                Branco(395, 400, "numero_sequencial", Num),
                            };
}

// "K": a boleto paid, with its amount and date.
Registro RetornoK()
{
    // A boleto return names no payee account; its amount paid and date sit at 358-376.
    return RetornoComum() + Registro{
                                Branco(127, 146, "reservado_127"),
                                Branco(147, 152, "data_vencimento", Num),
                                Branco(153, 165, "reservado_153"),
                                Branco(166, 168, "ocorrencia_2"),
                                Branco(169, 273, "ocorrencias_adicionais"),
                                Branco(274, 295, "reservado_274"),
                                Branco(296, 325, "nome_favorecido"),
                                Branco(326, 357, "reservado_326"),
                                Branco(358, 370, "valor_pagamento", Num2),
                                Branco(371, 376, "data_pagamento", Num),
                                Branco(377, 394, "reservado_377"),
                                Branco(395, 400, "numero_sequencial", Num),
                            };
}

std::vector<leiautes::DescricaoRegistro> Descricao()
{
    // The empty rows and fixed date only give the builders something to read; the description
    // keeps positions and names, not values.
    const LinhaValores vazia;
    const QDateTime quando(QDate(2000, 1, 1), QTime(0, 0));
    const Fontes vazias{{vazia, vazia, vazia, quando}, {}};
    std::vector<leiautes::DescricaoRegistro> r{Descreve(QStringLiteral("header"), Header(vazias))};
    // One transaction per group, chosen by a modality that GrupoDe maps to it.
    for (const char* modalidade : {"CC", "CHQ", "COB"}) {
        const LinhaValores arq(QVariantMap{{QStringLiteral("modalidade_pagamento"), QString::fromLatin1(modalidade)}});
        const Fontes f{{vazia, vazia, arq, quando}, {}};
        r.push_back(Descreve(NomeTransacao(GrupoDe(QString::fromLatin1(modalidade))), Transacao(f)));
    }
    // Order: header, three transactions, trailer, then the three return kinds.
    r.push_back(Descreve(QStringLiteral("trailer"), Trailer(vazias)));
    r.push_back(Descreve(QStringLiteral("retorno C"), RetornoC()));
    r.push_back(Descreve(QStringLiteral("retorno L"), RetornoL()));
    r.push_back(Descreve(QStringLiteral("retorno K"), RetornoK()));
    return r;
}

}  // namespace safra

// --- the generator -------------------------------------------------------------------

void GeradorSafra::Valida(Contexto& ctx)
{
    // Reads the current rows of the three queries and takes the clock once per call.
    const layout::LinhaQuery arq(ctx.form.Q_Arquivo), par(ctx.form.Q_Parametro), pag(ctx.form.Q_Pagamento);
    const safra::Fontes f{{par, pag, arq, Clock::Now()}, {}};
    // The header depends on the account, not the item, so it is checked once per generator and
    // logged with no item.
    if (!contaConferida_) {
        contaConferida_ = true;
        for (const QString& mensagem : safra::ValidacoesDaConta(f))
            GravaLogRemessa(mensagem, QVariant(), QVariant());
    }
    for (const QString& mensagem : safra::Validacoes(f))
        ctx.Log(mensagem);
}

QString GeradorSafra::ItemDaLinha(const QString& linha) const
{
    // Computed once; the own reference has the same position in every group, as Comum writes it
    // for all three.
    static const leiautes::CampoLido uso = layout::Posicao(
        safra::Descricao(), safra::NomeTransacao(safra::Grupo::Conta), QStringLiteral("uso_empresa"));
    // Header ("0") and trailer ("9") lines name no item and give an empty string.
    if (Copy(linha, 1, 1) != QLatin1String("1"))
        return {};
    const QString texto = layout::Le(uso, linha);
    // Leading zeros go but one digit stays: "D" followed by 24 zeros gives "D0"; padded "…0101"
    // gives "D101".
    QString numero = texto.mid(1);
    while (numero.size() > 1 && numero.startsWith(u'0'))
        numero.remove(0, 1);
    return texto.left(1) + numero;
}

double GeradorSafra::ValorDoItem(const layout::Linha& arq) const
{
    // The same gross amount that valor_pagamento writes, before any boleto adjustment.
    return arq.Numero(QStringLiteral("VALOR_BRUTO"));
}

}  // namespace kovra::remessa
