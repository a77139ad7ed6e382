/*
 * Turns ini text into an ordered list of sections and entries, and back. Parse feeds each header
 * line to AddSection and each key line to the section opened last; lookups and edits scan the list
 * from the front, and Serialize writes it in the same order. Comment lines, blank lines and lines
 * without '=' are not stored, so loading and saving a file drops them.
 */
#include "platform/ini_document.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

// Narrows the view without copying, so the result points into the caller's text. '\r' counts as a
// blank because Parse splits at '\n' alone and CRLF files would otherwise keep it.
std::string_view Trim(std::string_view s) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && is_space(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && is_space(s.back()))
    s.remove_suffix(1);
  return s;
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: tolower is undefined for the negative values a plain char can have
           // from 0x80 up.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument doc;
  Section* current = nullptr;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // Moves on before any of the continues below, or a skipped line would be read forever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';')
      continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      // "[ Main ] x" gives "Main"; without a ']' the rest of the line is the name.
      const auto name =
          Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      // A repeated header reopens the earlier section. AddSection may move the vector, but current
      // is set anew here each time.
      current = &doc.AddSection(name);
      continue;
    }
    const auto equals = line.find('=');
    if (!current || equals == std::string_view::npos)
      continue;
    // The first '=' splits the line: "a=b=c" is key "a" with value "b=c".
    const auto key = Trim(line.substr(0, equals));
    const auto value = Trim(line.substr(equals + 1));
    // A key written twice keeps its first value, as Windows reads it.
    if (!doc.Get(current->name, key))
      current->entries.push_back({std::string(key), std::string(value)});
  }
  return doc;
}

std::string IniDocument::Serialize() const {
  std::string out;
  for (const auto& section : sections_) {
    out += '[';
    out += section.name;
    out += "]\n";
    for (const auto& entry : section.entries) {
      out += entry.key;
      out += '=';
      out += entry.value;
      out += '\n';
    }
  }
  return out;
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const {
  for (const auto& section : sections_) {
    if (EqualsIgnoreCase(section.name, name))
      return &section;
  }
  return nullptr;
}

IniDocument::Section* IniDocument::FindSectionMutable(std::string_view name) {
  return const_cast<Section*>(FindSection(name));
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s)
    return std::nullopt;
  for (const auto& entry : s->entries) {
    if (EqualsIgnoreCase(entry.key, key))
      return entry.value;
  }
  return std::nullopt;
}

// The reference holds only until the next section is added or removed.
IniDocument::Section& IniDocument::AddSection(std::string_view name) {
  if (Section* s = FindSectionMutable(name))
    return *s;
  sections_.push_back({std::string(name), {}});
  return sections_.back();
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  Section& s = AddSection(section);
  for (auto& entry : s.entries) {
    if (EqualsIgnoreCase(entry.key, key)) {
      entry.value = value;
      return;
    }
  }
  s.entries.push_back({std::string(key), std::string(value)});
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
  Section* s = FindSectionMutable(section);
  if (!s)
    return false;
  const auto before = s->entries.size();
  std::erase_if(s->entries, [&](const Entry& e) { return EqualsIgnoreCase(e.key, key); });
  return s->entries.size() != before;
}

bool IniDocument::RemoveSection(std::string_view name) {
  const auto before = sections_.size();
  std::erase_if(sections_, [&](const Section& s) { return EqualsIgnoreCase(s.name, name); });
  return sections_.size() != before;
}

}  // namespace platform
