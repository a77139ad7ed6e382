/*
 * Holds the rules of a time entry made of minutes, seconds and milliseconds, as functions without
 * state. One group maps parts to character positions in a fixed-width text, another decides which
 * typed or spun values a maximum permits, and the last converts between a time and a slider
 * position. The slider is split into three equal thirds, for times below a second, below a minute
 * and above, so that short times get as much travel as long ones.
 */
#include "camera_ui/core/exposure_time_rules.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace camera_ui {
namespace {

constexpr int kMsPerSecond = 1000;
constexpr int kMsPerMinute = 60000;
constexpr int kSecondsPerMinute = 60;
// Two digits of minutes fit the text.
constexpr int kTextMinutesLimit = 99;
// The second third runs from 0.999 s to 59.999 s.
constexpr double kSecondThirdMs = 59000.0;
constexpr double kSecondThirdStartMs = 999.0;
// Where the third third starts: 0:59.
constexpr int kThirdThirdStartSeconds = 59;

// The characters each part's text replaces, and its width.
struct PartField {
  int first;
  int length;
};

// The fields cover characters 0-3, 5-8 and 10-13; characters 4 and 9 lie between them and are left
// untouched.
std::optional<PartField> FieldOf(int part) {
  switch (part) {
    case kPartMinutes:
      return PartField{0, 4};
    case kPartSeconds:
      return PartField{5, 4};
    case kPartMilliseconds:
      return PartField{10, 4};
    default:
      return std::nullopt;
  }
}

std::string PartText(int part, int value) {
  char buffer[32];
  if (part == kPartMilliseconds) {
    // Pads to four characters: 7 gives " 007", 12 gives " 012" and 345 gives " 345".
    const char* format = value < 10 ? " 00%d" : value < 100 ? " 0%d" : " %d";
    std::snprintf(buffer, sizeof buffer, format, value);
  } else {
    // Also four characters, with a blank on both sides: 5 gives " 05 ". Three digits would make
    // the text longer and shift the fields behind it.
    std::snprintf(buffer, sizeof buffer, value < 10 ? " 0%d " : " %d ", value);
  }
  return buffer;
}

// Minutes the third third spreads over: from 0:59 to (limit - 1):59.
int ThirdThirdSpanSeconds(int minutes_limit) {
  // A limit of 60 gives 3540 seconds, and a limit of 1 gives 0, which both slider functions test
  // for before using the span.
  return minutes_limit * kSecondsPerMinute - kSecondsPerMinute;
}

}  // namespace

int PartValue(const TimeParts& time, int part) {
  switch (part) {
    case kPartMinutes:
      return time.minutes;
    case kPartSeconds:
      return time.seconds;
    default:
      return time.milliseconds;
  }
}

void SetPartValue(TimeParts& time, int part, int value) {
  switch (part) {
    case kPartMinutes:
      time.minutes = value;
      break;
    case kPartSeconds:
      time.seconds = value;
      break;
    case kPartMilliseconds:
      time.milliseconds = value;
      break;
    default:
      break;
  }
}

int TimeMs(const TimeParts& time) {
  return time.minutes * kMsPerMinute + time.seconds * kMsPerSecond + time.milliseconds;
}

// Ranges cover the digits only, without the padding blanks that FieldOf includes.
CharRange PartSelection(int part) {
  switch (part) {
    case kPartMinutes:
      return {1, 3};
    case kPartSeconds:
      return {6, 8};
    case kPartMilliseconds:
      return {11, 14};
    default:
      return {};
  }
}

std::string FormatTimePart(std::string_view text, int part, int value) {
  std::string result(text);
  const std::optional<PartField> field = FieldOf(part);
  if (!field)
    return result;
  // Padding comes first because replace throws when its start lies beyond the end of the text.
  if (result.size() < static_cast<std::size_t>(field->first + field->length))
    result.resize(static_cast<std::size_t>(field->first + field->length), ' ');
  result.replace(static_cast<std::size_t>(field->first), static_cast<std::size_t>(field->length),
                 PartText(part, value));
  return result;
}

// Carets 4, 5, 9 and 10 lie between the digits and select no part.
int PartAtClick(int caret) {
  if (caret <= 3)
    return kPartMinutes;
  if (caret >= 6 && caret <= 8)
    return kPartSeconds;
  if (caret >= 11)
    return kPartMilliseconds;
  return 0;
}

int PartAtDoubleClick(int selection_start) {
  if (selection_start < 4)
    return kPartMinutes;
  if (selection_start >= 6 && selection_start <= 8)
    return kPartSeconds;
  if (selection_start > 10)
    return kPartMilliseconds;
  return 0;
}

TimeParts PartLimitsOf(const TimeParts& maximum) {
  TimeParts limits;
  limits.minutes = maximum.minutes;
  // With a whole minute available, the smaller parts can reach their full range in some permitted
  // time, so only minutes are bounded by the maximum.
  if (maximum.minutes > 0) {
    limits.seconds = 59;
    limits.milliseconds = 999;
  } else {
    limits.seconds = maximum.seconds;
    // For a maximum of 0:30.500 this is 999, since 0:29.999 is permitted; EnteredValueAccepted
    // compares the combination with the exact maximum.
    limits.milliseconds = maximum.seconds > 0 ? 999 : maximum.milliseconds;
  }
  return limits;
}

std::optional<TimeParts> SplitTimeMs(unsigned ms, const TimeParts& limits) {
  const unsigned minutes = ms / kMsPerMinute;
  const unsigned seconds = (ms / kMsPerSecond) % kSecondsPerMinute;
  const unsigned milliseconds = ms % kMsPerSecond;
  // 61005 ms splits into 1, 1 and 5. Minutes are held to the two digits of the text here, the
  // other parts to the limits.
  if (minutes > static_cast<unsigned>(kTextMinutesLimit) ||
      static_cast<int>(seconds) > limits.seconds ||
      static_cast<int>(milliseconds) > limits.milliseconds)
    return std::nullopt;
  return TimeParts{static_cast<int>(minutes), static_cast<int>(seconds),
                   static_cast<int>(milliseconds)};
}

// Reads leading blanks, a sign and digits, and stops at the first other character: "12ab" gives
// 12, and text without digits gives 0.
int ParseEnteredValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Tested after each digit, so value cannot overflow before the result is pinned to the end of
    // the int range.
    if (value > INT_MAX)
      return negative ? INT_MIN : INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

bool EnteredValueAccepted(int part, int v, const TimeParts& current, const TimeParts& maximum,
                          const TimeParts& limits) {
  const TimeParts& c = current;
  const TimeParts& m = maximum;
  if (v < 0)
    return false;
  switch (part) {
    case kPartMinutes:
      // Minutes equal to the maximum are accepted only if the rest fits too: with a maximum of
      // 2:30.000 and 45 seconds set, 2 is refused and 1 is accepted.
      return !(v > limits.minutes ||
               (v == m.minutes && (c.seconds > m.seconds ||
                                   (c.seconds == m.seconds && c.milliseconds > m.milliseconds))));
    case kPartSeconds:
      return !(v > limits.seconds ||
               (c.minutes == m.minutes &&
                (v > m.seconds || (v == m.seconds && c.milliseconds > m.milliseconds))));
    case kPartMilliseconds:
      // Zero is refused when the other parts are zero, as the whole time would become 0.
      return !(v > limits.milliseconds || (v == 0 && c.minutes == 0 && c.seconds == 0) ||
               (c.minutes == m.minutes && c.seconds == m.seconds && v > m.milliseconds));
    default:
      return false;
  }
}

std::optional<int> SpinValue(int part, int delta, const TimeParts& c, const TimeParts& limits) {
  const int n = PartValue(c, part) + delta;
  // Going down cannot pass the maximum, so only the lower end is checked.
  if (delta < 0)
    return n < 0 ? std::nullopt : std::optional<int>(n);
  // At the top minute the smaller parts may not grow; a limit of 0 minutes is exempt, or they
  // could never be raised.
  const bool past_minutes = c.minutes >= limits.minutes && c.minutes != 0;
  bool refused = false;
  switch (part) {
    case kPartMinutes:
      // The top minute can be reached only with the rest at zero: with a limit of 5, one step up
      // from 4:30 is refused, but from 4:00.000 it gives 5.
      refused =
          n > limits.minutes || (n == limits.minutes && (c.seconds != 0 || c.milliseconds != 0));
      break;
    case kPartSeconds:
      refused = n > limits.seconds || (n == limits.seconds && c.milliseconds != 0) || past_minutes;
      break;
    case kPartMilliseconds:
      refused = n > limits.milliseconds || past_minutes ||
                (c.seconds >= limits.seconds && c.seconds != 0);
      break;
    default:
      refused = true;
      break;
  }
  return refused ? std::nullopt : std::optional<int>(n);
}

int SliderPositionOfTime(const TimeParts& time, double usable_length, int range,
                         int minutes_limit) {
  if (usable_length <= 0)
    return 0;
  const double third = usable_length / 3;
  double offset = 0;
  if (time.minutes == 0 && time.seconds == 0) {
    offset = time.milliseconds * third / 999;
  } else if (time.minutes == 0) {
    const double ms_past_one_second =
        time.seconds * kMsPerSecond + time.milliseconds - kMsPerSecond;
    // The 1 skips the first third: 0:30.000 lies 29000 / 59000 into the second, which is position
    // 149 for a length and range of 300.
    offset = (1 + ms_past_one_second / kSecondThirdMs) * third;
  } else {
    const int span = ThirdThirdSpanSeconds(minutes_limit);
    // No span is left to divide by, so a time of a minute or more goes to the far end.
    if (span <= 0) {
      offset = 3 * third;
    } else {
      // With a limit of 60, 30:30 is 1770 of 3540 seconds, half of the last third, so position 250
      // of 300.
      const double past_first_minute = time.seconds + time.minutes * kSecondsPerMinute - 60;
      offset = past_first_minute / span * third + 2 * third;
    }
  }
  return static_cast<int>(range * offset / usable_length);
}

TimeParts TimeOfThumbOffset(double x, double usable_length, int minutes_limit) {
  TimeParts time{0, 0, 0};
  const double third = usable_length / 3;
  if (third <= 0 || x <= third) {
    const int ms = third > 0 ? static_cast<int>(x / third * 999) : 0;
    // The slider's start gives 1 ms, because a time of zero is not offered.
    time.milliseconds = ms == 0 ? 1 : ms;
    return time;
  }
  if (x <= 2 * third) {
    // Halfway through this third e is 30499, which splits into 30 s and 499 ms; its end gives
    // 59.999 s.
    const double e = (x - third) / third * kSecondThirdMs + kSecondThirdStartMs;
    time.milliseconds = static_cast<int>(e) % kMsPerSecond;
    time.seconds = static_cast<int>(e * 0.001);
    return time;
  }
  const int span = ThirdThirdSpanSeconds(minutes_limit);
  // This third works in whole seconds, and milliseconds stay 0: with a limit of 60 its middle
  // gives 1829, that is 30:29.
  const double e = span <= 0 ? kThirdThirdStartSeconds
                             : (x - 2 * third) / third * span + kThirdThirdStartSeconds;
  time.seconds = static_cast<int>(e) % kSecondsPerMinute;
  time.minutes = static_cast<int>(e / kSecondsPerMinute);
  return time;
}

}  // namespace camera_ui
