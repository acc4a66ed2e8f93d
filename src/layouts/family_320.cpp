// The 320-position family.
#include "layouts/family_320.h"

#include "kovrabank/clock.h"

namespace kovra::familia_320 {

void GeradorRegistro320::Escreve(remessa::Contexto& ctx)
{
    TF_Enviar_Pagamento_Banco& form = ctx.form;
    TGeradorRemessa& g = ctx.gerador;
    const layout::LinhaQuery par(form.Q_Parametro), pag(form.Q_Pagamento), arq(form.Q_Arquivo);
    Fontes f{par, pag, arq, Clock::Now()};

    layout::Grava(Header(f), remessa::ArquivoRemessa);
    g.ValorTotalGerado = 0;
    g.ValorTotalPagamento = 0;
    g.QuantidadeRegistrosArquivo = 0;
    g.QuantidadeRegistrosControle = 1;  // the header
    remessa::QuantidadeTitulos = 1;     // lines written

    for (form.Q_Arquivo.First(); !form.Q_Arquivo.Eof(); form.Q_Arquivo.Next()) {
        f.sequencia += 1;
        const qint64 centavos = CentavosDoItem(f);
        g.ValorTotalPagamento += double(centavos) / 100.0;
        layout::Grava(Detalhe(f), remessa::ArquivoRemessa);
        // Counted only once written: a record that fails halfway adds nothing.
        g.QuantidadeRegistrosArquivo += 1;
        f.transacoes += 1;
        f.totalCentavos += centavos;
        g.ValorTotalGerado += double(centavos) / 100.0;
        remessa::QuantidadeTitulos += 1;
        ctx.ItemGravado();
    }
    f.sequencia += 1;
    layout::Grava(Trailer(f), remessa::ArquivoRemessa);
    g.QuantidadeRegistrosControle += 1;
    remessa::QuantidadeTitulos += 1;
}

bool Reconhece(const QStringList& linhas)
{
    return familia_unica::Reconhece(linhas, kTamanho);
}

}  // namespace kovra::familia_320
