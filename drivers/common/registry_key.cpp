/*
 * Keeps at most one registry key open and reads or writes its values by name. Create and Open
 * replace the handle in key_, which the read and write methods use and Close drops. Those methods
 * return false while IsOpen is false, so a successful Create or Open has to come first. Names are
 * copied into std::string because the registry calls need a terminating zero, which a string_view
 * does not promise.
 */
#include "drivers/common/registry_key.h"

#include <array>

namespace drivers {

bool CRegistryKey::Create(HKEY root, std::string_view subkey) {
  // Runs before the attempt, so a failed call leaves no key open rather than the previous one.
  Close();
  HKEY opened = nullptr;
  DWORD disposition = 0;
  const std::string name(subkey);
  if (RegCreateKeyEx(root, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                     nullptr, &opened, &disposition) != ERROR_SUCCESS) {
    return false;
  }
  key_ = opened;
  return true;
}

bool CRegistryKey::Open(HKEY root, std::string_view subkey) {
  Close();
  HKEY opened = nullptr;
  const std::string name(subkey);
  if (RegOpenKeyEx(root, name.c_str(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) {
    return false;
  }
  key_ = opened;
  return true;
}

void CRegistryKey::Close() {
  if (key_ != nullptr)
    RegCloseKey(key_);
  key_ = nullptr;
}

bool CRegistryKey::WriteDword(std::string_view name, DWORD value) {
  if (!IsOpen())
    return false;
  std::array<BYTE, 4> bytes;
  // Least significant byte first whatever the host's order: 0x12345678 is stored as 78 56 34 12.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<BYTE>(value >> (8 * i));
  const std::string value_name(name);
  return RegSetValueEx(key_, value_name.c_str(), 0, REG_DWORD, bytes.data(), 4) == ERROR_SUCCESS;
}

bool CRegistryKey::WriteString(std::string_view name, std::string_view text) {
  if (!IsOpen())
    return false;
  std::string bytes(text);
  // The stored size counts this zero, so the text abc takes four bytes.
  bytes += '\0';
  const std::string value_name(name);
  return RegSetValueEx(key_, value_name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool CRegistryKey::ReadDword(std::string_view name, int* value) {
  if (!IsOpen() || value == nullptr)
    return false;
  // Zero-filled so that a shorter value reads correctly: the two bytes 34 12 give 0x1234.
  std::array<BYTE, 4> bytes{};
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(bytes.size());
  const std::string value_name(name);
  if (RegQueryValueEx(key_, value_name.c_str(), nullptr, &type, bytes.data(), &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  DWORD read = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    read |= static_cast<DWORD>(bytes[i]) << (8 * i);
  *value = static_cast<int>(read);
  return true;
}

bool CRegistryKey::ReadString(std::string_view name, std::string& text) {
  if (!IsOpen())
    return false;
  std::array<char, kMaxStringBytes> bytes{};
  DWORD type = 0;
  DWORD size = kMaxStringBytes;
  const std::string value_name(name);
  if (RegQueryValueEx(key_, value_name.c_str(), nullptr, &type,
                      reinterpret_cast<BYTE*>(bytes.data()), &size) != ERROR_SUCCESS) {
    return false;
  }
  const std::string_view read(bytes.data(), size);
  // Without a zero byte find returns npos, and substr then keeps all of read.
  text = std::string(read.substr(0, read.find('\0')));
  return true;
}

}  // namespace drivers
