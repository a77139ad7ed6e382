/*
 * Keeps registry keys as sections of ini files in the config folder and puts the Windows registry
 * calls on top. Locate turns a key path into a file and a section; value names and data are
 * encoded to fit on one line. Each store operation holds store_mutex while it loads the file,
 * works on it and, after a change, saves it whole. The Reg functions look up a handle's path under
 * key_mutex and let go of it before they enter the store, so the two locks are never held
 * together.
 */
#include "platform/registry.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/ini_document.h"
#include "platform/paths.h"

namespace platform {
namespace {

// Shared by all stores, because each Reg call makes its own store over the same files. It is not
// recursive: a store method must not call another locking one while holding it.
std::mutex store_mutex;

constexpr std::string_view kVendorPrefix[] = {"Software", "QUORVEL"};
constexpr const char* kOtherKeysFile = "HKCU";
constexpr const char* kFileSuffix = ".reg";

// Empty parts are dropped, so "A\\B", "\A\B" and "A\B\" all name the same key, and an empty result
// means the root.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  while (!path.empty()) {
    const auto sep = path.find('\\');
    const auto part = path.substr(0, sep);
    if (!part.empty())
      parts.emplace_back(part);
    if (sep == std::string_view::npos)
      break;
    path.remove_prefix(sep + 1);
  }
  return parts;
}

// Percent-encodes the bytes for which `special` holds.
template <typename Special>
std::string PercentEncode(std::string_view text, Special special) {
  std::string out;
  // Read as unsigned, or a byte from 0x80 up could be sign-extended and print more than two
  // digits.
  for (unsigned char c : text) {
    if (special(c)) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Names may hold any byte (a driver formats key names from numbers); the file
// keeps them printable and unambiguous by percent-encoding the rest.
std::string EscapeName(std::string_view name, bool for_file_name) {
  return PercentEncode(name, [for_file_name](unsigned char c) {
    // Blanks are encoded because Parse trims them, and brackets, '=' and ';' because they steer
    // its reading of a line. A '/' would split a file name into folders. "Gain 5" becomes
    // "Gain%205".
    return c <= 0x20 || c >= 0x7F || c == '%' || c == '[' || c == ']' || c == '=' || c == ';' ||
           (for_file_name && c == '/');
  });
}

// A value's text keeps its printable bytes; line breaks and controls are encoded.
std::string EscapeText(std::string_view text) {
  // '%' is encoded too, so a literal "%41" is stored as "%2541" and comes back as written, not as
  // "A".
  return PercentEncode(text, [](unsigned char c) { return c < 0x20 || c == 0x7F || c == '%'; });
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs two characters after the '%'. One that is not followed by a hex digit is kept as it
    // stands, so "100%" reads back unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      unsigned value = 0;
      if (std::sscanf(std::string(text.substr(i + 1, 2)).c_str(), "%2x", &value) == 1) {
        out += static_cast<char>(value);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string EncodeValue(const RegistryValue& value) {
  char buffer[32];
  // A REG_DWORD of any other length falls through to the hex form, which keeps its bytes and type.
  if (value.type == REG_DWORD && value.bytes.size() == 4) {
    DWORD d;
    std::memcpy(&d, value.bytes.data(), 4);
    // The number 10 is written as "dword:0000000a".
    std::snprintf(buffer, sizeof buffer, "dword:%08x", d);
    return buffer;
  }
  if (value.type == REG_SZ) {
    // The text stops at the first NUL, or runs to the end when there is none. DecodeValue puts one
    // NUL back, so "ab" is stored as "sz:ab" and read as three bytes.
    const auto nul = value.bytes.find('\0');
    return "sz:" + EscapeText(std::string_view(value.bytes).substr(0, nul));
  }
  // Type 3 with the bytes 01 ff becomes "hex(3):01ff".
  std::snprintf(buffer, sizeof buffer, "hex(%u):", value.type);
  std::string out = buffer;
  for (unsigned char c : value.bytes) {
    std::snprintf(buffer, sizeof buffer, "%02x", c);
    out += buffer;
  }
  return out;
}

// The reverse of EncodeValue. Text with none of the three prefixes gives nullopt, which callers of
// Read can't tell from a missing value.
std::optional<RegistryValue> DecodeValue(std::string_view text) {
  if (text.rfind("dword:", 0) == 0) {
    unsigned long d = std::strtoul(std::string(text.substr(6)).c_str(), nullptr, 16);
    return RegistryValue::Dword(static_cast<DWORD>(d));
  }
  if (text.rfind("sz:", 0) == 0)
    return RegistryValue::String(Unescape(text.substr(3)));
  unsigned type = 0;
  int consumed = 0;
  const std::string s(text);
  // %n stores how many characters were read but does not count in sscanf's result. consumed stays
  // 0 when the "):" is missing, hence the second test.
  if (std::sscanf(s.c_str(), "hex(%u):%n", &type, &consumed) == 1 && consumed > 0) {
    RegistryValue value{type, {}};
    // Takes two digits at a time; an odd digit at the end is ignored.
    for (std::size_t i = static_cast<std::size_t>(consumed); i + 1 < s.size(); i += 2) {
      value.bytes += static_cast<char>(std::strtoul(s.substr(i, 2).c_str(), nullptr, 16));
    }
    return value;
  }
  return std::nullopt;
}

// Key names ignore case, file names do not: an existing file whose name matches
// ignoring case is the key's file.
std::string FileFor(const std::string& folder, const std::string& name) {
  // With the error code, a folder that can't be opened yields an empty listing and no exception,
  // and the name is used as given.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string existing = entry.path().filename().string();
    if (EqualsIgnoreCase(existing, name))
      return folder + "/" + existing;
  }
  return folder + "/" + name;
}

IniDocument LoadFile(const std::string& path) {
  std::string text;
  if (!ReadWholeFile(path, text))
    return {};
  return IniDocument::Parse(text);
}

// Makes the folder first, since it need not exist before the first key is saved.
bool SaveFile(const std::string& path, const IniDocument& doc) {
  const auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0)
    EnsureFolder(path.substr(0, slash));
  return WriteFileAtomically(path, doc.Serialize());
}

// True for deeper keys only, not for the key itself. The backslash test keeps "Cam2" from counting
// as below "Cam". The empty key is the top of its file, with everything below it.
bool IsBelow(std::string_view section, std::string_view key) {
  if (key.empty())
    return true;
  return section.size() > key.size() && section[key.size()] == '\\' &&
         EqualsIgnoreCase(section.substr(0, key.size()), key);
}

}  // namespace

RegistryValue RegistryValue::Dword(DWORD value) {
  // Four bytes in the machine's own order, the same layout a caller of RegSetValueEx passes for a
  // DWORD.
  RegistryValue v{REG_DWORD, std::string(4, '\0')};
  std::memcpy(v.bytes.data(), &value, 4);
  return v;
}

RegistryValue RegistryValue::String(std::string_view text) {
  RegistryValue v{REG_SZ, std::string(text)};
  // Windows counts the closing NUL in a string's size, so "ab" holds three bytes.
  v.bytes += '\0';
  return v;
}

RegistryStore RegistryStore::CurrentUser() {
  return RegistryStore(ConfigFolder());
}

RegistryStore::Location RegistryStore::Locate(std::string_view path) const {
  const auto parts = SplitPath(path);
  // "Software\QUORVEL\App\View" is section "View" of App.reg, and "Software\QUORVEL\App" is that
  // file's section with the empty name. With fewer than three parts, or another start, the whole
  // path becomes a section of HKCU.reg.
  const bool vendor = parts.size() >= 3 && EqualsIgnoreCase(parts[0], kVendorPrefix[0]) &&
                      EqualsIgnoreCase(parts[1], kVendorPrefix[1]);
  Location where;
  std::size_t first = 0;
  if (vendor) {
    where.file = FileFor(folder_, EscapeName(parts[2], true) + kFileSuffix);
    first = 3;
  } else {
    where.file = FileFor(folder_, std::string(kOtherKeysFile) + kFileSuffix);
  }
  // Parts are escaped one by one and then joined, so the separating backslashes stay as they are
  // for IsBelow to find.
  for (std::size_t i = first; i < parts.size(); ++i) {
    if (!where.section.empty())
      where.section += '\\';
    where.section += EscapeName(parts[i], false);
  }
  return where;
}

bool RegistryStore::CreateKey(std::string_view path) {
  // The root has no section of its own to create.
  if (SplitPath(path).empty())
    return false;
  std::lock_guard lock(store_mutex);
  const Location where = Locate(path);
  IniDocument doc = LoadFile(where.file);
  // An existing key counts as success and the file is not rewritten.
  if (doc.FindSection(where.section))
    return true;
  doc.AddSection(where.section);
  return SaveFile(where.file, doc);
}

bool RegistryStore::KeyExists(std::string_view path) const {
  if (SplitPath(path).empty())
    return true;
  std::lock_guard lock(store_mutex);
  const Location where = Locate(path);
  const IniDocument doc = LoadFile(where.file);
  // A key also exists when only something below it does: with the single section "A\B", both "A"
  // and "A\B" are found.
  for (const auto& section : doc.Sections()) {
    if (EqualsIgnoreCase(section.name, where.section) || IsBelow(section.name, where.section)) {
      return true;
    }
  }
  return false;
}

bool RegistryStore::DeleteKey(std::string_view path) {
  std::lock_guard lock(store_mutex);
  const Location where = Locate(path);
  IniDocument doc = LoadFile(where.file);
  // The names are copied first, because RemoveSection changes the very list this loop walks.
  std::vector<std::string> doomed;
  for (const auto& section : doc.Sections()) {
    // Subkeys go with their key. For a path such as "Software\QUORVEL\App" the section name is
    // empty, so all sections of App.reg are removed and the file stays behind empty.
    if (EqualsIgnoreCase(section.name, where.section) || IsBelow(section.name, where.section)) {
      doomed.push_back(section.name);
    }
  }
  if (doomed.empty())
    return false;
  for (const auto& name : doomed)
    doc.RemoveSection(name);
  return SaveFile(where.file, doc);
}

std::optional<RegistryValue> RegistryStore::Read(std::string_view path,
                                                 std::string_view name) const {
  std::lock_guard lock(store_mutex);
  const Location where = Locate(path);
  // The name must be escaped just as Write does it, or the lookup misses. An empty name is a valid
  // entry: the key's default value.
  const auto text = LoadFile(where.file).Get(where.section, EscapeName(name, false));
  if (!text)
    return std::nullopt;
  return DecodeValue(*text);
}

bool RegistryStore::Write(std::string_view path, std::string_view name,
                          const RegistryValue& value) {
  std::lock_guard lock(store_mutex);
  const Location where = Locate(path);
  IniDocument doc = LoadFile(where.file);
  // Writing never creates a key; its section must already be in the file.
  if (!doc.FindSection(where.section))
    return false;
  doc.Set(where.section, EscapeName(name, false), EncodeValue(value));
  return SaveFile(where.file, doc);
}

}  // namespace platform

namespace {

// Open keys: handle -> key path. Handles are counters above the root's value.
std::mutex key_mutex;
std::unordered_map<std::uintptr_t, std::string> open_keys;
// Counts up and is never set back, so a closed handle does not come to mean another key.
std::uintptr_t last_key = 0x90000000;

// An empty string means the root and nullopt an unknown or closed handle, so callers must keep the
// two apart. The path is returned as a copy, since another thread may close the key once the lock
// is released.
std::optional<std::string> KeyPath(HKEY key) {
  if (key == HKEY_CURRENT_USER)
    return std::string();
  std::lock_guard lock(key_mutex);
  auto it = open_keys.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == open_keys.end())
    return std::nullopt;
  return it->second;
}

std::optional<std::string> JoinPath(HKEY root, const char* subkey) {
  auto base = KeyPath(root);
  if (!base)
    return std::nullopt;
  std::string sub = subkey ? subkey : "";
  // Below the root the subkey is the whole path, with no backslash in front.
  if (base->empty())
    return sub;
  return sub.empty() ? *base : *base + "\\" + sub;
}

// Opening one path twice gives two handles, and each keeps its table entry until RegCloseKey.
HKEY AddOpenKey(std::string path) {
  std::lock_guard lock(key_mutex);
  const std::uintptr_t id = ++last_key;
  open_keys.emplace(id, std::move(path));
  return reinterpret_cast<HKEY>(id);
}

}  // namespace

LONG RegCreateKeyEx(HKEY root, const char* subkey, DWORD, char*, DWORD, REGSAM, void*, PHKEY result,
                    DWORD* disposition) {
  const auto path = JoinPath(root, subkey);
  if (!path)
    return ERROR_INVALID_HANDLE;
  auto store = platform::RegistryStore::CurrentUser();
  // The two store calls lock separately. If another thread creates the key in between, CreateKey
  // still returns true and the disposition reads as created.
  const bool existed = store.KeyExists(*path);
  if (!existed && !store.CreateKey(*path))
    return ERROR_ACCESS_DENIED;
  if (disposition)
    *disposition = existed ? 2 : 1;  // REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY
  if (result)
    *result = AddOpenKey(*path);
  return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY root, const char* subkey, DWORD, REGSAM, PHKEY result) {
  const auto path = JoinPath(root, subkey);
  if (!path)
    return ERROR_INVALID_HANDLE;
  if (!platform::RegistryStore::CurrentUser().KeyExists(*path))
    return ERROR_FILE_NOT_FOUND;
  if (result)
    *result = AddOpenKey(*path);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  // The root is not in the table, so closing it does nothing and succeeds.
  if (key == HKEY_CURRENT_USER)
    return ERROR_SUCCESS;
  std::lock_guard lock(key_mutex);
  return open_keys.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS
                                                                : ERROR_INVALID_HANDLE;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  const auto path = KeyPath(key);
  if (!path)
    return ERROR_INVALID_HANDLE;
  // Null data stores an empty value whatever size says.
  platform::RegistryValue value{type,
                                std::string(reinterpret_cast<const char*>(data), data ? size : 0)};
  // A missing section and a failed save both end as ERROR_ACCESS_DENIED.
  return platform::RegistryStore::CurrentUser().Write(*path, name ? name : "", value)
             ? ERROR_SUCCESS
             : ERROR_ACCESS_DENIED;
}

// Callers can ask twice: first with null data to learn the size, then with a buffer that large.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  const auto path = KeyPath(key);
  if (!path)
    return ERROR_INVALID_HANDLE;
  const auto value = platform::RegistryStore::CurrentUser().Read(*path, name ? name : "");
  if (!value)
    return ERROR_FILE_NOT_FOUND;
  // Set before the size checks, so the caller learns the type even when the buffer is too small.
  if (type)
    *type = value->type;
  const auto needed = static_cast<DWORD>(value->bytes.size());
  // Without a size the copy would have no limit, so a buffer is refused; with neither, the call
  // only tests that the value exists.
  if (!size)
    return data ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
  // Nothing is copied in part; the caller gets the size to try again with.
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data)
    std::memcpy(data, value->bytes.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LONG RegDeleteKey(HKEY root, const char* subkey) {
  const auto path = JoinPath(root, subkey);
  if (!path)
    return ERROR_INVALID_HANDLE;
  // Handles already open on the key stay in the table until they are closed. A false result covers
  // both a missing key and a failed save.
  return platform::RegistryStore::CurrentUser().DeleteKey(*path) ? ERROR_SUCCESS
                                                                 : ERROR_FILE_NOT_FOUND;
}
