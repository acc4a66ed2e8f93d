#pragma once
#include "options.h"

namespace kovra::host {

// Runs one command; returns the process exit code (0 on success).
int RunCommand(const Options& options);

}  // namespace kovra::host
