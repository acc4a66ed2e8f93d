// kovra-host validar and explicar: the library's reading of any bank file of a
// registered layout, shown as rows (a table on a terminal, JSON with --json).
#include "validar_cmd.h"

#include <QFileInfo>

#include "kovrabank/layouts.h"
#include "kovrabank/ui.h"
#include "kovrabank/validacao.h"

namespace kovra::host {

namespace {

void exigeEntrada(const Options& o)
{
    if (o.arquivo.isEmpty())
        throw ErroDeUso(QStringLiteral("Informe o arquivo do banco com --arquivo F."));
    if (!o.banco.isEmpty()) {
        const leiautes::Leiaute* l = leiautes::PorSufixo(o.banco);
        if (!l || !l->registros)
            throw ErroDeUso(QStringLiteral("Banco desconhecido em --banco: %1 (bancos: %2).")
                                .arg(o.banco, leiautes::SufixosProntos()));
    }
    const QFileInfo f(o.arquivo);
    if (!f.exists() || !f.isFile())
        throw Error(QStringLiteral("O arquivo %1 não foi encontrado.").arg(o.arquivo));
}

QVariant ouNulo(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

}  // namespace

int cmdValidar(HostSession& s)
{
    const Options& o = s.Opts();
    exigeEntrada(o);
    const validacao::Resultado r = validacao::Valida(o.arquivo, o.banco);
    for (const validacao::Problema& p : r.problemas)
        s.Console().PrintFields(p.aviso ? QStringLiteral("aviso") : QStringLiteral("problema"),
                                {{QStringLiteral("linha"), p.linha},
                                 {QStringLiteral("registro"), ouNulo(p.registro)},
                                 {QStringLiteral("campo"), ouNulo(p.campo)},
                                 {QStringLiteral("posicoes"), p.inicio ? QVariant(QStringLiteral("%1-%2").arg(p.inicio).arg(p.fim)) : QVariant()},
                                 {QStringLiteral("encontrado"), ouNulo(p.encontrado)},
                                 {QStringLiteral("esperado"), ouNulo(p.esperado)},
                                 {QStringLiteral("mensagem"), p.mensagem}});
    s.Console().PrintFields(QStringLiteral("resultado"),
                            {{QStringLiteral("arquivo"), o.arquivo},
                             {QStringLiteral("leiaute"), ouNulo(r.sufixo)},
                             {QStringLiteral("nome"), ouNulo(r.leiaute)},
                             {QStringLiteral("natureza"), r.retorno ? QStringLiteral("retorno") : QStringLiteral("remessa")},
                             {QStringLiteral("linhas"), r.linhas},
                             {QStringLiteral("problemas"), int(r.problemas.size())},
                             {QStringLiteral("situacao"), r.Limpo() ? QStringLiteral("arquivo sem problemas")
                                                                    : QStringLiteral("arquivo com problemas")}});
    return r.Limpo() ? 0 : 1;
}

int cmdExplicar(HostSession& s)
{
    const Options& o = s.Opts();
    exigeEntrada(o);
    const validacao::Explicacao e = validacao::Explica(o.arquivo, o.banco);
    for (const validacao::Item& it : e.itens) {
        QStringList codigos;
        for (const validacao::CodigoExplicado& c : it.ocorrencias)
            codigos << (c.descricao.isEmpty() ? c.codigo + QStringLiteral(" (sem descrição no leiaute)")
                                              : c.codigo + QStringLiteral(" ") + c.descricao);
        s.Console().PrintFields(QStringLiteral("item"),
                                {{QStringLiteral("linha"), it.linha},
                                 {QStringLiteral("registro"), it.registro},
                                 {QStringLiteral("nosso_numero"), ouNulo(it.nossoNumero)},
                                 {QStringLiteral("seu_numero"), ouNulo(it.seuNumero)},
                                 {QStringLiteral("favorecido"), ouNulo(it.favorecido)},
                                 {QStringLiteral("valor"), it.valor},
                                 {QStringLiteral("data"), ouNulo(it.data)},
                                 {QStringLiteral("vencimento"), ouNulo(it.vencimento)},
                                 {QStringLiteral("ocorrencias"), ouNulo(codigos.join(QStringLiteral("; ")))}});
    }
    s.Console().PrintFields(QStringLiteral("resultado"),
                            {{QStringLiteral("arquivo"), o.arquivo},
                             {QStringLiteral("leiaute"), e.sufixo},
                             {QStringLiteral("nome"), e.leiaute},
                             {QStringLiteral("natureza"), e.retorno ? QStringLiteral("retorno") : QStringLiteral("remessa")},
                             {QStringLiteral("itens"), int(e.itens.size())}});
    return 0;
}

}  // namespace kovra::host
