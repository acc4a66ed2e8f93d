// The bodies of the layouts' exports: the host's send-payments form (or return
// form) by reference, the run of the layout the registry names.
#include "entry/export_guard.h"
#include "kovrabank/error.h"
#include "kovrabank/host.h"
#include "layouts/module.h"
#include "remittance/remessa.h"
#include "returns/retorno.h"

namespace kovra::leiautes {

namespace {

const Leiaute& Registrado(const char* sufixo)
{
    const Leiaute* l = PorSufixo(QString::fromLatin1(sufixo));
    if (!l)
        throw Error(QStringLiteral("Leiaute \"%1\" não registrado.").arg(QString::fromLatin1(sufixo)));
    return *l;
}

}  // namespace

void ExportaRemessa(const char* sufixo, TF_Enviar_Pagamento_Banco** form, TGeradorRemessa* gerador)
{
    RunExport([&] {
        if (!form || !*form)
            throw Error(QStringLiteral("Formulário de envio de pagamentos não informado."));
        if (!gerador)
            throw Error(QStringLiteral("Gerador de remessa não informado."));
        const Leiaute& l = Registrado(sufixo);
        if (!l.gerador)
            throw Error(QStringLiteral("O leiaute %1 não gera arquivo de remessa.").arg(l.nome));
        const std::unique_ptr<remessa::GeradorBanco> banco = l.gerador();
        remessa::ExecutaRemessa(**form, *gerador, *banco);
    });
}

void ExportaRetorno(const char* sufixo, TF_Processar_Retorno** form)
{
    RunExport([&] {
        if (!form || !*form)
            throw Error(QStringLiteral("Formulário de retorno não informado."));
        const Leiaute& l = Registrado(sufixo);
        if (!l.leitor)
            throw Error(QStringLiteral("O leiaute %1 não lê arquivo de retorno.").arg(l.nome));
        const std::unique_ptr<retorno::LeitorRetorno> leitor = l.leitor();
        retorno::ExecutaRetorno(**form, *leitor);
    });
}

}  // namespace kovra::leiautes
