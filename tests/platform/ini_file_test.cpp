/*
 * Checks the private-profile calls against a real file: defaults, writes, deletes, parsing, lists
 * and cut values. The fixture gives each test its own path in the temp folder and removes the file
 * before and after, so a test starts with no file and builds one through WritePrivateProfileString
 * or by streaming raw text. Reads go through Get, or straight to the call where the returned count
 * or the buffer size matters. The last test has no fixture: its bare file name resolves to the
 * config folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ini_file.h"
#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart and the test name keeps the tests of one run apart.
    path_ = (fs::temp_directory_path() /
             ("orvex-ini-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
                .string();
    fs::remove(path_);
  }
  void TearDown() override { fs::remove(path_); }
  std::string Get(const char* section, const char* key, const char* def = "dflt") {
    char buffer[256];
    GetPrivateProfileString(section, key, def, buffer, sizeof buffer, path_.c_str());
    return buffer;
  }
  std::string path_;
};

TEST_F(IniFileTest, MissingFileGivesDefaults) {
  EXPECT_EQ(Get("CAMERA", "XomII"), "dflt");
  EXPECT_EQ(GetPrivateProfileInt("CAMERA", "XomII", 17, path_.c_str()), 17u);
  char buffer[8] = "xxxxxxx";
  // A null default acts as an empty string. The buffer starts full of x, so an empty result proves
  // that the terminator was written.
  EXPECT_EQ(GetPrivateProfileString("S", "K", nullptr, buffer, sizeof buffer, path_.c_str()), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(Get("S", "K", "trailing   "), "trailing");
}

TEST_F(IniFileTest, WriteReadDeleteWithCaseInsensitiveNames) {
  ASSERT_TRUE(WritePrivateProfileString("CAMERA", "Xav", "1", path_.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("camera", "XAV", "2", path_.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Other", "n", "-42", path_.c_str()));
  EXPECT_EQ(Get("Camera", "xav"), "2");
  // The call returns an unsigned value, so -42 comes back wrapped to 4294967254.
  EXPECT_EQ(GetPrivateProfileInt("OTHER", "N", 0, path_.c_str()), static_cast<UINT>(-42));

  // A null value deletes one key; a null key, as below, deletes the whole section.
  ASSERT_TRUE(WritePrivateProfileString("CAMERA", "Xav", nullptr, path_.c_str()));
  EXPECT_EQ(Get("CAMERA", "Xav"), "dflt");
  ASSERT_TRUE(WritePrivateProfileString("Other", nullptr, nullptr, path_.c_str()));
  EXPECT_EQ(Get("Other", "n"), "dflt");
}

TEST_F(IniFileTest, ValuesAreParsedAsWindowsDoes) {
  std::ofstream(path_) << "; comment\n[A]\n  key  =  \"quoted value\"  \nnum=12abc\nbad=abc\n"
                          "dup=first\ndup=second\n[B]\nx=1\n";
  EXPECT_EQ(Get("A", "key"), "quoted value");
  EXPECT_EQ(GetPrivateProfileInt("A", "num", 5, path_.c_str()), 12u);
  EXPECT_EQ(GetPrivateProfileInt("A", "bad", 5, path_.c_str()), 0u) << "present but not a number";
  EXPECT_EQ(Get("A", "dup"), "first");
}

TEST_F(IniFileTest, ListsAndCutValues) {
  std::ofstream(path_) << "[One]\na=1\nbb=2\n[Two]\n";
  char buffer[32];
  DWORD n = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, path_.c_str());
  // The count leaves out the final NUL: "One" and "Two" with a NUL each make 8, so n + 1 = 9 bytes
  // cover the whole list.
  EXPECT_EQ(std::string(buffer, n + 1), std::string("One\0Two\0\0", 9));
  n = GetPrivateProfileString("one", nullptr, "", buffer, sizeof buffer, path_.c_str());
  EXPECT_EQ(std::string(buffer, n + 1), std::string("a\0bb\0\0", 6));

  // Too small: a value is cut to size - 1, a list to size - 2 and still ends in two NULs.
  char small[4];
  WritePrivateProfileString("One", "long", "abcdef", path_.c_str());
  EXPECT_EQ(GetPrivateProfileString("One", "long", "", small, sizeof small, path_.c_str()), 3u);
  EXPECT_STREQ(small, "abc");
  // With 4 bytes, the list keeps only "On" and the last two bytes are the closing NULs.
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", small, sizeof small, path_.c_str()), 2u);
  EXPECT_EQ(small[2], '\0');
  EXPECT_EQ(small[3], '\0');
}

TEST(IniFileLocation, BareNamesLiveInTheConfigFolder) {
  ASSERT_TRUE(WritePrivateProfileString("CAMERA", "XomII", "1", "QUORVEL.ini"));
  EXPECT_TRUE(fs::exists(platform::ConfigFolder() + "/QUORVEL.ini"));
  EXPECT_EQ(GetPrivateProfileInt("CAMERA", "XomII", 0, "QUORVEL.ini"), 1u);
}

}  // namespace
