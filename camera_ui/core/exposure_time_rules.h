// The rules of the exposure-time control, without widgets: the text that
// shows a time as minutes, seconds and milliseconds (" 00 : 00 . 001"), which
// part a click picks, the limits a maximum time sets, which typed and spun
// values are taken, and how the optional slider maps a time onto its three
// thirds (milliseconds, seconds, whole minutes).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace camera_ui {

// The parts of a time, as the control numbers them.
enum TimePart : int { kPartMinutes = 1, kPartSeconds = 2, kPartMilliseconds = 3 };

struct TimeParts {
  int minutes = 0;
  int seconds = 0;
  int milliseconds = 1;
  bool operator==(const TimeParts&) const = default;
};

int PartValue(const TimeParts& time, int part);
void SetPartValue(TimeParts& time, int part, int value);
int TimeMs(const TimeParts& time);

// ---- the text
//
// Character 0 a blank, 1-2 the minutes, 3 a blank, 4 ':', 5 a blank, 6-7 the
// seconds, 8 a blank, 9 '.', 10 a blank, 11-13 the milliseconds.
constexpr std::string_view kInitialTimeText = " 00 : 00 . 001";

// The characters a part's selection covers, [first, end); an empty range for
// another number.
struct CharRange {
  int first = 0;
  int end = 0;
};
CharRange PartSelection(int part);

// The text with one part rewritten: minutes and seconds with two digits,
// milliseconds with three (leading zeros).
std::string FormatTimePart(std::string_view text, int part, int value);

// The part a click picks by where the caret lands; 0 on the separators
// (characters 4, 5, 9 and 10), which pick nothing new.
int PartAtClick(int caret);
// The part whose entry a double click opens, by where the selection starts;
// 0 for none.
int PartAtDoubleClick(int selection_start);

// ---- limits

// The largest value each part may be given for a maximum time: with whole
// minutes to spare the seconds and milliseconds run free; under a minute the
// seconds stop at the maximum's, and so do the milliseconds under a second.
TimeParts PartLimitsOf(const TimeParts& maximum);

// The parts of a time in ms; nothing when it has 100 minutes or more (the
// text has room for two digits), or more seconds or milliseconds than the
// limits allow.
std::optional<TimeParts> SplitTimeMs(unsigned ms, const TimeParts& limits);

// The value typed for a part, read as a decimal number the way atoi does
// (leading blanks, a sign, digits up to the first other character; 0 without
// digits). Saturates instead of overflowing.
int ParseEnteredValue(std::string_view text);

// Whether a typed value may replace a part of the current time: never above
// the part's limit nor past the maximum time, and never a time of 0 ms.
bool EnteredValueAccepted(int part, int value, const TimeParts& current, const TimeParts& maximum,
                          const TimeParts& limits);

// The part's value after a spin of delta (+1 up, -1 down); nothing when the
// spin is refused. Going down stops only at 0 (so 0:00.000 can be reached);
// going up stops at the limits and keeps the time from passing the minutes
// limit.
std::optional<int> SpinValue(int part, int delta, const TimeParts& current,
                             const TimeParts& limits);

// ---- the slider's thirds
//
// The usable length (channel width minus thumb width) in three thirds: the
// first for 1-999 ms, the second for seconds below a minute, the third for
// whole minutes up to the minutes limit. With a minutes limit of 0 or 1 the
// third third has no minutes to spread: all of it stands for 0:59, and a time
// of a minute or more sits at its end.

// The slider position of a time for a trackbar range of `range` steps.
int SliderPositionOfTime(const TimeParts& time, double usable_length, int range, int minutes_limit);
// The time of a thumb `offset` pixels from the channel's left end.
TimeParts TimeOfThumbOffset(double offset, double usable_length, int minutes_limit);

}  // namespace camera_ui
