// The single-record family.
#include "layouts/family_registro_unico.h"

#include <algorithm>

#include "kovrabank/clock.h"
#include "kovrabank/text.h"

namespace kovra::familia_unica {

void GeradorRegistroUnico::Escreve(remessa::Contexto& ctx)
{
    TF_Enviar_Pagamento_Banco& form = ctx.form;
    const layout::LinhaQuery par(form.Q_Parametro), pag(form.Q_Pagamento), arq(form.Q_Arquivo);
    Fontes f{par, pag, arq, Clock::Now()};

    layout::Grava(Header(f), remessa::ArquivoRemessa);
    for (form.Q_Arquivo.First(); !form.Q_Arquivo.Eof(); form.Q_Arquivo.Next()) {
        f.sequencia += 1;
        layout::Grava(Transacao(f), remessa::ArquivoRemessa);
        // Counted only once written: a record that fails halfway adds nothing.
        const double valor = ValorDoItem(arq);
        f.transacoes += 1;
        f.totalCentavos += Centavos(valor);
        ctx.gerador.ValorTotalGerado += valor;
        remessa::QuantidadeTitulos += 1;
        ctx.ItemGravado();  // progress; stops here when the user cancelled
    }
    f.sequencia += 1;
    layout::Grava(Trailer(f), remessa::ArquivoRemessa);
}

void LeitorRegistroUnico::DefineModo(TF_Processar_Retorno& form, const QStringList& linhas)
{
    ReiniciaLinhas();
    retorno::LeitorRetorno::DefineModo(form, linhas);
}

void LeitorRegistroUnico::ConfereCabecalho(const QString& header)
{
    if (layout::Le(tipoRegistro_, header) != u"0")
        throw retorno::RetornoRecusado(
            QStringLiteral("O arquivo não é um retorno %1: a linha 1 não é um header de arquivo.").arg(NomeLeiaute()));
}

void LeitorRegistroUnico::ConfereLinha(const QString& linha, bool primeira, bool ultima) const
{
    const QString tipo = Copy(linha, tipoRegistro_.inicio, tipoRegistro_.tamanho);
    const QString esperado = primeira ? QStringLiteral("0") : ultima ? QStringLiteral("9") : QStringLiteral("1");
    if (tipo != esperado)
        throw retorno::CampoInvalido(
            tipoRegistro_.campo,
            QStringLiteral("registro do tipo \"%1\" onde se espera %2.")
                .arg(tipo, primeira ? QStringLiteral("o header do arquivo (0)")
                           : ultima ? QStringLiteral("o trailer do arquivo (9): o arquivo está incompleto")
                                    : QStringLiteral("um registro de item (1)")));
    if (!primeira && !ultima)
        ConfereItem(linha);
}

void LeitorRegistroUnico::Observa(const QString& /*linha*/)
{
    ++linha_;
}

bool LeitorRegistroUnico::Detalhe(const QString& /*linha*/) const
{
    return linha_ > 1;
}

bool Reconhece(const QStringList& linhas, int tamanho)
{
    return !linhas.isEmpty() &&
           std::all_of(linhas.begin(), linhas.end(), [tamanho](const QString& l) { return l.size() == tamanho; }) &&
           Copy(linhas.first(), 1, 1) == u"0";
}

}  // namespace kovra::familia_unica
