// The bank simulator's answer to a Banco Real remittance. Real's file keeps the
// CNAB 240 frame of Banco do Brasil's at every position the answer touches (the
// header's return mark, the item number and codes of A, J, N and O, the date and
// amount a segment A was paid): the bank answers as Banco do Brasil's simulator
// does. CamposSimulados proves those positions are this layout's too.
#include "layouts/real/module.h"

#include <algorithm>

#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/brasil/module.h"
#include "layouts/family_cnab240.h"
#include "layouts/layout.h"

namespace kovra::leiautes::real {

namespace {

CampoLido Campo(const char* registro, const char* nome)
{
    return layout::Posicao(Registros(), QString::fromUtf8(registro), QLatin1String(nome));
}

}  // namespace

bool Reconhece(const QStringList& linhas)
{
    const familia240::Classificacao c = familia240::Classificacao::De(Registros());
    const CampoLido versao = Campo("header de arquivo", "versao_leiaute");
    return !linhas.isEmpty() &&
           std::all_of(linhas.begin(), linhas.end(), [](const QString& l) { return l.size() == 240; }) &&
           c.TipoRegistro(linhas.first()) == u"0" && Copy(linhas.first(), c.codigoBanco.inicio, 3) == u"356" &&
           layout::Le(versao, linhas.first()) == u"040";
}

QStringList Responde(const QStringList& remessa, const CodigosDoItem& codigos)
{
    return brasil::Responde(remessa, codigos);
}

std::vector<CampoLido> CamposSimulados()
{
    // The fields the answer uses, found in this layout's tables by the same
    // record and field names: a position that moved here would raise.
    std::vector<CampoLido> r;
    for (const CampoLido& c : brasil::CamposSimulados()) {
        if (c.registro == u"header de arquivo" && c.campo == u"versao_leiaute")
            continue;  // only Banco do Brasil's recognition reads it
        const CampoLido aqui = layout::Posicao(Registros(), c.registro, c.campo);
        if (aqui.inicio != c.inicio || aqui.tamanho != c.tamanho)
            throw Error(QStringLiteral("O campo %1 do %2 do leiaute Real não está onde o simulador o escreve.")
                            .arg(c.campo, c.registro));
        r.push_back(aqui);
    }
    r.push_back(Campo("header de arquivo", "versao_leiaute"));
    return r;
}

}  // namespace kovra::leiautes::real
