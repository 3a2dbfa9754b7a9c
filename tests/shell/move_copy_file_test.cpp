// Move, copy and delete of image files with the catalog in step: where each record's
// locations end up, what is refused before anything is touched, and that a copy failing the
// way disks fail (short write, full disk, failed flush) loses neither the file nor a record.
#include "shell/move_copy_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "catalog/catalog_check.h"
#include "catalog/volumes.h"
#include "platform/core/drives.h"
#include "platform/core/file_io.h"
#include "platform/core/settings.h"
#include "shell/catalog_locations.h"
#include "shell/delete_question.h"
#include "shell/messages.h"
#include "tests/catalog/catalog_fixture.h"
#include "tests/support/reference_tools.h"

namespace {

namespace fs = std::filesystem;

std::vector<ErrMsgHelpRequest> gShown;
std::vector<std::string> gErrors;
int Answer(const ErrMsgHelpRequest& r) {
  gShown.push_back(r);
  return IDOK_RESULT;
}
void Report(const std::string& text) { gErrors.push_back(text); }

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void Write(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

// A catalog in a temporary folder with a fixed disk ("disk/PICS", "disk/OLD") and a floppy
// ("floppy", declared removable with label PHOTOS1) in the settings file.
class MoveCopyTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    dir_ = fs::canonical(dir_).string();
    const char* old = std::getenv("KAVELUND_INI");
    hadIni_ = old != nullptr;
    if (old) oldIni_ = old;
    setenv("KAVELUND_INI", (dir_ + "/win.ini").c_str(), 1);
    pics_ = dir_ + "/disk/PICS";
    oldDir_ = dir_ + "/disk/OLD";
    floppy_ = dir_ + "/floppy";
    fs::create_directories(pics_);
    fs::create_directories(oldDir_);
    fs::create_directories(floppy_ + "/PICS");
    ProfileWriteString("Kavelund", "Volume1", floppy_ + ",removable,PHOTOS1");
    presenter_.errMsgHelp = Answer;
    presenter_.reportError = Report;
    previous_ = SetMessagePresenter(&presenter_);
    gShown.clear();
    gErrors.clear();
    fixedLabel_ = DriveVolumeLabel(pics_);
    Write(pics_ + "/A.GIF", "GIF89a picture A");
  }
  void TearDown() override {
    SetCopyFault(CopyFault::None);
    SetMessagePresenter(previous_);
    if (hadIni_) setenv("KAVELUND_INI", oldIni_.c_str(), 1);
    else unsetenv("KAVELUND_INI");
    CatalogTest::TearDown();
  }
  TestRecord RecordA() {
    return TestRecord{.name = "A.GIF", .title = "Harbour", .keywords = "SEA BOATS", .description = "Boats at dawn",
                      .thumbBytes = 300, .primaryPath = pics_, .primaryVolume = fixedLabel_};
  }
  MoveCopyOutcome Run(const std::string& from, const std::string& to, bool copy, int result = -1) {
    path_ = from;
    return MoveCopyTo(0, path_, MoveCopyChoice{to, result, copy});
  }
  // The stored locations of name: primary path, primary volume, backup path, backup volume.
  std::vector<std::string> Locations(const std::string& name) {
    StoredRecord s;
    if (!GetRecord(name, s)) return {"not catalogued"};
    const std::uint8_t* p = s.fixed.data();
    return {GetRecordText(p, kRecPrimaryPath), GetRecordText(p, kRecPrimaryVolume), GetRecordText(p, kRecBackupPath),
            GetRecordText(p, kRecBackupVolume)};
  }
  std::vector<std::string> Names() {
    Reload();
    std::vector<std::string> names;
    for (const IndexEntry& e : Entries())
      if (!IsBlankKey(e.key)) names.push_back(e.key);
    return names;
  }
  ::testing::AssertionResult CatalogClean() {
    std::vector<std::string> problems;
    if (!CheckCatalogFiles(dataPath_, indexPath_, problems)) return ::testing::AssertionFailure() << "unreadable";
    if (!problems.empty()) return ::testing::AssertionFailure() << problems.front();
    return ::testing::AssertionSuccess();
  }
  // Files in dir whose names start with the copy's temporary prefix.
  int TempFilesIn(const std::string& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(".kavelund-copy-", 0) == 0) ++n;
    return n;
  }
  std::string pics_, oldDir_, floppy_, fixedLabel_, path_, oldIni_;
  bool hadIni_ = false;
  MessagePresenter presenter_;
  const MessagePresenter* previous_ = nullptr;
};

TEST_F(MoveCopyTest, MoveWithinDiskRenamesAndRecordsNewPrimary) {
  ASSERT_EQ(PutRecord(RecordA()), 1);
  EXPECT_EQ(Run(pics_ + "/A.GIF", oldDir_ + "/A.GIF", false), MoveCopyOutcome::Renamed);
  EXPECT_FALSE(fs::exists(pics_ + "/A.GIF"));
  EXPECT_EQ(Content(oldDir_ + "/A.GIF"), "GIF89a picture A");
  EXPECT_EQ(path_, oldDir_ + "/A.GIF");
  EXPECT_EQ(Locations("A.GIF"), (std::vector<std::string>{oldDir_, fixedLabel_, "", ""}));
  EXPECT_TRUE(Holds("A.GIF", RecordA()));
  EXPECT_EQ(Names(), std::vector<std::string>{"A.GIF"});
  EXPECT_TRUE(CatalogClean());
  EXPECT_TRUE(gShown.empty());
}

TEST_F(MoveCopyTest, CopyToFloppyAddsBackupRelativeToItsRoot) {
  ASSERT_EQ(PutRecord(RecordA()), 1);
  EXPECT_EQ(Run(pics_ + "/A.GIF", floppy_ + "/PICS/A.GIF", true), MoveCopyOutcome::Copied);
  EXPECT_EQ(Content(pics_ + "/A.GIF"), "GIF89a picture A");
  EXPECT_EQ(Content(floppy_ + "/PICS/A.GIF"), "GIF89a picture A");
  EXPECT_EQ(path_, pics_ + "/A.GIF");  // a copy leaves the caller's path alone
  EXPECT_EQ(Locations("A.GIF"), (std::vector<std::string>{pics_, fixedLabel_, "PICS", "PHOTOS1"}));
  // The floppy's root is stored as ".".
  EXPECT_EQ(Run(pics_ + "/A.GIF", floppy_ + "/A.GIF", true), MoveCopyOutcome::Copied);
  EXPECT_EQ(Locations("A.GIF"), (std::vector<std::string>{pics_, fixedLabel_, ".", "PHOTOS1"}));
  EXPECT_EQ(Names(), std::vector<std::string>{"A.GIF"});
  EXPECT_TRUE(CatalogClean());
}

TEST_F(MoveCopyTest, CopyUnderNewNameGetsRecordOfItsOwn) {
  ASSERT_EQ(PutRecord(RecordA()), 1);
  EXPECT_EQ(Run(pics_ + "/A.GIF", pics_ + "/B.GIF", true), MoveCopyOutcome::Copied);
  TestRecord b = RecordA();
  b.name = "B.GIF";
  StoredRecord sb, sa;
  ASSERT_TRUE(GetRecord("B.GIF", sb));
  ASSERT_TRUE(GetRecord("A.GIF", sa));
  EXPECT_EQ(sb.title, "Harbour");
  EXPECT_EQ(sb.keywords, "SEA BOATS");
  EXPECT_EQ(sb.description, "Boats at dawn");
  EXPECT_EQ(sb.thumb, TestThumbnail("A.GIF", 300));
  EXPECT_EQ(GetRecordText(sb.fixed.data(), kRecName), "B.GIF");
  EXPECT_EQ(Locations("B.GIF"), (std::vector<std::string>{pics_, fixedLabel_, "", ""}));
  EXPECT_TRUE(Holds("A.GIF", RecordA()));
  EXPECT_EQ(Locations("A.GIF"), (std::vector<std::string>{pics_, fixedLabel_, "", ""}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.GIF", "B.GIF"}));
  EXPECT_TRUE(CatalogClean());
}

TEST_F(MoveCopyTest, MoveOfOnlyLocationToFloppyLeavesBackupOnly) {
  ASSERT_EQ(PutRecord(RecordA()), 1);
  EXPECT_NE(Run(pics_ + "/A.GIF", floppy_ + "/PICS/A.GIF", false), MoveCopyOutcome::Failed);
  EXPECT_EQ(path_, floppy_ + "/PICS/A.GIF");
  EXPECT_EQ(Locations("A.GIF"), (std::vector<std::string>{"", "", "PICS", "PHOTOS1"}));
  EXPECT_TRUE(CatalogClean());
}

TEST_F(MoveCopyTest, MoveUnderNewNameHandsTheRecordOver) {
  // A new name: the new record has the new place, the old one lost its only place.
  ASSERT_EQ(PutRecord(RecordA()), 1);
  EXPECT_EQ(Run(pics_ + "/A.GIF", oldDir_ + "/C.GIF", false), MoveCopyOutcome::Renamed);
  EXPECT_EQ(Names(), std::vector<std::string>{"C.GIF"});
  EXPECT_EQ(Locations("C.GIF"), (std::vector<std::string>{oldDir_, fixedLabel_, "", ""}));
  StoredRecord c;
  ASSERT_TRUE(GetRecord("C.GIF", c));
  EXPECT_EQ(c.title, "Harbour");
  EXPECT_EQ(c.thumb, TestThumbnail("A.GIF", 300));
  EXPECT_TRUE(CatalogClean());

  // A name catalogued already keeps its own fields and gets the place; a source record that
  // also has a backup keeps that.
  TestRecord d{.name = "D.GIF", .title = "Dunes", .description = "sand", .thumbBytes = 120};
  ASSERT_EQ(PutRecord(d), 1);
  TestRecord e{.name = "E.GIF", .title = "Elms", .thumbBytes = 90, .primaryPath = oldDir_,
               .backupPath = "ARCHIVE", .backupVolume = "PHOTOS2"};
  ASSERT_EQ(PutRecord(e), 1);
  Write(oldDir_ + "/E.GIF", "elms");
  EXPECT_EQ(Run(oldDir_ + "/E.GIF", pics_ + "/D.GIF", false), MoveCopyOutcome::Renamed);
  EXPECT_TRUE(Holds("D.GIF", d));
  EXPECT_EQ(Locations("D.GIF"), (std::vector<std::string>{pics_, fixedLabel_, "", ""}));
  EXPECT_EQ(Locations("E.GIF"), (std::vector<std::string>{"", "", "ARCHIVE", "PHOTOS2"}));
  EXPECT_TRUE(Holds("E.GIF", e));
  EXPECT_EQ(Names(), (std::vector<std::string>{"C.GIF", "D.GIF", "E.GIF"}));
  EXPECT_TRUE(CatalogClean());
}

TEST_F(MoveCopyTest, OverwriteReplacesTargetWholeAndKeepsModeAndTime) {
  Write(oldDir_ + "/A.GIF", "the old target");
  ::chmod((pics_ + "/A.GIF").c_str(), 0640);
  fs::last_write_time(pics_ + "/A.GIF", fs::last_write_time(pics_ + "/A.GIF") - std::chrono::hours(24 * 30));
  EXPECT_EQ(Run(pics_ + "/A.GIF", oldDir_ + "/A.GIF", false, 1), MoveCopyOutcome::Moved);
  EXPECT_EQ(Content(oldDir_ + "/A.GIF"), "GIF89a picture A");
  EXPECT_FALSE(fs::exists(pics_ + "/A.GIF"));
  struct stat st;
  ASSERT_EQ(::stat((oldDir_ + "/A.GIF").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_LT(fs::last_write_time(oldDir_ + "/A.GIF"), fs::file_time_type::clock::now() - std::chrono::hours(24 * 29));
  EXPECT_EQ(TempFilesIn(oldDir_), 0);
}

// Each case must leave the file where it was, the target as it was and the catalog as it was.
TEST_F(MoveCopyTest, RefusedTargetsTouchNothing) {
  ASSERT_EQ(PutRecord(RecordA()), 1);
  ::link((pics_ + "/A.GIF").c_str(), (oldDir_ + "/LINK.GIF").c_str());
  fs::create_directories(oldDir_ + "/SUB.GIF");
  ::mkfifo((oldDir_ + "/PIPE.GIF").c_str(), 0600);
  std::string deep = dir_ + "/disk/" + std::string(70, 'd');
  fs::create_directories(deep);
  struct Case {
    std::string target;
    std::string message;  // beginning of the message shown (box or error)
    bool moveOnly = false;  // a copy is not refused (it records no primary location here)
  } cases[] = {
      {pics_ + "/A.GIF", "Must be different path/filename than:" + pics_ + "/A.GIF"},
      {pics_ + "/../PICS/A.GIF", "Must be different path/filename than:"},
      {oldDir_ + "/LINK.GIF", "Must be different path/filename than:"},
      {oldDir_ + "/SUB.GIF", oldDir_ + "/SUB.GIF is a directory"},
      {oldDir_ + "/PIPE.GIF", oldDir_ + "/PIPE.GIF is not a regular file"},
      {oldDir_ + "/PICTURE_OF_A.GIF", "File name too long for the catalog: at most 12 characters"},
      {deep + "/A.GIF", "Directory too long for the catalog: at most 64 characters", true},
      {dir_ + "/no/such/dir/A.GIF", "Cannot open output path"},
  };
  const std::vector<std::uint8_t> data = DataBytes(), index = IndexBytes();
  for (const Case& c : cases) {
    for (bool copy : {false, true}) {
      if (copy && c.moveOnly) continue;
      SCOPED_TRACE(c.target + (copy ? " copy" : " move"));
      gShown.clear();
      gErrors.clear();
      MoveCopyOutcome outcome = Run(pics_ + "/A.GIF", c.target, copy);
      EXPECT_TRUE(outcome == MoveCopyOutcome::Refused || outcome == MoveCopyOutcome::Failed);
      std::string shown = !gShown.empty() ? gShown.front().message : !gErrors.empty() ? gErrors.front() : "";
      EXPECT_EQ(shown.substr(0, c.message.size()), c.message);
      EXPECT_EQ(Content(pics_ + "/A.GIF"), "GIF89a picture A");
      EXPECT_EQ(path_, pics_ + "/A.GIF");
      EXPECT_EQ(DataBytes(), data);
      EXPECT_EQ(IndexBytes(), index);
    }
  }
  EXPECT_TRUE(fs::is_directory(oldDir_ + "/SUB.GIF"));
  EXPECT_FALSE(fs::exists(oldDir_ + "/PICTURE_OF_A.GIF"));
  EXPECT_FALSE(fs::exists(deep + "/A.GIF"));
  // A file the catalog does not know may take any name.
  Write(pics_ + "/Z.GIF", "z");
  EXPECT_EQ(Run(pics_ + "/Z.GIF", oldDir_ + "/A_LONG_NAME_FOR_Z.GIF", false), MoveCopyOutcome::Renamed);
  EXPECT_TRUE(CatalogClean());
}

// A second file system to move to (/dev/shm on most machines), or "" when there is none.
std::string OtherFileSystemDir(const std::string& here) {
  struct stat a, b;
  if (::stat(here.c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev ||
      ::access("/dev/shm", W_OK) != 0)
    return {};
  std::string dir = "/dev/shm/kvmove-" + std::to_string(::getpid());
  fs::create_directories(dir);
  return dir;
}

// The copy fails as disks fail, for a new target and for one it replaces, for a copy and for
// a move that has to copy (onto an existing file, or to another file system): the source
// stays, the target is as before, no temporary file is left, the catalog is unchanged.
TEST_F(MoveCopyTest, FailingCopyLosesNothing) {
  ASSERT_EQ(PutRecord(RecordA()), 1);
  std::string big(100000, 'x');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  Write(pics_ + "/A.GIF", big);
  Write(oldDir_ + "/OLD.GIF", "existing target");
  const std::string other = OtherFileSystemDir(pics_);
  struct Target {
    std::string path;
    bool moveToo;  // a move there copies (a move to a new name on this disk is a rename)
  };
  std::vector<Target> targets = {{oldDir_ + "/A.GIF", false}, {oldDir_ + "/OLD.GIF", true}};
  if (!other.empty()) targets.push_back({other + "/A.GIF", true});
  const std::vector<std::uint8_t> data = DataBytes(), index = IndexBytes();
  struct Fault {
    CopyFault fault;
    std::uint64_t after;
  } faults[] = {{CopyFault::ShortWrite, 40000}, {CopyFault::NoSpace, 65536}, {CopyFault::NoSpace, 0},
                {CopyFault::FailedFlush, 0}};
  for (const Fault& f : faults) {
    for (bool copy : {true, false}) {
      for (const Target& t : targets) {
        if (!copy && !t.moveToo) continue;
        SCOPED_TRACE(t.path + (copy ? " copy" : " move") + " fault " + std::to_string(int(f.fault)));
        bool exists = fs::exists(t.path);
        gShown.clear();
        SetCopyFault(f.fault, f.after);
        EXPECT_EQ(Run(pics_ + "/A.GIF", t.path, copy, exists ? 1 : -1), MoveCopyOutcome::Failed);
        SetCopyFault(CopyFault::None);
        EXPECT_TRUE(Content(pics_ + "/A.GIF") == big);
        if (exists) EXPECT_EQ(Content(t.path), "existing target");
        else EXPECT_FALSE(fs::exists(t.path));
        EXPECT_EQ(TempFilesIn(fs::path(t.path).parent_path().string()), 0);
        ASSERT_EQ(gShown.size(), 1u);
        EXPECT_EQ(gShown[0].message, copy ? "Copy Failed" : "Move failed");
        EXPECT_EQ(gShown[0].helpContext, 5004u);
        EXPECT_EQ(DataBytes(), data);
        EXPECT_EQ(IndexBytes(), index);
      }
    }
  }
  // Without a fault the same copy goes through.
  EXPECT_EQ(Run(pics_ + "/A.GIF", oldDir_ + "/OLD.GIF", true, 1), MoveCopyOutcome::Copied);
  EXPECT_TRUE(Content(oldDir_ + "/OLD.GIF") == big);
  EXPECT_TRUE(CatalogClean());
  if (!other.empty()) fs::remove_all(other);
}

// The STATUS box's Cancel during a copy or a move: no message, nothing changed.
int gPumps = 0, gCancelAtPump = 0, gMeterCalls = 0;
TEST_F(MoveCopyTest, CancelledCopyLeavesEverythingAsItWas) {
  std::string big(100000, 'c');
  Write(pics_ + "/A.GIF", big);
  Write(oldDir_ + "/OLD.GIF", "existing target");
  presenter_.openStatus = [](WindowHandle) -> WindowHandle { return 7; };
  presenter_.statusExists = [](WindowHandle box) { return box == 7; };
  presenter_.statusSetMeter = [](WindowHandle, std::uint16_t, std::uint16_t) { ++gMeterCalls; };
  presenter_.statusSetText = [](WindowHandle, int, const std::string&) {};
  presenter_.statusPump = [](WindowHandle) {
    if (++gPumps == gCancelAtPump) StatusContinue = 0;  // the user pressed Cancel
  };
  presenter_.closeStatus = [](WindowHandle) {};
  for (bool copy : {true, false}) {
    gPumps = gMeterCalls = 0;
    gCancelAtPump = 2;
    gShown.clear();
    gErrors.clear();
    EXPECT_EQ(Run(pics_ + "/A.GIF", oldDir_ + "/OLD.GIF", copy, 1), MoveCopyOutcome::Failed);
    EXPECT_EQ(gPumps, 2);
    EXPECT_EQ(gMeterCalls, 2);
    EXPECT_TRUE(gShown.empty());
    EXPECT_TRUE(gErrors.empty());
    EXPECT_TRUE(Content(pics_ + "/A.GIF") == big);
    EXPECT_EQ(Content(oldDir_ + "/OLD.GIF"), "existing target");
    EXPECT_EQ(TempFilesIn(oldDir_), 0);
    EXPECT_EQ(StatusBox, 0u);
  }
  gCancelAtPump = 0;  // not cancelled: the meter runs to the end, four pieces
  gPumps = gMeterCalls = 0;
  EXPECT_EQ(Run(pics_ + "/A.GIF", oldDir_ + "/OLD.GIF", true, 1), MoveCopyOutcome::Copied);
  EXPECT_EQ(gMeterCalls, 4);
  EXPECT_TRUE(Content(oldDir_ + "/OLD.GIF") == big);
}

// A source larger than the free space of the target (a sparse file takes no room itself) is
// refused before a byte is written.
TEST_F(MoveCopyTest, FullDiskIsReportedBeforeWriting) {
  long long free = FreeBytes(oldDir_);
  ASSERT_GT(free, 0);
  std::string sparse = pics_ + "/HUGE.GIF";
  Write(sparse, "");
  ASSERT_EQ(::truncate(sparse.c_str(), free + (1ll << 30)), 0);
  Write(oldDir_ + "/HUGE.GIF", "keep me");
  for (int result : {-1, 1}) {
    std::string target = result < 0 ? oldDir_ + "/NEW.GIF" : oldDir_ + "/HUGE.GIF";
    gShown.clear();
    EXPECT_EQ(Run(sparse, target, true, result), MoveCopyOutcome::Failed);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].message, "Insufficient disk space to create " + target);
    EXPECT_EQ(gShown[0].helpContext, 5009u);
    EXPECT_EQ(TempFilesIn(oldDir_), 0);
  }
  EXPECT_FALSE(fs::exists(oldDir_ + "/NEW.GIF"));
  EXPECT_EQ(Content(oldDir_ + "/HUGE.GIF"), "keep me");
  EXPECT_TRUE(fs::exists(sparse));
}

// /dev/shm is a file system of its own on most machines: a move there is a copy, flushed
// and timed like the source, followed by deleting the source.
TEST_F(MoveCopyTest, MoveAcrossFileSystemsCopiesThenDeletes) {
  const std::string other = OtherFileSystemDir(pics_);
  if (other.empty()) GTEST_SKIP() << "no second file system to move to";
  ASSERT_EQ(PutRecord(RecordA()), 1);
  auto time = fs::last_write_time(pics_ + "/A.GIF") - std::chrono::hours(48);
  fs::last_write_time(pics_ + "/A.GIF", time);
  EXPECT_EQ(Run(pics_ + "/A.GIF", other + "/A.GIF", false), MoveCopyOutcome::Moved);
  EXPECT_FALSE(fs::exists(pics_ + "/A.GIF"));
  EXPECT_EQ(Content(other + "/A.GIF"), "GIF89a picture A");
  EXPECT_EQ(fs::last_write_time(other + "/A.GIF"), time);
  EXPECT_EQ(path_, other + "/A.GIF");
  EXPECT_EQ(Locations("A.GIF")[0], other);
  // And back under a new name.
  EXPECT_EQ(Run(other + "/A.GIF", pics_ + "/B.GIF", false), MoveCopyOutcome::Moved);
  EXPECT_EQ(Content(pics_ + "/B.GIF"), "GIF89a picture A");
  EXPECT_EQ(Names(), std::vector<std::string>{"B.GIF"});
  EXPECT_TRUE(CatalogClean());
  fs::remove_all(other);
}

TEST_F(MoveCopyTest, RenameNeverReplaces) {
  Write(oldDir_ + "/B.GIF", "b");
  EXPECT_EQ(RenameFile(pics_ + "/A.GIF", oldDir_ + "/B.GIF"), 0);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Content(oldDir_ + "/B.GIF"), "b");
  EXPECT_EQ(Content(pics_ + "/A.GIF"), "GIF89a picture A");
  EXPECT_EQ(RenameFile(pics_ + "/A.GIF", oldDir_ + "/A.GIF"), 1);
  EXPECT_EQ(Content(oldDir_ + "/A.GIF"), "GIF89a picture A");
}

TEST_F(MoveCopyTest, DeleteForgetsOnlyTheLocationTheFileWasIn) {
  TestRecord both = RecordA();
  both.backupPath = "PICS";
  both.backupVolume = "PHOTOS1";
  ASSERT_EQ(PutRecord(both), 1);
  // A file of the same name somewhere the record does not mention changes nothing.
  EXPECT_EQ(FollowDelete("A.GIF", LocationOf(oldDir_)), CatalogFollow::Done);
  EXPECT_EQ(Locations("A.GIF"), (std::vector<std::string>{pics_, fixedLabel_, "PICS", "PHOTOS1"}));
  // Deleted from the fixed disk: the backup stays.
  EXPECT_EQ(FollowDelete("A.GIF", LocationOf(pics_)), CatalogFollow::Done);
  EXPECT_EQ(Locations("A.GIF"), (std::vector<std::string>{"", "", "PICS", "PHOTOS1"}));
  EXPECT_TRUE(Holds("A.GIF", both));
  // Deleted from the floppy too: nothing is left, the record goes.
  EXPECT_EQ(FollowDelete("A.GIF", LocationOf(floppy_ + "/PICS")), CatalogFollow::Done);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(FollowDelete("A.GIF", LocationOf(pics_)), CatalogFollow::NotCatalogued);
  EXPECT_TRUE(CatalogClean());
}

TEST(DeleteQuestionTest, SaysWhereTheFileGoesWhateverThePathLength) {
  EXPECT_EQ(DeleteQuestion("/p/a.gif", true),
            "Press OK to delete /p/a.gif\nIt goes to the trash, from where it can be restored.");
  EXPECT_EQ(DeleteQuestion("/p/a.gif", false),
            "Press OK to delete /p/a.gif\nThis volume has no trash: the file is removed for good.");
  std::string longPath = "/home/someone/" + std::string(150, 'x') + "/holiday.gif";
  for (bool trash : {true, false}) {
    std::string q = DeleteQuestion(longPath, trash);
    EXPECT_LE(q.size(), 127u);
    EXPECT_NE(q.find("holiday.gif\n"), std::string::npos);
    EXPECT_EQ(q.rfind("Press OK to delete /home/", 0), 0u);
    EXPECT_NE(q.find(trash ? "trash, from" : "removed for good."), std::string::npos);
  }
  EXPECT_EQ(ShortenMiddle("abcdefghij", 7), "ab...ij");
  EXPECT_EQ(ShortenMiddle("abc", 7), "abc");
}

}  // namespace
