#pragma once
#include "session.h"

namespace kovra::host {

// kovra-host validar: every fault of a bank file, by line and field; exit 0 when
// the file is clean, 1 when it has faults.
int cmdValidar(HostSession& s);

// kovra-host explicar: a bank file item by item, its occurrence codes described;
// with --db, the batch item each one matches.
int cmdExplicar(HostSession& s);

}  // namespace kovra::host
