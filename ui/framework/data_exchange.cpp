/*
 * Converts between the texts of edit fields and number variables. Each Text overload joins a field
 * and a variable to the parser and formatter of its type through Bind, which stores the pair as
 * two closures in bindings_. ToControls runs the formatting closures and FromControls the storing
 * ones, both in the order of binding. The closures refer to the caller's variables and fields
 * without owning them, so both must still exist whenever either method runs.
 */
#include "ui/framework/data_exchange.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <cfloat>
#include <cmath>
#include <limits>

#include "ui/framework/dialog_service.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/resource_tables.h"

namespace ui {
namespace {

// The message is what marks a refusal for FromControls, so the string behind the id must not be
// empty.
template <class T>
Parsed<T> Refused(UINT string_id) {
  return {std::nullopt, Resources().String(string_id)};
}

// The string needs the place markers %1 for the lower bound and %2 for the upper one.
template <class T>
Parsed<T> OutOfRange(UINT string_id, const QString& min, const QString& max) {
  return {std::nullopt, Resources().String(string_id).arg(min, max)};
}

// A whole number of the text, or nothing when the text is not one.
std::optional<long long> Integer(const QString& text) {
  bool ok = false;
  // Base 10 is fixed, so "010" reads as 10 and "0x10" is refused. An empty text, or a number too
  // big for 64 bits, also clears ok.
  const long long value = text.trimmed().toLongLong(&ok, 10);
  if (!ok)
    return std::nullopt;
  return value;
}

QString Number(long long value) {
  return QString::number(value);
}

}  // namespace

Parsed<BYTE> ParseByteField(const QString& text, std::optional<std::pair<int, int>> range) {
  const std::optional<long long> value = Integer(text);
  // The limits are tested on the wide value, before the cast: 256 cast to a byte would become 0
  // and pass unnoticed.
  if (!value || *value < 0 || *value > 255)
    return Refused<BYTE>(kStrParseByte);
  if (range && (*value < range->first || *value > range->second))
    return OutOfRange<BYTE>(kStrParseIntRange, Number(range->first), Number(range->second));
  return {static_cast<BYTE>(*value), {}};
}

Parsed<std::int32_t> ParseIntField(const QString& text,
                                   std::optional<std::pair<std::int32_t, std::int32_t>> range) {
  const std::optional<long long> value = Integer(text);
  // 2147483648 still fits the 64-bit value, so it is caught here instead of turning negative in
  // the cast.
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max())
    return Refused<std::int32_t>(kStrParseInt);
  if (range && (*value < range->first || *value > range->second))
    return OutOfRange<std::int32_t>(kStrParseIntRange, Number(range->first), Number(range->second));
  return {static_cast<std::int32_t>(*value), {}};
}

Parsed<std::uint32_t> ParseUIntField(const QString& text,
                                     std::optional<std::pair<std::uint32_t, std::uint32_t>> range) {
  const std::optional<long long> value = Integer(text);
  // Reading through a signed type lets "-1" be seen as negative and refused; cast first, it would
  // be 4294967295.
  if (!value || *value < 0 || *value > std::numeric_limits<std::uint32_t>::max())
    return Refused<std::uint32_t>(kStrParseUInt);
  if (range && (*value < range->first || *value > range->second))
    return OutOfRange<std::uint32_t>(kStrParseIntRange, Number(range->first),
                                     Number(range->second));
  return {static_cast<std::uint32_t>(*value), {}};
}

Parsed<float> ParseFloatField(const QString& text, std::optional<std::pair<float, float>> range) {
  bool ok = false;
  // The decimal sign is a point whatever the user's locale, so "1,5" is refused.
  const double value = text.trimmed().toDouble(&ok);
  // Not-a-number and infinity are no numbers a dialog can work with; nor is
  // a value beyond the float's range, which would become infinity.
  if (!ok || !std::isfinite(value) || std::fabs(value) > FLT_MAX)
    return Refused<float>(kStrParseReal);
  // The range is compared after narrowing to float, so that a typed bound counts as inside. With a
  // minimum of 0.1f, about 0.1000000015, the double 0.1 would be slightly too small, while the
  // narrowed value is equal.
  const auto number = static_cast<float>(value);
  if (range && (number < range->first || number > range->second))
    return OutOfRange<float>(kStrParseRealRange, FloatFieldText(range->first),
                             FloatFieldText(range->second));
  return {number, {}};
}

QString FloatFieldText(float value) {
  // Six digits hide the noise of widening: 0.1f shows as "0.1". Larger numbers are rounded, so
  // 1234567 shows as "1.23457e+06" and reads back as 1234570.
  return QString::number(static_cast<double>(value), 'g', 6);
}

namespace {

// Bind needs a plain function taking exactly the variable's type, and QString::number is
// overloaded, hence these small wrappers.
QString ByteText(BYTE v) {
  return QString::number(v);
}
QString IntText(std::int32_t v) {
  return QString::number(v);
}
QString UIntText(std::uint32_t v) {
  return QString::number(v);
}

}  // namespace

// The range is always passed on, because default arguments do not apply through a function
// pointer.
template <class T, class Range>
void DataExchange::Bind(QLineEdit* edit, T& value, Range range,
                        Parsed<T> (*parse)(const QString&, Range), QString (*show)(T)) {
  // The variable is captured by reference, so the field shows its value at the time of ToControls,
  // not at the time of binding.
  bindings_.push_back(Binding{edit, [&value, show] { return show(value); },
                              [&value, range, parse](const QString& text) {
                                const Parsed<T> parsed = parse(text, range);
                                // A refused text leaves the variable as it was.
                                if (parsed.value)
                                  value = *parsed.value;
                                return parsed.message;
                              }});
}

void DataExchange::Text(QLineEdit* edit, BYTE& value, std::optional<std::pair<int, int>> range) {
  Bind(edit, value, range, &ParseByteField, &ByteText);
}

void DataExchange::Text(QLineEdit* edit, std::int32_t& value,
                        std::optional<std::pair<std::int32_t, std::int32_t>> range) {
  Bind(edit, value, range, &ParseIntField, &IntText);
}

void DataExchange::Text(QLineEdit* edit, std::uint32_t& value,
                        std::optional<std::pair<std::uint32_t, std::uint32_t>> range) {
  Bind(edit, value, range, &ParseUIntField, &UIntText);
}

void DataExchange::Text(QLineEdit* edit, float& value,
                        std::optional<std::pair<float, float>> range) {
  Bind(edit, value, range, &ParseFloatField, &FloatFieldText);
}

void DataExchange::ToControls() const {
  for (const Binding& binding : bindings_) {
    // The blocker lives for one turn of the loop, so each field's earlier signal state returns
    // right after its write.
    const QSignalBlocker quiet(binding.edit);
    binding.edit->setText(binding.text());
  }
}

bool DataExchange::FromControls() {
  for (const Binding& binding : bindings_) {
    const QString message = binding.store(binding.edit->text());
    if (!message.isEmpty()) {
      // The box takes the focus while it is open, so the field is focused and selected only after
      // it has closed.
      AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
      binding.edit->setFocus();
      binding.edit->selectAll();
      return false;
    }
  }
  return true;
}

}  // namespace ui
