/*
 * Serves each profile call by loading the whole file into a new IniDocument, working on that and,
 * for a write, saving the whole text again. Nothing is cached, so a change made on disk shows at
 * the next call. The lock is held from load to save, and it is not recursive, so these functions
 * must not call each other while holding it.
 */
#include "platform/ini_file.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/atomic_file.h"
#include "platform/ini_document.h"
#include "platform/paths.h"

namespace {

// One process-wide lock keeps read-modify-write of one file from interleaving.
std::mutex ini_mutex;

// Any slash makes the name a path used as it stands, so "./a.ini" is relative to the working
// folder and "a.ini" is not.
std::string ResolvePath(const char* file_name) {
  std::string name = file_name ? file_name : "";
  if (name.find('/') != std::string::npos)
    return name;
  return platform::ConfigFolder() + "/" + name;
}

platform::IniDocument Load(const std::string& path) {
  std::string text;
  if (!platform::ReadWholeFile(path, text))
    return {};
  return platform::IniDocument::Parse(text);
}

// Strips one pair, and only when both ends match: "'a'" gives "a", while a lone quote or a mixed
// pair stays.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Copies one string, cut to fit, and ends it with NUL.
DWORD CopyValue(std::string_view value, char* buffer, DWORD size) {
  // Also keeps size - 1 below from wrapping round at 0.
  if (!buffer || size == 0)
    return 0;
  // "abcdefg" with size 5 copies "abcd" and returns 4.
  const DWORD n = static_cast<DWORD>(std::min<std::size_t>(value.size(), size - 1));
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return n;
}

// Copies a list of NUL-ended names ended by a second NUL, cut to fit.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
  if (!buffer || size == 0)
    return 0;
  // A single byte has room for a NUL only, and size - 2 below would wrap round.
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  DWORD used = 0;
  for (const auto& name : names) {
    const DWORD room = size - 1 - used;  // keep one byte for the final NUL
    if (name.size() + 1 > room) {
      // Windows cuts the list so it still ends in two NULs and returns size - 2.
      const DWORD part = room > 0 ? room - 1 : 0;
      std::memcpy(buffer + used, name.data(), part);
      used += part;
      buffer[used++] = '\0';
      buffer[used] = '\0';
      return size - 2;
    }
    // Names "abc" and "de" in a large buffer take 4 + 3 bytes, so 7 is returned: each name's NUL
    // counts, the closing one does not.
    std::memcpy(buffer + used, name.data(), name.size());
    used += static_cast<DWORD>(name.size());
    buffer[used++] = '\0';
  }
  buffer[used] = '\0';
  return used;
}

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                              char* buffer, DWORD size, const char* file_name) {
  std::lock_guard lock(ini_mutex);
  const platform::IniDocument doc = Load(ResolvePath(file_name));
  // Tested before the key, so a null section lists section names whatever the key is.
  if (!section) {
    std::vector<std::string> names;
    for (const auto& s : doc.Sections())
      names.push_back(s.name);
    return CopyList(names, buffer, size);
  }
  // A missing section and one without keys both give an empty list.
  if (!key) {
    std::vector<std::string> names;
    if (const auto* s = doc.FindSection(section)) {
      for (const auto& e : s->entries)
        names.push_back(e.key);
    }
    return CopyList(names, buffer, size);
  }
  // A key that is present with an empty value counts as found, so the default is not used.
  if (const auto value = doc.Get(section, key))
    return CopyValue(Unquote(*value), buffer, size);
  std::string_view fallback = default_value ? default_value : "";
  while (!fallback.empty() && fallback.back() == ' ')
    fallback.remove_suffix(1);
  return CopyValue(fallback, buffer, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int default_value,
                          const char* file_name) {
  std::string value;
  {
    std::lock_guard lock(ini_mutex);
    const auto found = Load(ResolvePath(file_name)).Get(section ? section : "", key ? key : "");
    if (!found)
      return static_cast<UINT>(default_value);
    // Copied out so that the digits are parsed after the lock is released.
    value = std::string(Unquote(*found));
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+'))
    negative = value[i++] == '-';
  long long n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    // The cap keeps n from overflowing on a long run of digits: "99999999999" stops at 4294967295.
    n = std::min<long long>(n * 10 + (value[i] - '0'), 0xFFFFFFFFLL);
  }
  // A negative number wraps: "-5" returns 4294967291, which a caller reads as -5 after a cast to
  // int.
  return static_cast<UINT>(negative ? -n : n);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file_name) {
  if (!section)
    return FALSE;
  std::lock_guard lock(ini_mutex);
  const std::string path = ResolvePath(file_name);
  platform::IniDocument doc = Load(path);
  // A null key is tested first and removes the section even when a value is given. The file is
  // saved also when nothing matched, so the result speaks only of the write.
  if (!key) {
    doc.RemoveSection(section);
  } else if (!value) {
    doc.RemoveKey(section, key);
  } else {
    doc.Set(section, key, value);
  }
  const auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0)
    platform::EnsureFolder(path.substr(0, slash));
  return platform::WriteFileAtomically(path, doc.Serialize()) ? TRUE : FALSE;
}
