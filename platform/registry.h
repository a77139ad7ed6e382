// The part of the Windows registry that the camera drivers use: keys under
// HKEY_CURRENT_USER with DWORD and string values.
//
// Keys live in INI-style files under ConfigFolder(): a key below
// "Software\QUORVEL\<Product>" is kept in "<Product>.reg", one section per key
// below it; any other key is kept in "HKCU.reg". Key and value names are matched
// without regard to case. Every change rewrites its file atomically (temporary
// file, then rename), so a crash loses at most the change being written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace platform {

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

struct RegistryValue {
  DWORD type = REG_DWORD;
  // The value's bytes as Windows stores them: a DWORD as 4 little-endian bytes,
  // a string with its terminating NUL.
  std::string bytes;

  static RegistryValue Dword(DWORD value);
  static RegistryValue String(std::string_view text);
};

// Keys of one root, stored in files in one folder.
class RegistryStore {
 public:
  explicit RegistryStore(std::string folder) : folder_(std::move(folder)) {}
  // HKEY_CURRENT_USER, in the current ConfigFolder().
  static RegistryStore CurrentUser();

  bool CreateKey(std::string_view path);
  bool KeyExists(std::string_view path) const;
  // Removes the key, its values and its subkeys; false when it did not exist.
  bool DeleteKey(std::string_view path);
  std::optional<RegistryValue> Read(std::string_view path, std::string_view name) const;
  // Writes a value into an existing key; false when the key does not exist or
  // the file could not be written.
  bool Write(std::string_view path, std::string_view name, const RegistryValue& value);

  struct Location {
    std::string file;     // file path
    std::string section;  // escaped key path inside the file ("" for its top)
  };
  Location Locate(std::string_view path) const;

 private:
  std::string folder_;
};

}  // namespace platform

// The Windows calls over RegistryStore::CurrentUser().
struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;
using PHKEY = HKEY*;

// The one root there is. Other roots are not supported.
inline HKEY const HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001));

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

using platform::REG_DWORD;
using platform::REG_SZ;

LONG RegCreateKeyEx(HKEY root, const char* subkey, DWORD reserved, char* class_name, DWORD options,
                    REGSAM access, void* security, PHKEY result, DWORD* disposition);
LONG RegOpenKeyEx(HKEY root, const char* subkey, DWORD options, REGSAM access, PHKEY result);
LONG RegCloseKey(HKEY key);
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD size);
// Reads up to *size bytes; ERROR_MORE_DATA (and the needed size) when the value
// is larger. data may be null to ask for the size.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* size);
LONG RegDeleteKey(HKEY root, const char* subkey);
