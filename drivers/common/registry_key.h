// The small handle class through which both camera drivers keep their
// parameter teams in the registry (platform/registry.h stores the keys in
// files). One key is open at a time; the class closes it when it goes.
#pragma once

#include <string>
#include <string_view>

#include "platform/registry.h"

namespace drivers {

class CRegistryKey {
 public:
  // The current handle starts as the root; nothing is open yet.
  explicit CRegistryKey(HKEY root = HKEY_CURRENT_USER) : key_(root) {}
  ~CRegistryKey() { Close(); }
  CRegistryKey(const CRegistryKey&) = delete;
  CRegistryKey& operator=(const CRegistryKey&) = delete;

  // Opens subkey below root, creating it when it does not exist. A key that
  // was open before is closed first, so no handle is left behind.
  bool Create(HKEY root, std::string_view subkey);
  // Opens an existing subkey; false (and nothing open) when it does not exist.
  bool Open(HKEY root, std::string_view subkey);
  void Close();
  bool IsOpen() const { return key_ != nullptr && key_ != HKEY_CURRENT_USER; }

  bool WriteDword(std::string_view name, DWORD value);
  // A REG_SZ value: the text and its terminating zero.
  bool WriteString(std::string_view name, std::string_view text);
  // Any value type of at most 4 bytes is accepted (fewer bytes are
  // zero-extended); the target is left untouched on failure.
  bool ReadDword(std::string_view name, int* value);
  // At most kMaxStringBytes bytes including the terminating zero; the text
  // ends at the first zero byte. The target is left untouched on failure.
  bool ReadString(std::string_view name, std::string& text);

  static constexpr DWORD kMaxStringBytes = 200;

 private:
  HKEY key_;
};

}  // namespace drivers
