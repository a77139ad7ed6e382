// Dialog data exchange: a dialog binds its edit fields to number members,
// writes the members into the fields when it opens (ToControls) and reads
// them back when the user presses OK (FromControls).
//
// A field holds a byte, a 32-bit signed or unsigned integer or a float, with
// an optional range. Reading refuses, in binding order, the first text that
// is no number of its kind or lies outside its range: the user is told which
// numbers the field takes, the field gets the focus with its text selected,
// and the dialog stays open. Members read before the refused field keep what
// was read. A float refuses not-a-number and infinity.
//
// Writing blocks the fields' signals, so a dialog that recomputes fields when
// the user edits one does not answer its own writes.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/wintypes.h"

class QLineEdit;

namespace ui {

// What a field refuses, and the message saying so (empty when accepted).
template <class T>
struct Parsed {
  std::optional<T> value;
  QString message;
};

// How the fields read their texts (white space around the number is
// allowed; any other character is not). The messages come from the program's
// string table.
Parsed<BYTE> ParseByteField(const QString& text, std::optional<std::pair<int, int>> range = {});
Parsed<std::int32_t> ParseIntField(const QString& text,
                                   std::optional<std::pair<std::int32_t, std::int32_t>> range = {});
Parsed<std::uint32_t> ParseUIntField(
    const QString& text, std::optional<std::pair<std::uint32_t, std::uint32_t>> range = {});
Parsed<float> ParseFloatField(const QString& text,
                              std::optional<std::pair<float, float>> range = {});
// How a float is shown in a field: up to six significant digits ("0.25",
// "2", "1e-05").
QString FloatFieldText(float value);

class DataExchange {
 public:
  void Text(QLineEdit* edit, BYTE& value, std::optional<std::pair<int, int>> range = {});
  void Text(QLineEdit* edit, std::int32_t& value,
            std::optional<std::pair<std::int32_t, std::int32_t>> range = {});
  void Text(QLineEdit* edit, std::uint32_t& value,
            std::optional<std::pair<std::uint32_t, std::uint32_t>> range = {});
  void Text(QLineEdit* edit, float& value, std::optional<std::pair<float, float>> range = {});

  // Writes every member into its field.
  void ToControls() const;
  // Reads every field into its member; false at the first refusal (after
  // the message).
  bool FromControls();

 private:
  struct Binding {
    QLineEdit* edit;
    std::function<QString()> text;
    // Stores the text's value; the message when refused.
    std::function<QString(const QString&)> store;
  };
  template <class T, class Range>
  void Bind(QLineEdit* edit, T& value, Range range, Parsed<T> (*parse)(const QString&, Range),
            QString (*show)(T));

  std::vector<Binding> bindings_;
};

}  // namespace ui
