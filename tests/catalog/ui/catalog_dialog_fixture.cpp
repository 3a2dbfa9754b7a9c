#include "tests/catalog/ui/catalog_dialog_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "catalog/catalog_check.h"
#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "catalog/catalog_registry.h"
#include "formats/ui/load_image_file.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/core/settings.h"
#include "platform/ui/app.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/change_directory.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/window_state.h"
#include "tests/support/reference_tools.h"

namespace fs = std::filesystem;

// Shared with the free functions and lambdas below; SetUp resets all five, so nothing from one
// test reaches the next.
std::vector<CatalogDialogTest::SentCommand> CatalogDialogTest::sent_;
std::function<void(const CatalogDialogTest::SentCommand&)> CatalogDialogTest::onCommand_;
bool CatalogDialogTest::slidesActive_ = false;
int CatalogDialogTest::slidesReopened_ = 0;
std::vector<std::string> CatalogDialogTest::reports_;

void AnswerNextBox(int button, SeenBox* seen) {
  // Runs when the next dialog opens; the caption and the text of item 103 are copied before the
  // button press ends the box.
  OnNextDialog([button, seen](WindowHandle box) {
    if (seen) *seen = SeenBox{GetWindowTitle(box), GetDialogItemText(box, 103)};
    PressButton(box, button);
  });
}

namespace {
ShellHooks gSavedHooks;
// Kept at file scope because SetUp installs its address as the presenter, so it has to outlive
// SetUp until TearDown puts the old presenter back.
MessagePresenter gCollecting;

CommandAction gSavedMove = nullptr, gSavedDelete = nullptr;

// Appends before calling onCommand_, so a test's hook gets a reference to the entry already in
// sent_.
void Record(int command, const std::string& path) {
  CatalogDialogTest::sent_.push_back({command, path});
  if (CatalogDialogTest::onCommand_) CatalogDialogTest::onCommand_(CatalogDialogTest::sent_.back());
}
// lparam as MoveCopyPathParam makes it: the text of the caller's path, or 0.
int RecordMoveCopy(WindowHandle, LParam lp) {
  // With no lparam, the file on screen, CurrentFileName, is recorded instead.
  Record(CMD_MOVE_COPY, lp ? std::string(reinterpret_cast<const char*>(lp)) : CurrentFileName);
  return 1;
}
// Always records CurrentFileName and ignores the lparam.
int RecordDelete(WindowHandle, LParam) {
  Record(CMD_DELETE, CurrentFileName);
  return 1;
}

// Passes every message to the default procedure; the window only has to exist so MainWindow has a
// target.
MsgResult StandInProc(WindowHandle w, std::uint32_t msg, WParam wp, LParam lp) {
  return DefaultWindowProc(w, msg, wp, lp);
}

void RegisterStandIn() {
  // SetUp runs before every test, but the class stays registered for the whole process, so a
  // second registration is skipped.
  if (IsWindowClassRegistered("CatDlgStandIn")) return;
  WindowClass wc;
  wc.name = "CatDlgStandIn";
  wc.procedure = StandInProc;
  RegisterWindowClass(wc);
}
}  // namespace

void CatalogDialogTest::SetUp() {
  // Resolved with canonical so the paths built here match those derived from the real files, even
  // when the temp location goes through a symlink.
  dir_ = fs::canonical(MakeTempDir("catdlg")).string();
  fixed_ = dir_ + "/fixed";
  floppy_ = dir_ + "/floppy";
  // Fixed uses lower-case pics and floppy upper-case PICS; the tests expect exactly these
  // spellings in the dialog fields.
  fs::create_directories(fixed_ + "/pics");
  fs::create_directories(floppy_ + "/PICS");
  cwd_ = CurrentDirectory();
  // The old value, or its absence, is kept so TearDown can restore or unset it.
  const char* old = std::getenv("KAVELUND_INI");
  hadIni_ = old != nullptr;
  if (old) oldIni_ = old;
  // Switched before any profile write below, so those entries go to the win.ini inside dir_.
  setenv("KAVELUND_INI", (dir_ + "/win.ini").c_str(), 1);
  catalog1_ = dir_ + "/photos.cat";
  catalog2_ = dir_ + "/other.cat";
  // Each catalog entry is a name, a data file path and a file pattern, separated by commas.
  ProfileWriteString("Kavelund", "Catalog1", "Photos," + catalog1_ + ",*.bmp");
  ProfileWriteString("Kavelund", "Catalog2", "Other," + catalog2_ + ",*.bmp");
  ProfileWriteString("Kavelund", "Catalogs", "2");
  // Volume entries are root, kind and label: files under fixed_ show HARDDISK, files under floppy_
  // show FLOPPY1.
  ProfileWriteString("Kavelund", "Volume1", fixed_ + ",fixed,HARDDISK");
  ProfileWriteString("Kavelund", "Volume2", floppy_ + ",removable,FLOPPY1");
  // CatalogCount is set directly as well as in the profile, and SelectCatalogNumber(1) makes
  // photos.cat current.
  CatalogCount = 2;
  SelectCatalogNumber(1);
  RegisterStandIn();
  main_ = CreateAppWindow("CatDlgStandIn", "Kavelund", 0, 0, 0, 200, 100, 0, 0, 0);
  MainWindow = main_;
  sent_.clear();
  onCommand_ = nullptr;
  gSavedMove = FindCommandAction(CMD_MOVE_COPY);
  gSavedDelete = FindCommandAction(CMD_DELETE);
  SetCommandAction(CMD_MOVE_COPY, RecordMoveCopy);
  SetCommandAction(CMD_DELETE, RecordDelete);
  slidesActive_ = false;
  slidesReopened_ = 0;
  reports_.clear();
  // Passing nullptr returns the installed presenter. gCollecting copies it and replaces only
  // reportError, so questions still open real boxes while error texts go to reports_.
  const MessagePresenter* shown = SetMessagePresenter(nullptr);
  oldPresenter_ = shown;
  gCollecting = shown ? *shown : MessagePresenter{};
  gCollecting.reportError = [](const std::string& text) { CatalogDialogTest::reports_.push_back(text); };
  SetMessagePresenter(&gCollecting);
  gSavedHooks = Hooks;
  Hooks.slideViewActive = [] { return CatalogDialogTest::slidesActive_; };
  Hooks.closeSlides = [] {};
  Hooks.openSlides = [](WindowHandle, bool) { ++CatalogDialogTest::slidesReopened_; };
  Hooks.runBrowse = nullptr;
}

void CatalogDialogTest::TearDown() {
  // ClearDialogHandlers returns how many queued handlers were left; any left means a test expected
  // a dialog that never opened.
  EXPECT_EQ(ClearDialogHandlers(), 0) << "a queued dialog never opened";
  Hooks = gSavedHooks;
  SetCommandAction(CMD_MOVE_COPY, gSavedMove);
  SetCommandAction(CMD_DELETE, gSavedDelete);
  onCommand_ = nullptr;
  SetMessagePresenter(static_cast<const MessagePresenter*>(oldPresenter_));
  ClearImage();
  CurrentFileName.clear();
  // The catalog files are closed before the folder holding them is removed.
  CloseCatalogFiles(0, 1);
  if (main_) DestroyAppWindow(main_);
  MainWindow = 0;
  // Restored because the code under test may change the working directory.
  ChangeDirectory(cwd_);
  if (hadIni_) setenv("KAVELUND_INI", oldIni_.c_str(), 1);
  else unsetenv("KAVELUND_INI");
  fs::remove_all(dir_);
}

std::string CatalogDialogTest::Picture(const std::string& relative, int width, int height, std::uint32_t rgb) {
  const std::string path = dir_ + "/" + relative;
  fs::create_directories(fs::path(path).parent_path());
  // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded to 16, while
  // width 640 gives 1920, already a multiple.
  const std::uint32_t stride = static_cast<std::uint32_t>((width * 3 + 3) / 4 * 4);
  const std::uint32_t pixels = stride * static_cast<std::uint32_t>(height);
  ByteWriter w;
  w.u8('B'); w.u8('M');
  // The 14-byte file header plus the 40-byte info header make 54 bytes, followed by the pixel
  // data.
  w.u32le(54 + pixels);
  w.u16le(0); w.u16le(0);
  w.u32le(54);
  w.u32le(40);
  w.u32le(static_cast<std::uint32_t>(width));
  // A positive height makes the rows bottom-up.
  w.u32le(static_cast<std::uint32_t>(height));
  // One plane at 24 bits per pixel, then compression 0 (uncompressed) and the pixel data size.
  w.u16le(1); w.u16le(24);
  w.u32le(0); w.u32le(pixels);
  w.u32le(2835); w.u32le(2835);
  w.u32le(0); w.u32le(0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Pixels are stored blue, green, red, so 0xRRGGBB is written from its low byte up: 0xFF0000
      // becomes 00 00 FF.
      w.u8(static_cast<std::uint8_t>(rgb));
      w.u8(static_cast<std::uint8_t>(rgb >> 8));
      w.u8(static_cast<std::uint8_t>(rgb >> 16));
    }
    // Zero padding up to the stride; there is none when width*3 is already a multiple of 4.
    for (int p = width * 3; p < static_cast<int>(stride); ++p) w.u8(0);
  }
  EXPECT_TRUE(WriteWholeFile(path, w.data()));
  return path;
}

bool CatalogDialogTest::Load(const std::string& path) {
  // The previous image is cleared, and the path reaches LoadImageFile only through
  // CurrentFileName.
  ClearImage();
  CurrentFileName = path;
  DisplayWarnings = 0;  // no deep-colour question
  return LoadImageFile(0) == 1;
}

bool CatalogDialogTest::Put(const DialogTestRecord& r) {
  std::string name = r.name;
  MemHandle rec = ReadCatalogRecord(name);
  if (!rec) return false;
  std::uint8_t* p = MemLock(rec).data();
  // The && chain stops at the first text field SetRecordText refuses, and then nothing is written.
  bool ok = SetRecordText(p, kRecName, r.name) && SetRecordText(p, kRecKeywords, r.keywords) &&
            SetRecordText(p, kRecFormat, r.format) && SetRecordText(p, kRecFileDate, r.date) &&
            SetRecordText(p, kRecFileSize, r.size) && SetRecordText(p, kRecPrimaryPath, r.primaryPath) &&
            SetRecordText(p, kRecPrimaryVolume, r.primaryVolume) && SetRecordText(p, kRecBackupPath, r.backupPath) &&
            SetRecordText(p, kRecBackupVolume, r.backupVolume) && SetRecordText(p, kRecTitle, r.title);
  // The numbers are stored little-endian whatever the text fields did.
  PutU16LE(p + kRecWidth, r.width);
  PutU16LE(p + kRecHeight, r.height);
  PutU16LE(p + kRecBitsPerPixel, r.bits);
  // Only a result of exactly 1 counts as written; the record handle goes back through
  // CloseCatalogFiles either way.
  int written = ok ? WriteCatalogRecord(r.description.c_str(), 0, rec) : 0;
  CloseCatalogFiles(rec, 0);
  return written == 1;
}

bool CatalogDialogTest::Get(const std::string& name, StoredFields& out) {
  std::string key = name;
  MemHandle rec = ReadCatalogRecord(key);
  // A zero usedLength means the name has no record, which Get reports as false after closing the
  // files.
  if (!rec || CurrentEntry.usedLength == 0) {
    CloseCatalogFiles(rec, 0);
    return false;
  }
  const std::uint8_t* p = MemLock(rec).data();
  out.name = GetRecordText(p, kRecName);
  out.title = GetRecordText(p, kRecTitle);
  out.keywords = GetRecordText(p, kRecKeywords);
  out.format = GetRecordText(p, kRecFormat);
  out.primaryPath = GetRecordText(p, kRecPrimaryPath);
  out.primaryVolume = GetRecordText(p, kRecPrimaryVolume);
  out.backupPath = GetRecordText(p, kRecBackupPath);
  out.backupVolume = GetRecordText(p, kRecBackupVolume);
  out.size = GetRecordText(p, kRecFileSize);
  out.date = GetRecordText(p, kRecFileDate);
  out.time = GetRecordText(p, kRecFileTime);
  out.width = GetU16LE(p + kRecWidth);
  out.height = GetU16LE(p + kRecHeight);
  out.bits = GetU16LE(p + kRecBitsPerPixel);
  // The description is copied with its stored length, not read as a text field, so it can hold
  // CR/LF.
  out.description.assign(reinterpret_cast<const char*>(p + kRecDescription), GetU16LE(p + kRecDescLength));
  out.thumbnail.clear();
  out.thumbWidth = out.thumbHeight = 0;
  // The thumbnail is optional; when it is present, its bytes are kept and its size is read from
  // the DIB header before the handle is freed.
  if (MemHandle thumb = ReadThumbnail(rec, CatalogDataFile())) {
    auto bytes = MemLock(thumb);
    out.thumbnail.assign(bytes.begin(), bytes.end());
    BitmapInfoHeader h = ReadInfoHeader(bytes);
    out.thumbWidth = h.biWidth;
    out.thumbHeight = h.biHeight;
    MemFree(thumb);
  }
  CloseCatalogFiles(rec, 0);
  return true;
}

std::string CatalogDialogTest::CheckProblems() {
  std::vector<std::string> problems;
  // A catalog that cannot be read is kept apart from a list of problems; the list is joined one
  // per line, so no problems gives "".
  if (!CheckCatalogFiles(CatalogPath, IndexPath, problems)) return "cannot read the catalog";
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  return all;
}

int CatalogDialogTest::ActiveCount() {
  // Returns -1 when the files cannot be opened, a value no real count can equal.
  if (!OpenCatalogFiles()) return -1;
  int n = IndexWord(kIndexActiveCount);
  CloseCatalogFiles(0, 0);
  return n;
}
