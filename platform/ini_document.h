// An INI text in memory: sections of key=value lines, looked up without regard
// to letter case (as Windows does), kept in file order and with the case first
// written. The ini-file functions and the registry store are built on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniDocument {
 public:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  static IniDocument Parse(std::string_view text);
  std::string Serialize() const;

  const std::vector<Section>& Sections() const { return sections_; }
  const Section* FindSection(std::string_view name) const;
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;

  // Creates the section when missing.
  Section& AddSection(std::string_view name);
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // True when something was removed.
  bool RemoveKey(std::string_view section, std::string_view key);
  bool RemoveSection(std::string_view name);

 private:
  Section* FindSectionMutable(std::string_view name);
  std::vector<Section> sections_;
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace platform
