#pragma once
// Fault injection for the tests of the runs' promise: named points where a run can
// be made to fail as the system would fail there (a full disk, a killed process).
// Off unless the environment variable KOVRABANK_FALHAS lists points (comma
// separated) or a test sets them; the production path only asks.
#include <QString>

namespace kovra::falhas {

// Whether the point is armed: "gravar" (a write fails with a full disk),
// "sincronizar" (the final sync fails), "fechar" (closing fails), "matar-antes-de-
// renomear" (the process dies between writing and naming the file).
bool Ativa(const char* ponto);
// For tests in the same process: the armed points (empty: none).
void Define(const QString& pontos);

}  // namespace kovra::falhas
