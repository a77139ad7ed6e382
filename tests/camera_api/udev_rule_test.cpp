// The udev rule that lets the logged-in user open the supported cameras: it
// lists exactly the USB ids of the models the project's own drivers serve, as
// the identity table gives them, grants access through "uaccess" only, and is
// written in udev's rule syntax.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "camera_api/camera_type_table.h"

namespace {

using IdPair = std::pair<std::uint16_t, std::uint16_t>;

// The model drivers this project builds; every other id's driver is an
// outside library whose devices the rule does not open up.
const std::set<std::string_view> kOwnDrivers{"QwXav", "QwXomII"};

struct Rule {
  int line;
  std::vector<std::pair<std::string, std::string>> matches;  // key -> value of "=="
  std::vector<std::string> assignments;                      // KEY op "value" as written
};

std::vector<Rule> ReadRules(std::vector<std::string>& errors) {
  std::ifstream file(ORVEX_UDEV_RULES);
  EXPECT_TRUE(file.is_open()) << ORVEX_UDEV_RULES;
  // KEY or KEY{attribute}, an operator, a double-quoted value.
  const std::regex pair(
      R"re(^\s*([A-Z_]+(?:\{[A-Za-z0-9_.\-]+\})?)\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*(,|$))re");
  std::vector<Rule> rules;
  std::string text;
  for (int number = 1; std::getline(file, text); ++number) {
    if (text.find_first_not_of(" \t") == std::string::npos ||
        text[text.find_first_not_of(" \t")] == '#')
      continue;
    Rule rule{number, {}, {}};
    std::smatch m;
    std::string rest = text;
    while (!rest.empty() && std::regex_search(rest, m, pair)) {
      if (m[2] == "==" || m[2] == "!=")
        rule.matches.emplace_back(m[1], m[3]);
      else
        rule.assignments.push_back(m[1].str() + m[2].str() + "\"" + m[3].str() + "\"");
      rest = m.suffix();
    }
    if (rest.find_first_not_of(" \t") != std::string::npos)
      errors.push_back("line " + std::to_string(number) + ": not udev syntax at \"" + rest + "\"");
    rules.push_back(std::move(rule));
  }
  return rules;
}

std::string Value(const Rule& rule, std::string_view key) {
  for (const auto& [k, v] : rule.matches) {
    if (k == key)
      return v;
  }
  return {};
}

TEST(UdevRule, ListsExactlyTheIdsOfTheModelsOurDriversServe) {
  std::vector<std::string> errors;
  const std::vector<Rule> rules = ReadRules(errors);
  EXPECT_TRUE(errors.empty()) << errors.front();

  std::set<IdPair> listed;
  const std::regex hex4("^[0-9a-f]{4}$");
  for (const Rule& rule : rules) {
    SCOPED_TRACE("line " + std::to_string(rule.line));
    EXPECT_EQ(Value(rule, "SUBSYSTEM"), "usb");
    EXPECT_EQ(Value(rule, "ENV{DEVTYPE}"), "usb_device");
    const std::string vendor = Value(rule, "ATTR{idVendor}");
    const std::string product = Value(rule, "ATTR{idProduct}");
    // sysfs shows the ids as four lower-case hex digits; anything else never matches.
    ASSERT_TRUE(std::regex_match(vendor, hex4)) << vendor;
    ASSERT_TRUE(std::regex_match(product, hex4)) << product;
    const IdPair ids{static_cast<std::uint16_t>(std::stoi(vendor, nullptr, 16)),
                     static_cast<std::uint16_t>(std::stoi(product, nullptr, 16))};
    EXPECT_TRUE(listed.insert(ids).second) << "listed twice";
    const camera_api::CameraType* row =
        camera_api::FindCameraType(camera_api::CameraIdForUsbDevice(ids.first, ids.second));
    ASSERT_NE(row, nullptr) << vendor << ":" << product << " is no camera of the table";
    ASSERT_NE(row->driver_library, nullptr) << row->id;
    EXPECT_TRUE(kOwnDrivers.contains(row->driver_library)) << row->driver_library;
    // Access for the user at the seat, and nothing else: no mode, owner or group.
    EXPECT_EQ(rule.assignments, std::vector<std::string>{"TAG+=\"uaccess\""});
  }

  std::set<IdPair> served;
  for (const camera_api::CameraType& row : camera_api::CameraTypeTable()) {
    if (row.driver_library != nullptr && kOwnDrivers.contains(row.driver_library)) {
      for (const camera_api::UsbIdPair& ids : row.usb_ids)
        served.insert({ids.vendor_id, ids.product_id});
    }
  }
  EXPECT_FALSE(served.empty());
  EXPECT_EQ(listed, served);
}

}  // namespace
