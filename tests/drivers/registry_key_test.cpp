/*
 * Checks CRegistryKey against the file-backed registry store, whose folder the fixture creates
 * anew for each test, so a key exists only once the test has created it. The tests write through
 * one key object and read back through the same or a second one, covering open and closed state,
 * value conversion, and reads and writes that fail. A failed call must return false and leave
 * earlier data as it was.
 */
#include "drivers/common/registry_key.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_folder.h"

namespace {

using drivers::CRegistryKey;
using testing_support::FileSizeLimit;
using testing_support::ScopedConfigHome;
using testing_support::ScratchFolder;

constexpr const char* kKey = "Software\\QUORVEL\\CCDXomII\\setupa";

class RegistryKeyTest : public ::testing::Test {
 protected:
  // Must stay declared before home_, which takes its path from it. Destruction runs in reverse, so
  // the environment is restored before the folder is removed.
  ScratchFolder folder_;
  ScopedConfigHome home_{folder_.path().string()};
};

TEST_F(RegistryKeyTest, OpenFindsOnlyCreatedKeys) {
  CRegistryKey key;
  EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, kKey));
  EXPECT_FALSE(key.IsOpen());
  EXPECT_FALSE(key.WriteDword("gamma", 1)) << "nothing is open: no value may land anywhere";

  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kKey));
  EXPECT_TRUE(key.WriteDword("gamma", 48));
  key.Close();
  EXPECT_FALSE(key.IsOpen());
  EXPECT_FALSE(key.WriteDword("gamma", 1));

  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kKey));
  int gamma = 0;
  EXPECT_TRUE(key.ReadDword("gamma", &gamma));
  EXPECT_EQ(gamma, 48);
  // Reopening another key closes the first; the second is the current one.
  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "Software\\QUORVEL\\CCDXomII\\setupb"));
  EXPECT_FALSE(key.ReadDword("gamma", &gamma));
}

TEST_F(RegistryKeyTest, DwordAndStringValuesRoundTrip) {
  CRegistryKey key;
  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kKey));
  // A DWORD comes back through an int with its bits unchanged, so values from 0x80000000 up read
  // as negative: 0xFFFFFFFF becomes -1.
  const struct {
    const char* name;
    DWORD value;
    int expected;
  } dwords[] = {{"zero", 0, 0},
                {"gain", 1023, 1023},
                {"top", 0xFFFFFFFFu, -1},
                {"high", 0x80000000u, static_cast<int>(0x80000000u)}};
  for (const auto& d : dwords)
    ASSERT_TRUE(key.WriteDword(d.name, d.value)) << d.name;
  ASSERT_TRUE(key.WriteString("rowtime", "37.03704"));
  ASSERT_TRUE(key.WriteString("empty", ""));

  CRegistryKey reader;
  ASSERT_TRUE(reader.Open(HKEY_CURRENT_USER, kKey));
  for (const auto& d : dwords) {
    // No row expects this start value, so a read that returned true without storing would show,
    // even for zero.
    int value = 12345;
    EXPECT_TRUE(reader.ReadDword(d.name, &value)) << d.name;
    EXPECT_EQ(value, d.expected) << d.name;
  }
  std::string text = "old";
  EXPECT_TRUE(reader.ReadString("rowtime", text));
  EXPECT_EQ(text, "37.03704");
  EXPECT_TRUE(reader.ReadString("empty", text));
  EXPECT_EQ(text, "");
}

TEST_F(RegistryKeyTest, FailedReadsLeaveTheTargetUntouched) {
  CRegistryKey key;
  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kKey));
  // The limit counts the terminating zero: 200 characters take 201 bytes. The write succeeds; the
  // refusal comes at the read below.
  ASSERT_TRUE(key.WriteString("long", std::string(CRegistryKey::kMaxStringBytes, 'x')));
  ASSERT_TRUE(key.WriteString("five", "abcd"));  // 5 bytes with its zero
  ASSERT_TRUE(key.WriteString("two", "7"));      // 2 bytes with its zero

  int value = 77;
  EXPECT_FALSE(key.ReadDword("missing", &value));
  EXPECT_FALSE(key.ReadDword("five", &value)) << "more than 4 bytes";
  EXPECT_EQ(value, 77);
  // Any type of at most 4 bytes is accepted; the bytes are zero-extended.
  EXPECT_TRUE(key.ReadDword("two", &value));
  // The stored bytes are 0x37 and 0x00, so the zero-extended result is 0x37, or 55.
  EXPECT_EQ(value, '7');

  std::string text = "kept";
  EXPECT_FALSE(key.ReadString("missing", text));
  EXPECT_FALSE(key.ReadString("long", text)) << "201 bytes do not fit in 200";
  EXPECT_EQ(text, "kept");
}

TEST_F(RegistryKeyTest, StoreFailuresAreReported) {
  CRegistryKey key;
  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kKey));
  ASSERT_TRUE(key.WriteDword("gamma", 48));
  {
    // The store rewrites its whole file for each change; it cannot grow now.
    FileSizeLimit full_disk(4);
    EXPECT_FALSE(key.WriteDword("contrast", 5));
    EXPECT_FALSE(key.WriteString("rowtime", "1.00000"));
    CRegistryKey other;
    EXPECT_FALSE(other.Create(HKEY_CURRENT_USER, "Software\\QUORVEL\\CMOSXav\\setupa"));
  }
  int value = 0;
  EXPECT_TRUE(key.ReadDword("gamma", &value)) << "the earlier value survives the failure";
  EXPECT_EQ(value, 48);
  // The refused value must not linger in the open key, where it would pass for a saved setting.
  EXPECT_FALSE(key.ReadDword("contrast", &value));
}

}  // namespace
