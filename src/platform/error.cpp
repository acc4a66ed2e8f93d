#include "kovrabank/error.h"

namespace kovra {

Error::Error(const QString& message, const QString& detail)
    : std::runtime_error(message.toStdString()), message_(message), detail_(detail)
{
}

}  // namespace kovra
