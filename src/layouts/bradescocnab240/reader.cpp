// U_ProcessarRetornoBradescoCNAB240: the generic CNAB 240 reader with Bradesco's
// marks of the J-52 complement and of the PIX items.
#include "layouts/bradescocnab240/reader.h"

#include "kovrabank/text.h"
#include "layouts/layout.h"

namespace kovra::retorno {

namespace {

// Bank number a return header must carry; ConfereCabecalho refuses a file from any other bank.
constexpr int kBradesco = 237;

bool LotePix(const QString& forma)
{
    // Payment forms 45 and 47 mark a PIX lot, the same codes the writer uses for PIX by key and by
    // QR code.
    return forma == QLatin1String("45") || forma == QLatin1String("47");
}

}  // namespace

std::vector<leiautes::CampoLido> LeitorBradescoCNAB240::Campos()
{
    return LeitorCNAB240::Campos();
}

void LeitorBradescoCNAB240::ConfereCabecalho(const QString& header)
{
    LeitorCNAB240::ConfereCabecalho(header);
    const std::optional<int> banco = BancoDoArquivo();
    // When BancoDoArquivo gives no number, this check is skipped and the generic header check
    // alone decides.
    if (banco && *banco != kBradesco) {
        throw RetornoRecusado(QStringLiteral("O arquivo não é um retorno Bradesco CNAB 240: o header (linha 1) é do "
                                             "banco %1, não do 237.")
                                  .arg(*banco, 3, 10, QLatin1Char('0')));
    }
}

bool LeitorBradescoCNAB240::Detalhe(const QString& linha) const
{
    if (!LeitorCNAB240::Detalhe(linha))
        return false;
    // Only a J line of a PIX lot, judged by the current lot's payment form, stops being a detail;
    // every other line keeps the generic answer.
    return Classifica().Segmento(linha) != QLatin1String("J") || !LotePix(FormaPagamento());
}

bool LeitorBradescoCNAB240::ComplementoJ52(const QString& linha) const
{
    return layout::Le(Classifica().registroOpcional, linha) == QLatin1String("52");
}

}  // namespace kovra::retorno
