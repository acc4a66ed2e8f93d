// The bank simulator's answer to a Bradesco CNAB 240 remittance. The file keeps
// the generic file's positions for everything the answer touches (header mark,
// own numbers, occurrence codes, segment A's real date and amount), so the
// generic answer is given, save for the J of a PIX item: the item is answered
// once, on its segment A, and its J comes back as it was sent.
#include "layouts/bradescocnab240/module.h"

#include <algorithm>

#include "kovrabank/text.h"
#include "layouts/cnab240/module.h"
#include "layouts/family_cnab240.h"
#include "layouts/layout.h"

namespace kovra::leiautes::bradescocnab240 {

namespace {

struct Posicoes {
    familia240::Classificacao classificacao;
    CampoLido tipo;   // header de arquivo / tipo_registro: "0"
    CampoLido banco;  // header de arquivo / codigo_banco: "237"
};

const Posicoes& P()
{
    static const Posicoes p = [] {
        const std::vector<DescricaoRegistro> r = Registros();
        const QString header = QStringLiteral("header de arquivo");
        return Posicoes{familia240::Classificacao::De(r), layout::Posicao(r, header, QStringLiteral("tipo_registro")),
                        layout::Posicao(r, header, QStringLiteral("codigo_banco"))};
    }();
    return p;
}

}  // namespace

bool Reconhece(const QStringList& linhas)
{
    return !linhas.isEmpty() &&
           std::all_of(linhas.begin(), linhas.end(), [](const QString& l) { return l.size() == 240; }) &&
           layout::Le(P().tipo, linhas.first()) == QLatin1String("0") &&
           layout::Le(P().banco, linhas.first()) == QLatin1String("237");
}

QStringList Responde(const QStringList& remessa, const CodigosDoItem& codigos)
{
    const familia240::Classificacao& c = P().classificacao;
    // The PIX J lines are handed over under a letter no item has, and put back.
    QStringList entrada = remessa;
    std::vector<qsizetype> jPix;
    QString forma;
    for (qsizetype i = 0; i < entrada.size(); ++i) {
        const QString tipo = c.TipoRegistro(entrada[i]);
        if (tipo == QLatin1String("1"))
            forma = layout::Le(c.formaLancamento, entrada[i]);
        else if (tipo == QLatin1String("3") && c.Segmento(entrada[i]) == QLatin1String("J") &&
                 !c.ComplementoJ52(entrada[i]) && (forma == QLatin1String("45") || forma == QLatin1String("47"))) {
            layout::Escreve(entrada[i], c.segmento, QStringLiteral("#"));
            jPix.push_back(i);
        }
    }
    QStringList retorno = cnab240::Responde(entrada, codigos);
    for (qsizetype i : jPix)
        retorno[i] = remessa[i];
    return retorno;
}

std::vector<CampoLido> CamposSimulados()
{
    std::vector<CampoLido> r = cnab240::CamposSimulados();
    const std::vector<CampoLido> classificacao = P().classificacao.Campos();
    r.insert(r.end(), classificacao.begin(), classificacao.end());
    r.push_back(P().tipo);
    r.push_back(P().banco);
    return r;
}

}  // namespace kovra::leiautes::bradescocnab240
