/*
 * Checks the registry replacement at two levels: RegistryStore used directly on a scratch folder,
 * then the Windows-style calls over the user's own store. A key must be created before a value can
 * be written to it, and key and value names match in either case. Values come back as a type plus
 * raw bytes, strings with their closing NUL. In the cases checked here, the data lands in a .reg
 * file named after the third part of the key path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;
using platform::RegistryStore;
using platform::RegistryValue;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("orvex-registry-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left; a leftover key would
    // break the checks that a key does not exist yet.
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(RegistryTest, ValuesRoundTripWithCaseInsensitiveNames) {
  RegistryStore store(folder_);
  const std::string key = "Software\\QUORVEL\\CCDXomII\\setupa";
  EXPECT_FALSE(store.KeyExists(key));
  EXPECT_FALSE(store.Write(key, "gamma", RegistryValue::Dword(1))) << "no key, no value";
  ASSERT_TRUE(store.CreateKey(key));
  EXPECT_TRUE(store.KeyExists("software\\quorvel\\ccdxomii\\SETUPA"));
  EXPECT_TRUE(store.KeyExists("Software\\QUORVEL\\CCDXomII")) << "a parent exists with its child";

  ASSERT_TRUE(store.Write(key, "gamma", RegistryValue::Dword(100)));
  ASSERT_TRUE(store.Write(key, "rowtime", RegistryValue::String("12.34560")));
  // Differs from the first name only in case, so it must replace the 100 and not add a second
  // value. All 32 bits set also shows that nothing is lost to a signed conversion.
  ASSERT_TRUE(store.Write(key, "GAMMA", RegistryValue::Dword(0xFFFFFFFF)));

  const auto gamma = store.Read(key, "Gamma");
  ASSERT_TRUE(gamma);
  EXPECT_EQ(gamma->type, platform::REG_DWORD);
  DWORD value = 0;
  // The value is held as a string of bytes, so its four bytes are copied out and not read through
  // a cast pointer.
  std::memcpy(&value, gamma->bytes.data(), 4);
  EXPECT_EQ(value, 0xFFFFFFFFu);

  const auto rowtime = store.Read(key, "rowtime");
  ASSERT_TRUE(rowtime);
  EXPECT_EQ(rowtime->type, platform::REG_SZ);
  // Eight characters and the stored NUL make 9. The explicit length is needed, because a plain
  // literal would end at the NUL.
  EXPECT_EQ(rowtime->bytes, std::string("12.34560\0", 9));

  EXPECT_FALSE(store.Read(key, "missing"));
  EXPECT_FALSE(store.Read("Software\\QUORVEL\\CCDXomII\\setupb", "gamma"));
  EXPECT_TRUE(fs::exists(folder_ / "CCDXomII.reg"));
}

TEST_F(RegistryTest, OddKeyNamesStayInsideTheStore) {
  // Drivers format key names from numbers; any byte can appear.
  RegistryStore store(folder_);
  // Mixes a control byte and a byte above ASCII with characters that would be syntax in an
  // INI-style file.
  const std::string odd =
      std::string("Software\\QUORVEL\\CMOSXav\\setup") + '\x7f' + "]=[;%" + std::string(1, '\xff');
  ASSERT_TRUE(store.CreateKey(odd));
  ASSERT_TRUE(store.Write(odd, "a=b]", RegistryValue::String("line\nbreak % and ]")));
  const auto text = store.Read(odd, "a=b]");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->bytes, std::string("line\nbreak % and ]") + '\0');
  // The odd name must not be shortened to its plain beginning, or two different keys would share
  // their values.
  EXPECT_FALSE(store.KeyExists("Software\\QUORVEL\\CMOSXav\\setup"));

  // A product name with a slash does not leave the folder.
  const auto where = store.Locate("Software\\QUORVEL\\..\\/etc\\x");
  // The parent must equal the folder exactly, so neither the two dots nor the slash may act as a
  // path step.
  EXPECT_EQ(fs::path(where.file).parent_path(), folder_);
}

TEST_F(RegistryTest, DeleteKeyRemovesSubkeys) {
  RegistryStore store(folder_);
  ASSERT_TRUE(store.CreateKey("Software\\QUORVEL\\CMOSXav\\setupa\\inner"));
  // Shares the text "setupa" with the deleted key but is no subkey of it, so deletion has to
  // compare whole path parts and not a bare prefix.
  ASSERT_TRUE(store.CreateKey("Software\\QUORVEL\\CMOSXav\\setupab"));
  EXPECT_TRUE(store.DeleteKey("Software\\QUORVEL\\CMOSXav\\setupa"));
  EXPECT_FALSE(store.KeyExists("Software\\QUORVEL\\CMOSXav\\setupa\\inner"));
  EXPECT_TRUE(store.KeyExists("Software\\QUORVEL\\CMOSXav\\setupab"));
  EXPECT_FALSE(store.DeleteKey("Software\\QUORVEL\\CMOSXav\\setupa"));
}

TEST(RegistryCalls, WindowsCallsOverTheUsersStore) {
  // The test's own XDG_CONFIG_HOME (set by the test runner) holds the store.
  const std::string sub = "Software\\QUORVEL\\Calls\\setupa";
  HKEY key = nullptr;
  // Needs a config folder without this key: one left from an earlier run would be opened and fail
  // the check.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_ALL_ACCESS, &key),
            ERROR_FILE_NOT_FOUND);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  // 1 is the Windows code for a newly created key; opening an existing one reports 2.
  EXPECT_EQ(disposition, 1u);
  const DWORD team = 3;
  ASSERT_EQ(RegSetValueEx(key, "paraTeam", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&team), 4),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // size is the buffer's capacity on the way in and the value's length on the way out, so it is
  // set again before the next query.
  DWORD type = 0, read = 0, size = 4;
  ASSERT_EQ(RegQueryValueEx(key, "PARATEAM", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(read, 3u);

  const char text[] = "0.12345";
  ASSERT_EQ(
      RegSetValueEx(key, "rowtime", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
      ERROR_SUCCESS);
  char small[4] = {};
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key, "rowtime", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  // "0.12345" takes 8 bytes with its NUL. The 4-byte buffer is refused, but size still reports 8,
  // which tells a caller how much to allocate.
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(RegQueryValueEx(key, "nothing", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  EXPECT_TRUE(std::filesystem::exists(platform::ConfigFolder() + "/Calls.reg"));
}

}  // namespace
