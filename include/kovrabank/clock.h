#pragma once
// The workstation clock. Tests and the reference host fix it (--hoje / --agora).

#include <QDate>
#include <QDateTime>

namespace kovra {

class Clock {
public:
    static QDateTime Now();  // local time, fixed when one was set
    static QDate Today();
    // Fixes the clock at `now` (local time). An invalid value returns to the real clock.
    static void Set(const QDateTime& now);
    static void Reset() { Set(QDateTime()); }
    static bool IsFixed();
};

}  // namespace kovra
