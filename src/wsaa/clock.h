// Time as the login sees it, behind an interface so tests can fix the clock.
#pragma once

#include <cstdint>

namespace corvel::wsaa {

struct Moment {
  int64_t utcMs;    // milliseconds since 1970-01-01 00:00 UTC
  int64_t localMs;  // the same instant on the local wall clock, counted the same way
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The current instant.
  virtual Moment now() = 0;
};

inline constexpr int64_t kMsPerDay = 86400000;
inline constexpr int64_t kMsPerHour = 3600000;

// Day number (days since 1899-12-30, time of day as the fraction) of a local time.
double dayNumberFromMs(int64_t localMs);

// The local time of a day number, rounded to whole milliseconds.
int64_t msFromDayNumber(double dayNumber);

}  // namespace corvel::wsaa
