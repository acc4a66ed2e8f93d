// U_GeraPagamentoEletronicoBradesco: Bradesco's PagFor payment file.
#include "layouts/pagfor/writer.h"
#include "layouts/pagfor/module.h"

#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "kovrabank/ui.h"
#include "layouts/campos_comuns.h"

#include <algorithm>
#include <initializer_list>

namespace kovra::remessa {

namespace pagfor {

using namespace layout;

namespace {

// Oracle keeps no empty texts: an empty value is a Null.
bool Nulo(const Linha& l, const QString& campo)
{
    return l.Nulo(campo) || l.Texto(campo).isEmpty();
}

QString Modalidade(const Linha& arq)
{
    return Codigo(arq.Texto("modalidade_pagamento"));
}

bool Titulo(const Linha& arq)
{
    return Trim(arq.Texto("tipo")) == u"D";
}

// The payee's bank compared as a number with 237.
bool PagaNoBradesco(const Linha& arq)
{
    return StrToIntDef(Trim(arq.Texto("codigo_banco_fornecedor")), -1) == 237;
}

// The transaction table's name: its modality, and "Bradesco" where a modality 30
// title of Bradesco's own splits its complementary information otherwise.
QString NomeTransacao(const Linha& arq)
{
    const QString modalidade = Modalidade(arq);
    return QStringLiteral("transação ") + modalidade +
           (modalidade == u"30" && PagaNoBradesco(arq) ? QStringLiteral(" Bradesco") : QString());
}

// Positions 252-261 and the check of title numbers: the first ten characters
// without their first "-" and first "/".
QString NumeroTituloSemSeparadores(const Linha& arq)
{
    QString n = Copy(arq.Texto("numero_titulo"), 1, 10);
    for (QChar separador : {u'-', u'/'}) {
        const qsizetype i = n.indexOf(separador);
        if (i >= 0)
            n.remove(i, 1);
    }
    return n;
}

bool TituloComNumeroNoDocumento(const Linha& arq)
{
    return Titulo(arq) && Modalidade(arq) == u"01" && Em(Codigo(arq.Texto("tipo_documento")), {"01", "03"});
}

Valor EmCentavosExatos(int digitos, std::function<qint64()> centavos)
{
    return Valor([digitos, centavos = std::move(centavos)] { return CentavosTexto(centavos(), digitos); });
}

const Passo kFormataNumero15([](const QString& s) { return FormataNumero15(s); });
const Passo kFormataNumero8([](const QString& s) { return FormataNumero8(s); });

Valores ValoresDe(const Fontes& f)
{
    return CalculaValores(f.arq, f.pag, f.agora.date());
}

// --- pieces of the transaction record ------------------------------------------

// Positions 2-95: the supplier, or the favoured party the title names.
Registro Favorecido(const Fontes& f)
{
    const Linha& arq = f.arq;
    const bool fornecedor = Nulo(arq, "RAZAO_SOCIAL_FAVORECIDO");
    const bool pessoaFisica = Trim(arq.Texto(fornecedor ? "tipo_pessoa" : "tipo_pessoa_favorecido")) == u"F";
    Valor inscricao = pessoaFisica ? De(arq, fornecedor ? "cpf_fornecedor" : "cpf_favorecido")
                                   : De(arq, fornecedor ? "cgc_fornecedor" : "cnpj_favorecido") | kFormataNumero15 |
                                         Z(15);
    Registro r{
        {2, 2, "tipo_inscricao", Num, Fixo(pessoaFisica ? "1" : "2")},
        {3, 17, "cnpj_cpf_fornecedor", Num, inscricao},
        {18, 47, "nome_fornecedor", Alfa,
         Nome(arq, fornecedor ? "razao_social_fornecedor" : "razao_social_favorecido", 30)},
    };
    if (fornecedor) {
        return r + Registro{
                       {48, 87, "endereco_fornecedor", Alfa,
                        De(arq, "endereco_fornecedor") | SemAcentos | Primeiros(40) | Maiusculas | S(40)},
                       {88, 95, "cep_fornecedor", Num,
                        De(arq, "cep_fornecedor") | kFormataNumero8 | Primeiros(8) | Z(8)},
                   };
    }
    return r + Registro{
                   {48, 87, "endereco_fornecedor", Alfa, Brancos(40)},
                   {88, 95, "cep_fornecedor", Num, Fixo("00000000")},
               };
}

// Positions 96-98.
Valor BancoFavorecido(const Linha& arq, const QString& modalidade)
{
    if (Em(modalidade, {"01", "02", "05"}))
        return Fixo("237");
    return De(arq, "codigo_banco_fornecedor") | Z(3);
}

// Positions 99-119: agency 5, agency digit 1, account 13, account digit 2.
Registro Conta(const Linha& arq, const QString& modalidade)
{
    const bool contaCompleta =
        Em(modalidade, {"01", "03", "05", "07", "08"}) || (modalidade == u"31" && PagaNoBradesco(arq));
    if (contaCompleta) {
        return {
            {99, 103, "codigo_agencia", Num, De(arq, "codigo_agencia_fornecedor") | Z(5)},
            {104, 104, "digito_agencia", Alfa, De(arq, "digito_agencia_fornecedor") | S(1)},
            {105, 117, "conta_corrente", Num, De(arq, "conta_corrente") | Z(13)},
            {118, 119, "digito_conta", Alfa,
             Valor([&arq = arq] { return Trim(arq.Texto("digito_conta_corrente")) + QStringLiteral("  "); })
                 | Primeiros(2)},
        };
    }
    if (modalidade == u"02") {
        return {
            {99, 103, "codigo_agencia", Num, De(arq, "codigo_agencia_fornecedor") | Z(5)},
            {104, 104, "digito_agencia", Alfa, De(arq, "digito_agencia_fornecedor") | Z(1)},
            {105, 117, "conta_corrente", Num, Zeros(13)},
            {118, 119, "digito_conta", Alfa, Brancos(2)},
        };
    }
    // 30, and 31 paid at another bank: the barcode says where.
    return {
        {99, 103, "codigo_agencia", Num, Zeros(5)},
        {104, 104, "digito_agencia", Alfa, Brancos(1)},
        {105, 117, "conta_corrente", Num, Zeros(13)},
        {118, 119, "digito_conta", Alfa, Brancos(2)},
    };
}

// Positions 374-413.
Registro InformacaoComplementar(const Linha& arq, const QString& modalidade)
{
    if (modalidade == u"02")
        return {
            {374, 413, "instrucoes", Alfa, De(arq, "Instrucao") | SemAcentos | Primeiros(40) | Maiusculas | S(40)},
        };
    if (Em(modalidade, {"03", "07", "08"})) {
        return {
            {374, 374, "tipo_doc_ted", Alfa, De(arq, "campo_livre") | Primeiros(1) | SemAcentos | Maiusculas | S(1)},
            {375, 380, "numero_doc_ted", Num, Fixo("000000")},
            {381, 382, "finalidade_doc_ted", Num, De(arq, "finalidade_doc") | Z(2)},
            {383, 384, "tipo_conta_doc_ted", Num, De(arq, "tipo_conta_titulo_pagar") | Z(2)},
            {385, 413, "brancos_385", Alfa, Brancos(29)},
        };
    }
    if (modalidade == u"31") {
        // CODIGO_INDICE holds the title's currency.
        return {
            {374, 398, "campo_livre", Alfa, De(arq, "campo_livre") | Primeiros(25) | Maiusculas | S(25)},
            {399, 399, "digito_codigo_barras", Num, De(arq, "DIGITO_CODIGO_BARRA") | Primeiros(1)},
            {400, 400, "codigo_moeda", Num, De(arq, "CODIGO_INDICE") | Primeiros(1)},
            {401, 413, "brancos_401", Alfa, Brancos(13)},
        };
    }
    if (modalidade == u"30" && !PagaNoBradesco(arq)) {
        // A tracked title may lack its barcode's digit and currency: written blank.
        return {
            {374, 398, "campo_livre", Alfa, De(arq, "campo_livre") | SemAcentos | Primeiros(25) | Maiusculas | S(25)},
            {399, 399, "digito_codigo_barras", Alfa, De(arq, "DIGITO_CODIGO_BARRA") | Primeiros(1) | S(1)},
            {400, 400, "codigo_moeda", Alfa, De(arq, "MOEDA") | Primeiros(1) | S(1)},
            {401, 402, "reconhecimento_divida", Alfa, De(arq, "RECONHECIMENTO_DIVIDA") | S(2)},
            {403, 406, "motivo_alegacao", Alfa, De(arq, "CODIGO_MOTIVO_ALEGACAO") | S(4)},
            {407, 413, "brancos_407", Alfa, Brancos(7)},
        };
    }
    // 01, 05, and 30 of a Bradesco title.
    return {{374, 413, "informacoes_complementares", Alfa, Brancos(40)}};
}

}  // namespace

// --- rules -------------------------------------------------------------------------

bool ModalidadeSuportada(const QString& modalidade)
{
    return Em(Codigo(modalidade), {"01", "02", "03", "05", "07", "08", "30", "31"});
}

double Valores::Descontos() const
{
    return abatimento + desconto;
}

double Valores::Acrescimos() const
{
    return despesas + juros;
}

Valores CalculaValores(const Linha& arq, const Linha& pag, const QDate& hoje)
{
    Valores v;
    if (!Titulo(arq))
        return v;

    v.despesas = arq.Numero("DESPESAS") != 0 ? arq.Numero("DESPESAS") : 0;
    if (arq.Numero("DIAS_ATRASO") > 0) {
        if (v.despesas == 0) {
            v.despesas = arq.Numero("MULTA");
            v.juros = arq.Numero("VALOR_MORA");
        } else if (arq.Numero("MULTA") > 0) {
            v.juros = arq.Numero("MULTA");
        } else if (arq.Numero("MORA_DIARIA") > 0) {
            v.juros = arq.Numero("VALOR_MORA");
        }
    }
    v.abatimento = arq.Numero("ABATIMENTO") > 0 ? arq.Numero("ABATIMENTO") : 0;

    // A date that is missing is never on or after the payment date.
    const QDate pagamento = pag.Data("data_pagamento");
    const auto ateOPagamento = [&](const QDate& d) { return d.isValid() && pagamento.isValid() && d >= pagamento; };
    const QDate desconto1 = arq.Data("DATA_DESCONTO1");
    const QDate vencimento = arq.Data("DATA_VENCIMENTO_ORIGINAL");
    const double desconto = arq.Numero("DESCONTO");
    const double fixo =
        Trim(arq.Texto("TIPO_DESCONTO")) == u"P" ? arq.Numero("VALOR_BRUTO") * desconto / 100 : desconto;
    const double descontoDiario = arq.Numero("DESCONTO_DIARIO");
    // Days from today to the due date; none once it has passed (a negative
    // discount would raise the amount the bank is told the title is worth).
    const auto diario = [&] { return descontoDiario * double(std::max<qint64>(0, hoje.daysTo(vencimento))); };

    if (v.abatimento > 0) {
        if (ateOPagamento(desconto1) && desconto > 0)
            v.desconto = fixo;
        else if (ateOPagamento(vencimento) && descontoDiario > 0)
            v.desconto = diario();
    } else {
        if (ateOPagamento(desconto1))
            v.abatimento = fixo;
        if (ateOPagamento(vencimento) && descontoDiario > 0)
            v.desconto = diario();
    }

    if (Modalidade(arq) == u"31" && arq.Numero("valor_documento") == 0) {
        v.despesas = v.juros = v.abatimento = v.desconto = 0;
    }
    return v;
}

QStringList Validacoes(const Linha& arq)
{
    QStringList m;
    const QString modalidade = Modalidade(arq);
    const bool bradesco = PagaNoBradesco(arq);
    const QString kConta =
        QStringLiteral("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");
    const auto algumVazio = [&](std::initializer_list<const char*> campos) {
        for (const char* c : campos)
            if (Vazio(arq, QLatin1String(c)))
                return true;
        return false;
    };

    if (Em(modalidade, {"03", "07", "08", "31"}) && Vazio(arq, "codigo_banco_fornecedor"))
        m << QStringLiteral("Código banco fornecedor incorreto!");
    if (modalidade == u"31" && bradesco &&
        algumVazio({"codigo_agencia_fornecedor", "digito_agencia_fornecedor", "conta_corrente", "digito_conta_corrente"}))
        m << kConta;
    if (modalidade == u"02" && algumVazio({"codigo_agencia_fornecedor", "digito_agencia_fornecedor"}))
        m << QStringLiteral("Verifique a Agencia e dígito da Agência!");
    if (Em(modalidade, {"01", "05"}) &&
        algumVazio({"codigo_agencia_fornecedor", "digito_agencia_fornecedor", "conta_corrente", "digito_conta_corrente"}))
        m << kConta;
    if (Em(modalidade, {"03", "07", "08"}) &&
        algumVazio({"codigo_agencia_fornecedor", "conta_corrente", "digito_conta_corrente"}))
        m << QStringLiteral("Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!");
    if (modalidade == u"31" && bradesco && Vazio(arq, "carteira"))
        m << QStringLiteral("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!");
    if (modalidade == u"31" && bradesco && Vazio(arq, "nosso_numero"))
        m << QStringLiteral("O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!");
    if (TituloComNumeroNoDocumento(arq)) {
        bool ok = false;
        StrToIntDef(NumeroTituloSemSeparadores(arq), 0, &ok);
        if (!ok)
            m << QStringLiteral(
                "Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!");
    }
    if (modalidade == u"31") {
        // Here the bank is compared as text: "0237" is another bank.
        const QString chave = Trim(arq.Texto(Trim(arq.Texto("codigo_banco_fornecedor")) == u"237" ? "nosso_numero"
                                                                                                   : "campo_livre"));
        if (chave.size() <= 4 || Vazio(arq, "DIGITO_CODIGO_BARRA") || Vazio(arq, "CODIGO_INDICE"))
            m << QStringLiteral(
                "A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!");
        if (Vazio(arq, "fator_vencimento"))
            m << QStringLiteral(
                "O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!");
    }

    // A modality outside the eight would be written without its bank code and
    // complementary information: a short line the bank cannot read.
    if (!modalidade.isEmpty() && !ModalidadeSuportada(modalidade))
        m << QStringLiteral("Modalidade de pagamento ") + modalidade +
                 QStringLiteral(" não é suportada pelo leiaute PagFor do Bradesco!");
    // The DOC ended in February 2024: Bradesco rejects every DOC it is sent.
    if (modalidade == u"03")
        m << QStringLiteral("O DOC (modalidade de pagamento 03) foi extinto. Use TED (modalidade 07 ou 08)!");
    return m;
}

// --- records -----------------------------------------------------------------------

Registro Header(const Fontes& f)
{
    const Linha& par = f.par;
    return {
        {1, 1, "tipo_registro", Num, Fixo("0")},
        {2, 9, "codigo_comunicacao", Num, De(par, "identificacao_empresa") | Z(8)},
        {10, 10, "tipo_inscricao", Num, Fixo("2")},
        {11, 25, "cnpj_cpf_base", Num, De(par, "cnpj_empresa") | kFormataNumero15 | Z(15)},
        {26, 65, "nome_empresa", Alfa, Nome(par, "razao_social_empresa", 40)},
        {66, 67, "tipo_servico", Num, Fixo("20")},
        {68, 68, "codigo_origem", Num, Fixo("1")},
        {69, 73, "numero_remessa", Num, De(f.pag, "numero_pagamento") | Z(5)},
        {74, 78, "numero_retorno", Num, Fixo("00000")},
        {79, 86, "data_gravacao", Num,
         Valor([&f = f] { return f.agora.date().toString(QStringLiteral("yyyyMMdd")); })},
        {87, 92, "hora_gravacao", Num, Valor([&f = f] { return f.agora.time().toString(QStringLiteral("HHmmss")); })},
        {93, 97, "densidade_gravacao", Alfa, Brancos(5)},
        {98, 100, "unidade_densidade", Alfa, Brancos(3)},
        {101, 105, "modulo_micro", Alfa, Brancos(5)},
        {106, 106, "tipo_processamento", Num, Fixo("0")},
        {107, 180, "reservado_empresa", Alfa, Brancos(74)},
        {181, 260, "reservado_banco", Alfa, Brancos(80)},
        {261, 494, "brancos_261", Alfa, Brancos(234)},
        {495, 500, "numero_sequencial", Num, Fixo("000001")},
    };
}

Registro Transacao(const Fontes& f)
{
    const Linha& arq = f.arq;
    const QString modalidade = Modalidade(arq);
    if (!ModalidadeSuportada(modalidade))  // the validation pass blocks it first
        throw Error(QStringLiteral("Modalidade de pagamento ") + modalidade +
                    QStringLiteral(" não é suportada pelo leiaute PagFor do Bradesco!"));
    const bool boletoBradesco = modalidade == u"31" && PagaNoBradesco(arq);
    const bool titulo = Titulo(arq);

    const auto centavos = [&arq = arq](const char* campo) {
        return [&arq = arq, campo] { return Centavos(arq.Numero(QLatin1String(campo))); };
    };
    const auto descontos = [&f = f] { return Centavos(ValoresDe(f).Descontos()); };
    const auto acrescimos = [&f = f] { return Centavos(ValoresDe(f).Acrescimos()); };

    Valor documento;
    if (!titulo)
        documento = Zeros(10);
    else if (modalidade == u"31")
        documento = EmCentavosExatos(10, centavos("valor_documento"));
    else
        documento = EmCentavosExatos(10, [=] { return centavos("VALOR_BRUTO")() - acrescimos() + descontos(); });

    Valor tipoDocumento;
    if (!titulo)
        tipoDocumento = Fixo("01");
    else if (modalidade != u"01")
        tipoDocumento = Fixo("04");
    else
        tipoDocumento = De(arq, "tipo_documento") | Z(2);

    return Registro{{1, 1, "tipo_registro", Num, Fixo("1")}}
           + Favorecido(f)
           + Registro{{96, 98, "codigo_banco", Num, BancoFavorecido(arq, modalidade)}}
           + Conta(arq, modalidade)
           + Registro{
               // The own number the return is matched by: the item's kind and key,
               // or the tracking code of a tracked title.
               {120, 135, "numero_pagamento", Alfa,
                (modalidade == u"30"
                     ? De(arq, "codigo_rastreamento")
                     : Valor([&arq = arq] { return arq.Texto("tipo") + arq.Texto("sequencial_item_pagamento"); }))
                    | Aparado | S(16)},
               {136, 138, "carteira", Num, boletoBradesco ? De(arq, "carteira") | Z(3) : Fixo("000")},
               {139, 150, "nosso_numero", Num, boletoBradesco ? De(arq, "nosso_numero") | Z(12) : Zeros(12)},
               {151, 165, "seu_numero", Alfa, Brancos(15)},
               {166, 173, "data_vencimento", Num, De(arq, "data_vencimento") | Z(8)},
               {174, 181, "data_emissao", Num, De(arq, "data_emissao") | Z(8)},
               {182, 189, "data_limite_desconto", Num, Valor([&arq = arq, descontos] {
                    const bool semData = Nulo(arq, "data_desconto");
                    return PreencheZerosEsquerda(
                        arq.Texto(semData && descontos() > 0 ? "data_vencimento" : "data_desconto"), 8);
                })},
               {190, 190, "zeros_190", Num, Fixo("0")},
               {191, 194, "fator_vencimento", Num,
                modalidade == u"31" ? De(arq, "fator_vencimento") | Z(4) : Fixo("0000")},
               {195, 204, "valor_documento", Num2, documento},
               {205, 219, "valor_pagamento", Num2, EmCentavosExatos(15, centavos("VALOR_BRUTO"))},
               {220, 234, "valor_desconto", Num2,
                EmCentavosExatos(15, [=] { return std::max<qint64>(0, descontos()); })},
               // A title with both reports only the discount.
               {235, 249, "valor_acrescimo", Num2,
                EmCentavosExatos(15, [=] { return descontos() <= 0 ? std::max<qint64>(0, acrescimos()) : 0; })},
               {250, 251, "tipo_documento", Num, tipoDocumento},
               {252, 261, "numero_documento", Num,
                TituloComNumeroNoDocumento(arq)
                    ? Valor([&arq = arq] { return NumeroTituloSemSeparadores(arq); }) | SemAcentos | Z(10)
                    : Zeros(10)},
               {262, 263, "serie_documento", Alfa, Brancos(2)},
               {264, 265, "modalidade_pagamento", Num, De(arq, "modalidade_pagamento") | Aparado | Z(2)},
               {266, 273, "data_efetivacao_pagamento", Num, De(f.pag, "DATA_PAGAMENTO_ARQUIVO") | Z(8)},
               {274, 276, "brancos_274", Alfa, Brancos(3)},
               {277, 278, "situacao_agendamento", Num, Fixo("01")},
               // Five codes of two characters, written by the bank in the return.
               {279, 288, "ocorrencias", Alfa, Brancos(10)},
               {289, 289, "tipo_movimento", Num, Fixo(modalidade == u"30" ? "5" : "0")},
               {290, 291, "codigo_movimento", Num, Fixo("00")},
               // Blank when the item asks for no balance check.
               {292, 295, "horario_consulta_saldo", Alfa, De(arq, "hora_consulta_saldo") | S(4)},
               // Amounts the bank writes in the return; blank in the remittance.
               {296, 310, "saldo_disponivel", Alfa, Brancos(15)},
               {311, 325, "taxa_pre_funding", Alfa, Brancos(15)},
               {326, 331, "brancos_326", Alfa, Brancos(6)},
               {332, 371, "sacador_avalista", Alfa, Brancos(40)},
               {372, 372, "brancos_372", Alfa, Brancos(1)},
               {373, 373, "nivel_informacao_retorno", Alfa, Brancos(1)},
           }
           + InformacaoComplementar(arq, modalidade)
           + Registro{
               {414, 415, "codigo_area_empresa", Num, Fixo("00")},
               // The title number, sent back in the return.
               {416, 450, "uso_empresa", Alfa, De(arq, "numero_titulo") | SemAcentos | Aparado | S(35)},
               {451, 472, "brancos_451", Alfa, Brancos(22)},
               {473, 477, "codigo_lancamento", Num, Fixo(Trim(arq.Texto("origem")) == u"L" ? "00298" : "00000")},
               {478, 478, "brancos_478", Alfa, Brancos(1)},
               {479, 479, "tipo_conta", Num,
                Em(modalidade, {"01", "05"}) ? De(arq, "tipo_conta") | Z(1) : Fixo("0")},
               {480, 486, "conta_complementar", Num, De(f.par, "conta_complementar") | Z(7)},
               {487, 494, "brancos_487", Alfa, Brancos(8)},
               {495, 500, "numero_sequencial", Num, Contador(6, f.sequencia)},
           };
}

Registro Trailer(const Fontes& f)
{
    const auto registros = [&f = f] { return PreencheZerosEsquerda(QString::number(f.transacoes + 2), 6); };
    return {
        {1, 1, "tipo_registro", Num, Fixo("9")},
        {2, 7, "quantidade_registros", Num, Valor(registros)},
        {8, 24, "total_pagamentos", Num2, Valor([&f = f] { return CentavosTexto(f.totalCentavos, 17); })},
        {25, 494, "brancos_25", Alfa, Brancos(470)},
        {495, 500, "numero_sequencial", Num, Valor(registros)},
    };
}

std::vector<std::pair<QString, Registro>> Tabelas(const Fontes& f)
{
    return {
        {QStringLiteral("header"), Header(f)},
        {NomeTransacao(f.arq), Transacao(f)},
        {QStringLiteral("trailer"), Trailer(f)},
    };
}

std::vector<leiautes::DescricaoRegistro> Descricao()
{
    // Rows with only what chooses the blocks; the positions and names do not
    // depend on the rest.
    const LinhaValores vazia;
    const QDateTime quando(QDate(2000, 1, 1), QTime(0, 0));
    const Fontes vazias{vazia, vazia, vazia, quando};

    std::vector<leiautes::DescricaoRegistro> r{Descreve(QStringLiteral("header"), Header(vazias))};
    const std::pair<const char*, const char*> variantes[] = {
        {"01", ""}, {"02", ""}, {"03", ""}, {"05", ""}, {"07", ""}, {"08", ""}, {"30", ""}, {"30", "237"}, {"31", ""},
    };
    for (const auto& [modalidade, banco] : variantes) {
        const LinhaValores arq(QVariantMap{{QStringLiteral("modalidade_pagamento"), QString::fromLatin1(modalidade)},
                                           {QStringLiteral("codigo_banco_fornecedor"), QString::fromLatin1(banco)}});
        r.push_back(Descreve(NomeTransacao(arq), Transacao(Fontes{vazia, vazia, arq, quando})));
    }
    r.push_back(Descreve(QStringLiteral("trailer"), Trailer(vazias)));
    return r;
}

}  // namespace pagfor

// --- the generator -------------------------------------------------------------------

double GeradorBradesco::ValorTotalPagamento(Contexto& ctx) const
{
    db::Query& arq = ctx.form.Q_Arquivo;
    arq.First();
    if (arq.IsEmpty()) {
        // Nothing would be written but a header and a trailer, and the empty file
        // would be marked as sent.
        ui::Current().Message(QStringLiteral("Nenhum item a enviar neste pagamento."), ui::Icon::Warning);
        throw Abort();
    }
    return arq.FieldByName(QStringLiteral("valor_total")).AsFloat();
}

QString GeradorBradesco::ItemDaLinha(const QString& linha) const
{
    static const leiautes::CampoLido numero = layout::Posicao(
        leiautes::pagfor::Registros(), pagfor::TransacaoComum(), QStringLiteral("numero_pagamento"));
    return Copy(linha, 1, 1) == QLatin1String("1") ? layout::Le(numero, linha) : QString();
}

void GeradorBradesco::Valida(Contexto& ctx)
{
    const layout::LinhaQuery arq(ctx.form.Q_Arquivo);
    for (const QString& mensagem : pagfor::Validacoes(arq))
        ctx.Log(mensagem);
}

double GeradorBradesco::ValorDoItem(const layout::Linha& arq) const
{
    return arq.Numero(QStringLiteral("VALOR_BRUTO"));
}

}  // namespace kovra::remessa
