// Fuzz target: every return reader of the registry on arbitrary file contents,
// against the process's embedded database. The input's first line names the
// layout (its --banco suffix, "safra\n..."); the rest is the file. A first line
// that names no layout with a reader picks one by its first byte, so mutations
// of the name still reach a reader.
#include <dlfcn.h>

#include <QByteArray>
#include <vector>

#include "fuzz_support.h"
#include "kovrabank/exports.h"
#include "kovrabank/layouts.h"

namespace {

struct Leitor {
    QByteArray sufixo;
    kovra::ExportaRetorno exporta;
};

const std::vector<Leitor>& Leitores()
{
    static const std::vector<Leitor> leitores = [] {
        std::vector<Leitor> v;
        for (const kovra::leiautes::Leiaute& l : kovra::leiautes::Todos()) {
            if (l.situacao != kovra::leiautes::Situacao::Pronto || !l.leitor)
                continue;
            const QByteArray simbolo = "ex_processar_retorno_" + l.sufixo.toLatin1();
            if (auto* f = reinterpret_cast<kovra::ExportaRetorno>(dlsym(RTLD_DEFAULT, simbolo.constData())))
                v.push_back({l.sufixo.toLatin1(), f});
        }
        if (v.empty())
            kovra::fuzz::Achado("ambiente", QStringLiteral("nenhum leitor de retorno no registro"));
        return v;
    }();
    return leitores;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kovra::fuzz::IniciaQt();
    kovra::fuzz::Banco();
    Leitores();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray entrada = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype fim = entrada.indexOf('\n');
    const QByteArray nome = fim < 0 ? QByteArray() : entrada.left(fim);
    const std::vector<Leitor>& leitores = Leitores();
    const Leitor* escolhido = nullptr;
    for (const Leitor& l : leitores)
        if (l.sufixo == nome)
            escolhido = &l;
    if (!escolhido)
        escolhido = &leitores[size ? data[0] % leitores.size() : 0];
    const qsizetype inicio = fim < 0 ? 0 : fim + 1;
    kovra::fuzz::ExecutaRetorno(escolhido->sufixo.constData(), escolhido->exporta, data + inicio,
                                size - size_t(inicio));
    return 0;
}
