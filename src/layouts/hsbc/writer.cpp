// U_GeraPagamentoEletronicoHSBC: HSBC's CNAB 240 payment file.
#include "layouts/hsbc/writer.h"

#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/brasil/writer.h"
#include "layouts/campos_comuns.h"
#include "layouts/santander/writer.h"

namespace kovra::remessa {

namespace hsbc {

using namespace layout;

namespace {

// The bank code written in positions 1–3 of every record.
const Valor kBanco = Fixo("399");

// Both modality readers pass their text through Codigo, so comparisons with "30", "34" and the
// others use its form. The lot's modality picks the segments; the item's modality decides the
// account fields and segment D.
QString ModalidadeDoLote(const Fontes& f)
{
    return Codigo(f.lote.Texto("modalidade_pagamento"));
}

QString ModalidadeDoItem(const Linha& arq)
{
    return Codigo(arq.Texto("modalidade_pagamento"));
}

// Modalities 30 and 31 are written as segment J, and their amounts use the nominal value.
bool Boleto(const QString& modalidade)
{
    return Em(modalidade, {"30", "31"});
}

// Used only to name the item in messages. For example, TIPO "T" and sequential "15", both trimmed,
// give "T15".
QString NomeDoItem(const Linha& arq)
{
    return Trim(arq.Texto("TIPO")) + Trim(arq.Texto("SEQUENCIAL_ITEM_PAGAMENTO"));
}

// CNPJ or CPF in 14 digits: FormataNumero15 without its first digit.
Valor Inscricao(const Linha& l, const QString& campo)
{
    return De(l, campo) | Passo([](const QString& s) { return FormataNumero15(s); }) | Trecho(2, 14) | Z(14);
}

// Supplier texts written with the accents removed first.
Valor NomeSemAcentos(const Linha& l, const QString& campo, int n)
{
    return De(l, campo) | SemAcentos | Primeiros(n) | Maiusculas | S(n);
}

// An amount in cents, zero-filled to n (never cut: the width check names it).
Valor Montante(int n, Quantia q)
{
    return EmCentavos(n, std::move(q));
}

// Positions 1-14 of every detail segment: the segments of one item share its
// number in the lot.
Registro Inicio(const Fontes& f, const int& registroItem, const QString& letra)
{
    // All segments of one item are built from the same registroItem_ value, so A, B and D of that
    // item carry one sequential number.
    return {
        {1, 3, "codigo_banco", Num, kBanco},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("3")},
        {9, 13, "sequencial_registro", Num, Contador(5, registroItem)},
        {14, 14, "segmento", Alfa, Fixo(letra)},
    };
}

// Positions 18-72 of the file and lot headers: the company and its HSBC account.
Registro Empresa(const Linha& par, Valor digitoConta)
{
    // Shared by the file header and the lot header. They differ only in how the caller forms the
    // account digit.
    return {
        {18, 18, "tipo_inscricao_empresa", Num, Fixo("2")},
        {19, 32, "inscricao_empresa", Num, Inscricao(par, "cnpj_empresa")},
        {33, 38, "identificacao_empresa", Num, De(par, "identificacao_empresa") | Aparado | Z(6)},
        {39, 52, "brancos_empresa", Alfa, Brancos(14)},
        {53, 57, "agencia", Num, De(par, "codigo_agencia") | Aparado | Z(5)},
        {58, 58, "brancos_agencia", Alfa, Brancos(1)},
        {59, 70, "conta", Num, De(par, "numero_conta_HSBC") | Aparado | Z(12)},
        {71, 71, "digito_conta", Alfa, std::move(digitoConta)},
        {72, 72, "brancos_conta", Alfa, Brancos(1)},
        {73, 102, "nome_empresa", Alfa, Nome(par, "razao_social_empresa", 30)},
    };
}

}  // namespace

// --- rules -----------------------------------------------------------------------------

Detalhe DetalheDaModalidade(const QString& modalidade)
{
    // For example, "30" or "31" gives J, "34" gives A, B and D, and any other code, "01" included,
    // gives A and B.
    const QString m = Codigo(modalidade);
    if (Boleto(m))
        return Detalhe::J;
    return m == u"34" ? Detalhe::ABD : Detalhe::AB;
}

Ajustes CalculaAjustes(const Fontes& f)
{
    // Santander's rules. The daily discount of a title without rebate is taken
    // here whenever the original due date is on or after the payment date, even
    // once today has passed it; those days count as none (a negative discount
    // would raise the face value), so the result is Santander's own.
    const santander::Ajustes a = santander::CalculaAjustes(f.arq, f.pag, f.agora.date());
    // Only the additions and deductions are kept from the richer result.
    return {a.acrescimos, a.deducoes};
}

double ValorLiquido(const Fontes& f)
{
    // For example, a gross value of 100.00 with additions of 5.00 gives 95.00. Segments A and D
    // write this value.
    return f.arq.Numero("VALOR_BRUTO") - CalculaAjustes(f).acrescimos;
}

double ValorNominal(const Fontes& f)
{
    const Ajustes a = CalculaAjustes(f);
    // For example, a gross value of 100.00, additions of 5.00 and deductions of 2.00 give 97.00,
    // written as the title value in segment J.
    return f.arq.Numero("VALOR_BRUTO") - a.acrescimos + a.deducoes;
}

qint64 CentavosDoItem(const Fontes& f)
{
    // The lot's modality decides, not the item's. The result is what EscreveItem adds into the lot
    // trailer's total, in cents.
    return Centavos(Boleto(ModalidadeDoLote(f)) ? ValorNominal(f) : ValorLiquido(f));
}

QString NumeroDoItem(const Linha& arq)
{
    // The item number reads the same as in the brasil writer, and the reader and the simulator
    // match returns by it.
    return brasil::NumeroDoItem(arq);
}

QString DataDoCredito(const Fontes& f)
{
    // The trimmed due-date text, expected as DDMMYYYY.
    const QString vencimento = Trim(f.arq.Texto("DATA_VENCIMENTO_SEM_FORMATO"));
    const QDate data = QDate::fromString(vencimento, QStringLiteral("ddMMyyyy"));
    const QDate pagamento = f.pag.Data("data_pagamento");
    // A title paid late is paid on the batch's date: the bank refuses a date
    // that has passed.
    if (data.isValid() && pagamento.isValid() && data < pagamento)
        return pagamento.toString(QStringLiteral("ddMMyyyy"));
    return vencimento;
}

// --- records ---------------------------------------------------------------------------

Registro HeaderArquivo(const Fontes& f)
{
    const Linha& par = f.par;
    // The file sequence comes from numero_pagamento, and the generation date and time come from
    // f.agora, so both headers of one run share one clock reading.
    return Registro{
               {1, 3, "codigo_banco", Num, kBanco},
               {4, 7, "lote", Num, Fixo("0000")},
               {8, 8, "tipo_registro", Num, Fixo("0")},
               {9, 17, "brancos_1", Alfa, Brancos(9)},
           }
           + Empresa(par, De(par, "digito_conta_HSBC") | Maiusculas | S(1))
           + Registro{
               {103, 132, "nome_banco", Alfa, Nome(par, "banco", 30)},
               {133, 142, "brancos_2", Alfa, Brancos(10)},
               {143, 143, "remessa_retorno", Num, Fixo("1")},
               {144, 151, "data_geracao", Num, Fixo(f.agora.date().toString(QStringLiteral("ddMMyyyy")))},
               {152, 157, "hora_geracao", Num, Fixo(f.agora.time().toString(QStringLiteral("hhmmss")))},
               {158, 163, "sequencial_arquivo", Num, De(f.pag, "numero_pagamento") | Aparado | Z(6)},
               {164, 166, "versao_leiaute", Num, Fixo("020")},
               {167, 171, "densidade", Num, Fixo("01600")},
               {172, 174, "aplicacao", Alfa, Fixo("CPG")},
               {175, 177, "ano_2000", Alfa, Fixo("Y2K")},
               {178, 180, "brancos_3", Alfa, Brancos(3)},
               // Blank in the file sent; the bank's return says here whether it
               // is a consistency report ("1") or a payment confirmation.
               {181, 181, "tipo_retorno", Alfa, Brancos(1)},
               {182, 191, "brancos_4", Alfa, Brancos(10)},
               {192, 240, "brancos_5", Alfa, Brancos(49)},
           };
}

Registro HeaderLote(const Fontes& f)
{
    const Linha& par = f.par;
    // A boleto lot writes "01". Any other lot writes its finalidade_doc zero-filled to two digits,
    // so "5" becomes "05".
    const Valor servico([&f = f] {
        return Boleto(ModalidadeDoLote(f)) ? QStringLiteral("01")
                                           : PreencheZerosEsquerda(Trim(f.lote.Texto("finalidade_doc")), 2);
    });
    // Empresa fills positions 18–102 between the two fixed parts. The account digit here is cut to
    // its first character before the case change.
    return Registro{
               {1, 3, "codigo_banco", Num, kBanco},
               {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
               {8, 8, "tipo_registro", Num, Fixo("1")},
               {9, 9, "tipo_operacao", Alfa, Fixo("C")},
               {10, 11, "tipo_servico", Num, servico},
               {12, 13, "forma_lancamento", Num, De(f.lote, "modalidade_pagamento") | Aparado | Z(2)},
               {14, 16, "versao_leiaute", Num, Fixo("020")},
               {17, 17, "brancos_1", Alfa, Brancos(1)},
           }
           + Empresa(par, De(par, "digito_conta_HSBC") | Primeiros(1) | Maiusculas | S(1))
           + Registro{
               {103, 142, "brancos_2", Alfa, Brancos(40)},
               {143, 172, "endereco", Alfa, Nome(par, "endereco", 30)},
               {173, 177, "brancos_3", Alfa, Brancos(5)},
               {178, 192, "brancos_4", Alfa, Brancos(15)},
               {193, 212, "cidade", Alfa, Nome(par, "cidade", 20)},
               {213, 217, "cep", Num, De(par, "cep") | Aparado | Z(5)},
               {218, 220, "complemento_cep", Num, De(par, "complemento_cep") | Aparado | Z(3)},
               {221, 222, "uf", Alfa, Nome(par, "uf", 2)},
               {223, 223, "indicador", Alfa, Fixo("N")},
               {224, 230, "brancos_5", Alfa, Brancos(7)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoA(const Fontes& f, const int& registroItem)
{
    const Linha& arq = f.arq;
    // Evaluated each time a value needs it, so every field reads the item's current modality.
    const auto modalidade = [&arq = arq] { return ModalidadeDoItem(arq); };
    // Modalities 05, 07 and 34 send an agency of zeros. Any other modality sends the supplier's
    // agency zero-filled to 5.
    const Valor agencia([&arq = arq, modalidade] {
        return Em(modalidade(), {"05", "07", "34"})
                   ? QStringLiteral("00000")
                   : PreencheZerosEsquerda(Trim(arq.Texto("codigo_agencia_fornecedor")), 5);
    });
    // Modalities 02 and 34 send twelve zeros and 07 sends twelve ones. Any other modality sends
    // the supplier's account zero-filled to 12.
    const Valor conta([&arq = arq, modalidade] {
        const QString m = modalidade();
        if (Em(m, {"02", "34"}))
            return QString(12, u'0');
        if (m == u"07")
            return QString(12, u'1');
        return PreencheZerosEsquerda(Trim(arq.Texto("conta_corrente_HSBC")), 12);
    });
    const Valor digito([&arq = arq, modalidade] {
        const QString m = modalidade();
        if (Em(m, {"02", "34"}))
            return QStringLiteral("0");
        if (m == u"07")
            return QStringLiteral("1");
        // Only the first character of the trimmed digit is sent, or a single blank when the digit
        // is empty.
        return PreencheEspacosDireita(Copy(Trim(arq.Texto("digito_conta_corrente_HSBC")), 1, 1), 1);
    });
    // seu_numero at 74–89 is the field that ItemDaLinha and the simulator read back to find the
    // item.
    return Inicio(f, registroItem, QStringLiteral("A"))
           + Registro{
               {15, 15, "tipo_movimento", Num, Fixo("0")},
               {16, 17, "codigo_instrucao", Num, Fixo("00")},
               {18, 20, "camara", Alfa, De(arq, "CODIGO_COMPENSACAO") | Primeiros(3) | Maiusculas | S(3) | SemAcentos},
               {21, 23, "banco_favorecido", Num, De(arq, "codigo_banco_fornecedor") | Aparado | Z(3)},
               {24, 28, "agencia_favorecido", Num, agencia},
               {29, 29, "brancos_agencia", Alfa, Brancos(1)},
               {30, 41, "conta_favorecido", Num, conta},
               {42, 42, "digito_conta_favorecido", Alfa, digito},
               {43, 43, "brancos_conta", Alfa, Brancos(1)},
               {44, 73, "nome_favorecido", Alfa, Nome(arq, "razao_social_favorecido", 30)},
               {74, 89, "seu_numero", Alfa, Valor([&arq = arq] { return NumeroDoItem(arq); }) | S(16)},
               {90, 93, "brancos_1", Alfa, Brancos(4)},
               {94, 101, "data_pagamento", Num, Valor([&f = f] { return DataDoCredito(f); }) | Z(8)},
               {102, 104, "tipo_moeda", Alfa, Fixo("R$") | S(3)},
               {105, 121, "brancos_2", Alfa, Brancos(17)},
               {122, 134, "valor_pagamento", Num2, Montante(13, [&f = f] { return ValorLiquido(f); })},
               {135, 135, "indicador", Alfa, Fixo("N")},
               {136, 229, "brancos_3", Alfa, Brancos(94)},
               {230, 230, "aviso", Num, Fixo("0")},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

Registro SegmentoB(const Fontes& f, const int& registroItem)
{
    const Linha& arq = f.arq;
    // The CEP as its eight digits, whether typed "01310-100" or "01310100".
    const Valor cep = De(arq, "CEP_FORNECEDOR") | Passo([](const QString& s) {
                          return SomenteNumeros(s).isEmpty() ? QString() : FormataNumero8(s);
                      });
    return Inicio(f, registroItem, QStringLiteral("B"))
           + Registro{
               {15, 17, "brancos_1", Alfa, Brancos(3)},
               {18, 18, "tipo_inscricao_favorecido", Num, Valor([&arq = arq] {
                    // "F" gives 1. Anything else, a blank included, gives 2.
                    return Trim(arq.Texto("tipo_pessoa_favorecido")) == u"F" ? QStringLiteral("1")
                                                                              : QStringLiteral("2");
                })},
               {19, 32, "inscricao_favorecido", Num, Inscricao(arq, "cnpj_favorecido")},
               {33, 62, "logradouro", Alfa, NomeSemAcentos(arq, "endereco_fornecedor", 30)},
               {63, 67, "numero", Alfa, Brancos(5)},
               {68, 82, "complemento", Alfa, Brancos(15)},
               {83, 97, "bairro", Alfa, NomeSemAcentos(arq, "BAIRRO_FORNECEDOR", 15)},
               {98, 117, "cidade", Alfa, NomeSemAcentos(arq, "CIDADE_FORNECEDOR", 20)},
               {118, 122, "cep", Alfa, cep | Trecho(1, 5) | S(5)},
               {123, 125, "complemento_cep", Alfa, cep | Trecho(6, 3) | S(3)},
               {126, 127, "uf", Alfa, De(arq, "UF_FORNECEDOR") | Aparado | Maiusculas | S(2)},
               {128, 240, "brancos_2", Alfa, Brancos(113)},
           };
}

Registro SegmentoD(const Fontes& f, const int& registroItem)
{
    const Linha& arq = f.arq;
    // EscreveItem and RegistrosDoItem write this segment only when the item's modality is 34.
    return Inicio(f, registroItem, QStringLiteral("D"))
           + Registro{
               {15, 39, "brancos_1", Alfa, Brancos(25)},
               {40, 53, "inscricao_contribuinte", Num, Inscricao(arq, "cnpj_favorecido")},
               {54, 57, "codigo_pagamento_inss", Num, De(arq, "CODIGO_PARAMETRO_PAG_INSS") | Aparado | Z(4)},
               // The due date's DDMMYYYY text without its day: the competence MMYYYY.
               {58, 63, "competencia", Num, De(arq, "DATA_VENCIMENTO") | Aparado | Trecho(3, 6) | Z(6)},
               {64, 78, "valor_tributo", Num2, Montante(15, [&f = f] { return ValorLiquido(f); })},
               {79, 93, "valor_outras_entidades", Num2, Zeros(15)},
               {94, 108, "atualizacao_monetaria", Num2, Montante(15, [&f = f] { return CalculaAjustes(f).acrescimos; })},
               {109, 240, "brancos_2", Alfa, Brancos(132)},
           };
}

Registro SegmentoJ(const Fontes& f, const int& registroItem)
{
    const Linha& arq = f.arq;
    // Deductions and additions are computed again on each evaluation, from the same sources.
    const auto deducoes = [&f = f] { return CalculaAjustes(f).deducoes; };
    // Additions are dropped whenever there is a deduction. For example, deductions of 2.00 and
    // additions of 5.00 write a discount of 2.00 and additions of 0.
    const auto acrescimos = [&f = f] {
        const Ajustes a = CalculaAjustes(f);
        return a.deducoes > 0 ? 0.0 : a.acrescimos;
    };
    return Inicio(f, registroItem, QStringLiteral("J"))
           + Registro{
               {15, 15, "tipo_movimento", Num, Fixo("0")},
               {16, 17, "codigo_instrucao", Num, Fixo("00")},
               // The boleto's barcode, rebuilt from its parts.
               {18, 20, "banco_codigo_barras", Num, De(arq, "codigo_banco_fornecedor") | Aparado | Z(3)},
               {21, 21, "moeda_codigo_barras", Num, Fixo("9")},
               {22, 22, "digito_codigo_barras", Num, De(arq, "DIGITO_CODIGO_BARRA") | Aparado | Primeiros(1)},
               {23, 26, "fator_vencimento", Num, Valor([&arq = arq] {
                    // The barcode factor comes from the brasil writer's rule, applied to the
                    // item's fator_vencimento text.
                    return brasil::FatorVencimento(arq.Texto("fator_vencimento"));
                })},
               {27, 36, "valor_codigo_barras", Num2, Montante(10, NumeroDe(arq, "valor_documento"))},
               {37, 61, "campo_livre", Alfa, De(arq, "campo_livre") | SemAcentos | Maiusculas | S(25)},
               {62, 91, "nome_favorecido", Alfa, Nome(arq, "razao_social_favorecido", 30)},
               {92, 99, "data_vencimento", Num, De(arq, "data_vencimento") | Aparado | Z(8)},
               {100, 101, "brancos_1", Alfa, Brancos(2)},
               {102, 114, "valor_titulo", Num2, Montante(13, [&f = f] { return ValorNominal(f); })},
               {115, 116, "brancos_2", Alfa, Brancos(2)},
               {117, 129, "valor_desconto", Num2, Montante(13, [deducoes] { return deducoes() > 0 ? deducoes() : 0.0; })},
               {130, 131, "brancos_3", Alfa, Brancos(2)},
               {132, 144, "valor_acrescimos", Num2, Montante(13, acrescimos)},
               {145, 152, "data_pagamento", Num, DataDe(f.pag, "data_pagamento")},
               {153, 154, "brancos_4", Alfa, Brancos(2)},
               {155, 167, "valor_pagamento", Num2, Montante(13, NumeroDe(arq, "valor_documento"))},
               {168, 169, "brancos_5", Alfa, Brancos(2)},
               {170, 182, "quantidade_moeda", Num, Zeros(13)},
               {183, 202, "seu_numero", Alfa,
                Valor([&arq = arq] { return NumeroDoItem(arq); }) | Primeiros(20) | Maiusculas | S(20) | SemAcentos},
               {203, 222, "brancos_6", Alfa, Brancos(20)},
               {223, 224, "brancos_7", Alfa, Brancos(2)},
               {225, 225, "indicador", Alfa, Fixo("N")},
               {226, 230, "brancos_8", Alfa, Brancos(5)},
               {231, 240, "ocorrencias", Alfa, Brancos(10)},
           };
}

// totalLote is captured by reference and read only when the field is written. The caller's
// variable must still exist then, which is why Tabelas passes a static.
Registro TrailerLote(const Fontes& f, const qint64& totalLote)
{
    // A boleto lot carries a zero currency quantity after the total.
    const Valor moeda([&f = f] {
        // Any other lot leaves these 15 positions blank.
        return Boleto(ModalidadeDoLote(f)) ? QString(15, u'0') : QString(15, u' ');
    });
    return {
        {1, 3, "codigo_banco", Num, kBanco},
        {4, 7, "lote", Num, De(f.lote, "numero_lote") | Z(4)},
        {8, 8, "tipo_registro", Num, Fixo("5")},
        {9, 17, "brancos_1", Alfa, Brancos(9)},
        {18, 23, "quantidade_registros", Num, Contador(6, f.registrosLote)},
        {24, 26, "brancos_2", Alfa, Brancos(3)},
        {27, 41, "somatoria_valores", Num2, Valor([&totalLote] { return CentavosTexto(totalLote, 15); })},
        {42, 42, "brancos_3", Alfa, Brancos(1)},
        {43, 57, "quantidade_moeda", Alfa, moeda},
        {58, 240, "brancos_4", Alfa, Brancos(183)},
    };
}

// The lot count comes from the lot source's qtde_lotes. The record count is read from
// f.registrosArquivo when the field is evaluated.
Registro TrailerArquivo(const Fontes& f)
{
    return {
        {1, 3, "codigo_banco", Num, kBanco},
        {4, 7, "lote", Num, Fixo("9999")},
        {8, 8, "tipo_registro", Num, Fixo("9")},
        {9, 17, "brancos_1", Alfa, Brancos(9)},
        {18, 23, "quantidade_lotes", Num, De(f.lote, "qtde_lotes") | Aparado | Z(6)},
        {24, 29, "quantidade_registros", Num, Inteiro([&f = f] { return f.registrosArquivo; }) | Z(6)},
        {30, 240, "brancos_2", Alfa, Brancos(211)},
    };
}

// The statics give the reference parameters, such as the totalLote that TrailerLote's value
// captures, an object that outlives this call.
std::vector<std::pair<QString, Registro>> Tabelas(const Fontes& f)
{
    static const int semNumero = 0;
    static const qint64 semTotal = 0;
    return {
        {QStringLiteral("header de arquivo"), HeaderArquivo(f)},
        {QStringLiteral("header de lote"), HeaderLote(f)},
        {QStringLiteral("segmento A"), SegmentoA(f, semNumero)},
        {QStringLiteral("segmento B"), SegmentoB(f, semNumero)},
        {QStringLiteral("segmento D"), SegmentoD(f, semNumero)},
        {QStringLiteral("segmento J"), SegmentoJ(f, semNumero)},
        {QStringLiteral("trailer de lote"), TrailerLote(f, semTotal)},
        {QStringLiteral("trailer de arquivo"), TrailerArquivo(f)},
    };
}

std::vector<leiautes::DescricaoRegistro> Descricao()
{
    // Built once with empty sources and a fixed time. Only the record names and positions are
    // taken from it, so ItemDaLinha can look up seu_numero without real data.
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
std::vector<std::pair<QString, Registro>> RegistrosDoItem(const Fontes& f, const int& numero)
{
    // Only these two lot-header fields depend on the item. The company's fields are checked once,
    // in ValidacoesDaConta.
    Registro lote;
    for (const Campo& c : HeaderLote(f))
        if (c.nome == u"tipo_servico" || c.nome == u"forma_lancamento")
            lote.push_back(c);
    std::vector<std::pair<QString, Registro>> r{{QStringLiteral("header de lote"), lote}};
    // The segments chosen here match EscreveItem: the lot's modality picks J or A/B, and the
    // item's modality adds D.
    switch (DetalheDaModalidade(ModalidadeDoLote(f))) {
    case Detalhe::J:
        r.emplace_back(QStringLiteral("segmento J"), SegmentoJ(f, numero));
        break;
    case Detalhe::ABD:
    case Detalhe::AB:
        r.emplace_back(QStringLiteral("segmento A"), SegmentoA(f, numero));
        r.emplace_back(QStringLiteral("segmento B"), SegmentoB(f, numero));
        if (ModalidadeDoItem(f.arq) == u"34")
            r.emplace_back(QStringLiteral("segmento D"), SegmentoD(f, numero));
        break;
    }
    return r;
}

// A DDMMYYYY text the bank reads as a date.
bool DataValida(const QString& texto)
{
    // It must be exactly 8 digits that form a real day. Day 31 of a 30-day month fails, and so
    // does "1-02-2000".
    const QString t = Trim(texto);
    return t.size() == 8 && SoDigitos(t) && QDate::fromString(t, QStringLiteral("ddMMyyyy")).isValid();
}

}  // namespace

QStringList Validacoes(const Linha& arq, const Linha& par, const Linha& pag, const QDateTime& agora)
{
    QStringList m;
    const QString modalidade = ModalidadeDoItem(arq);
    const QString item = QStringLiteral("Item ") + NomeDoItem(arq);
    // An item with no modality gets no messages here.
    if (modalidade.isEmpty())
        return m;  // the run's own message names it

    const bool semBanco = Vazio(arq, "codigo_banco_fornecedor");
    // StrToIntDef accepts "0399" as 399. Non-numeric text gives -1, which is never 399.
    const bool banco399 = StrToIntDef(Trim(arq.Texto("codigo_banco_fornecedor")), -1) == 399;
    const bool semAgencia = Vazio(arq, "codigo_agencia_fornecedor");
    const bool semConta = Vazio(arq, "conta_corrente");
    const bool semDigito = Vazio(arq, "digito_conta_corrente");
    const QString verifiqueConta =
        QStringLiteral("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");

    if (Em(modalidade, {"01", "02", "03", "05", "07", "30", "31", "34"}) && semBanco)
        m << QStringLiteral("Código banco fornecedor incorreto!");
    if (Em(modalidade, {"01", "30", "31"}) && banco399 && (semAgencia || semConta || semDigito))
        m << verifiqueConta;
    if (modalidade == u"02" && semAgencia)
        m << QStringLiteral("Verifique a Agencia e dígito da Agência!");
    if (modalidade == u"03" && (semAgencia || semConta || semDigito))
        m << verifiqueConta;
    if (Boleto(modalidade) && banco399 && Vazio(arq, "carteira"))
        m << QStringLiteral("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 30 ou 31!");
    if (modalidade == u"03" && banco399 && Trim(arq.Texto("finalidade_doc")) != u"50" && Vazio(arq, "nosso_numero"))
        m << QStringLiteral("O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 03!");

    // Lots are the (service type, modality) pairs: an item without a service
    // type would be left out of the file.
    if (Vazio(arq, "FINALIDADE_DOC"))
        m << QStringLiteral("%1: \"Tipo de Serviço\" não preenchido; o item ficaria fora do arquivo!").arg(item);

    const QString camara = Trim(arq.Texto("CODIGO_COMPENSACAO"));
    // The first three characters, zero-filled, so "18" becomes "018" and "7001" becomes "700".
    const QString camara3 = PreencheZerosEsquerda(Copy(camara, 1, 3), 3);
    switch (DetalheDaModalidade(modalidade)) {
    case Detalhe::AB:
    case Detalhe::ABD:
        // DOC (clearing "700") ended in February 2024; a transfer to another
        // bank goes as TED (clearing "018").
        if (camara3 == u"700")
            m << QStringLiteral("%1: o DOC (câmara de compensação 700) foi extinto. Use TED (câmara 018)!").arg(item);
        else if (modalidade == u"03" && camara3 != u"018")
            m << QStringLiteral("%1: o DOC (modalidade de pagamento 03 sem a câmara 018) foi extinto; a "
                                "modalidade 03 só segue como TED, com a câmara de compensação 018, não \"%2\"!")
                     .arg(item, camara);
        if (modalidade == u"34") {
            if (Vazio(arq, "CODIGO_PARAMETRO_PAG_INSS"))
                m << QStringLiteral("%1: o pagamento de INSS (modalidade 34) precisa do código de pagamento da GPS "
                                    "(codigo_parametro_pag_inss)!")
                         .arg(item);
            if (!DataValida(arq.Texto("DATA_VENCIMENTO")))
                m << QStringLiteral("%1: o pagamento de INSS (modalidade 34) precisa do vencimento do título para a "
                                    "competência; \"%2\" não é uma data DDMMAAAA!")
                         .arg(item, Trim(arq.Texto("DATA_VENCIMENTO")));
        }
        break;
    case Detalhe::J:
        break;
    }

    // A one-item lot is built from the item's own modality and service type, so the records render
    // as they would in the file.
    LinhaValores lote;
    lote.Define(QStringLiteral("numero_lote"), 1);
    lote.Define(QStringLiteral("modalidade_pagamento"), modalidade);
    lote.Define(QStringLiteral("finalidade_doc"), arq.Texto("FINALIDADE_DOC"));
    Fontes f{par, pag, lote, arq, agora};
    // Static so the reference parameters of the segment builders point at an object that outlives
    // this call.
    static const int numero = 1;

    if (Boleto(modalidade)) {
        // The barcode as segment J writes it: 44 digits whose check digit matches.
        const QString j = Monta(SegmentoJ(f, numero));
        // Positions 18–61 hold bank (3), currency (1), check digit (1), factor (4), value (10) and
        // free field (25), which makes 44. mid takes a 0-based start, hence 17.
        const QString codigo = j.size() == 240 ? j.mid(17, 44) : QString();
        if (codigo.size() != 44 || !SoDigitos(codigo))
            m << QStringLiteral("%1: o código de barras do boleto não tem 44 dígitos: confira banco, dígito, fator "
                                "de vencimento, valor e campo livre do boleto!")
                     .arg(item);
        else if (codigo.mid(4, 1) != QString::number(DigitoCodigoBarras(codigo)))
            m << QStringLiteral("%1: o dígito verificador do código de barras (%2) não confere; o código pede %3. "
                                "Confira a leitura do boleto!")
                     .arg(item, codigo.mid(4, 1))
                     .arg(DigitoCodigoBarras(codigo));
        if (!DataValida(arq.Texto("data_vencimento")))
            m << QStringLiteral("%1: o vencimento do boleto \"%2\" não é uma data DDMMAAAA!")
                     .arg(item, Trim(arq.Texto("data_vencimento")));
    }

    // Every field of the item's records as it would be written: a value wider
    // than its field would shift the line, and the bank reads positions.
    ConfereLarguras(RegistrosDoItem(f, numero), item, m);
    return m;
}

// A fixed lot with modality "01" and service type "20" is enough to render the two headers, so
// only the company's account fields are checked.
QStringList ValidacoesDaConta(const Linha& par, const Linha& pag, const QDateTime& agora)
{
    static const LinhaValores vazia;
    LinhaValores lote;
    lote.Define(QStringLiteral("numero_lote"), 1);
    lote.Define(QStringLiteral("modalidade_pagamento"), QStringLiteral("01"));
    lote.Define(QStringLiteral("finalidade_doc"), QStringLiteral("20"));
    lote.Define(QStringLiteral("qtde_lotes"), 1);
    const Fontes f{par, pag, lote, vazia, agora};
    QStringList m;
    ConfereLarguras({{QStringLiteral("header de arquivo"), HeaderArquivo(f)},
                     {QStringLiteral("header de lote"), HeaderLote(f)}},
                    QStringLiteral("Conta da empresa"), m);
    return m;
}

}  // namespace hsbc

// --- the generator -------------------------------------------------------------------------

void GeradorHSBC::ZeraFiguras(TGeradorRemessa& gerador) const
{
    // Both counters start at zero before writing.
    gerador.QuantidadeRegistrosArquivo = 0;
    gerador.QuantidadeRegistrosControle = 0;
}

void GeradorHSBC::Valida(Contexto& ctx)
{
    const layout::LinhaQuery arq(ctx.form.Q_Arquivo), par(ctx.form.Q_Parametro), pag(ctx.form.Q_Pagamento);
    const QDateTime agora = Clock::Now();
    // contaConferida_ is set on the first call, so the account messages are logged once per
    // generator while the item checks run on every call.
    if (!contaConferida_) {
        contaConferida_ = true;
        for (const QString& mensagem : hsbc::ValidacoesDaConta(par, pag, agora))
            ctx.Log(mensagem);
    }
    for (const QString& mensagem : hsbc::Validacoes(arq, par, pag, agora))
        ctx.Log(mensagem);
}

// For example, a line with "3" at position 8 and "A" at 14 gives its seu_numero from positions
// 74–89. Headers, trailers and B or D lines give an empty text.
QString GeradorHSBC::ItemDaLinha(const QString& linha) const
{
    if (Copy(linha, 8, 1) != QLatin1String("3"))
        return {};
    const QString letra = Copy(linha, 14, 1);
    if (!Em(letra, {"A", "J"}))
        return {};
    return layout::Le(layout::Posicao(hsbc::Descricao(), QStringLiteral("segmento ") + letra,
                                      QStringLiteral("seu_numero")),
                      linha);
}

void GeradorHSBC::Escreve(Contexto& ctx)
{
    // Kept so that EscreveItem can add each item's gross value to the run's total.
    gerador_ = &ctx.gerador;
    Gerador240::Escreve(ctx);
}

layout::Registro GeradorHSBC::HeaderLote(const hsbc::Fontes& f) const
{
    // Reset with each lot header, so item numbers start again at 1 and the lot total counts only
    // this lot's items.
    registroItem_ = 0;
    totalLote_ = 0;
    return hsbc::HeaderLote(f);
}

void GeradorHSBC::EscreveItem(const hsbc::Fontes& f, Segmentos& segmentos) const
{
    using hsbc::Detalhe;
    // Incremented before the segments are built, so the first item of a lot is number 1.
    registroItem_ += 1;
    switch (hsbc::DetalheDaModalidade(Codigo(f.lote.Texto(QStringLiteral("MODALIDADE_PAGAMENTO"))))) {
    case Detalhe::J:
        segmentos.Grava(hsbc::SegmentoJ(f, registroItem_));
        break;
    case Detalhe::AB:
    case Detalhe::ABD:
        segmentos.Grava(hsbc::SegmentoA(f, registroItem_));
        segmentos.Grava(hsbc::SegmentoB(f, registroItem_));
        if (Codigo(f.arq.Texto(QStringLiteral("MODALIDADE_PAGAMENTO"))) == u"34")
            segmentos.Grava(hsbc::SegmentoD(f, registroItem_));
        break;
    }
    // The lot total in cents comes from CentavosDoItem. ValorTotalGerado receives the gross value,
    // and only when Escreve has set gerador_.
    totalLote_ += hsbc::CentavosDoItem(f);
    if (gerador_)
        gerador_->ValorTotalGerado += f.arq.Numero(QStringLiteral("VALOR_BRUTO"));
}

}  // namespace kovra::remessa
