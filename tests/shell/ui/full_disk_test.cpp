// The main window's commands that write files, on a volume that is full: Save, Move/Copy
// and Catalog. Each tells the user, keeps the file it started from and the catalog as they
// were, and leaves no partial file behind. The full volume is a small tmpfs the test mounts
// (as root) and fills; the test is skipped only where the system refuses the mount.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "catalog/catalog_check.h"
#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "catalog/ui/catalog_image_dialog.h"
#include "catalog/volumes.h"
#include "formats/format_contract.h"
#include "formats/ui/load_image_file.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "resources/embedded_pictures.h"
#include "shell/change_directory.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "tests/shell/ui/main_window_session.h"
#include "tests/support/reference_tools.h"

namespace {

namespace fs = std::filesystem;

constexpr int kName = 101, kOk = 1, kCopyOnly = 121, kErrMsgHelpText = 103, kStatusText = 111;
// The file dialog's format panel button and its 24-bit depth radio button.
constexpr int kFormatPanel = 106, kDepthRadio24 = 0xE000 + SF_DEPTH_24;
constexpr const char* kVolumeSize = "size=256k";

using Files = std::map<std::string, std::vector<std::uint8_t>>;

std::vector<std::uint8_t> Bytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

// Every file in dir (not below it) with its bytes.
Files FilesIn(const std::string& dir) {
  Files out;
  for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = Bytes(e.path().string());
  return out;
}

// Names only, for messages that would otherwise print whole files.
std::string Names(const Files& files) {
  std::string s;
  for (const auto& [name, bytes] : files) s += name + "(" + std::to_string(bytes.size()) + ") ";
  return s;
}

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = CurrentDirectory();
    dir_ = fs::canonical(MakeTempDir("fulldisk")).string();
    vol_ = dir_ + "/vol";
    fs::create_directories(vol_);
    fs::create_directories(dir_ + "/PICS");
    if (::mount("tmpfs", vol_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, kVolumeSize) != 0) {
      const int error = errno;
      fs::remove_all(dir_);
      dir_.clear();
      GTEST_SKIP() << "cannot mount a small tmpfs volume to fill (" << std::strerror(error)
                   << "): these tests need root or CAP_SYS_ADMIN";
    }
    mounted_ = true;
    SaveEnv("KAVELUND_INI", dir_ + "/win.ini", oldIni_, hadIni_);
    SetCatalogPaths(dir_ + "/Test.cat");
    ASSERT_TRUE(session_.Open());
    window_ = session_.window();
    ASSERT_EQ(ChangeDirectory(dir_ + "/PICS"), 1);
  }

  void TearDown() override {
    if (dir_.empty()) return;  // skipped before anything was made
    session_.Close();
    ChangeDirectory(home_);
    if (hadIni_) setenv("KAVELUND_INI", oldIni_.c_str(), 1);
    else unsetenv("KAVELUND_INI");
    if (mounted_) {
      EXPECT_EQ(::umount2(vol_.c_str(), MNT_DETACH), 0) << std::strerror(errno);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
    EXPECT_FALSE(ec) << "cannot remove " << dir_ << ": " << ec.message();
  }

  static void SaveEnv(const char* name, const std::string& value, std::string& old, bool& had) {
    const char* o = std::getenv(name);
    had = o != nullptr;
    if (o) old = o;
    setenv(name, value.c_str(), 1);
  }

  // Writes the program's cover picture to path and makes it the image on screen.
  void LoadPicture(const std::string& path) {
    ASSERT_TRUE(WriteWholeFile(path, EmbeddedPicture("ZULCOVER")));
    CurrentFileName = path;
    ASSERT_EQ(LoadImageFile(window_), 1);
    ASSERT_EQ(ImageLoaded, 1);
  }

  // Fills the volume: a file grows until the file system refuses another byte.
  void FillVolume() {
    FileHandle f = FileCreate(vol_ + "/filler");
    ASSERT_NE(f, kNoFile);
    std::vector<std::uint8_t> chunk(4096, 0x5A);
    long long total = 0, n;
    while ((n = FileWrite(f, chunk.data(), chunk.size())) == static_cast<long long>(chunk.size())) total += n;
    FileClose(f);
    ASSERT_LT(total, 512 * 1024) << "the volume did not fill up";
    for (std::size_t size : {std::size_t(1), std::size_t(512)}) {  // not even a byte more
      FileHandle probe = FileCreate(vol_ + "/probe");
      if (probe == kNoFile) break;
      long long written = FileWrite(probe, chunk.data(), size);
      FileClose(probe);
      FileDelete(vol_ + "/probe");
      ASSERT_LT(written, static_cast<long long>(size)) << "the volume still takes data";
    }
  }

  // A record for name in the current catalog, as the window's Catalog would leave it.
  void Catalog(const std::string& name, const std::string& directory, const std::string& description) {
    std::string n = name;
    ScopedMem rec(ReadCatalogRecord(n));
    ASSERT_NE(rec.get(), 0u);
    std::uint8_t* p = MemLock(rec.get()).data();
    ASSERT_TRUE(StoreRecordText(p, kRecName, name));
    ASSERT_TRUE(StoreRecordText(p, kRecTitle, "Cover"));
    ASSERT_TRUE(StoreRecordText(p, kRecPrimaryPath, StoredDirectory(directory)));
    ASSERT_EQ(WriteCatalogRecord(description.c_str(), 0, rec.get()), 1);
  }
  // Primary path, title and description of name's record; "not catalogued" when it has none.
  std::string Record(const std::string& name) {
    std::string n = name;
    ScopedMem rec(ReadCatalogRecord(n));
    std::string out = "not catalogued";
    if (rec.get() && CurrentEntry.usedLength != 0) {
      const std::uint8_t* p = MemLock(rec.get()).data();
      out = GetRecordText(p, kRecPrimaryPath) + "|" + GetRecordText(p, kRecTitle) + "|" +
            std::string(reinterpret_cast<const char*>(p + kRecDescription), GetU16LE(p + kRecDescLength));
    }
    CloseCatalogFiles(0, 0);
    return out;
  }
  // The consistency check of the catalog's files on disk: "" when clean.
  std::string CheckProblems() {
    std::vector<std::string> problems;
    if (!CheckCatalogFiles(CatalogPath, IndexPath, problems)) return "unreadable";
    return problems.empty() ? "" : problems.front();
  }

  // Queues the answer to the next message box, keeping its text.
  void AnswerBox(std::string* text, int button = kOk) {
    OnNextDialog([text, button](WindowHandle box) {
      *text = GetDialogItemText(box, kErrMsgHelpText);
      if (text->empty()) *text = GetDialogItemText(box, MSGBOX_TEXT_ID);
      PressButton(box, button);
    });
  }
  void Command(int id) {
    SendWindowMessage(window_, MSG_COMMAND, WParam(id), 0);
    ProcessPendingMessages();
  }

  std::string dir_, vol_, home_, oldIni_;
  bool hadIni_ = false, mounted_ = false;
  MainWindowSession session_;
  WindowHandle window_ = 0;
};

// Save: over the picture's own file on the full volume and to new names there, in the
// formats whose writers differ. The file that was there stays as it was, no new file appears.
TEST_F(FullDiskTest, SavingOntoAFullVolumeKeepsWhatWasThere) {
  struct Case {
    const char* name;
    bool replaces;  // the name is the picture's own file: Overwrite is asked
    bool deeper;    // saved at 24 bits: larger than the file it replaces
  };
  const Case cases[] = {{"A.BMP", true, false},   {"A.BMP", true, true},    {"NEW.BMP", false, false},
                        {"NEW.RLE", false, false}, {"NEW.PCX", false, false}, {"NEW.GIF", false, false},
                        {"NEW.TIF", false, false}, {"NEW.TGA", false, false}, {"NEW.IFF", false, false},
                        {"NEW.PNG", false, false}};
  LoadPicture(vol_ + "/A.BMP");
  ImageModified = 1;
  ASSERT_NO_FATAL_FAILURE(FillVolume());
  const Files before = FilesIn(vol_);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.deeper ? " at 24 bits" : ""));
    CurrentFileName = vol_ + "/A.BMP";
    std::string question, error;
    OnNextDialog([&](WindowHandle dlg) {
      EXPECT_EQ(GetWindowTitle(dlg), "Select File To Save Image Into");
      SetDialogItemText(dlg, kName, vol_);
      PressButton(dlg, kOk);  // enters the volume's folder
      SetDialogItemText(dlg, kName, "");
      TypeText(dlg, kName, c.name);
      if (c.deeper) {
        PressButton(dlg, kFormatPanel);
        PressButton(dlg, kDepthRadio24);
      }
      PressButton(dlg, kOk);
    });
    if (c.replaces) AnswerBox(&question);
    std::string status;
    OnNextDialog([&](WindowHandle box) { status = GetDialogItemText(box, kStatusText); });
    AnswerBox(&error);
    Command(CMD_SAVE);
    EXPECT_EQ(status, std::string("Writing File: ") + c.name);
    EXPECT_EQ(question, c.replaces ? "Overwrite existing file?" : "");
    EXPECT_EQ(error, "Unable to save the specified file");
    EXPECT_EQ(ImageModified, 1) << "the image counts as saved";
    const Files after = FilesIn(vol_);
    EXPECT_TRUE(after == before) << "before: " << Names(before) << "after: " << Names(after);
  }
}

// Move and Copy onto the full volume, also replacing a file there: the source stays, the
// file at the target stays as it was, and the catalog still names the source's folder.
TEST_F(FullDiskTest, MovingOrCopyingOntoAFullVolumeKeepsTheSourceAndTheCatalog) {
  struct Case {
    const char* what;
    bool copy, replace;
  };
  const Case cases[] = {{"move", false, false}, {"copy", true, false}, {"move replacing", false, true}};
  LoadPicture(dir_ + "/PICS/A.BMP");
  Catalog("A.BMP", dir_ + "/PICS", "the cover picture");
  ASSERT_TRUE(WriteWholeFile(vol_ + "/OLD.BMP", std::vector<std::uint8_t>{'B', 'M', 1, 2, 3}));
  ASSERT_NO_FATAL_FAILURE(FillVolume());
  const Files volume = FilesIn(vol_), pics = FilesIn(dir_ + "/PICS");
  const std::vector<std::uint8_t> data = Bytes(CatalogPath), index = Bytes(IndexPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = vol_ + (c.replace ? "/OLD.BMP" : "/A.BMP");
    std::string question, error;
    OnNextDialog([&](WindowHandle dlg) {
      EXPECT_EQ(GetWindowTitle(dlg), "Select Target Directory");
      SetDialogItemText(dlg, kName, vol_);
      PressButton(dlg, kOk);  // enters the volume's folder
      if (c.copy) PressButton(dlg, kCopyOnly);
      SetDialogItemText(dlg, kName, fs::path(target).filename().string());
      PressButton(dlg, kOk);
    });
    if (c.replace) AnswerBox(&question);
    AnswerBox(&error);
    Command(CMD_MOVE_COPY);
    EXPECT_EQ(question, c.replace ? "Overwrite existing file?" : "");
    EXPECT_EQ(error, "Insufficient disk space to create " + target);
    EXPECT_EQ(CurrentFileName, dir_ + "/PICS/A.BMP");
    EXPECT_TRUE(FilesIn(dir_ + "/PICS") == pics) << Names(FilesIn(dir_ + "/PICS"));
    EXPECT_TRUE(FilesIn(vol_) == volume) << "before: " << Names(volume) << "after: " << Names(FilesIn(vol_));
    EXPECT_TRUE(Bytes(CatalogPath) == data);
    EXPECT_TRUE(Bytes(IndexPath) == index);
    EXPECT_EQ(Record("A.BMP"), dir_ + "/PICS|Cover|the cover picture");
  }
}

// Catalog on a catalog kept on the full volume: a new record, and a rewrite that must first
// put a copy at the end of the data file. The catalog stays byte for byte as it was.
TEST_F(FullDiskTest, CataloguingWhenTheDataFileCannotGrowChangesNothing) {
  SetCatalogPaths(vol_ + "/Test.cat");
  Catalog("KEEP.BMP", dir_ + "/PICS", "a record that must survive");
  Catalog("A.BMP", dir_ + "/PICS", "short");
  LoadPicture(dir_ + "/PICS/A.BMP");
  ASSERT_NO_FATAL_FAILURE(FillVolume());
  const Files before = FilesIn(vol_);
  struct Case {
    const char* picture;
    const char* was;  // the record before, "" when the picture is not catalogued
  };
  const Case cases[] = {{"NEW.BMP", ""}, {"A.BMP", "short"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    LoadPicture(dir_ + "/PICS/" + c.picture);
    std::string error;
    OnNextDialog([&](WindowHandle dlg) {
      EXPECT_EQ(GetDialogItemText(dlg, kOk), *c.was ? "&Update" : "&Catalog");
      SetDialogItemText(dlg, IDC_CATIMG_TITLE, "");
      TypeText(dlg, IDC_CATIMG_TITLE, "A title too");
      SetDialogItemText(dlg, IDC_CATIMG_DESCRIPTION, std::string(900, 'd'));
      PressButton(dlg, kOk);
    });
    AnswerBox(&error);
    Command(CMD_CATALOG_IMAGE);
    EXPECT_EQ(error, "Cannot update catalog");
    const Files after = FilesIn(vol_);
    EXPECT_TRUE(after == before) << "before: " << Names(before) << "after: " << Names(after);
    EXPECT_EQ(Record(c.picture), *c.was ? dir_ + "/PICS|Cover|" + c.was : "not catalogued");
    EXPECT_EQ(Record("KEEP.BMP"), dir_ + "/PICS|Cover|a record that must survive");
    EXPECT_EQ(CheckProblems(), "");
  }
}

}  // namespace
