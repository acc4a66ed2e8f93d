#pragma once
// The SDK a host declared with kovra_confere_sdk, for DBSync.
#include <QString>

namespace kovra {

// The refusal of the last check a host asked for; empty when it was accepted or
// when the host never asked.
QString RecusaDoSdk();

}  // namespace kovra
