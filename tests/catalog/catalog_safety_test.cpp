// The catalog on disk survives failures: every write, flush and rename of an operation is
// made to fail in turn (catalog_io.h's fault hook), a process is killed while writing, and
// damaged files are loaded. Afterwards every record the catalog held before is found whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "catalog/catalog_files.h"
#include "catalog/catalog_io.h"
#include "catalog/rebuild_index.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "tests/catalog/catalog_fixture.h"

namespace {

namespace fs = std::filesystem;

// Five records of different sizes; C is freed in some setups to give a free slot.
std::vector<TestRecord> BaseRecords() {
  std::vector<TestRecord> r;
  const char* names[] = {"A.BMP", "B.GIF", "C.PCX", "D.TIF", "E.BMP"};
  for (int i = 0; i < 5; ++i) {
    TestRecord t;
    t.name = names[i];
    t.title = std::string("title ") + names[i];
    t.keywords = "KEY" + std::to_string(i);
    t.description = std::string(40 + 30 * i, static_cast<char>('a' + i));
    t.thumbBytes = 200 + 150 * i;
    r.push_back(t);
  }
  return r;
}

struct FaultCase {
  const char* what;
  bool freeC;                   // uncatalog C during setup (a free slot of C's size)
  std::function<int()> op;      // the operation; its result
  std::string target;           // record the operation changes ("" none)
  TestRecord after;             // target's content after success (when target is kept)
  bool targetRemoved = false;   // success removes the target
  // The record goes past the end of the data file: a failure leaves both files byte for
  // byte as they were (no part of the record is left behind).
  bool appends = false;
};

class CatalogFaultTest : public CatalogTest {
 protected:
  // A fresh catalog in its own folder holding the base records (C freed when asked).
  void Setup(int run, bool freeC) {
    CloseCatalogFiles(0, 1);
    std::string folder = dir_ + "/run" + std::to_string(run);
    fs::create_directories(folder);
    dataPath_ = folder + "/Test.cat";
    indexPath_ = folder + "/Test.CIX";
    SetCatalogPaths(dataPath_);
    for (const TestRecord& r : BaseRecords()) ASSERT_EQ(PutRecord(r), 1);
    if (freeC) {
      std::string name = "C.PCX";
      ScopedMem rec(ReadCatalogRecord(name));
      ASSERT_GE(UncatalogCurrent(), 0);
      CloseCatalogFiles(0, 0);
    }
    Reload();
  }

  // Checks the catalog as loaded from disk after an operation that returned result.
  void CheckAfter(const FaultCase& c, int result, long fault) {
    SCOPED_TRACE(std::string(c.what) + ", failing step " + std::to_string(fault));
    CloseCatalogFiles(0, 1);
    SetCatalogPaths(dataPath_);
    ASSERT_EQ(OpenCatalogFiles(), 1);
    CloseCatalogFiles(0, 0);
    for (const TestRecord& r : BaseRecords()) {
      if (r.name == "C.PCX" && c.freeC) continue;
      if (r.name == c.target) {
        StoredRecord s;
        bool present = GetRecord(r.name, s);
        if (c.targetRemoved) {
          if (result == 1) EXPECT_FALSE(present);
          if (present) EXPECT_TRUE(Holds(r.name, r));
        } else if (result == 1) {
          EXPECT_TRUE(Holds(r.name, c.after));
        } else {
          EXPECT_TRUE(Holds(r.name, r) || Holds(r.name, c.after));
        }
        continue;
      }
      EXPECT_TRUE(Holds(r.name, r));
    }
    const std::vector<TestRecord> base = BaseRecords();
    if (!c.target.empty() && !c.targetRemoved &&
        std::none_of(base.begin(), base.end(), [&](const TestRecord& r) { return r.name == c.target; })) {
      // A new record: there whole after success; whole or absent after a failure.
      StoredRecord s;
      if (result == 1) EXPECT_TRUE(Holds(c.target, c.after));
      else if (GetRecord(c.target, s)) EXPECT_TRUE(Holds(c.target, c.after));
    }
    // The files as the operation left them (and the open after it) pass the check.
    EXPECT_TRUE(CatalogFilesPass(dataPath_, indexPath_));
    // No temporary files are left next to the catalog.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(dataPath_).parent_path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Test.CIX", "Test.cat"}));
  }

  void RunEveryFault(const FaultCase& c) {
    int run = 0;
    for (long fault = 1;; ++fault) {
      Setup(++run, c.freeC);
      const std::vector<std::uint8_t> data = DataBytes(), index = IndexBytes();
      SetCatalogFault(fault);
      int result = c.op();
      long steps = CatalogStepCount();
      SetCatalogFault(0);
      if (c.appends && result != 1) {
        EXPECT_TRUE(DataBytes() == data) << c.what << ", failing step " << fault << ": data file changed";
        EXPECT_TRUE(IndexBytes() == index) << c.what << ", failing step " << fault << ": index file changed";
      }
      CheckAfter(c, result, fault);
      if (steps < fault) {
        EXPECT_EQ(result, 1) << c.what << ": ran without reaching the fault but failed";
        EXPECT_GT(fault, 2) << c.what << ": the operation made no writes";
        break;
      }
      ASSERT_LT(fault, 200) << c.what;
    }
  }
};

TestRecord Changed(const std::string& name, std::size_t desc, std::size_t thumb) {
  for (TestRecord r : BaseRecords())
    if (r.name == name) {
      r.title = "changed";
      r.description = std::string(desc, 'z');
      r.thumbBytes = thumb;
      return r;
    }
  TestRecord r;
  r.name = name;
  r.title = "new";
  r.description = std::string(desc, 'n');
  r.thumbBytes = thumb;
  return r;
}

TEST_F(CatalogFaultTest, EveryWriteStepOfEveryOperationCanFail) {
  std::vector<FaultCase> cases;
  {
    TestRecord n = Changed("NEW.GIF", 50, 300);
    cases.push_back({"new record at the end", false, [n] { return PutRecord(n); }, n.name, n, false, true});
  }
  {
    TestRecord n = Changed("NEW.GIF", 10, 100);  // fits C's freed slot
    cases.push_back({"new record in a free slot", true, [n] { return PutRecord(n); }, n.name, n});
  }
  {
    TestRecord b = Changed("B.GIF", 5, 100);
    cases.push_back({"rewrite in place", false, [b] { return PutRecord(b); }, b.name, b});
  }
  {
    TestRecord a = Changed("A.BMP", 100, 500);  // outgrows A's slot, fits C's freed one
    cases.push_back({"grow into a free slot", true, [a] { return PutRecord(a); }, a.name, a});
  }
  {
    TestRecord e = Changed("E.BMP", 900, 5000);
    cases.push_back({"grow to the end", false, [e] { return PutRecord(e); }, e.name, e, false, true});
  }
  {
    cases.push_back({"uncatalog", false,
                     [] {
                       std::string name = "D.TIF";
                       ScopedMem rec(ReadCatalogRecord(name));
                       int r = UncatalogCurrent();
                       CloseCatalogFiles(0, 0);
                       return r >= 0 ? 1 : 0;
                     },
                     "D.TIF", TestRecord{}, true});
  }
  cases.push_back({"rebuild", true, [] { return RebuildCatalogFiles(); }, "", TestRecord{}});
  for (const FaultCase& c : cases) RunEveryFault(c);
}

TEST_F(CatalogFaultTest, RebuildCompactsAndDropsFreeAndStaleEntries) {
  Setup(1, true);
  TestRecord a = Changed("A.BMP", 300, 700);  // moves to the end, leaving a free slot
  ASSERT_EQ(PutRecord(a), 1);
  std::size_t before = DataBytes().size();
  ASSERT_EQ(RebuildCatalogFiles(), 1);
  ASSERT_EQ(OpenCatalogFiles(), 1);
  CloseCatalogFiles(0, 0);
  EXPECT_EQ(IndexWord(kIndexEntryCount), 4);
  EXPECT_EQ(IndexWord(kIndexActiveCount), 4);
  std::size_t sum = 0;
  std::uint32_t expectOffset = 0;
  for (int i = 0; i < 4; ++i) {
    IndexEntry e = GetIndexEntry(i);
    EXPECT_FALSE(IsBlankKey(e.key));
    EXPECT_EQ(e.offset, expectOffset);  // records in index order, each in its own size
    EXPECT_EQ(e.slotSize, e.usedLength);
    expectOffset += e.slotSize;
    sum += e.usedLength;
  }
  EXPECT_EQ(DataBytes().size(), sum);
  EXPECT_LT(sum, before);
  EXPECT_TRUE(CatalogFilesPass(dataPath_, indexPath_));
  EXPECT_TRUE(Holds("A.BMP", a));
  for (const TestRecord& r : BaseRecords())
    if (r.name != "A.BMP" && r.name != "C.PCX") EXPECT_TRUE(Holds(r.name, r));
}

TEST_F(CatalogFaultTest, RebuildInterruptedBetweenRenamesIsFinishedByTheNextOpen) {
  // Stop at the third rename (pending files made, catalog files not yet replaced) and at the
  // fourth (data replaced, index not): the next open completes the rebuild both times.
  for (int stopAfter : {2, 3}) {
    long fault = 1;
    // Find the step number of the (stopAfter + 1)th rename by running with increasing faults
    // until the pending index exists when the operation stops.
    for (;; ++fault) {
      Setup(100 + stopAfter * 50 + static_cast<int>(fault), true);
      SetCatalogFault(fault);
      RebuildCatalogFiles();
      SetCatalogFault(0);
      bool pendingIndex = FileExists(PendingIndexPath(indexPath_));
      bool pendingData = FileExists(PendingDataPath(dataPath_));
      if (pendingIndex && (stopAfter == 2 ? pendingData : !pendingData)) break;
      ASSERT_LT(fault, 100);
    }
    CheckAfter(FaultCase{"interrupted rebuild", true, nullptr, "", TestRecord{}}, 0, fault);
    EXPECT_FALSE(FileExists(PendingIndexPath(indexPath_)));
    EXPECT_EQ(IndexWord(kIndexEntryCount), 4);  // the rebuilt index: no free entry
    EXPECT_TRUE(CatalogFilesPass(dataPath_, indexPath_));
  }
}

// Large records written by a child process that is killed at a random moment: the catalog
// still loads, and every record whose write the child had finished is there whole.
TEST_F(CatalogTest, KilledWriterLeavesEveryFinishedRecord) {
  SetCatalogDurable(true);
  for (int round = 0; round < 6; ++round) {
    CloseCatalogFiles(0, 1);
    std::string folder = dir_ + "/kill" + std::to_string(round);
    fs::create_directories(folder);
    dataPath_ = folder + "/Test.cat";
    indexPath_ = folder + "/Test.CIX";
    SetCatalogPaths(dataPath_);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      // New records, rewrites that grow and move, rewrites in place: version v of record k
      // has a description and thumbnail made from k and v.
      for (int v = 1;; ++v) {
        for (int k = 0; k < 12; ++k) {
          TestRecord r;
          r.name = "R" + std::to_string(k) + ".GIF";
          r.title = std::to_string(v);
          r.description = std::string(static_cast<std::size_t>((k * 37 + v * 101) % 1199), static_cast<char>('a' + v % 26));
          r.thumbBytes = static_cast<std::size_t>(20000 + ((k * 7919 + v * 104729) % 45000));
          if (PutRecord(r) != 1) _exit(3);
          char line[32];
          int n = snprintf(line, sizeof line, "%d %d\n", k, v);
          if (write(pipeFds[1], line, static_cast<std::size_t>(n)) != n) _exit(4);
        }
      }
    }
    close(pipeFds[1]);
    // Once the first record is finished, let the writer run a random while, then kill it.
    std::string text;
    char c;
    while (read(pipeFds[0], &c, 1) == 1) {
      text += c;
      if (c == '\n') break;
    }
    std::mt19937 rng(static_cast<unsigned>(round * 7 + 1));
    usleep(static_cast<useconds_t>(rng() % 150000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
    std::map<int, int> finished;  // record -> last finished version
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    std::istringstream lines(text);
    int k, v;
    while (lines >> k >> v) finished[k] = v;

    Reload();
    for (const auto& [key, version] : finished) {
      std::string name = "R" + std::to_string(key) + ".GIF";
      StoredRecord s;
      ASSERT_TRUE(GetRecord(name, s)) << name << " lost after the kill (round " << round << ")";
      // The finished version, or the one after it when the kill came after its commit.
      int stored = std::stoi(s.title);
      EXPECT_TRUE(stored == version || stored == version + 1) << name << " holds version " << stored;
      TestRecord expect;
      expect.name = name;
      expect.title = s.title;
      expect.description = std::string(static_cast<std::size_t>((key * 37 + stored * 101) % 1199), static_cast<char>('a' + stored % 26));
      expect.thumbBytes = static_cast<std::size_t>(20000 + ((key * 7919 + stored * 104729) % 45000));
      EXPECT_TRUE(Holds(name, expect));
    }
    EXPECT_TRUE(CatalogFilesPass(dataPath_, indexPath_)) << "round " << round;
    EXPECT_FALSE(finished.empty()) << "round " << round << " killed before the first record";
  }
}

TEST_F(CatalogTest, DamagedCatalogsLoadAndKeepWhatIsWhole) {
  std::vector<std::uint8_t> a = RawRecord("A.BMP", "alpha", 10), b = RawRecord("B.BMP", "beta", 0);
  std::vector<std::uint8_t> data = a;
  data.insert(data.end(), b.begin(), b.end());
  const std::uint32_t ob = static_cast<std::uint32_t>(a.size());
  auto entry = [](const std::string& k, std::uint32_t o, std::size_t len) {
    return RawEntry(k, o, static_cast<std::uint32_t>(len), static_cast<std::uint32_t>(len));
  };
  std::vector<std::uint8_t> goodIndex = entry("A.BMP", 0, a.size());
  std::vector<std::uint8_t> eb = entry("B.BMP", ob, b.size());
  goodIndex.insert(goodIndex.end(), eb.begin(), eb.end());

  struct Case {
    const char* what;
    std::vector<std::uint8_t> data, index;
    bool loads;
    std::vector<std::string> readable;
  };
  std::vector<std::uint8_t> truncatedIndex(goodIndex.begin(), goodIndex.end() - 5);
  std::vector<std::uint8_t> pastEnd = goodIndex;
  PutU32LE(&pastEnd[32 + 14], 1u << 30);
  std::vector<std::uint8_t> garbageIndex(100);
  for (std::size_t i = 0; i < garbageIndex.size(); ++i) garbageIndex[i] = static_cast<std::uint8_t>(i * 73 + 11);
  std::vector<std::uint8_t> truncatedData(data.begin(), data.begin() + ob + 100);
  std::vector<std::uint8_t> hugeDesc = data;
  PutU16LE(&hugeDesc[ob + kRecDescLength], 60000);
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  png.resize(600, 0x41);
  std::vector<std::uint8_t> noNulKey = goodIndex;
  std::fill(noNulKey.begin(), noNulKey.begin() + 14, 'Q');
  Case cases[] = {
      {"index cut inside its last entry", data, truncatedIndex, true, {"A.BMP"}},
      {"entry pointing past the data file", data, pastEnd, true, {"A.BMP"}},
      {"garbage index", data, garbageIndex, true, {}},
      {"data file cut inside a record", truncatedData, goodIndex, true, {"A.BMP"}},
      {"description length beyond the limit", hugeDesc, goodIndex, true, {"A.BMP"}},
      {"key without its NUL", data, noNulKey, true, {"B.BMP"}},
      {"data file of another kind", png, goodIndex, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseCatalogFiles(0, 1);
    WriteData(c.data);
    WriteIndex(c.index);
    SetCatalogPaths(dataPath_);
    ASSERT_EQ(OpenCatalogFiles(), c.loads ? 1 : 0);
    CloseCatalogFiles(0, 0);
    if (!c.loads) {
      EXPECT_EQ(DataBytes(), c.data);  // a foreign file is left alone
      continue;
    }
    for (const char* n : {"A.BMP", "B.BMP"}) {
      StoredRecord s;
      bool readable = std::find(c.readable.begin(), c.readable.end(), n) != c.readable.end();
      bool got = GetRecord(n, s);
      if (readable) {
        EXPECT_TRUE(got) << n;
      }
      if (got) {
        EXPECT_EQ(s.fixed.size(), 374u + (n[0] == 'A' ? 5 : 4));
      }
    }
    // The repaired catalog takes a new record and keeps it.
    TestRecord r{.name = "NEW.BMP", .description = "d", .thumbBytes = 30};
    EXPECT_EQ(PutRecord(r), 1);
    Reload();
    EXPECT_TRUE(Holds("NEW.BMP", r));
    EXPECT_EQ(RebuildCatalogFiles(), 1);
    EXPECT_TRUE(Holds("NEW.BMP", r));
    EXPECT_TRUE(CatalogFilesPass(dataPath_, indexPath_));
  }
}

}  // namespace
