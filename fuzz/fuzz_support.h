#pragma once
// What the fuzz targets share: the Qt application, one embedded database per
// process (built once, reused by every input) and the host's side of a return run.
// A finding stops the process through Achado(), so libFuzzer keeps the input.

#include <QSqlDatabase>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "kovrabank/host.h"

namespace kovra::fuzz {

// The offscreen QApplication with the pt_BR locale, as the ERP runs the library.
// For LLVMFuzzerInitialize; Qt gets arguments of its own, never libFuzzer's.
void IniciaQt();

// The process's embedded database: demo data plus the fixture batches of the
// CNAB 240 and PagFor tests (items 1-5 and 101-110; 105 already rejected, 106
// already confirmed) and of every other built layout, all marked sent, adopted
// by the library through DBSync. Built on first use
// in a folder under /dev/shm (the temp folder when there is none), removed at exit.
QSqlDatabase Banco();

// True when KOVRA_FUZZ_VERBOSE=1: Qt's warnings and the first occurrence of each
// expected error text are printed (off by default: they cost speed).
bool Verboso();

// A finding: prints what went wrong and aborts, so that libFuzzer saves the input.
[[noreturn]] void Achado(const char* onde, const QString& texto);

// One input through a return export, as the host runs it: the bytes written to a
// return file, the form prepared, the export called by reference. The expected
// outcomes are a finished run, kovra::Error (ConversionError included) and
// kovra::Abort; anything else escaping, or a form left inconsistent, is a finding.
using ExportacaoRetorno = void (*)(TF_Processar_Retorno**);
void ExecutaRetorno(const char* nome, ExportacaoRetorno exportacao, const uint8_t* data, size_t size);

}  // namespace kovra::fuzz
