// Fault injection points (see falhas.h).
#include "platform/falhas.h"

#include <QStringList>
#include <mutex>

namespace kovra::falhas {

namespace {

std::mutex mutex;
bool carregado = false;
QStringList pontos;

}  // namespace

bool Ativa(const char* ponto)
{
    const std::lock_guard<std::mutex> trava(mutex);
    if (!carregado) {
        pontos = qEnvironmentVariable("KOVRABANK_FALHAS").split(QLatin1Char(','), Qt::SkipEmptyParts);
        carregado = true;
    }
    return !pontos.isEmpty() && pontos.contains(QLatin1String(ponto));
}

void Define(const QString& lista)
{
    const std::lock_guard<std::mutex> trava(mutex);
    pontos = lista.split(QLatin1Char(','), Qt::SkipEmptyParts);
    carregado = true;
}

}  // namespace kovra::falhas
