/*
 * Exercises the volume helpers: volume labels and stored directories, the prompts InsertVolume
 * shows for removable volumes, and file copying with free-space checks. The fixture gives each
 * test a canonical temp directory and points KAVELUND_INI at a win.ini inside it. It also installs
 * a MessagePresenter whose callbacks are ScriptedAnswer and CountBeep; TearDown restores the
 * earlier presenter and the earlier variable. Floppy declares a removable volume as a profile
 * entry of the form path,removable,label. A test fills gAnswers before a call and afterwards reads
 * in gAsked the questions InsertVolume asked.
 */
#include "catalog/volumes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/core/settings.h"
#include "shell/messages.h"
#include "tests/support/reference_tools.h"

namespace {

namespace fs = std::filesystem;

// Answers ErrMsgHelp questions from a script and records them.
std::vector<ErrMsgHelpRequest> gAsked;
// Answers are handed out front first, one per question, and SetUp clears them so a script never
// carries over into the next test.
std::vector<int> gAnswers;
// Never reset, so a test compares against a snapshot taken just before the call.
int gBeeps = 0;
void CountBeep() { ++gBeeps; }
int ScriptedAnswer(const ErrMsgHelpRequest& r) {
  gAsked.push_back(r);
  // Once the script runs out, every further question is answered as Cancel.
  if (gAnswers.empty()) return IDCANCEL_RESULT;
  int a = gAnswers.front();
  gAnswers.erase(gAnswers.begin());
  return a;
}

class VolumesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path is made canonical so that paths built from dir_ have no symlinked or relative parts
    // when compared with the paths the helpers return.
    dir_ = fs::canonical(MakeTempDir("volumes")).string();
    const char* old = std::getenv("KAVELUND_INI");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("KAVELUND_INI", (dir_ + "/win.ini").c_str(), 1);
    presenter_.errMsgHelp = ScriptedAnswer;
    presenter_.beep = CountBeep;
    // SetMessagePresenter hands back the presenter it replaces, and TearDown reinstalls it.
    previous_ = SetMessagePresenter(&presenter_);
    gAsked.clear();
    gAnswers.clear();
  }
  void TearDown() override {
    SetMessagePresenter(previous_);
    if (hadOld_) setenv("KAVELUND_INI", old_.c_str(), 1);
    else unsetenv("KAVELUND_INI");
    fs::remove_all(dir_);
  }
  // A "floppy": a folder declared as a removable volume with a label, holding PICS/a.gif.
  void Floppy(const std::string& folder, const std::string& label, int number) {
    fs::create_directories(dir_ + "/" + folder + "/PICS");
    std::ofstream(dir_ + "/" + folder + "/PICS/a.gif") << "GIF";
    // For example, folder stick2, label PHOTOS1 and number 2 write Volume2 =
    // <dir_>/stick2,removable,PHOTOS1 under the Kavelund section.
    ProfileWriteString("Kavelund", "Volume" + std::to_string(number), dir_ + "/" + folder + ",removable," + label);
  }
  std::string dir_, old_;
  bool hadOld_ = false;
  MessagePresenter presenter_;
  const MessagePresenter* previous_ = nullptr;
};

TEST_F(VolumesTest, LabelsAndStoredDirectories) {
  Floppy("floppy", "A_VERY_LONG_LABEL", 1);
  EXPECT_EQ(DriveVolumeLabel(dir_ + "/floppy/PICS"), "A_VERY_LONG");  // cut to 11
  EXPECT_EQ(StoredDirectory(dir_ + "/floppy/PICS"), "PICS");
  // A path that is the volume root itself is stored as ".".
  EXPECT_EQ(StoredDirectory(dir_ + "/floppy"), ".");
  EXPECT_EQ(StoredDirectory(dir_ + "/other"), dir_ + "/other");  // fixed: absolute
  EXPECT_EQ(ResolveStoredDirectory("PICS", "/media/x"), "/media/x/PICS");
  EXPECT_EQ(ResolveStoredDirectory(".", "/media/x"), "/media/x");
  // A drive-prefixed path with backslashes is rebased onto the mount point: A:\PICS\OLD becomes
  // PICS/OLD under /media/x.
  EXPECT_EQ(ResolveStoredDirectory("A:\\PICS\\OLD", "/media/x"), "/media/x/PICS/OLD");
  EXPECT_EQ(ResolveStoredDirectory("/abs/dir", "/media/x"), "/abs/dir");
}

TEST_F(VolumesTest, FixedDiskNeverAsks) {
  fs::create_directories(dir_ + "/fixed");
  std::ofstream(dir_ + "/fixed/b.gif") << "GIF";
  std::string d = dir_ + "/fixed", n = "b.gif";
  // Drive 0 with a directory that is on no declared removable volume: the label is ignored,
  // nothing is asked, and both d and n come back as the full file path.
  EXPECT_NE(InsertVolume(0, "ANYLABEL", d, n), 0);
  EXPECT_TRUE(gAsked.empty());
  EXPECT_EQ(d, dir_ + "/fixed/b.gif");
  EXPECT_EQ(n, dir_ + "/fixed/b.gif");
  // A file that cannot be opened: a beep, and 0.
  int beeps = gBeeps;
  std::string d2 = dir_ + "/fixed", missing = "none.gif";
  // An empty label and a file that does not exist.
  EXPECT_EQ(InsertVolume(0, "", d2, missing), 0);
  EXPECT_EQ(gBeeps, beeps + 1);
}

TEST_F(VolumesTest, RemovableVolumeIsAskedForAndFoundByLabel) {
  Floppy("stick1", "OTHER", 1);
  Floppy("stick2", "PHOTOS1", 2);
  // Insert Disk, OK; the volume labelled PHOTOS1 is mounted: no second question.
  gAnswers = {IDOK_RESULT};
  std::string d = "PICS", n = "a.gif";
  // The lower-case label still finds stick2, whose label is PHOTOS1. The message quotes the label
  // as it was passed, and the stored directory fills the drive slot.
  EXPECT_NE(InsertVolume(0, "photos1", d, n), 0);
  ASSERT_EQ(gAsked.size(), 1u);
  EXPECT_EQ(gAsked[0].caption, "Insert Disk");
  EXPECT_EQ(gAsked[0].message, "Insert volume 'photos1' in drive PICS");
  EXPECT_EQ(gAsked[0].helpContext, 5006u);
  EXPECT_EQ(n, dir_ + "/stick2/PICS/a.gif");

  // Wrong label: Retry asks again, OK goes on with the volume that is there, Cancel gives up.
  ProfileWriteString("Kavelund", "Volume2", std::nullopt);
  gAsked.clear();
  // Insert Disk gets OK and the first label question gets NO, which brings a third question. OK to
  // that question accepts the OTHER volume, and its copy of PICS/a.gif is returned.
  gAnswers = {IDOK_RESULT, IDNO_RESULT, IDOK_RESULT};
  d = "PICS";
  n = "a.gif";
  EXPECT_NE(InsertVolume(0, "PHOTOS1", d, n), 0);
  ASSERT_EQ(gAsked.size(), 3u);
  EXPECT_EQ(gAsked[1].caption, "Incorrect Volume Label");
  EXPECT_EQ(gAsked[1].message, "Need volume:PHOTOS1\nOTHER is in drive PICS");
  EXPECT_EQ(gAsked[1].helpContext, 5007u);
  EXPECT_EQ(n, dir_ + "/stick1/PICS/a.gif");
  gAsked.clear();
  gAnswers = {IDOK_RESULT, IDCANCEL_RESULT};
  d = "PICS";
  // OK followed by Cancel at the label question returns 0, and so does Cancel at Insert Disk.
  EXPECT_EQ(InsertVolume(0, "PHOTOS1", d, n), 0);
  gAnswers = {IDCANCEL_RESULT};
  EXPECT_EQ(InsertVolume(0, "PHOTOS1", d, n), 0);
}

TEST_F(VolumesTest, CopyKeepsContentAndTimeInPieces) {
  std::vector<std::uint8_t> data(100000);
  // A patterned file of 100000 bytes, so a byte dropped or shifted anywhere shows up in the
  // comparison.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31 + 7);
  std::string src = dir_ + "/src.bin", dst = dir_ + "/dst.bin";
  ASSERT_TRUE(WriteWholeFile(src, data));
  // Setting the source time 400 days back means a destination stamped with the current time cannot
  // match by accident.
  fs::last_write_time(src, fs::last_write_time(src) - std::chrono::hours(24 * 400));
  EXPECT_EQ(CopyFileContents(FileOpenRead(src), FileCreate(dst)), 1);
  std::vector<std::uint8_t> copy;
  ASSERT_TRUE(ReadWholeFile(dst, copy));
  EXPECT_EQ(copy, data);
  EXPECT_EQ(fs::last_write_time(dst), fs::last_write_time(src));
  // With kNoFile as the source the copy returns 0.
  EXPECT_EQ(CopyFileContents(kNoFile, FileCreate(dst + "2")), 0);
  // A target that cannot take the bytes (opened for reading only) fails.
  EXPECT_EQ(CopyFileContents(FileOpenRead(src), FileOpenRead(dst)), 0);
  EXPECT_GT(FreeSpaceAfter(dir_, 1), 0);
  // 2^62 bytes is more than the disk holds, so the space left comes out negative, while 1 byte
  // leaves a positive amount.
  EXPECT_LT(FreeSpaceAfter(dir_, 1ull << 62), 0);
}

}  // namespace
