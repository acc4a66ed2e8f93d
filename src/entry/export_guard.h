#pragma once
// Wraps the body of an export: a silent abort ends the call quietly; any other
// error reaches the host as it is.
#include "kovrabank/error.h"

namespace kovra {

template <class Body>
void RunExport(Body&& body)
{
    try {
        body();
    } catch (const Abort&) {
    }
}

}  // namespace kovra
