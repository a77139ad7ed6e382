/*
 * Exercises file saving, folder lookup and reporting against the real file system and environment.
 * The atomic-file tests each work in a scratch folder of their own, put a known state there, save
 * or abandon a save, then check both the bytes read back and how many temporary files remain. The
 * crash test forks so that a half-finished save can be left behind for the parent's registry store
 * to meet. The last two tests change process-wide state, the environment variables and the report
 * hook.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/report.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps test processes running at once apart, and the name keeps the tests of one
// process apart. Whatever an earlier run left under the same path is removed first, so the counts
// of temporary files start at zero.
fs::path FreshFolder(const std::string& name) {
  auto folder = fs::temp_directory_path() / ("orvex-files-" + std::to_string(::getpid()) + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Looks at the folder's direct entries only, so a subfolder has to be counted by a call of its
// own.
int TempFilesIn(const fs::path& folder) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos)
      ++n;
  }
  return n;
}

TEST(AtomicFile, AbandonedWriterLeavesTheOldFileAndNoTemporary) {
  const auto folder = FreshFolder("abandon");
  const std::string path = (folder / "picture.bmp").string();
  ASSERT_TRUE(platform::WriteFileAtomically(path, "old"));
  {
    // The inner scope matters: the writer is destroyed without a Commit before the checks below,
    // and its destructor has to remove the temporary file.
    platform::AtomicFileWriter writer(path);
    ASSERT_TRUE(writer.IsOpen());
    writer.Write("new but never committed");
  }
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "old");
  EXPECT_EQ(TempFilesIn(folder), 0);

  // Missing parent folders make the save fail; they are not created for it.
  EXPECT_FALSE(platform::WriteFileAtomically((folder / "no" / "such" / "x").string(), "x"));
  fs::remove_all(folder);
}

// What a save does to what already has the target's name: a file keeps its
// permissions, a read-only file and a folder stay as they are and the failure
// says why, a link keeps naming its file, which gets the bytes.
TEST(AtomicFile, ATargetThatExistsIsReplacedAsTheUserLeftItOrRefused) {
  const auto folder = FreshFolder("targets");
  // umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 the new file is expected to have 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;  // what is there before
    bool written;
    int error;          // errno on failure
    fs::perms perms;    // of the file written (or kept)
    const char* bytes;  // what the path reads afterwards
  } cases[] = {
      {"new file", [](const fs::path&) {}, true, 0, fs::perms(0666 & ~mask), "new"},
      {"private file",
       [](const fs::path& p) {
         std::ofstream(p) << "old";
         fs::permissions(p, fs::perms(0600));
       },
       true, 0, fs::perms(0600), "new"},
      {"group file",
       [](const fs::path& p) {
         std::ofstream(p) << "old";
         fs::permissions(p, fs::perms(0664));
       },
       true, 0, fs::perms(0664), "new"},
      {"read-only file",
       [](const fs::path& p) {
         std::ofstream(p) << "old";
         fs::permissions(p, fs::perms(0444));
       },
       false, EACCES, fs::perms(0444), "old"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, false, EISDIR,
       fs::perms::unknown, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder / (std::string(c.name) + ".bmp");
    c.make(path);
    // Starts at 0, which the successful cases expect to find still there afterwards.
    int error = 0;
    EXPECT_EQ(platform::WriteFileAtomically(path.string(), "new", &error), c.written);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(TempFilesIn(folder), 0);
    // Null bytes mark the folder case, which has no contents to read and no permissions to
    // compare.
    if (c.bytes == nullptr) {
      EXPECT_TRUE(fs::is_directory(path));
      continue;
    }
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, c.perms);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path.string(), bytes));
    EXPECT_EQ(bytes, c.bytes);
  }

  // A link to a file in another folder: the link stays, its file is written.
  fs::create_directory(folder / "real");
  // The link and its file lie in different folders, so a temporary file could be left in either;
  // both are counted below.
  const fs::path real = folder / "real" / "picture.bmp";
  std::ofstream(real) << "old";
  const fs::path link = folder / "link.bmp";
  fs::create_symlink(real, link);
  ASSERT_TRUE(platform::WriteFileAtomically(link.string(), "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(real.string(), bytes));
  EXPECT_EQ(bytes, "new");
  EXPECT_EQ(TempFilesIn(folder), 0);
  EXPECT_EQ(TempFilesIn(folder / "real"), 0);
  fs::remove_all(folder);
}

TEST(AtomicFile, CrashBetweenWriteAndRenameLosesNothingSaved) {
  // A real crash: the child process dies after writing the new registry file's
  // temporary copy and before renaming it.
  const auto folder = FreshFolder("crash");
  platform::RegistryStore store(folder.string());
  const std::string key = "Software\\QUORVEL\\CCDXomII\\setupa";
  ASSERT_TRUE(store.CreateKey(key));
  ASSERT_TRUE(store.Write(key, "gamma", platform::RegistryValue::Dword(100)));

  // Located before the fork, so the child writes its temporary copy for the very file the parent's
  // store reads.
  const std::string file = store.Locate(key).file;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::AtomicFileWriter writer(file);
    writer.Write("[setupa]\ngamma=dword:00000001\n");
    writer.CloseFile();
    // A normal exit from this scope would run the writer's destructor, which cleans up, and the
    // child would go on running the parent's tests.
    _exit(0);  // no Commit, no destructors: as if killed
  }
  int status = 0;
  // The parent reads only once the child has ended, so the temporary copy is complete by then.
  waitpid(child, &status, 0);

  const auto gamma = store.Read(key, "gamma");
  ASSERT_TRUE(gamma);
  // The child wrote gamma as 1; reading 100 shows its copy never took the registry file's place.
  EXPECT_EQ(gamma->bytes, platform::RegistryValue::Dword(100).bytes);
  // A later save still works and the stale temporary file is not taken for data.
  ASSERT_TRUE(store.Write(key, "contrast", platform::RegistryValue::Dword(7)));
  EXPECT_TRUE(store.Read(key, "gamma"));
  fs::remove_all(folder);
}

TEST(Paths, FollowTheXdgVariables) {
  const std::string saved_config =
      std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  setenv("XDG_CONFIG_HOME", "/x/config", 1);
  // A relative path is not accepted here, so the data folder falls back to .local/share under
  // HOME.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/u", 1);
  setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  EXPECT_EQ(platform::ConfigFolder(), "/x/config/QUORVEL");
  EXPECT_EQ(platform::DataFolder(), "/home/u/.local/share/QUORVEL");
  EXPECT_EQ(platform::RuntimeFolder(), "/run/user/7");
  EXPECT_EQ(platform::PicturesFolder(), "/home/u/Pictures");

  const auto folder = FreshFolder("xdg");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  // The comment line has to be skipped and $HOME expanded: with HOME at /home/u the entry gives
  // /home/u/Bilder.
  std::ofstream(folder / "user-dirs.dirs") << "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(platform::PicturesFolder(), "/home/u/Bilder");
  fs::remove_all(folder);
  setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
}

TEST(Report, HookReceivesTextAndKind) {
  std::string seen;
  // Starts as a kind other than the one reported, so the check below passes only if the hook set
  // it.
  platform::ReportKind kind = platform::ReportKind::kDebugText;
  auto previous = platform::SetReportHook([&](std::string_view text, platform::ReportKind k) {
    seen = text;
    kind = k;
  });
  platform::Report("No Camera!", platform::ReportKind::kMessageBox);
  EXPECT_EQ(seen, "No Camera!");
  EXPECT_EQ(kind, platform::ReportKind::kMessageBox);
  // The hook refers to this test's local variables, so it must be replaced before they go out of
  // scope.
  platform::SetReportHook(std::move(previous));
}

}  // namespace
