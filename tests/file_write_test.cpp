// The atomic file writer in the test process, both ways it makes the new
// file (unnamed until complete, or under a hidden name): a signal that ends
// the program while the new file is being written leaves no file of it and
// the existing one as it was; a name of 255 bytes can be written; a file
// reached through a symbolic link is replaced and the link kept.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/support/program_run.h"
#include "text/file_write.h"

namespace {

namespace fs = std::filesystem;
using text::NewFile;

std::size_t filesIn(const fs::path& dir) {
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  return files;
}

TEST(FileWriter, ASignalDuringTheWriteLeavesNoFileOfIt) {
  const struct {
    int signal;
    NewFile how;
  } cases[] = {{SIGINT, NewFile::kNamed},   {SIGTERM, NewFile::kNamed}, {SIGHUP, NewFile::kNamed},
               {SIGINT, NewFile::kUnnamedWherePossible}, {SIGKILL, NewFile::kUnnamedWherePossible}};
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    if (c.signal == SIGKILL) {
      // Only an unnamed file leaves nothing after SIGKILL.
      const int probe = open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
      if (probe < 0) continue;
      close(probe);
    }
    const auto table = dir.write("dblstars.dbf", "the old table");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The first piece is written when the signal comes with the second.
      int calls = 0;
      text::writeFileAtomically(
          table.string(),
          [&](std::string& piece) {
            if (++calls == 2) raise(c.signal);
            piece = std::string(4096, 'x');
            return calls < 4;
          },
          c.how);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "signal " << c.signal << ", status " << status;
    EXPECT_EQ(testsupport::readFile(table), "the old table") << c.signal;
    EXPECT_EQ(filesIn(dir.path()), 1u) << "signal " << c.signal;
  }
}

TEST(FileWriter, EveryLegalNameAndLinksKept) {
  for (const NewFile how : {NewFile::kNamed, NewFile::kUnnamedWherePossible}) {
    testsupport::TempDir dir;
    for (const std::size_t length : {1u, 247u, 248u, 254u, 255u}) {
      const std::string name(length, 'n');
      EXPECT_EQ(text::writeFileAtomically((dir.path() / name).string(), std::string("bytes"), how), "") << length;
      EXPECT_EQ(testsupport::readFile(dir.path() / name), "bytes") << length;
    }
    // A name of UTF-8 letters of two bytes each is cut at a letter's start.
    std::string greek;
    while (greek.size() < 254) greek += "\xce\xa3";
    EXPECT_EQ(text::writeFileAtomically((dir.path() / greek).string(), std::string("Σ"), how), "");
    EXPECT_EQ(filesIn(dir.path()), 6u);

    // Through a link, and a link to a link in another folder: the file is
    // replaced, the links stay, and its permissions are kept.
    fs::create_directory(dir.path() / "data");
    const auto real = dir.write("data/dblstars.dbf", "old");
    chmod(real.c_str(), 0640);
    fs::create_symlink("data/dblstars.dbf", dir.path() / "first.dbf");
    fs::create_symlink(dir.path() / "first.dbf", dir.path() / "second.dbf");
    for (const char* link : {"first.dbf", "second.dbf"}) {
      EXPECT_EQ(text::writeFileAtomically((dir.path() / link).string(), std::string(link), how), "");
      EXPECT_TRUE(fs::is_symlink(dir.path() / link)) << link;
      EXPECT_EQ(testsupport::readFile(real), link);
      EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms(0640)) << link;
    }
    EXPECT_EQ(filesIn(dir.path() / "data"), 1u);
  }
}

}  // namespace
