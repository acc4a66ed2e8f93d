// U_GeraPagamentoEletronicoBradesco: Bradesco's PagFor payment file.
#include "layouts/pagfor/writer.h"

#include "kovrabank/clock.h"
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
        {2, 2, Fixo(pessoaFisica ? "1" : "2")},
        {3, 17, inscricao},
        {18, 47, Nome(arq, fornecedor ? "razao_social_fornecedor" : "razao_social_favorecido", 30)},
    };
    if (fornecedor) {
        return r + Registro{
                       {48, 87, De(arq, "endereco_fornecedor") | SemAcentos | Primeiros(40) | Maiusculas | S(40)},
                       {88, 95, De(arq, "cep_fornecedor") | kFormataNumero8 | Primeiros(8) | Z(8)},
                   };
    }
    return r + Registro{
                   {48, 87, Brancos(40)},
                   {88, 95, Fixo("00000000")},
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
            {99, 103, De(arq, "codigo_agencia_fornecedor") | Z(5)},
            {104, 104, De(arq, "digito_agencia_fornecedor") | S(1)},
            {105, 117, De(arq, "conta_corrente") | Z(13)},
            {118, 119, Valor([&arq = arq] { return Trim(arq.Texto("digito_conta_corrente")) + QStringLiteral("  "); })
                           | Primeiros(2)},
        };
    }
    if (modalidade == u"02") {
        return {
            {99, 103, De(arq, "codigo_agencia_fornecedor") | Z(5)},
            {104, 104, De(arq, "digito_agencia_fornecedor") | Z(1)},
            {105, 117, Zeros(13)},
            {118, 119, Brancos(2)},
        };
    }
    // 30, and 31 paid at another bank: the barcode says where.
    return {
        {99, 103, Zeros(5)},
        {104, 104, Brancos(1)},
        {105, 117, Zeros(13)},
        {118, 119, Brancos(2)},
    };
}

// Positions 374-413.
Registro InformacaoComplementar(const Linha& arq, const QString& modalidade)
{
    if (modalidade == u"02")
        return {{374, 413, De(arq, "Instrucao") | SemAcentos | Primeiros(40) | Maiusculas | S(40)}};
    if (Em(modalidade, {"03", "07", "08"})) {
        return {
            {374, 374, De(arq, "campo_livre") | Primeiros(1) | SemAcentos | Maiusculas | S(1)},  // DOC/TED kind
            {375, 380, Fixo("000000")},
            {381, 382, De(arq, "finalidade_doc") | Z(2)},
            {383, 384, De(arq, "tipo_conta_titulo_pagar") | Z(2)},
            {385, 413, Brancos(29)},
        };
    }
    if (modalidade == u"31") {
        return {
            {374, 398, De(arq, "campo_livre") | Primeiros(25) | Maiusculas | S(25)},
            {399, 399, De(arq, "DIGITO_CODIGO_BARRA") | Primeiros(1)},
            {400, 400, De(arq, "CODIGO_INDICE") | Primeiros(1)},
            {401, 413, Brancos(13)},
        };
    }
    if (modalidade == u"30" && !PagaNoBradesco(arq)) {
        return {
            {374, 398, De(arq, "campo_livre") | SemAcentos | Primeiros(25) | Maiusculas | S(25)},
            {399, 399, De(arq, "DIGITO_CODIGO_BARRA") | Primeiros(1) | S(1)},
            {400, 400, De(arq, "MOEDA") | Primeiros(1) | S(1)},
            {401, 402, De(arq, "RECONHECIMENTO_DIVIDA") | S(2)},
            {403, 406, De(arq, "CODIGO_MOTIVO_ALEGACAO") | S(4)},
            {407, 413, Brancos(7)},
        };
    }
    // 01, 05, and 30 of a Bradesco title.
    return {{374, 413, Brancos(40)}};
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
        {1, 1, Fixo("0")},
        {2, 9, De(par, "identificacao_empresa") | Z(8)},
        {10, 10, Fixo("2")},
        {11, 25, De(par, "cnpj_empresa") | kFormataNumero15 | Z(15)},
        {26, 65, Nome(par, "razao_social_empresa", 40)},
        {66, 67, Fixo("20")},
        {68, 68, Fixo("1")},
        {69, 73, De(f.pag, "numero_pagamento") | Z(5)},
        {74, 78, Fixo("00000")},
        {79, 86, Valor([&f = f] { return f.agora.date().toString(QStringLiteral("yyyyMMdd")); })},
        {87, 92, Valor([&f = f] { return f.agora.time().toString(QStringLiteral("HHmmss")); })},
        {93, 97, Brancos(5)},
        {98, 100, Brancos(3)},
        {101, 105, Brancos(5)},
        {106, 106, Fixo("0")},
        {107, 180, Brancos(74)},
        {181, 260, Brancos(80)},
        {261, 494, Brancos(234)},
        {495, 500, Fixo("000001")},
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

    return Registro{{1, 1, Fixo("1")}}
           + Favorecido(f)
           + Registro{{96, 98, BancoFavorecido(arq, modalidade)}}
           + Conta(arq, modalidade)
           + Registro{
               {120, 135, (modalidade == u"30"
                               ? De(arq, "codigo_rastreamento")
                               : Valor([&arq = arq] { return arq.Texto("tipo") + arq.Texto("sequencial_item_pagamento"); }))
                              | Aparado | S(16)},
               {136, 138, boletoBradesco ? De(arq, "carteira") | Z(3) : Fixo("000")},
               {139, 150, boletoBradesco ? De(arq, "nosso_numero") | Z(12) : Zeros(12)},
               {151, 165, Brancos(15)},
               {166, 173, De(arq, "data_vencimento") | Z(8)},
               {174, 181, De(arq, "data_emissao") | Z(8)},
               {182, 189, Valor([&arq = arq, descontos] {
                    const bool semData = Nulo(arq, "data_desconto");
                    return PreencheZerosEsquerda(
                        arq.Texto(semData && descontos() > 0 ? "data_vencimento" : "data_desconto"), 8);
                })},
               {190, 190, Fixo("0")},
               {191, 194, modalidade == u"31" ? De(arq, "fator_vencimento") | Z(4) : Fixo("0000")},
               {195, 204, documento},
               {205, 219, EmCentavosExatos(15, centavos("VALOR_BRUTO"))},
               {220, 234, EmCentavosExatos(15, [=] { return std::max<qint64>(0, descontos()); })},
               // A title with both reports only the discount.
               {235, 249, EmCentavosExatos(15, [=] { return descontos() <= 0 ? std::max<qint64>(0, acrescimos()) : 0; })},
               {250, 251, tipoDocumento},
               {252, 261, TituloComNumeroNoDocumento(arq)
                              ? Valor([&arq = arq] { return NumeroTituloSemSeparadores(arq); }) | SemAcentos | Z(10)
                              : Zeros(10)},
               {262, 263, Brancos(2)},
               {264, 265, De(arq, "modalidade_pagamento") | Aparado | Z(2)},
               {266, 273, De(f.pag, "DATA_PAGAMENTO_ARQUIVO") | Z(8)},
               {274, 276, Brancos(3)},
               {277, 278, Fixo("01")},
               {279, 288, Brancos(10)},
               {289, 289, Fixo(modalidade == u"30" ? "5" : "0")},
               {290, 291, Fixo("00")},
               {292, 295, De(arq, "hora_consulta_saldo") | S(4)},
               {296, 310, Brancos(15)},
               {311, 325, Brancos(15)},
               {326, 331, Brancos(6)},
               {332, 371, Brancos(40)},
               {372, 372, Brancos(1)},
               {373, 373, Brancos(1)},
           }
           + InformacaoComplementar(arq, modalidade)
           + Registro{
               {414, 415, Fixo("00")},
               {416, 450, De(arq, "numero_titulo") | SemAcentos | Aparado | S(35)},
               {451, 472, Brancos(22)},
               {473, 477, Fixo(Trim(arq.Texto("origem")) == u"L" ? "00298" : "00000")},
               {478, 478, Brancos(1)},
               {479, 479, Em(modalidade, {"01", "05"}) ? De(arq, "tipo_conta") | Z(1) : Fixo("0")},
               {480, 486, De(f.par, "conta_complementar") | Z(7)},
               {487, 494, Brancos(8)},
               {495, 500, Contador(6, f.sequencia)},
           };
}

Registro Trailer(const Fontes& f)
{
    return {
        {1, 1, Fixo("9")},
        {2, 7, Valor([&f = f] { return PreencheZerosEsquerda(QString::number(f.transacoes + 2), 6); })},
        {8, 24, Valor([&f = f] { return CentavosTexto(f.totalCentavos, 17); })},
        {25, 494, Brancos(470)},
        {495, 500, Valor([&f = f] { return PreencheZerosEsquerda(QString::number(f.transacoes + 2), 6); })},
    };
}

std::vector<std::pair<QString, Registro>> Tabelas(const Fontes& f)
{
    return {
        {QStringLiteral("header"), Header(f)},
        {QStringLiteral("transação ") + Modalidade(f.arq), Transacao(f)},
        {QStringLiteral("trailer"), Trailer(f)},
    };
}

const Fontes& FontesVazias()
{
    static const LinhaValores vazia;
    static const Fontes f{vazia, vazia, vazia, QDateTime(QDate(2000, 1, 1), QTime(0, 0))};
    return f;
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

void GeradorBradesco::Valida(Contexto& ctx)
{
    const layout::LinhaQuery arq(ctx.form.Q_Arquivo);
    for (const QString& mensagem : pagfor::Validacoes(arq))
        ctx.Log(mensagem);
}

void GeradorBradesco::Escreve(Contexto& ctx)
{
    TF_Enviar_Pagamento_Banco& form = ctx.form;
    const layout::LinhaQuery par(form.Q_Parametro), pag(form.Q_Pagamento), arq(form.Q_Arquivo);
    pagfor::Fontes f{par, pag, arq, Clock::Now()};

    layout::Grava(pagfor::Header(f), ArquivoRemessa);
    for (form.Q_Arquivo.First(); !form.Q_Arquivo.Eof(); form.Q_Arquivo.Next()) {
        f.sequencia += 1;
        layout::Grava(pagfor::Transacao(f), ArquivoRemessa);
        const double valor = arq.Numero(QStringLiteral("VALOR_BRUTO"));
        f.transacoes += 1;
        f.totalCentavos += Centavos(valor);
        ctx.gerador.ValorTotalGerado += valor;
        QuantidadeTitulos += 1;
    }
    f.sequencia += 1;
    layout::Grava(pagfor::Trailer(f), ArquivoRemessa);
}

}  // namespace kovra::remessa
