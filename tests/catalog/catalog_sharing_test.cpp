// One catalog written by several processes at once: child processes running the catalog
// routines the window program's dialogs use (read a record, fill it, write it; uncatalog),
// and kavelund-cli building and uncataloguing. Whatever any process finished is there
// exactly once afterwards, and the lock of a killed holder does not block the others.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "catalog/catalog_files.h"
#include "catalog/catalog_io.h"
#include "catalog/catalog_lock.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "shell/messages.h"
#include "tests/catalog/catalog_fixture.h"
#include "tests/catalog/ui/catalog_window_worker.h"
#include "tests/support/reference_tools.h"
#include "tests/support/sharing_worker.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kCli = std::string(KV_BINARY_DIR) + "/kavelund-cli";
// The UI test program, which plays a window program when started with the worker flag.
const std::string kWindowProgram = std::string(KV_BINARY_DIR) + "/tests/kvui_tests";

// Version seq of a record written by a routine worker.
TestRecord Version(const std::string& name, int seq) {
  TestRecord r;
  r.name = name;
  r.title = std::to_string(seq);
  r.description = VersionDescription(name, seq);
  r.thumbBytes = static_cast<std::size_t>(40 + (seq * 104729) % 600);
  return r;
}

// A child process's fresh start on the catalog, with its messages in a log of its own.
void StartChild(const std::string& dataPath, const std::string& log) {
  CloseCatalogFiles(0, 1);
  SetCatalogPaths(dataPath);
  int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) {
    ::dup2(fd, 2);
    ::close(fd);
  }
}

// The window's routines: names prefix0..prefixN-1 added, rewritten and uncatalogued at
// random until the deadline.
[[noreturn]] void RoutineWorker(const std::string& dataPath, const std::string& prefix, unsigned seed,
                                Clock::time_point deadline, const std::string& outcomePath) {
  StartChild(dataPath, outcomePath + ".log");
  std::mt19937 rng(seed);
  WorkerOutcome state;
  long ops = 0, refused = 0;
  int seq = 0;
  while (Clock::now() < deadline) {
    const std::string name = prefix + std::to_string(rng() % 40) + ".BMP";
    const bool present = state.count(name) && state[name] >= 0;
    if (!present || rng() % 5 < 3) {
      TestRecord r = Version(name, ++seq);
      if (PutRecord(r) == 1) state[name] = seq;
      else ++refused;
    } else {
      std::string n = name;
      ScopedMem rec(ReadCatalogRecord(n));
      if (rec.get() && CurrentEntry.usedLength && UncatalogCurrent() >= 0) state[name] = -1;
      else ++refused;
      CloseCatalogFiles(0, 0);
    }
    ++ops;
  }
  WriteWorkerOutcome(outcomePath, state, ops, refused);
  _exit(0);
}

// kavelund-cli: builds its folder of pictures (every file catalogued or updated), then
// uncatalogues a few of them, until the deadline. Version 0 stands for "present".
[[noreturn]] void CliWorker(const std::string& dataPath, const std::string& folder, unsigned seed,
                            Clock::time_point deadline, const std::string& outcomePath) {
  std::mt19937 rng(seed);
  WorkerOutcome state;
  long ops = 0, refused = 0;
  const std::string out = outcomePath + ".out";
  while (Clock::now() < deadline) {
    std::string cmd = ShellQuote(kCli) + " catalog --file " + ShellQuote(dataPath) + " build " + ShellQuote(folder) +
                      " --pattern '*.BMP' >" + ShellQuote(out) + " 2>>" + ShellQuote(outcomePath + ".log");
    (void)std::system(cmd.c_str());
    std::ifstream lines(out);
    std::string word, name;
    while (lines >> word) {
      if (word == "catalogued" || word == "updated") {
        lines >> name;
        state[name] = 0;
        ++ops;
      } else if (word == "failed") {
        ++refused;
      }
      std::getline(lines, word);
    }
    for (int k = 0; k < 3 && Clock::now() < deadline; ++k) {
      const std::string victim = "C" + folder.substr(folder.size() - 1) + "F" + std::to_string(rng() % 20) + ".BMP";
      std::string un = ShellQuote(kCli) + " catalog --file " + ShellQuote(dataPath) + " uncatalog " + victim +
                       " >/dev/null 2>>" + ShellQuote(outcomePath + ".log");
      int raw = std::system(un.c_str());
      if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0) {
        state[victim] = -1;
        ++ops;
      }
    }
  }
  WriteWorkerOutcome(outcomePath, state, ops, refused);
  _exit(0);
}

class CatalogSharingTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    dir_ = fs::canonical(dir_).string();
    dataPath_ = dir_ + "/Test.cat";
    indexPath_ = dir_ + "/Test.CIX";
    SetCatalogPaths(dataPath_);
    const char* old = std::getenv("KAVELUND_INI");
    if (old) oldIni_ = old;
    hadIni_ = old != nullptr;
    ::setenv("KAVELUND_INI", (dir_ + "/win.ini").c_str(), 1);
  }
  void TearDown() override {
    if (hadIni_) ::setenv("KAVELUND_INI", oldIni_.c_str(), 1);
    else ::unsetenv("KAVELUND_INI");
    SetCatalogLockWait(kCatalogLockWaitMs);
    CatalogTest::TearDown();
  }
  std::string oldIni_;
  bool hadIni_ = false;
};

// Routine workers, window programs (kvui_tests playing one, where the window program is
// built) and kavelund-cli processes write one catalog at once for a few seconds.
TEST_F(CatalogSharingTest, ProcessesWritingAtOnceLoseNothing) {
  if (!fs::exists(kCli)) GTEST_SKIP() << "kavelund-cli not built";
  enum Kind { kRoutine, kWindow, kCli_ };
  auto KindName = [](Kind k) { return k == kRoutine ? "routines" : k == kCli_ ? "kavelund-cli" : "window"; };
  std::vector<Kind> workers = {kRoutine, kCli_, kCli_};
  if (KV_WITH_UI) {
    ASSERT_TRUE(fs::exists(kWindowProgram)) << kWindowProgram << " is not built: no window program can take part";
    workers.insert(workers.end(), {kWindow, kWindow, kWindow});
  } else {
    workers.insert(workers.end(), {kRoutine, kRoutine});
  }
  // Each window program and kavelund-cli works on pictures of its own.
  auto folderOf = [&](std::size_t w) { return dir_ + "/pics" + std::to_string(w); };
  for (std::size_t w = 0; w < workers.size(); ++w) {
    if (workers[w] == kRoutine) continue;
    fs::create_directories(folderOf(w));
    const int count = workers[w] == kCli_ ? 20 : 40;
    for (int i = 0; i < count; ++i) {
      const char* tag = workers[w] == kCli_ ? "F" : "V";
      WriteBmp(folderOf(w) + "/C" + std::to_string(w) + tag + std::to_string(i) + ".BMP", 8 + i, 6 + int(w), 10, 20, 30);
    }
  }
  CloseCatalogFiles(0, 1);
  const auto runFor = std::chrono::seconds(8);
  const Clock::time_point deadline = Clock::now() + runFor;
  std::vector<pid_t> children;
  std::vector<std::string> outcomes;
  for (std::size_t w = 0; w < workers.size(); ++w) {
    const std::string outcome = dir_ + "/outcome" + std::to_string(w);
    outcomes.push_back(outcome);
    const unsigned seed = 17u + static_cast<unsigned>(w);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (workers[w] == kRoutine) RoutineWorker(dataPath_, "W" + std::to_string(w) + "R", seed, deadline, outcome);
      if (workers[w] == kCli_) CliWorker(dataPath_, folderOf(w), seed, deadline, outcome);
      StartChild(dataPath_, outcome + ".log");
      const std::string ms = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(runFor).count());
      const std::string seedText = std::to_string(seed);
      ::execl(kWindowProgram.c_str(), kWindowProgram.c_str(), kCatalogWindowWorkerFlag, dataPath_.c_str(),
              folderOf(w).c_str(), seedText.c_str(), ms.c_str(), outcome.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "worker status " << status;
  }

  // The files as the workers left them, before a load repairs anything.
  EXPECT_TRUE(CatalogFilesPass(dataPath_, indexPath_));
  Reload();
  int present = 0;
  for (std::size_t w = 0; w < workers.size(); ++w) {
    SCOPED_TRACE("worker " + std::to_string(w) + " (" + KindName(workers[w]) + ")");
    WorkerOutcome o;
    long ops = 0, refused = 0;
    ASSERT_TRUE(ReadWorkerOutcome(outcomes[w], o, ops, refused));
    std::printf("worker %zu (%s): %ld operations, %ld of them refused\n", w, KindName(workers[w]), ops, refused);
    // Each worker got through a good part of its loop: the others did not shut it out. (A
    // window program's operation loads a picture and runs a dialog: it does the fewest,
    // about 60 to 90 here, several times fewer in a sanitizer build.)
    const long least = workers[w] == kRoutine ? 100 : workers[w] == kCli_ ? 20 : 10;
    EXPECT_GT(ops, least) << refused << " refused";
    for (const auto& [name, seq] : o) {
      StoredRecord got;
      if (seq < 0) {
        EXPECT_FALSE(GetRecord(name, got)) << name << " was uncatalogued";
        continue;
      }
      ++present;
      if (workers[w] == kRoutine) {
        EXPECT_TRUE(Holds(name, Version(name, seq))) << name << " version " << seq;
        continue;
      }
      ASSERT_TRUE(GetRecord(name, got)) << name << " was catalogued";
      EXPECT_EQ(GetRecordText(got.fixed.data(), kRecPrimaryPath), folderOf(w));
      if (workers[w] == kWindow) {
        EXPECT_EQ(got.title, std::to_string(seq)) << name;
        EXPECT_EQ(got.description, VersionDescription(name, seq)) << name;
        EXPECT_FALSE(got.thumb.empty()) << name << " has no thumbnail";
      }
    }
  }
  // Exactly once: no record nobody finished, no name twice.
  EXPECT_EQ(IndexWord(kIndexActiveCount), present);
  EXPECT_TRUE(CatalogFilesPass(dataPath_, indexPath_));
  std::string out;
  int raw = std::system((ShellQuote(kCli) + " catalog --file " + ShellQuote(dataPath_) + " check >" +
                         ShellQuote(dir_ + "/check.txt") + " 2>&1").c_str());
  std::ifstream in(dir_ + "/check.txt");
  std::getline(in, out);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  EXPECT_EQ(out, "no problems");
}

// Two processes uncatalogue the halves of one catalog at once, each having loaded the index
// before the other changed it: no uncatalogued name stays listed, and every freed slot stays
// a free entry owning its space.
TEST_F(CatalogSharingTest, TwoProcessesUncataloguingAtOnce) {
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CloseCatalogFiles(0, 1);
    const std::string folder = dir_ + "/round" + std::to_string(round);
    fs::create_directories(folder);
    dataPath_ = folder + "/Test.cat";
    indexPath_ = folder + "/Test.CIX";
    SetCatalogPaths(dataPath_);
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
      names.push_back("U" + std::to_string(i) + ".BMP");
      ASSERT_EQ(PutRecord(Version(names.back(), round * 12 + i)), 1);
    }
    CloseCatalogFiles(0, 1);
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    pid_t kids[2];
    for (int c = 0; c < 2; ++c) {
      kids[c] = fork();
      ASSERT_GE(kids[c], 0);
      if (kids[c] == 0) {
        StartChild(dataPath_, folder + "/child.log");
        if (!OpenCatalogFiles()) _exit(2);  // the index as it was before either began
        char byte = 'r';
        if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(3);
        for (std::size_t i = static_cast<std::size_t>(c); i < names.size(); i += 2) {
          std::string n = names[i];
          ScopedMem rec(ReadCatalogRecord(n));
          if (!rec.get() || UncatalogCurrent() < 0) _exit(4);
        }
        CloseCatalogFiles(0, 0);
        _exit(0);
      }
    }
    char byte;
    for (int c = 0; c < 2; ++c) ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    for (pid_t kid : kids) {
      int status = 0;
      ASSERT_EQ(waitpid(kid, &status, 0), kid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);

    // The files as the two left them, before a load repairs anything.
    EXPECT_TRUE(CatalogFilesPass(dataPath_, indexPath_));
    const std::vector<std::uint8_t> index = IndexBytes();
    ASSERT_EQ(index.size(), names.size() * kIndexEntrySize);
    for (std::size_t at = 0; at < index.size(); at += kIndexEntrySize) {
      IndexEntry e;
      UnpackIndexEntry(index.data() + at, e);
      EXPECT_TRUE(IsBlankKey(e.key)) << e.key << " still listed";
      EXPECT_NE(e.offset, kNoSlot) << "a freed slot lost its space";
    }
    Reload();
    EXPECT_EQ(IndexWord(kIndexActiveCount), 0);
    if (HasFailure()) break;
  }
}

// The lock of a process killed while holding it goes with the process; while it lives, the
// others say so and change nothing, and Retry goes on once the holder is gone.
struct Asked {
  std::vector<ErrMsgHelpRequest> requests;
  pid_t killOnAsk = 0;
  int answer = IDCANCEL_RESULT;
};
Asked gAsked;

int RecordAsk(const ErrMsgHelpRequest& r) {
  gAsked.requests.push_back(r);
  if (gAsked.killOnAsk > 0) {
    kill(gAsked.killOnAsk, SIGKILL);
    waitpid(gAsked.killOnAsk, nullptr, 0);
    gAsked.killOnAsk = 0;
  }
  return gAsked.answer;
}

TEST_F(CatalogSharingTest, HolderKilledWithTheLockDoesNotBlockOthers) {
  ASSERT_EQ(PutRecord(Version("KEEP.BMP", 1)), 1);
  CloseCatalogFiles(0, 1);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    StartChild(dataPath_, dir_ + "/holder.log");
    CatalogLock lock(dataPath_);
    char byte = lock.held() ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1) _exit(3);
    for (;;) pause();
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  close(ready[0]);
  close(ready[1]);

  MessagePresenter presenter;
  presenter.errMsgHelp = RecordAsk;
  const MessagePresenter* old = SetMessagePresenter(&presenter);
  SetCatalogLockWait(200);
  SetCatalogPaths(dataPath_);
  gAsked = Asked{};

  // Cancel: nothing written, nothing lost.
  const std::vector<std::uint8_t> data = DataBytes(), index = IndexBytes();
  EXPECT_EQ(PutRecord(Version("NEW.BMP", 2)), 0);
  ASSERT_EQ(gAsked.requests.size(), 1u);
  EXPECT_EQ(gAsked.requests[0].message, "Catalog is in use by another program");
  EXPECT_EQ(gAsked.requests[0].helpContext, static_cast<std::uint32_t>(kCatalogInUseHelp));
  EXPECT_TRUE(gAsked.requests[0].flags & MB_SHOW_RETRY);
  EXPECT_TRUE(gAsked.requests[0].flags & MB_SHOW_CANCEL);
  EXPECT_EQ(DataBytes(), data);
  EXPECT_EQ(IndexBytes(), index);

  // Retry after the holder was killed: the write goes through.
  gAsked = Asked{};
  gAsked.killOnAsk = holder;
  gAsked.answer = IDNO_RESULT;
  EXPECT_EQ(PutRecord(Version("NEW.BMP", 3)), 1);
  EXPECT_EQ(gAsked.requests.size(), 1u);
  SetMessagePresenter(old);

  Reload();
  EXPECT_TRUE(Holds("NEW.BMP", Version("NEW.BMP", 3)));
  EXPECT_TRUE(Holds("KEEP.BMP", Version("KEEP.BMP", 1)));
  EXPECT_TRUE(CatalogFilesPass(dataPath_, indexPath_));
}

}  // namespace
