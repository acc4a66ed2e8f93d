// The workstation clock, fixable for tests and the reference host.
#include "kovrabank/clock.h"

namespace kovra {

namespace {

// Everything runs on the user-interface thread; no lock needed.
QDateTime& Fixo()
{
    static QDateTime fixo;
    return fixo;
}

}  // namespace

QDateTime Clock::Now()
{
    return IsFixed() ? Fixo() : QDateTime::currentDateTime();
}

QDate Clock::Today()
{
    return Now().date();
}

void Clock::Set(const QDateTime& now)
{
    Fixo() = now.isValid() ? now.toLocalTime() : QDateTime();
}

bool Clock::IsFixed()
{
    return Fixo().isValid();
}

}  // namespace kovra
