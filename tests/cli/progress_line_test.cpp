// The progress line of kavelund-cli: shown on standard error when it is a terminal (here a
// pseudo-terminal, as a user's shell gives), absent when standard error is a file or pipe.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/cli/cli_run.h"
#include "tests/formats/bmp/bmp_fixtures.h"
#include "tests/support/reference_tools.h"

namespace {

// Runs the tool on a pseudo-terminal; returns everything it wrote there and its exit code.
std::pair<std::string, int> RunOnTerminal(const std::vector<std::string>& args) {
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child < 0) return {"", -1};
  if (child == 0) {
    std::vector<char*> argv;
    std::string path = CliPath();
    argv.push_back(path.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class ProgressLine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(CliPath())) GTEST_SKIP() << "kavelund-cli not built";
    dir_ = MakeTempDir("progress");
    BmpFixture f;
    f.bits = 24;
    f.width = 1024;
    f.height = 768;
    f.pixels.assign(std::size_t(f.width) * 3 * f.height, 0x5A);
    ASSERT_TRUE(WriteWholeFile(dir_ + "/big.bmp", BuildBmp(f)));
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(ProgressLine, ShownOnATerminalOnly) {
  auto [screen, status] = RunOnTerminal({"convert", dir_ + "/big.bmp", dir_ + "/out.tga"});
  EXPECT_EQ(status, 0) << screen;
  EXPECT_NE(screen.find("\r\033[KReading File: big.bmp"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\r\033[KWriting File: out.tga"), std::string::npos) << screen;
  EXPECT_NE(screen.find("100%"), std::string::npos) << screen;
  EXPECT_EQ(screen.substr(screen.size() - 4), "\r\033[K") << "the line is cleared at the end";

  CliRun r = RunCli("convert " + ShellQuote(dir_ + "/big.bmp") + " " + ShellQuote(dir_ + "/out2.tga"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
}

}  // namespace
