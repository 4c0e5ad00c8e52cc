/*
 * Converts between Unix-style milliseconds and day numbers by shifting 25569 days; 43200000 ms,
 * half a day, becomes 25569.5 and converts back.
 */
#include "wsaa/clock.h"

#include <cmath>

namespace corvel::wsaa {
namespace {
// Days from 1899-12-30 to 1970-01-01.
constexpr int64_t kUnixEpochDay = 25569;
}  // namespace

double dayNumberFromMs(int64_t localMs) {
  return static_cast<double>(kUnixEpochDay) + static_cast<double>(localMs) / kMsPerDay;
}

int64_t msFromDayNumber(double dayNumber) {
  return std::llround((dayNumber - kUnixEpochDay) * kMsPerDay);
}

}  // namespace corvel::wsaa
