/*
 * Checks that XML Schema dates and times are validated against the calendar and the clock while
 * their original text is kept. Both parse functions return a result that tests false on refusal,
 * so it is checked before its fields are read.
 */
#include "soap/xsd_types.h"

#include <gtest/gtest.h>

namespace corvel::soap {
namespace {

TEST(XSDate, ParsesSchemaDatesKeepingTheText) {
  // Years have at least four digits, and more only without a leading zero: 12024 passes, 02024
  // does not.
  for (const char* text : {"2024-03-05", "2024-02-29", "2024-03-05Z", "2024-03-05-03:00", "0024-01-31", "12024-01-01"}) {
    auto d = XSDate::parse(text);
    ASSERT_TRUE(d) << text;
    EXPECT_EQ(d->text(), text);
  }
  auto d = XSDate::parse("2024-03-05-03:00");
  EXPECT_EQ(d->year(), 2024);
  EXPECT_EQ(d->month(), 3);
  EXPECT_EQ(d->day(), 5);
}

TEST(XSDate, RefusesWhatIsNoDate) {
  for (const char* text : {"", "2024-3-5", "2023-02-29", "2024-13-01", "2024-00-10", "2024-04-31", "05/03/2024",
                           "2024/03/05", "2024-03-05T10:00:00", "024-03-05", "02024-03-05", "2024-03-05+15:00",
                           "2024-03-05 x"})
    EXPECT_FALSE(XSDate::parse(text)) << text;
}

TEST(XSDate, EmptyObjectIsWrittenAsYearOne) {
  XSDate none;
  EXPECT_FALSE(none.hasValue());
  EXPECT_EQ(none.text(), "0001-01-01");
  EXPECT_EQ(XSDate::fromYmd(24, 3, 5)->text(), "0024-03-05");
  EXPECT_FALSE(XSDate::fromYmd(2024, 2, 30));
  // fromYmd stops at year 9999, although parse accepts 12024.
  EXPECT_FALSE(XSDate::fromYmd(10000, 1, 1));
}

TEST(XSDateTime, ParsesFractionAndZone) {
  auto t = XSDateTime::parse("2024-03-05T23:30:00.125-03:00");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->text(), "2024-03-05T23:30:00.125-03:00");
  EXPECT_EQ(t->hour(), 23);
  EXPECT_EQ(t->minute(), 30);
  EXPECT_EQ(t->nanosecond(), 125000000);
  // The offset is signed minutes, so -03:00 is -180. Without a zone it is empty, not zero.
  EXPECT_EQ(t->utcOffsetMinutes(), -180);
  auto local = XSDateTime::parse("2021-06-01T10:11:12");
  ASSERT_TRUE(local);
  EXPECT_FALSE(local->utcOffsetMinutes());
  // Hour 24 is valid only as exactly 24:00:00; one second more is refused.
  EXPECT_TRUE(XSDateTime::parse("2024-03-05T24:00:00Z"));
  for (const char* text : {"2024-03-05", "2024-03-05T25:00:00", "2024-03-05T10:60:00", "2024-03-05T10:00",
                           "2024-03-05T10:00:00.", "2024-03-05T24:00:01", "2024-03-05 10:00:00"})
    EXPECT_FALSE(XSDateTime::parse(text)) << text;
}

}  // namespace
}  // namespace corvel::soap
