// vbcatalog's atomic table writer in the test process: a signal that ends
// the program while the new table is being written removes the temporary
// file and leaves the existing table as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/support/program_run.h"
#include "vbcatalog/dbase_writer.h"

namespace {

namespace fs = std::filesystem;

TEST(VbcatalogWriter, ASignalDuringTheWriteRemovesTheTemporaryFile) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    testsupport::TempDir dir;
    const auto table = dir.write("dblstars.dbf", "the old table");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The first piece is on the disk under the temporary name when the
      // signal comes with the second.
      int calls = 0;
      text::writeFileAtomically(table.string(), [&](std::string& piece) {
        if (++calls == 2) raise(signal);
        piece = std::string(4096, 'x');
        return calls < 4;
      });
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal << ", status " << status;
    EXPECT_EQ(testsupport::readFile(table), "the old table") << signal;
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u) << "signal " << signal;
  }
}

}  // namespace
