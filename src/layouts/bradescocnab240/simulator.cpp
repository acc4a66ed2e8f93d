// The bank simulator's answer to a Bradesco CNAB 240 remittance. The file keeps
// the generic file's positions for everything the answer touches (header mark,
// own numbers, occurrence codes, segment A's real date and amount), so the
// generic answer is given; this layout only recognises its files.
#include "layouts/bradescocnab240/module.h"

#include <algorithm>

#include "kovrabank/text.h"
#include "layouts/cnab240/module.h"
#include "layouts/family_cnab240.h"
#include "layouts/layout.h"

namespace kovra::leiautes::bradescocnab240 {

namespace {

struct Posicoes {
    CampoLido tipo;   // header de arquivo / tipo_registro: "0"
    CampoLido banco;  // header de arquivo / codigo_banco: "237"
};

const Posicoes& P()
{
    static const Posicoes p = [] {
        const std::vector<DescricaoRegistro> r = Registros();
        const QString header = QStringLiteral("header de arquivo");
        return Posicoes{layout::Posicao(r, header, QStringLiteral("tipo_registro")),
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
    return cnab240::Responde(remessa, codigos);
}

std::vector<CampoLido> CamposSimulados()
{
    std::vector<CampoLido> r = cnab240::CamposSimulados();
    r.push_back(P().tipo);
    r.push_back(P().banco);
    return r;
}

}  // namespace kovra::leiautes::bradescocnab240
