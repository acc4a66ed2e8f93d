#pragma once
#include "session.h"

namespace kovra::host {

// kovra-host transferencia: a transfer between the company's own accounts
// entered (or, with --exclui, deleted) on the library's transfer screen, as the
// treasury does it; the transfer and its two movements as the database then has
// them.
int cmdTransferencia(HostSession& s);

}  // namespace kovra::host
