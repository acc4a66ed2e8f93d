// The payment/trailer family.
#include "layouts/family_paytrl.h"

#include "kovrabank/host.h"
#include "kovrabank/text.h"

namespace kovra::familia_paytrl {

void GeradorPayTrl::Escreve(remessa::Contexto& ctx)
{
    TF_Enviar_Pagamento_Banco& form = ctx.form;
    const layout::LinhaQuery par(form.Q_Parametro), pag(form.Q_Pagamento), arq(form.Q_Arquivo);
    Fontes f{par, pag, arq};

    for (form.Q_Arquivo.First(); !form.Q_Arquivo.Eof(); form.Q_Arquivo.Next()) {
        f.contador += 1;
        // The amount is made before the record: the trailer adds what was written.
        const qint64 centavos = CentavosDoPagamento(f);
        layout::Grava(Pagamento(f), remessa::ArquivoRemessa);
        // Counted only once written: a record that fails halfway adds nothing.
        f.pagamentos += 1;
        f.totalCentavos += centavos;
        ctx.gerador.ValorTotalGerado += arq.Numero(QStringLiteral("VALOR_BRUTO"));
        ctx.gerador.QuantidadeRegistrosArquivo += 1;
        remessa::QuantidadeTitulos += 1;
        ctx.ItemGravado();  // progress; stops here when the user cancelled
    }
    layout::Grava(Trailer(f), remessa::ArquivoRemessa);
    ctx.gerador.QuantidadeRegistrosControle += 1;
}

}  // namespace kovra::familia_paytrl
