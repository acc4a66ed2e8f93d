// U_GeraPagamentoEletronicoCitibank: Citibank's payment file.
#include "layouts/citibank/writer.h"

#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "kovrabank/ui.h"
#include "layouts/campos_comuns.h"
#include "layouts/pagfor/writer.h"

#include <algorithm>

namespace kovra::remessa {

namespace citibank {

using namespace layout;

namespace {

// The item's modality hidden from PagFor's amounts: its special case of a boleto
// without document value belongs to PagFor's modality 31, not to this file.
class SemModalidade final : public Linha {
public:
    explicit SemModalidade(const Linha& l) : l_(l) {}
    bool Nulo(const QString& campo) const override { return oculto(campo) || l_.Nulo(campo); }
    QString Texto(const QString& campo) const override { return oculto(campo) ? QString() : l_.Texto(campo); }
    double Numero(const QString& campo) const override { return oculto(campo) ? 0 : l_.Numero(campo); }
    QDate Data(const QString& campo) const override { return oculto(campo) ? QDate() : l_.Data(campo); }

private:
    static bool oculto(const QString& campo)
    {
        return campo.compare(QLatin1String("modalidade_pagamento"), Qt::CaseInsensitive) == 0;
    }
    const Linha& l_;
};

bool Titulo(const Linha& arq)
{
    return Trim(arq.Texto("tipo")) == u"D";
}

// Three-digit codes: the modality as the bank lists it ("73" is "073").
QString Codigo3(const QString& texto)
{
    const QString t = Trim(texto);
    return SoDigitos(t) ? PreencheZerosEsquerda(t, 3) : t;
}

QString NomeItem(const Linha& arq)
{
    return Trim(arq.Texto("tipo")) + Trim(arq.Texto("sequencial_item_pagamento"));
}

const Passo kFormataNumero8([](const QString& s) { return FormataNumero8(s); });

Campo Branco(int inicio, int fim, const char* nome)
{
    return {inicio, fim, nome, Alfa, Brancos(fim - inicio + 1)};
}

Campo Zerado(int inicio, int fim, const char* nome)
{
    return {inicio, fim, nome, Num, Zeros(fim - inicio + 1)};
}

// Positions 7-16: the paying account.
Campo ContaCosmos(const Fontes& f)
{
    return {7, 16, "conta_cosmos", Num, De(f.par, "numero_conta") | Aparado | Z(10)};
}

}  // namespace

// --- rules -------------------------------------------------------------------------

Valores CalculaValores(const Linha& arq, const Linha& pag, const QDate& hoje)
{
    const pagfor::Valores v = pagfor::CalculaValores(SemModalidade(arq), pag, hoje);
    return {Centavos(v.Descontos()), Centavos(v.Acrescimos())};
}

qint64 CentavosDoPagamento(const Linha& arq, const Linha& pag, const QDate& hoje)
{
    const Valores v = CalculaValores(arq, pag, hoje);
    return Centavos(arq.Numero("VALOR_BRUTO")) - v.acrescimos + v.descontos;
}

bool PagaNoCitibank(const Linha& arq)
{
    return StrToIntDef(Trim(arq.Texto("codigo_banco_fornecedor")), -1) == 745;
}

QStringList Validacoes(const Fontes& f, const QDate& hoje)
{
    const Linha& arq = f.arq;
    const QString item = QStringLiteral("Item ") + NomeItem(arq);
    const QString modalidade = Codigo3(arq.Texto("modalidade_pagamento"));
    QStringList m;

    if (Titulo(arq) && modalidade == u"073" && Vazio(arq, "codigo_filial"))
        m << QStringLiteral("Na Modalidade (Cheque Administrativo) deve ser informado a \"Filial de Destino\"!");
    // The DOC ended in February 2024: neither as the item's modality nor as the
    // payment type the record carries (positions 23-25).
    if (modalidade == u"071" || Codigo3(arq.Texto("codigo_compensacao")) == u"071")
        m << QStringLiteral("%1: o DOC (modalidade de pagamento 071) foi extinto. Use TED (modalidade 083)!").arg(item);

    const qint64 centavos = CentavosDoPagamento(arq, f.pag, hoje);
    if (centavos < 0)
        m << QStringLiteral("%1: o valor a pagar (%2, o valor bruto menos acréscimos mais descontos) ficou negativo. "
                            "Corrija os valores do título!")
                 .arg(item, FormatFloat(QStringLiteral("###,###,##0.00"), double(centavos) / 100.0));

    // Every field as it would be written: a value wider than its field would
    // shift the line, and the bank reads positions. The paying account is the
    // run's, checked once.
    Registro pay = Pagamento(f, std::max<qint64>(0, centavos));
    std::erase_if(pay, [](const Campo& c) { return c.nome == u"conta_cosmos"; });
    ConfereLarguras({{QStringLiteral("registro PAY"), pay}}, item, m);
    return m;
}

QStringList ValidacoesDaConta(const Fontes& f)
{
    QStringList m;
    ConfereLarguras({{QStringLiteral("registro PAY"), {ContaCosmos(f)}}}, QStringLiteral("Conta pagadora"), m);
    return m;
}

// --- records -----------------------------------------------------------------------

Registro Pagamento(const Fontes& f, qint64 centavos)
{
    const Linha& arq = f.arq;
    const bool citibank = PagaNoCitibank(arq);
    // Positions 313-338: the payee's bank, agency and account; zeros for an
    // account at Citibank, which goes in 434-445 instead.
    const Registro bancoDoFavorecido =
        citibank ? Registro{
                       Zerado(313, 315, "banco_favorecido"),
                       Zerado(316, 319, "agencia_favorecido"),
                       Branco(320, 323, "brancos_320"),
                       Zerado(324, 338, "conta_favorecido"),
                   }
                 : Registro{
                       {313, 315, "banco_favorecido", Num, De(arq, "codigo_banco_fornecedor") | Aparado | Z(3)},
                       {316, 319, "agencia_favorecido", Num, De(arq, "codigo_agencia_fornecedor") | Aparado | Z(4)},
                       Branco(320, 323, "brancos_320"),
                       {324, 338, "conta_favorecido", Num, De(arq, "conta_corrente") | Aparado | Z(15)},
                   };
    const Registro contaCitibank =
        citibank ? Registro{
                       {434, 443, "conta_citibank", Num, De(arq, "conta_corrente") | Aparado | Z(10)},
                       {444, 445, "sufixo_conta_citibank", Num, Fixo("01")},
                   }
                 : Registro{
                       Zerado(434, 443, "conta_citibank"),
                       {444, 445, "sufixo_conta_citibank", Num, Fixo("00")},
                   };

    return Registro{
               {1, 3, "identificacao", Alfa, Fixo("PAY")},
               {4, 6, "codigo_pais", Num, Fixo("076")},
               ContaCosmos(f),
               {17, 22, "data_pagamento", Num, Valor([&pag = f.pag] {
                    return PreencheZerosEsquerda(pag.Data("data_pagamento").toString(QStringLiteral("yyMMdd")), 6);
                })},
               {23, 25, "tipo_pagamento", Num, De(arq, "codigo_compensacao") | Aparado | Z(3)},
               {26, 40, "referencia_cliente", Alfa, De(arq, "sequencial_item_pagamento") | Aparado | Z(15)},
               {41, 48, "contador_registro", Num, Contador(8, f.contador)},
               {49, 62, "cnpj_cpf_favorecido", Num, De(arq, "cnpj_favorecido") | Digitos | Z(14)},
               {63, 65, "moeda", Alfa, Fixo("BRL")},
               Branco(66, 75, "brancos_66"),
               {76, 90, "valor_pagamento", Num2, Fixo(CentavosTexto(centavos, 15))},
               Zerado(91, 96, "reservado_91"),
               Branco(97, 126, "descricao"),
               Branco(127, 156, "dados_pagador"),
               Zerado(157, 162, "reservado_157"),
               {163, 164, "historico_pagamento", Num, De(arq, "tipo_documento") | Aparado | Z(2)},
               {165, 166, "indicador_165", Num, Fixo("01")},
               {167, 246, "nome_favorecido", Alfa, Nome(arq, "razao_social_favorecido", 80)},
               {247, 276, "endereco_favorecido", Alfa, Nome(arq, "endereco_fornecedor", 30)},
               {277, 291, "cidade_favorecido", Alfa, Nome(arq, "cidade_fornecedor", 15)},
               {292, 293, "uf_favorecido", Alfa, Nome(arq, "uf_fornecedor", 2)},
               {294, 301, "cep_favorecido", Num, De(arq, "cep_fornecedor") | kFormataNumero8 | Z(8)},
               Zerado(302, 312, "zeros_302"),
           }
           + bancoDoFavorecido
           + Registro{
               Branco(339, 339, "brancos_339"),
               {340, 341, "indicador_340", Num, Fixo("01")},
               Branco(342, 371, "brancos_342"),
               Branco(372, 386, "brancos_372"),
               Branco(387, 388, "brancos_387"),
               Zerado(389, 398, "zeros_389"),
               Zerado(399, 418, "zeros_399"),
               Zerado(419, 433, "zeros_419"),
           }
           + contaCitibank
           + Registro{
               {446, 448, "filial_destino", Num, De(arq, "codigo_filial") | Aparado | Z(3)},
               // The typed line's separators are not the bank's: only its digits.
               {449, 498, "linha_digitavel", Num, De(arq, "linha_digitavel_boleto") | Digitos | Z(50)},
               Branco(499, 503, "brancos_499"),
               Branco(504, 548, "brancos_504"),
               Branco(549, 600, "brancos_549"),
           };
}

Registro Trailer(const Fontes& f)
{
    // The count and the total of the "PAY" records the file carries.
    const auto pagamentos = [&f = f] { return PreencheZerosEsquerda(QString::number(f.pagamentos), 15); };
    return {
        {1, 3, "identificacao", Alfa, Fixo("TRL")},
        {4, 18, "quantidade_pagamentos", Num, Valor(pagamentos)},
        {19, 33, "valor_total", Num2, Valor([&f = f] { return CentavosTexto(f.totalCentavos, 15); })},
        Zerado(34, 48, "zeros_34"),
        {49, 63, "quantidade_registros", Num, Valor(pagamentos)},
        Branco(64, 100, "brancos_64"),
    };
}

std::vector<leiautes::DescricaoRegistro> Descricao()
{
    const LinhaValores vazia;
    const Fontes vazias{vazia, vazia, vazia};
    return {Descreve(QStringLiteral("PAY"), Pagamento(vazias, 0)), Descreve(QStringLiteral("TRL"), Trailer(vazias))};
}

}  // namespace citibank

// --- the generator -------------------------------------------------------------------

double GeradorCitibank::ValorTotalPagamento(Contexto& ctx) const
{
    db::Query& arq = ctx.form.Q_Arquivo;
    arq.First();
    if (arq.IsEmpty()) {
        // Nothing would be written but a trailer, and the empty file would be
        // marked as sent.
        ui::Current().Message(QStringLiteral("Nenhum item a enviar neste pagamento."), ui::Icon::Warning);
        throw Abort();
    }
    return arq.FieldByName(QStringLiteral("valor_total")).AsFloat();
}

void GeradorCitibank::Valida(Contexto& ctx)
{
    const layout::LinhaQuery arq(ctx.form.Q_Arquivo), par(ctx.form.Q_Parametro), pag(ctx.form.Q_Pagamento);
    const citibank::Fontes f{par, pag, arq};
    if (!contaConferida_) {
        contaConferida_ = true;
        for (const QString& mensagem : citibank::ValidacoesDaConta(f))
            GravaLogRemessa(mensagem, QVariant(), QVariant());
    }
    for (const QString& mensagem : citibank::Validacoes(f, Clock::Now().date()))
        ctx.Log(mensagem);
}

void GeradorCitibank::ZeraFiguras(TGeradorRemessa& gerador) const
{
    gerador.QuantidadeRegistrosControle = 0;
    gerador.QuantidadeRegistrosArquivo = 0;
}

QString GeradorCitibank::ItemDaLinha(const QString& linha) const
{
    static const leiautes::CampoLido referencia =
        layout::Posicao(citibank::Descricao(), QStringLiteral("PAY"), QStringLiteral("referencia_cliente"));
    if (!linha.startsWith(QLatin1String("PAY")))
        return {};
    QString numero = layout::Le(referencia, linha);
    while (numero.size() > 1 && numero.startsWith(u'0'))
        numero.remove(0, 1);
    return numero;
}

layout::Registro GeradorCitibank::Pagamento(const citibank::Fontes& f) const
{
    return citibank::Pagamento(f, CentavosDoPagamento(f));
}

qint64 GeradorCitibank::CentavosDoPagamento(const citibank::Fontes& f) const
{
    return citibank::CentavosDoPagamento(f.arq, f.pag, Clock::Now().date());
}

}  // namespace kovra::remessa
