// The workstation clock and its fixed mode.
#include "kovrabank/clock.h"

#include <gtest/gtest.h>

using namespace kovra;

TEST(Clock, FixedMomentDoesNotAdvance)
{
    const QDateTime momento(QDate(2024, 3, 15), QTime(10, 30, 0));
    Clock::Set(momento);
    EXPECT_TRUE(Clock::IsFixed());
    EXPECT_EQ(Clock::Now(), momento);
    EXPECT_EQ(Clock::Today(), QDate(2024, 3, 15));
    EXPECT_EQ(Clock::Now(), momento);  // still the same moment later on

    Clock::Reset();
    EXPECT_FALSE(Clock::IsFixed());
    const QDateTime agora = QDateTime::currentDateTime();
    EXPECT_LE(qAbs(Clock::Now().secsTo(agora)), 5);

    Clock::Set(momento);
    Clock::Set(QDateTime());  // an invalid moment returns to the real clock
    EXPECT_FALSE(Clock::IsFixed());
}
