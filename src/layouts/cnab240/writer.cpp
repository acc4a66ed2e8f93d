// U_GeraPagamentoEletronicoCNAB240: the generic FEBRABAN CNAB 240 payment file.
#include "layouts/cnab240/writer.h"
#include "layouts/cnab240/module.h"

#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/campos_comuns.h"

#include <cstdlib>

namespace kovra::remessa {

namespace cnab240 {

using namespace layout;

namespace {

// Quantities of currency carry five implied decimals.
constexpr Picture Num5{true, 5};

// Modalities whose lot is of version 045 and carries "01" at positions 223-224.
bool ModalidadeCredito(const QString& m)
{
    return Em(m, {"01", "02", "03", "05", "41", "43", "44", "45", "47"});
}

// A numeric code compared as a number ("041" = 41); -1 when it is none.
qint64 NumeroDoCodigo(const Linha& l, const QString& campo)
{
    return StrToIntDef(Trim(l.Texto(campo)), -1);
}

bool Um(const Linha& l, const QString& campo)
{
    return NumeroDoCodigo(l, campo) == 1;
}

const Passo kFormataNumero8([](const QString& s) { return FormataNumero8(s); });

// "1" for a natural person ("F"), "2" otherwise.
Valor Pessoa(const Linha& l, const QString& campo)
{
    return Valor([&l = l, campo] { return Trim(l.Texto(campo)) == u"F" ? QStringLiteral("1") : QStringLiteral("2"); });
}

// Own number of an item: TIPO + SEQUENCIAL_ITEM_PAGAMENTO, trimmed, S(20).
Valor NossoNumeroEmpresa(const Linha& arq)
{
    return Valor([&arq = arq] { return arq.Texto("TIPO") + arq.Texto("SEQUENCIAL_ITEM_PAGAMENTO"); }) | Aparado | S(20);
}

// The same with the accents removed first, as segments B and J-52 have it.
Valor NomeSemAcentos(const Linha& l, const QString& campo, int n)
{
    return De(l, campo) | SemAcentos | Primeiros(n) | Maiusculas | S(n);
}

Valor Documento(const Linha& l, const QString& campo, int n)
{
    return De(l, campo) | Digitos | Primeiros(n) | Z(n);
}

// Positions 1-14 of every detail segment but W.
Registro InicioSegmento(const Fontes& f, const QString& letra)
{
    return {
        {1, 3, "codigo_banco", Num, De(f.par, "codigo_banco") | Z(3)},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("3")},
        {9, 13, "sequencial_registro", Num, Contador(5, f.sequenciaLote)},
        {14, 14, "segmento", Alfa, Fixo(letra)},
    };
}

// Positions 18-32 of the file and lot headers.
Registro InscricaoEmpresa(const Linha& par)
{
    return {
        {18, 18, "tipo_inscricao_empresa", Num, Inteiro(NumeroDe(par, "tipo_inscricao_empresa")) | Z(1)},
        {19, 32, "inscricao_empresa", Num, Documento(par, "cnpj_empresa", 14)},
    };
}

// Positions 53-102 of the file and lot headers.
Registro ContaEmpresa(const Linha& par)
{
    return {
        {53, 57, "agencia", Num, De(par, "codigo_agencia") | Primeiros(5) | Z(5)},
        {58, 58, "digito_agencia", Alfa, De(par, "digito_agencia") | Primeiros(1) | S(1)},
        {59, 70, "conta", Num, De(par, "numero_conta") | Primeiros(12) | Z(12)},
        {71, 71, "digito_conta", Alfa, De(par, "digito_conta") | Primeiros(1) | Maiusculas | S(1)},
        {72, 72, "digito_agencia_conta", Alfa, De(par, "digito_conta") | Trecho(2, 1) | Maiusculas | S(1)},
        {73, 102, "nome_empresa", Alfa, Nome(par, "razao_social_empresa", 30)},
    };
}

// Version of the lot layout, positions 14-16 of the lot header.
Valor VersaoLote(const Fontes& f)
{
    return Valor([&f = f] {
        const QString m = Codigo(f.lote.Texto("modalidade_pagamento"));
        if (ModalidadeCredito(m)) {
            return NumeroDoCodigo(f.par, "codigo_banco") == 41
                       ? PreencheZerosEsquerda(f.par.Texto("VERSAO_LEIAUTE_ARQUIVO_PAGFOR"), 3)
                       : QStringLiteral("045");
        }
        if (Em(m, {"30", "31"}))
            return QStringLiteral("040");
        if (Em(m, {"11", "16", "17", "18", "21", "22", "23", "24"}) || Um(f.arq, "pagamento_fgts"))
            return QStringLiteral("012");
        // The validation pass blocks such modalities; never write a short line.
        throw Error(QStringLiteral("Modalidade de pagamento %1 sem versão de leiaute de lote no CNAB 240!").arg(m));
    });
}

Quantia Acrescimos(const Fontes& f)
{
    return [&f = f] { return CalculaAjustes(f.arq, f.pag, f.agora.date()).acrescimos; };
}

Quantia Deducoes(const Fontes& f)
{
    return [&f = f] { return CalculaAjustes(f.arq, f.pag, f.agora.date()).deducoes; };
}

Quantia Soma(const Linha& l, const QString& a, const QString& b)
{
    return [&l = l, a, b] { return l.Numero(a) + l.Numero(b); };
}

}  // namespace

// --- rules -----------------------------------------------------------------------------

Detalhe DetalheDaModalidade(const QString& modalidade)
{
    const QString m = Codigo(modalidade);
    if (Em(m, {"01", "03", "05", "41", "43"}))
        return Detalhe::AB;
    if (Em(m, {"30", "31"}))
        return Detalhe::JJ52;
    if (m == u"11")
        return Detalhe::OW;
    if (Em(m, {"16", "17", "18"}))
        return Detalhe::N;
    return Detalhe::Nenhum;
}

Ajustes CalculaAjustes(const Linha& arq, const Linha& pag, const QDate& hoje)
{
    Ajustes a;
    if (Trim(arq.Texto("TIPO")) != u"D")
        return a;
    a.acrescimos = arq.Numero("DESPESAS") + arq.Numero("TAXA_BOLETO") + arq.Numero("VALOR_MORA")
                   + arq.Numero("MULTA");
    a.deducoes = arq.Numero("ABATIMENTO");
    const QDate pagamento = pag.Data("DATA_PAGAMENTO");
    const QDate desconto1 = arq.Data("DATA_DESCONTO1");
    if (desconto1.isValid() && desconto1 >= pagamento) {
        const double desconto = arq.Numero("DESCONTO");
        a.deducoes += Trim(arq.Texto("TIPO_DESCONTO")) == u"P" ? arq.Numero("VALOR_BRUTO") * desconto / 100
                                                             : desconto;
    }
    const QDate vencimento = arq.Data("DATA_VENCIMENTO_ORIGINAL");
    if (vencimento.isValid() && vencimento >= pagamento && hoje < vencimento)
        a.deducoes += arq.Numero("DESCONTO_DIARIO") * double(hoje.daysTo(vencimento));
    return a;
}

int FatorVencimento(const QDate& vencimento)
{
    if (!vencimento.isValid())
        return 0;
    const qint64 dias = QDate(1997, 10, 7).daysTo(vencimento);
    if (dias <= 0)
        return 0;
    if (dias <= 9999)
        return int(dias);
    return int((dias - 10000) % 9000 + 1000);
}

QString CodigoBarras(const Linha& arq)
{
    const QString banco = PreencheZerosEsquerda(arq.Texto("codigo_banco_fornecedor"), 3);
    const QString campoLivre = PreencheEspacosDireita(CaixaAlta(RemoveAcentos(arq.Texto("campo_livre"))), 25);
    const qint64 documento = Centavos(arq.Numero("valor_documento"));
    if (documento != 0) {
        return banco + u'9' + PreencheZerosEsquerda(Copy(arq.Texto("DIGITO_CODIGO_BARRA"), 1, 1), 1)
               + PreencheZerosEsquerda(arq.Texto("fator_vencimento"), 4)
               + CentavosTexto(documento, 10) + campoLivre;
    }
    const QString fator = PreencheZerosEsquerda(
        QString::number(FatorVencimento(arq.Data("DATA_VENCIMENTO_ORIGINAL"))), 4);
    QString codigo = banco + u'9' + u'0' + fator
                     + CentavosTexto(Centavos(arq.Numero("valor_bruto")), 10) + campoLivre;
    if (codigo.size() >= 5)
        codigo[4] = QChar(u'0' + DigitoCodigoBarras(codigo));
    return codigo;
}

qint64 PercentualSimples(const Linha& arq)
{
    // On whole cents, so halves are exact and go to even.
    const qint64 receita = Centavos(arq.Numero("valor_receita_bruta_acumulada"));
    if (receita == 0)
        throw Error(QStringLiteral("DARF Simples sem receita bruta acumulada: o percentual não pode ser calculado!"));
    qint64 n = Centavos(arq.Numero("VALOR_BRUTO")) * 10000;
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

QStringList Validacoes(const Linha& arq, const Linha& par)
{
    QStringList m;
    const QString modalidade = Codigo(arq.Texto("MODALIDADE_PAGAMENTO"));

    if (Em(modalidade, {"01", "03", "05", "41", "43", "30", "31"}) && Vazio(arq, "codigo_banco_fornecedor"))
        m << QStringLiteral("Código banco fornecedor incorreto!");

    if (modalidade == u"02"
        && (Vazio(arq, "codigo_agencia_fornecedor") || Vazio(arq, "digito_agencia_fornecedor")))
        m << QStringLiteral("Verifique a Agencia e dígito da Agência!");

    if (Em(modalidade, {"01", "03", "05", "41", "43"})
        && (Vazio(arq, "codigo_agencia_fornecedor") || Vazio(arq, "digito_agencia_fornecedor")
            || Vazio(arq, "conta_corrente") || Vazio(arq, "digito_conta_corrente")))
        m << QStringLiteral("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");

    if (modalidade == u"31") {
        const bool bradesco = NumeroDoCodigo(arq, "codigo_banco_fornecedor") == 237;
        if (bradesco && Vazio(arq, "carteira"))
            m << QStringLiteral("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!");
        const QString chave = Trim(arq.Texto(bradesco ? "nosso_numero" : "campo_livre"));
        if (chave.size() <= 4 || Vazio(arq, "DIGITO_CODIGO_BARRA") || Vazio(arq, "CODIGO_INDICE"))
            m << QStringLiteral("A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!");
        if (Vazio(arq, "fator_vencimento"))
            m << QStringLiteral("O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!");
    }

    if (Trim(arq.Texto("TIPO")) == u"D" && modalidade == u"01"
        && Em(Codigo(arq.Texto("tipo_documento")), {"01", "03"})) {
        QString numero = Copy(arq.Texto("numero_titulo"), 1, 10);
        numero.remove(numero.indexOf(u'-'), numero.contains(u'-') ? 1 : 0);
        numero.remove(numero.indexOf(u'/'), numero.contains(u'/') ? 1 : 0);
        bool ok = false;
        StrToIntDef(numero, 0, &ok);
        if (!ok)
            m << QStringLiteral("Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!");
    }

    if (Vazio(par, "VERSAO_LEIAUTE_ARQUIVO_PAGFOR") || Vazio(par, "DENSIDADE_GRAVACAO_PAGFOR"))
        m << QStringLiteral("Os campos \"Versão Layout Arquivo\" e \"Densidade Gravação Remessa\" não estão "
                            "preenchidos corretamente no Cadastro do Banco ")
                 + par.Texto("codigo_banco");

    // An item without a detail layout would be counted but not written, and the
    // file would still be marked as sent: stop here instead.
    if (!modalidade.isEmpty() && DetalheDaModalidade(modalidade) == Detalhe::Nenhum)
        m << QStringLiteral("Modalidade de pagamento ") + modalidade + QStringLiteral(" não é suportada pelo leiaute CNAB 240!");

    // DOC ended in February 2024: every bank now rejects a DOC lot.
    if (modalidade == u"03")
        m << QStringLiteral("O DOC (modalidade de pagamento 03) foi extinto. Use TED (modalidade 41 ou 43)!");

    // Lots are the (purpose, modality) pairs with a purpose: an item without one
    // would be left out of the file.
    if (Vazio(arq, "FINALIDADE_DOC"))
        m << QStringLiteral("Finalidade do pagamento não preenchida! O item ficaria fora do arquivo.");
    return m;
}

// --- records ---------------------------------------------------------------------------

Registro HeaderArquivo(const Fontes& f)
{
    const Linha& par = f.par;
    const Linha& pag = f.pag;
    const Valor pix([&pag = pag] { return Um(pag, "REMESSA_PIX") ? QStringLiteral("PIX") + Espacos(17) : Espacos(20); });
    return Registro{
               {1, 3, "codigo_banco", Num, De(par, "codigo_banco") | Z(3)},
               {4, 7, "lote", Num, Fixo("0000")},
               {8, 8, "tipo_registro", Num, Fixo("0")},
               {9, 17, "uso_febraban_1", Alfa, Brancos(9)},
           }
           + InscricaoEmpresa(par)
           + Registro{
               {33, 52, "convenio", Alfa, De(par, "codigo_convenio_pagamento") | S(20)},
           }
           + ContaEmpresa(par)
           + Registro{
               {103, 132, "nome_banco", Alfa, Nome(par, "BANCO", 30)},
               {133, 142, "uso_febraban_2", Alfa, Brancos(10)},
               {143, 143, "remessa_retorno", Num, Fixo("1")},
               {144, 151, "data_geracao", Num, Fixo(f.agora.date().toString(QStringLiteral("ddMMyyyy")))},
               {152, 157, "hora_geracao", Num, Fixo(f.agora.time().toString(QStringLiteral("hhmmss")))},
               {158, 163, "sequencial_arquivo", Num, De(pag, "numero_pagamento") | Z(6)},
               {164, 166, "versao_leiaute", Num, De(par, "VERSAO_LEIAUTE_ARQUIVO_PAGFOR") | Z(3)},
               {167, 171, "densidade", Num, De(par, "DENSIDADE_GRAVACAO_PAGFOR") | Z(5)},
               {172, 191, "reservado_banco", Alfa, pix},
               {192, 211, "reservado_empresa", Alfa, Brancos(20)},
               {212, 240, "uso_febraban_3", Alfa, Brancos(29)},
           };
}

Registro HeaderLote(const Fontes& f)
{
    const Linha& par = f.par;
    const Linha& lote = f.lote;
    const Valor servico([&lote = lote] {
        return ModalidadeCredito(Codigo(lote.Texto("modalidade_pagamento"))) ? QStringLiteral("01") : Espacos(2);
    });
    return Registro{
               {1, 3, "codigo_banco", Num, De(par, "codigo_banco") | Z(3)},
               {4, 7, "lote", Num, De(lote, "numero_lote") | Z(4)},
               {8, 8, "tipo_registro", Num, Fixo("1")},
               {9, 9, "tipo_operacao", Alfa, Fixo("C")},
               {10, 11, "tipo_servico", Num, De(lote, "finalidade_doc") | Z(2)},
               {12, 13, "forma_lancamento", Num, De(lote, "modalidade_pagamento") | Z(2)},
               {14, 16, "versao_leiaute", Num, VersaoLote(f)},
               {17, 17, "uso_febraban_1", Alfa, Brancos(1)},
           }
           + InscricaoEmpresa(par)
           + Registro{
               {33, 52, "convenio", Alfa, De(par, "codigo_convenio_pagamento") | Primeiros(9) | Z(9) | S(20)},
           }
           + ContaEmpresa(par)
           + Registro{
               {103, 142, "mensagem", Alfa, Brancos(40)},
               {143, 172, "logradouro", Alfa, Nome(par, "endereco", 30)},
               // The address number is numeric, but left blank: it is part of the street line.
               {173, 177, "numero", Alfa, Brancos(5)},
               {178, 192, "complemento", Alfa, Brancos(15)},
               {193, 212, "cidade", Alfa, Nome(par, "cidade", 20)},
               {213, 217, "cep", Num, De(par, "cep") | Z(5)},
               {218, 220, "complemento_cep", Alfa, De(par, "complemento_cep") | Z(3)},
               {221, 222, "uf", Alfa, Nome(par, "uf", 2)},
               // Numeric, but blank outside the credit modalities.
               {223, 224, "indicativo_forma_pagamento", Alfa, servico},
               {225, 230, "uso_febraban_2", Alfa, Brancos(6)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoA(const Fontes& f)
{
    const Linha& arq = f.arq;
    const Linha& lote = f.lote;
    const Valor tipoConta([&arq = arq, &lote = lote] {
        if (!Em(Codigo(lote.Texto("modalidade_pagamento")), {"41", "43"}))
            return Espacos(2);
        return Em(Codigo(arq.Texto("tipo_conta_titulo_pagar")), {"02", "12"}) ? QStringLiteral("PP")
                                                                              : QStringLiteral("CC");
    });
    return InicioSegmento(f, QStringLiteral("A"))
           + Registro{
               {15, 15, "tipo_movimento", Num, Fixo("0")},
               {16, 17, "instrucao_movimento", Num, Fixo("00")},
               {18, 20, "camara_centralizadora", Num, De(arq, "CODIGO_COMPENSACAO") | Z(3)},
               {21, 23, "banco_favorecido", Num, De(arq, "codigo_banco_fornecedor") | Z(3)},
               {24, 28, "agencia_favorecido", Num, De(arq, "codigo_agencia_fornecedor") | Z(5)},
               {29, 29, "digito_agencia_favorecido", Alfa, De(arq, "digito_agencia_fornecedor") | Primeiros(1) | S(1)},
               {30, 41, "conta_favorecido", Num, De(arq, "conta_corrente") | Z(12)},
               {42, 42, "digito_conta_favorecido", Alfa,
                De(arq, "digito_conta_corrente") | Aparado | Primeiros(1) | S(1)},
               {43, 43, "digito_agencia_conta_favorecido", Alfa,
                De(arq, "digito_conta_corrente") | Aparado | Trecho(2, 1) | S(1)},
               {44, 73, "nome_favorecido", Alfa, Nome(arq, "razao_social_favorecido", 30)},
               {74, 93, "seu_numero", Alfa, NossoNumeroEmpresa(arq)},
               {94, 101, "data_pagamento", Num, DataDe(f.pag, "data_pagamento")},
               {102, 104, "tipo_moeda", Alfa, Fixo("BRL")},
               {105, 119, "quantidade_moeda", Num5, Zeros(15)},
               {120, 134, "valor_pagamento", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_BRUTO"))},
               {135, 154, "nosso_numero", Alfa, Brancos(20)},
               {155, 162, "data_real_efetivacao", Num, Fixo("00000000")},
               {163, 177, "valor_real_efetivacao", Num2, Zeros(15)},
               {178, 217, "outras_informacoes", Alfa, Brancos(40)},
               {218, 219, "complemento_tipo_servico", Alfa, De(arq, "COMP_TIPO_SERVICO") | Z(2)},
               {220, 224, "finalidade_ted", Alfa, De(arq, "finalidade_doc") | Z(5)},
               {225, 226, "finalidade_complementar", Alfa, tipoConta},
               {227, 229, "uso_febraban", Alfa, Brancos(3)},
               {230, 230, "aviso_favorecido", Num, Fixo("0")},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoB(const Fontes& f)
{
    const Linha& arq = f.arq;
    return InicioSegmento(f, QStringLiteral("B"))
           + Registro{
               {15, 17, "uso_febraban_1", Alfa, Brancos(3)},
               {18, 18, "tipo_inscricao_favorecido", Num, Pessoa(arq, "tipo_pessoa_favorecido")},
               {19, 32, "inscricao_favorecido", Num, Documento(arq, "cnpj_favorecido", 14)},
               {33, 62, "logradouro", Alfa, NomeSemAcentos(arq, "endereco_fornecedor", 30)},
               // The address number is numeric, but left blank: it is part of the street line.
               {63, 67, "numero", Alfa, Brancos(5)},
               {68, 82, "complemento", Alfa, Brancos(15)},
               {83, 97, "bairro", Alfa, NomeSemAcentos(arq, "BAIRRO_FORNECEDOR", 15)},
               {98, 117, "cidade", Alfa, NomeSemAcentos(arq, "CIDADE_FORNECEDOR", 20)},
               {118, 122, "cep", Num, De(arq, "CEP_FORNECEDOR") | kFormataNumero8 | Trecho(1, 5) | Z(5)},
               {123, 125, "complemento_cep", Alfa, De(arq, "CEP_FORNECEDOR") | kFormataNumero8 | Trecho(6, 3) | S(3)},
               {126, 127, "uf", Alfa, De(arq, "UF_FORNECEDOR") | Maiusculas | S(2)},
               {128, 135, "data_vencimento", Num, De(arq, "data_vencimento_sem_formato")},
               {136, 150, "valor_documento", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_BRUTO"))},
               {151, 165, "valor_abatimento", Num2, EmCentavos(15, NumeroDe(arq, "ABATIMENTO"))},
               {166, 180, "valor_desconto", Num2, EmCentavos(15, Deducoes(f))},
               {181, 195, "valor_mora", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_MORA"))},
               {196, 210, "valor_multa", Num2, Zeros(15)},
               {211, 225, "codigo_documento_favorecido", Alfa, Brancos(15)},
               {226, 226, "aviso_favorecido", Num, Fixo("0")},
               {227, 232, "codigo_ug_centralizadora", Num, Fixo("000000")},
               {233, 240, "uso_febraban_2", Alfa, Brancos(8)},
           };
}

Registro SegmentoJ(const Fontes& f)
{
    const Linha& arq = f.arq;
    const Quantia documento = [&f = f] {
        const Ajustes a = CalculaAjustes(f.arq, f.pag, f.agora.date());
        return f.arq.Numero("VALOR_BRUTO") - a.acrescimos + a.deducoes;
    };
    return InicioSegmento(f, QStringLiteral("J"))
           + Registro{
               {15, 15, "tipo_movimento", Num, Fixo("0")},
               {16, 17, "instrucao_movimento", Num, Fixo("00")},
               {18, 61, "codigo_barras", Num,
                Valor([&arq = arq] { return CodigoBarras(arq); }) | SemAcentos | Maiusculas | Z(44)},
               {62, 91, "nome_beneficiario", Alfa, Nome(arq, "razao_social_favorecido", 30)},
               {92, 99, "data_vencimento", Num, DataDe(arq, "DATA_VENCIMENTO_ORIGINAL")},
               {100, 114, "valor_titulo", Num2, EmCentavos(15, documento)},
               {115, 129, "valor_desconto_abatimento", Num2, EmCentavos(15, Deducoes(f))},
               {130, 144, "valor_mora_multa", Num2, EmCentavos(15, Acrescimos(f))},
               {145, 152, "data_pagamento", Num, DataDe(f.pag, "data_pagamento")},
               {153, 167, "valor_pagamento", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_BRUTO"))},
               {168, 182, "quantidade_moeda", Num5, Zeros(15)},
               {183, 202, "seu_numero", Alfa, NossoNumeroEmpresa(arq)},
               {203, 222, "nosso_numero", Alfa, Brancos(20)},
               {223, 224, "codigo_moeda", Num, De(arq, "codigo_indice") | Z(2)},
               {225, 230, "uso_febraban", Alfa, Brancos(6)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoJ52(const Fontes& f)
{
    const Linha& arq = f.arq;
    return InicioSegmento(f, QStringLiteral("J"))
           + Registro{
               // Numeric, but blank: the readers tell the complement from segment J by it.
               {15, 15, "tipo_movimento", Alfa, Brancos(1)},
               {16, 17, "instrucao_movimento", Num, Fixo("00")},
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
               {188, 240, "uso_febraban", Alfa, Brancos(53)},
           };
}

Registro SegmentoO(const Fontes& f)
{
    const Linha& arq = f.arq;
    return InicioSegmento(f, QStringLiteral("O"))
           + Registro{
               {15, 15, "tipo_movimento", Num, Fixo("0")},
               {16, 17, "instrucao_movimento", Num, Fixo("00")},
               {18, 61, "codigo_barras", Alfa,
                De(arq, "codigo_barra_boleto") | Primeiros(44) | SemAcentos | Maiusculas | S(44)},
               {62, 91, "nome_concessionaria", Alfa, Nome(arq, "razao_social_favorecido", 30)},
               {92, 99, "data_vencimento", Num, DataDe(arq, "data_vencimento_boleto")},
               {100, 107, "data_pagamento", Num, DataDe(arq, "data_pagamento_boleto")},
               {108, 122, "valor_pagamento", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_BRUTO"))},
               {123, 142, "seu_numero", Alfa, NossoNumeroEmpresa(arq)},
               {143, 162, "nosso_numero", Alfa, De(arq, "nosso_numero") | Primeiros(20) | S(20)},
               {163, 230, "uso_febraban", Alfa, Brancos(68)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoW(const Fontes& f)
{
    const Linha& arq = f.arq;
    return {
        {1, 3, "codigo_banco", Num, De(f.pag, "codigo_banco") | Primeiros(3) | Z(3)},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("3")},
        {9, 13, "sequencial_registro", Num, Contador(5, f.sequenciaLote)},
        {14, 14, "segmento", Alfa, Fixo("W")},
        {15, 15, "sequencial_complementar", Num, Fixo("1")},
        {16, 16, "uso_informacoes", Num, Fixo("1")},
        {17, 96, "informacao_complementar_1", Alfa, Brancos(80)},
        {97, 176, "informacao_complementar_2", Alfa, Brancos(80)},
        {177, 178, "identificador_tributo", Alfa, Fixo("01")},
        {179, 187, "lacre_conectividade_social", Num, De(arq, "numero_lacre_conect_social") | Primeiros(9) | Z(9)},
        {188, 189, "digito_lacre", Num, De(arq, "digito_lacre_conect_social") | Primeiros(2) | Z(2)},
        {190, 230, "uso_febraban", Alfa, Brancos(41)},
        {231, 240, "ocorrencias", Alfa, Brancos(10)},
    };
}

Registro SegmentoN(const Fontes& f, const QString& modalidade)
{
    const Linha& arq = f.arq;
    Registro r = InicioSegmento(f, QStringLiteral("N"))
                 + Registro{
                     {15, 15, "tipo_movimento", Num, Fixo("0")},
                     {16, 17, "instrucao_movimento", Num, Fixo("00")},
                     {18, 37, "seu_numero", Alfa, NossoNumeroEmpresa(arq)},
                     {38, 57, "nosso_numero", Alfa, Brancos(20)},
                     {58, 87, "nome_contribuinte", Alfa, Nome(arq, "nome_contribuinte", 30)},
                     {88, 95, "data_pagamento", Num, DataDe(f.pag, "data_pagamento")},
                     {96, 110, "valor_pagamento", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_BRUTO"))},
                     // Numeric, but the code is filled with blanks on the right.
                     {111, 116, "codigo_receita", Alfa, De(arq, "codigo_receita_tributo") | Primeiros(6) | S(6)},
                     {117, 118, "tipo_inscricao_contribuinte", Num, De(arq, "tipo_contribuinte") | Primeiros(2) | Z(2)},
                     {119, 132, "inscricao_contribuinte", Num, Documento(arq, "id_contribuinte", 14)},
                     {133, 134, "codigo_tributo", Alfa, De(f.lote, "modalidade_pagamento") | Primeiros(2) | S(2)},
                 };
    const QString m = Codigo(modalidade);
    if (m == u"16") {  // DARF
        r = r + Registro{
                {135, 142, "periodo_apuracao", Num, De(arq, "exercicio") | Primeiros(8) | Z(8)},
                // Numeric, but the reference is filled with blanks on the right.
                {143, 159, "numero_referencia", Alfa, De(arq, "numero_referencia_tributo") | Primeiros(17) | S(17)},
                {160, 174, "valor_principal", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_BRUTO"))},
                {175, 189, "valor_multa", Num2, EmCentavos(15, NumeroDe(arq, "MULTA"))},
                {190, 204, "valor_juros_encargos", Num2,
                 EmCentavos(15, Soma(arq, "VALOR_MORA", "valor_outras_entidades"))},
                {205, 212, "data_vencimento", Num, De(arq, "data_vencimento_sem_formato")},
                {213, 230, "uso_febraban", Alfa, Brancos(18)},
            };
    } else if (m == u"17") {  // GPS
        r = r + Registro{
                {135, 140, "competencia", Num, De(arq, "exercicio") | Primeiros(6) | Z(6)},
                {141, 155, "valor_tributo", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_BRUTO"))},
                {156, 170, "valor_outras_entidades", Num2, EmCentavos(15, NumeroDe(arq, "valor_outras_entidades"))},
                {171, 185, "atualizacao_monetaria", Num2, Zeros(15)},
                {186, 230, "uso_febraban", Alfa, Brancos(45)},
            };
    } else if (m == u"18") {  // DARF Simples
        r = r + Registro{
                {135, 142, "periodo_apuracao", Num, De(arq, "exercicio") | Primeiros(8) | Z(8)},
                {143, 157, "receita_bruta_acumulada", Num2,
                 EmCentavos(15, NumeroDe(arq, "valor_receita_bruta_acumulada"))},
                {158, 164, "percentual_receita_bruta", Num2,
                 Valor([&arq = arq] { return CentavosTexto(PercentualSimples(arq), 7); })},
                {165, 179, "valor_principal", Num2, EmCentavos(15, NumeroDe(arq, "VALOR_BRUTO"))},
                {180, 194, "valor_multa", Num2, EmCentavos(15, NumeroDe(arq, "MULTA"))},
                {195, 209, "valor_juros_encargos", Num2,
                 EmCentavos(15, Soma(arq, "VALOR_MORA", "valor_outras_entidades"))},
                {210, 230, "uso_febraban", Alfa, Brancos(21)},
            };
    } else {
        throw Error(QStringLiteral("Modalidade %1 não tem segmento N no CNAB 240!").arg(m));
    }
    return r + Registro{{231, 240, "ocorrencias", Alfa, Brancos(10)}};
}

Registro TrailerLote(const Fontes& f)
{
    return {
        {1, 3, "codigo_banco", Num, De(f.par, "codigo_banco") | Z(3)},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("5")},
        {9, 17, "uso_febraban_1", Alfa, Brancos(9)},
        {18, 23, "quantidade_registros", Num, Contador(6, f.registrosLote)},
        {24, 41, "somatoria_valores", Num2, Valor([&f = f] { return CentavosTexto(f.totalLote, 18); })},
        {42, 59, "somatoria_quantidade_moedas", Num5, Zeros(18)},
        {60, 65, "numero_aviso_debito", Num, Fixo("000000")},
        {66, 230, "uso_febraban_2", Alfa, Brancos(165)},
        {231, 240, "ocorrencias", Alfa, Brancos(10)},
    };
}

Registro TrailerArquivo(const Fontes& f)
{
    return {
        {1, 3, "codigo_banco", Num, De(f.par, "codigo_banco") | Z(3)},
        {4, 7, "lote", Num, Fixo("9999")},
        {8, 8, "tipo_registro", Num, Fixo("9")},
        {9, 17, "uso_febraban_1", Alfa, Brancos(9)},
        {18, 23, "quantidade_lotes", Num, De(f.lote, "qtde_lotes") | Z(6)},
        {24, 29, "quantidade_registros", Num, Inteiro([&f = f] { return f.registrosArquivo; }) | Z(6)},
        {30, 35, "quantidade_contas", Num, Fixo("000000")},
        {36, 240, "uso_febraban_2", Alfa, Brancos(205)},
    };
}

std::vector<std::pair<QString, Registro>> Tabelas(const Fontes& f)
{
    return {
        {QStringLiteral("header de arquivo"), HeaderArquivo(f)},
        {QStringLiteral("header de lote"), HeaderLote(f)},
        {QStringLiteral("segmento A"), SegmentoA(f)},
        {QStringLiteral("segmento B"), SegmentoB(f)},
        {QStringLiteral("segmento J"), SegmentoJ(f)},
        {QStringLiteral("segmento J-52"), SegmentoJ52(f)},
        {QStringLiteral("segmento O"), SegmentoO(f)},
        {QStringLiteral("segmento W"), SegmentoW(f)},
        {QStringLiteral("segmento N (DARF)"), SegmentoN(f, QStringLiteral("16"))},
        {QStringLiteral("segmento N (GPS)"), SegmentoN(f, QStringLiteral("17"))},
        {QStringLiteral("segmento N (DARF Simples)"), SegmentoN(f, QStringLiteral("18"))},
        {QStringLiteral("trailer de lote"), TrailerLote(f)},
        {QStringLiteral("trailer de arquivo"), TrailerArquivo(f)},
    };
}

const Fontes& FontesVazias()
{
    static const LinhaValores vazia;
    static const Fontes f{vazia, vazia, vazia, vazia, QDateTime(QDate(2000, 1, 1), QTime(0, 0))};
    return f;
}

}  // namespace cnab240

// --- the generator -------------------------------------------------------------------------

QString GeradorCNAB240::ItemDaLinha(const QString& linha) const
{
    static const std::vector<leiautes::DescricaoRegistro> registros = leiautes::cnab240::Registros();
    if (Copy(linha, 8, 1) != QLatin1String("3"))
        return {};
    try {
        return layout::Le(layout::Posicao(registros, QStringLiteral("segmento ") + Copy(linha, 14, 1),
                                          QStringLiteral("seu_numero")),
                          linha);
    } catch (const Error&) {
        return {};  // a complement (B, J-52, W) or no segment at all
    }
}

void GeradorCNAB240::Valida(Contexto& ctx)
{
    const layout::LinhaQuery arq(ctx.form.Q_Arquivo);
    const layout::LinhaQuery par(ctx.form.Q_Parametro);
    for (const QString& mensagem : cnab240::Validacoes(arq, par))
        ctx.Log(mensagem);
}

void GeradorCNAB240::EscreveItem(const cnab240::Fontes& f, Segmentos& segmentos) const
{
    using cnab240::Detalhe;
    const QString modalidade = Codigo(f.lote.Texto(QStringLiteral("MODALIDADE_PAGAMENTO")));
    switch (cnab240::DetalheDaModalidade(modalidade)) {
    case Detalhe::AB:
        segmentos.Grava(cnab240::SegmentoA(f));
        segmentos.Grava(cnab240::SegmentoB(f));
        break;
    case Detalhe::JJ52:
        segmentos.Grava(cnab240::SegmentoJ(f));
        segmentos.Grava(cnab240::SegmentoJ52(f));
        break;
    case Detalhe::OW:
        segmentos.Grava(cnab240::SegmentoO(f));
        if (StrToIntDef(Trim(f.arq.Texto(QStringLiteral("PAGAMENTO_FGTS"))), 0) == 1)
            segmentos.Grava(cnab240::SegmentoW(f));
        break;
    case Detalhe::N:
        segmentos.Grava(cnab240::SegmentoN(f, modalidade));
        break;
    case Detalhe::Nenhum:
        // Blocked by the validation pass; should it be reached, the item is
        // counted as the layout counts it, with no segment.
        segmentos.SemSegmento();
        break;
    }
}

}  // namespace kovra::remessa
