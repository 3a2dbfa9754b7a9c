// The Catalog Image dialog driven as a user would: cataloguing the image on screen, the
// thumbnail, locations on fixed and removable volumes, uncataloguing, the browse view.
#include "catalog/ui/catalog_image_dialog.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "catalog/catalog_files.h"
#include "catalog/catalog_lock.h"
#include "catalog/catalog_registry.h"
#include "catalog/match_query.h"
#include "catalog/thumbnail_size.h"
#include "platform/core/file_io.h"
#include "platform/core/file_lock.h"
#include "platform/ui/controls.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "tests/catalog/ui/catalog_dialog_fixture.h"

namespace {

using CatalogImageTest = CatalogDialogTest;

// Computes the thumbnail frame for the control's client size, so a test can compare the stored
// thumbnail with what the dialog showed.
Point FrameOf(WindowHandle dlg) {
  Rect r = GetClientRect(GetDialogItem(dlg, IDC_CATIMG_THUMBNAIL));
  return ThumbnailFrame(r.right - r.left, r.bottom - r.top);
}

// Blue, green, red of the thumbnail's bottom-left pixel (24-bit DIB).
std::uint32_t FirstThumbPixel(const StoredFields& f) {
  // A 24-bit DIB starts with the 40-byte info header, so the first pixel is bytes 40 to 42. Fewer
  // than 43 bytes gives 0xFFFFFFFF, which no 0xRRGGBB colour equals.
  if (f.thumbnail.size() < 43) return 0xFFFFFFFF;
  // The bytes come as blue, green, red and are put back as 0xRRGGBB to compare with the colour
  // given to Picture.
  return (std::uint32_t(f.thumbnail[42]) << 16) | (std::uint32_t(f.thumbnail[41]) << 8) | f.thumbnail[40];
}

// For a file not yet catalogued, the dialog shows Catalog, a disabled Uncatalog, the image's size
// and colours, and the file's own directory, volume and size, with a count of 0.
TEST_F(CatalogImageTest, CataloguesTheImageOnScreenWithTitleKeywordsDescriptionAndThumbnail) {
  const std::string pic = Picture("fixed/pics/sunset.bmp", 640, 480, 0xFF0000);
  ASSERT_TRUE(Load(pic));
  Point frame;
  OnNextDialog([&](WindowHandle dlg) {
    EXPECT_EQ(GetWindowTitle(dlg), "Catalog an Image");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_NAME), "sunset.bmp");
    EXPECT_EQ(GetDialogItemText(dlg, 1), "&Catalog");
    EXPECT_FALSE(IsControlEnabled(dlg, IDC_CATIMG_UNCATALOG));
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_WIDTH), "640");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_HEIGHT), "480");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_COLORS), ">256");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_FORMAT), FormatName);
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_PRIMARY_PATH), fixed_ + "/pics");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_PRIMARY_VOLUME), "HARDDISK");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_SIZE), std::to_string(std::filesystem::file_size(pic)));
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_COUNT), "0");
    TypeText(dlg, IDC_CATIMG_TITLE, "Sunset over the bay");
    TypeText(dlg, IDC_CATIMG_KEYWORDS, "SUNSET SEA RED");
    SetDialogItemText(dlg, IDC_CATIMG_DESCRIPTION, "Taken from the pier.\r\nSecond line.");
    frame = FrameOf(dlg);
    PressButton(dlg, 1);
  });
  std::string path = pic;
  // Cataloguing returns 1; the path is passed as a modifiable string.
  EXPECT_EQ(RunCatalogImage(main_, "Catalog an Image", kCatalogCurrentImage, path), 1);
  EXPECT_EQ(DialogsEndedByDriver(), 0);
  // The streamed front() is evaluated only when the expectation fails, which is exactly when
  // reports_ has an entry.
  EXPECT_TRUE(reports_.empty()) << reports_.front();

  StoredFields f;
  // Looked up in upper case, yet the name comes back as stored, in lower case.
  ASSERT_TRUE(Get("SUNSET.BMP", f));
  EXPECT_EQ(f.name, "sunset.bmp");
  EXPECT_EQ(f.title, "Sunset over the bay");
  EXPECT_EQ(f.keywords, "SUNSET SEA RED");
  EXPECT_EQ(f.description, "Taken from the pier.\r\nSecond line.");
  EXPECT_EQ(f.width, 640);
  EXPECT_EQ(f.height, 480);
  EXPECT_EQ(f.bits, 24);
  EXPECT_EQ(f.format, FormatName);
  EXPECT_EQ(f.primaryPath, fixed_ + "/pics");
  EXPECT_EQ(f.primaryVolume, "HARDDISK");
  EXPECT_EQ(f.backupPath, "");
  EXPECT_EQ(f.size, std::to_string(std::filesystem::file_size(pic)));
  // The date has ten characters, as MM-DD-YYYY, and the time eight, as HH:MM:SS.
  EXPECT_EQ(f.date.size(), 10u);
  EXPECT_EQ(f.time.size(), 8u);
  // The thumbnail fills the frame's width at the picture's proportions, and is the picture.
  ASSERT_GT(frame.x, 0);
  EXPECT_EQ(f.thumbWidth, frame.x);
  // 640 by 480 is 4:3, so a frame 80 wide gives a thumbnail 60 high.
  EXPECT_EQ(f.thumbHeight, frame.x * 480 / 640);
  EXPECT_EQ(FirstThumbPixel(f), 0xFF0000u);
  EXPECT_EQ(ActiveCount(), 1);
  EXPECT_EQ(CheckProblems(), "");
}

TEST_F(CatalogImageTest, ACataloguedFileOpensWithItsRecordAndCancelChangesNothing) {
  const std::string pic = Picture("fixed/pics/boat.bmp", 64, 48, 0x0000FF);
  // A record written through Put has no thumbnail, so the dialog opens in update mode with the
  // stored texts and a count of 1.
  ASSERT_TRUE(Put({.name = "boat.bmp", .keywords = "BOAT", .primaryPath = fixed_ + "/pics",
                   .primaryVolume = "HARDDISK", .title = "The boat", .description = "Blue boat"}));
  ASSERT_TRUE(Load(pic));
  OnNextDialog([](WindowHandle dlg) {
    EXPECT_EQ(GetDialogItemText(dlg, 1), "&Update");
    EXPECT_TRUE(IsControlEnabled(dlg, IDC_CATIMG_UNCATALOG));
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_TITLE), "The boat");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_KEYWORDS), "BOAT");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_DESCRIPTION), "Blue boat");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_COUNT), "1");
    TypeText(dlg, IDC_CATIMG_TITLE, " changed");
    // Button 2 cancels: the run returns 0, and the typed title change must not reach the record.
    PressButton(dlg, 2);
  });
  std::string path = pic;
  EXPECT_EQ(RunCatalogImage(main_, "Catalog an Image", kCatalogCurrentImage, path), 0);
  StoredFields f;
  ASSERT_TRUE(Get("boat.bmp", f));
  EXPECT_EQ(f.title, "The boat");
  EXPECT_TRUE(f.thumbnail.empty());
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

TEST_F(CatalogImageTest, ANameRecordedInAnotherDirectoryAsksDuplicateFile) {
  struct Case {
    int answer;
    int result;
    bool moved;
  };
  // Answer 2 keeps the record where it was, and only the question opens. Answer 1 goes on to the
  // catalog dialog, where OK moves the primary path to the new directory. Both return 1 and keep
  // the old title.
  for (Case c : {Case{2, 1, false}, Case{1, 1, true}}) {
    SCOPED_TRACE(c.answer);
    const std::string pic = Picture("fixed/pics/dup.bmp", 32, 32, 0x00FF00);
    // Put runs on each pass, so both cases start from the record in fixed_/old.
    ASSERT_TRUE(Put({.name = "dup.bmp", .primaryPath = fixed_ + "/old", .primaryVolume = "HARDDISK", .title = "Old"}));
    ASSERT_TRUE(Load(pic));
    SeenBox seen;
    AnswerNextBox(c.answer, &seen);
    // The catalog dialog is queued only when the question is answered 1; a leftover handler would
    // fail TearDown.
    if (c.answer == 1) OnNextDialog([](WindowHandle dlg) { PressButton(dlg, 1); });
    std::string path = pic;
    EXPECT_EQ(RunCatalogImage(main_, "Catalog an Image", kCatalogCurrentImage, path), c.result);
    EXPECT_EQ(seen.caption, "Duplicate File");
    // The message names the recorded directory, not the new one.
    EXPECT_EQ(seen.text, "File dup.bmp already exists at:\n" + fixed_ + "/old");
    StoredFields f;
    ASSERT_TRUE(Get("dup.bmp", f));
    EXPECT_EQ(f.primaryPath, c.moved ? fixed_ + "/pics" : fixed_ + "/old");
    EXPECT_EQ(f.title, "Old");
    EXPECT_EQ(DialogsEndedByDriver(), 0);
  }
}

TEST_F(CatalogImageTest, AFileOnARemovableVolumeFillsTheBackupLocation) {
  struct Case {
    bool stillOnFixedDisk;
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.stillOnFixedDisk);
    // Each pass starts without the fixed-disk copy, which only the first case creates again.
    std::filesystem::remove(fixed_ + "/pics/trip.bmp");
    if (c.stillOnFixedDisk) Picture("fixed/pics/trip.bmp", 16, 16, 0);
    ASSERT_TRUE(Put({.name = "trip.bmp", .primaryPath = fixed_ + "/pics", .primaryVolume = "HARDDISK"}));
    // The file on screen is the floppy copy, so the backup fields get its path relative to the
    // volume root and the volume's label.
    const std::string pic = Picture("floppy/PICS/trip.bmp", 40, 30, 0xFFFF00);
    ASSERT_TRUE(Load(pic));
    OnNextDialog([](WindowHandle dlg) {
      EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_BACKUP_PATH), "PICS");
      EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_BACKUP_VOLUME), "FLOPPY1");
      PressButton(dlg, 1);
    });
    std::string path = pic;
    EXPECT_EQ(RunCatalogImage(main_, "Catalog an Image", kCatalogCurrentImage, path), 1);
    StoredFields f;
    ASSERT_TRUE(Get("trip.bmp", f));
    EXPECT_EQ(f.backupPath, "PICS");
    EXPECT_EQ(f.backupVolume, "FLOPPY1");
    // The primary location is kept only while the file still exists there; otherwise both primary
    // fields are cleared.
    EXPECT_EQ(f.primaryPath, c.stillOnFixedDisk ? fixed_ + "/pics" : "");
    EXPECT_EQ(f.primaryVolume, c.stillOnFixedDisk ? "HARDDISK" : "");
    EXPECT_EQ(CheckProblems(), "");
    EXPECT_EQ(DialogsEndedByDriver(), 0);
  }
}

TEST_F(CatalogImageTest, UncatalogAsksAndFreesTheRecordOnYesOnly) {
  const std::string pic = Picture("fixed/pics/gone.bmp", 8, 8, 0);
  // Loaded once; Put restores the record before each pass, because Yes removes it.
  ASSERT_TRUE(Load(pic));
  for (int answer : {3, 1}) {  // No, then Yes
    SCOPED_TRACE(answer);
    ASSERT_TRUE(Put({.name = "gone.bmp", .primaryPath = fixed_ + "/pics", .primaryVolume = "HARDDISK"}));
    SeenBox seen;
    OnNextDialog([&](WindowHandle dlg) {
      // Queued inside the dialog's handler, so it answers the box the Uncatalog press opens.
      AnswerNextBox(answer, &seen);
      PressButton(dlg, IDC_CATIMG_UNCATALOG);
      // After No the dialog stays open, so Cancel ends it and the run returns 0.
      if (answer == 3) PressButton(dlg, 2);
    });
    std::string path = pic;
    EXPECT_EQ(RunCatalogImage(main_, "Catalog an Image", kCatalogCurrentImage, path), answer == 1 ? 1 : 0);
    EXPECT_EQ(seen.caption, "Verify Uncatalog");
    // The question gives the name in upper case.
    EXPECT_EQ(seen.text, "Do you want to uncatalog GONE.BMP?");
    StoredFields f;
    // The record disappears only after Yes, and the active count drops from 1 to 0.
    EXPECT_EQ(Get("gone.bmp", f), answer != 1);
    EXPECT_EQ(ActiveCount(), answer == 1 ? 0 : 1);
    EXPECT_EQ(CheckProblems(), "");
    EXPECT_EQ(DialogsEndedByDriver(), 0);
  }
}

TEST_F(CatalogImageTest, AutomaticModeCataloguesOnceTheThumbnailIsDrawn) {
  const std::string pic = Picture("fixed/pics/auto.bmp", 200, 100, 0x00FFFF);
  ASSERT_TRUE(Load(pic));
  // No button is pressed: reading a pixel makes the thumbnail draw, and in automatic mode that
  // alone catalogues the image and ends the dialog.
  OnNextDialog([](WindowHandle dlg) { ControlPixel(dlg, IDC_CATIMG_THUMBNAIL, 1, 1); });  // shown on screen
  std::string path = pic;
  EXPECT_EQ(RunCatalogImage(main_, "Catalog an Image", kCatalogCurrentImage | kCatalogAutomatic, path), 1);
  EXPECT_EQ(DialogsEndedByDriver(), 0);
  StoredFields f;
  ASSERT_TRUE(Get("auto.bmp", f));
  EXPECT_FALSE(f.thumbnail.empty());
  EXPECT_EQ(FirstThumbPixel(f), 0x00FFFFu);
}

TEST_F(CatalogImageTest, AStoredThumbnailIsKeptUntilTheButtonIsClicked) {
  const std::string pic = Picture("fixed/pics/swap.bmp", 64, 64, 0xFF0000);
  ASSERT_TRUE(Load(pic));
  std::string path = pic;
  OnNextDialog([](WindowHandle dlg) { PressButton(dlg, 1); });
  ASSERT_EQ(RunCatalogImage(main_, "", kCatalogCurrentImage, path), 1);
  Picture("fixed/pics/swap.bmp", 64, 64, 0x0000FF);  // the file now holds another picture
  ASSERT_TRUE(Load(pic));
  struct Case {
    bool click;
    std::uint32_t colour;
  };
  // Order matters. Without a click the stored red thumbnail stays, even though the file is now
  // blue; clicking the thumbnail then replaces it with blue.
  for (Case c : {Case{false, 0xFF0000}, Case{true, 0x0000FF}}) {
    OnNextDialog([c](WindowHandle dlg) {
      if (c.click) PressButton(dlg, IDC_CATIMG_THUMBNAIL);
      PressButton(dlg, 1);
    });
    EXPECT_EQ(RunCatalogImage(main_, "", kCatalogCurrentImage, path), 1);
    StoredFields f;
    ASSERT_TRUE(Get("swap.bmp", f));
    EXPECT_EQ(FirstThumbPixel(f), c.colour) << c.click;
  }
  EXPECT_EQ(CheckProblems(), "");
}

// Another program writing the catalog: the message says so, and Cancel in it leaves the
// dialog open with what was typed, so OK can be pressed again once the other is done.
TEST_F(CatalogImageTest, ACatalogInUseKeepsTheDialogAndWhatWasTyped) {
  const std::string pic = Picture("fixed/pics/busy.bmp", 16, 16, 0x00FF00);
  ASSERT_TRUE(Load(pic));
  // A 50 ms wait keeps the blocked write short; the default is set back after the run.
  SetCatalogLockWait(50);
  FileLock other;
  SeenBox seen;
  int stillOpen = 0;
  OnNextDialog([&](WindowHandle dlg) {
    TypeText(dlg, IDC_CATIMG_TITLE, "Typed while busy");
    // Another lock holder takes the catalog data file before OK is pressed.
    ASSERT_EQ(other.Take(CatalogPath, 0, false), LockOutcome::Locked);
    AnswerNextBox(2, &seen);
    PressButton(dlg, 1);
    // The dialog must still exist after the refused OK.
    stillOpen = IsAppWindow(dlg) ? 1 : 0;
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_TITLE), "Typed while busy");
    // Nothing was written while the other holder kept the lock.
    EXPECT_EQ(ActiveCount(), 0);
    other.Release();
    // With the lock released, a second OK writes what was typed and ends the dialog with 1.
    PressButton(dlg, 1);
  });
  std::string path = pic;
  EXPECT_EQ(RunCatalogImage(main_, "Catalog an Image", kCatalogCurrentImage, path), 1);
  SetCatalogLockWait(kCatalogLockWaitMs);
  EXPECT_EQ(stillOpen, 1);
  EXPECT_EQ(seen.caption, "Catalog in use");
  EXPECT_EQ(seen.text, "Catalog is in use by another program");
  // The in-use message is a question box, not a ReportError text, so reports_ stays empty.
  EXPECT_TRUE(reports_.empty()) << reports_.front();
  StoredFields f;
  ASSERT_TRUE(Get("busy.bmp", f));
  EXPECT_EQ(f.title, "Typed while busy");
  EXPECT_EQ(CheckProblems(), "");
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

// Retry in that message, once the other program is done, writes what was typed and ends
// the dialog; while the other keeps the catalog, Retry asks again.
TEST_F(CatalogImageTest, RetryInTheInUseMessageWritesOnceTheOtherProgramIsDone) {
  const std::string pic = Picture("fixed/pics/retry.bmp", 16, 16, 0x0000FF);
  ASSERT_TRUE(Load(pic));
  SetCatalogLockWait(50);
  FileLock other;
  std::vector<SeenBox> seen(2);
  OnNextDialog([&](WindowHandle dlg) {
    TypeText(dlg, IDC_CATIMG_TITLE, "Typed, then retried");
    ASSERT_EQ(other.Take(CatalogPath, 0, false), LockOutcome::Locked);
    // Handlers are taken in the order they were queued. This one answers the first message with
    // Retry while the lock is still held, which asks again.
    AnswerNextBox(3, &seen[0]);  // Retry while the other still has it
    // The second message is recorded, then the lock is released and Retry pressed; this time the
    // write goes through and ends the dialog.
    OnNextDialog([&](WindowHandle box) {
      seen[1] = SeenBox{GetWindowTitle(box), GetDialogItemText(box, 103)};
      other.Release();
      PressButton(box, 3);
    });
    PressButton(dlg, 1);
  });
  std::string path = pic;
  EXPECT_EQ(RunCatalogImage(main_, "Catalog an Image", kCatalogCurrentImage, path), 1);
  SetCatalogLockWait(kCatalogLockWaitMs);
  for (const SeenBox& box : seen) EXPECT_EQ(box.text, "Catalog is in use by another program");
  EXPECT_TRUE(reports_.empty()) << reports_.front();
  StoredFields f;
  ASSERT_TRUE(Get("retry.bmp", f));
  EXPECT_EQ(f.title, "Typed, then retried");
  EXPECT_EQ(ActiveCount(), 1);
  EXPECT_EQ(CheckProblems(), "");
}

TEST_F(CatalogImageTest, ANameTooLongForTheRecordIsRefusedNotCut) {
  // The file name, 22 characters, is longer than a record name may be.
  const std::string pic = Picture("fixed/pics/holiday-by-the-sea.bmp", 8, 8, 0);
  ASSERT_TRUE(Load(pic));
  std::string path = pic;
  // No dialog is queued: the name is refused with 0 before any dialog opens, and one error naming
  // the file and the limit is reported.
  EXPECT_EQ(RunCatalogImage(main_, "", kCatalogCurrentImage, path), 0);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("at most 12 characters"), std::string::npos) << reports_[0];
  EXPECT_NE(reports_[0].find("holiday-by-the-sea.bmp"), std::string::npos) << reports_[0];
  EXPECT_EQ(ActiveCount(), 0);
}

TEST_F(CatalogImageTest, ADirectoryTooLongForTheRecordIsRefusedAndNothingIsWritten) {
  // Two components of 40 and 30 characters push the directory past 64 characters, which the next
  // assertion checks.
  const std::string deep = "fixed/" + std::string(40, 'd') + "/" + std::string(30, 'e');
  const std::string pic = Picture(deep + "/deep.bmp", 8, 8, 0);
  ASSERT_GT((dir_ + "/" + deep).size(), 64u);
  ASSERT_TRUE(Load(pic));
  OnNextDialog([&](WindowHandle dlg) {
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_PRIMARY_PATH), dir_ + "/" + deep);  // shown whole
    PressButton(dlg, 1);
  });
  std::string path = pic;
  // OK fails with 0 and two reports, the length limit and then the general update failure, and no
  // record is written.
  EXPECT_EQ(RunCatalogImage(main_, "", kCatalogCurrentImage, path), 0);
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_NE(reports_[0].find("at most 64 characters"), std::string::npos) << reports_[0];
  EXPECT_EQ(reports_[1], "Cannot update catalog");
  EXPECT_EQ(ActiveCount(), 0);
  EXPECT_EQ(CheckProblems(), "");
}

TEST_F(CatalogImageTest, ShowsTheFileSizeDateAndTimeOfTheFileItself) {
  const std::string pic = Picture("fixed/pics/stamp.bmp", 8, 8, 0);
  // Sets 13:45:58 local time on 7 March 2024: tm_mon counts from 0, so 2 is March, and tm_isdst -1
  // lets mktime decide daylight saving.
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 7;
  tm.tm_hour = 13;
  tm.tm_min = 45;
  tm.tm_sec = 58;
  tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, pic.c_str(), times, 0), 0);
  // The record holds a different date and size, so the dialog's values have to come from the file
  // itself.
  ASSERT_TRUE(Put({.name = "stamp.bmp", .date = "01-01-1990", .size = "1", .primaryPath = fixed_ + "/pics"}));
  ASSERT_TRUE(Load(pic));
  OnNextDialog([&](WindowHandle dlg) {
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_SIZE), std::to_string(std::filesystem::file_size(pic)));
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_DATE), "03-07-2024");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_TIME), "13:45:58");
    PressButton(dlg, 1);
  });
  std::string path = pic;
  EXPECT_EQ(RunCatalogImage(main_, "", kCatalogCurrentImage, path), 1);
  StoredFields f;
  ASSERT_TRUE(Get("stamp.bmp", f));
  // The written record takes the file's own time and date.
  EXPECT_EQ(f.time, "13:45:58");
  EXPECT_EQ(f.date, "03-07-2024");
}

TEST_F(CatalogImageTest, AnotherCatalogChosenInTheComboReceivesTheRecord) {
  const std::string pic = Picture("fixed/pics/moved.bmp", 8, 8, 0);
  ASSERT_TRUE(Put({.name = "moved.bmp", .primaryPath = fixed_ + "/pics"}));
  ASSERT_TRUE(Load(pic));
  // With the slide view reported active, each reopen is counted.
  slidesActive_ = true;
  OnNextDialog([](WindowHandle dlg) {
    EXPECT_EQ(GetDialogItemText(dlg, 1), "&Update");
    // Item 1 of control 3018 selects the second catalog, which has no record for the file, so the
    // button turns to Catalog and Uncatalog is disabled.
    SelectListItem(dlg, 3018, 1);
    EXPECT_EQ(GetDialogItemText(dlg, 1), "Catalog");
    EXPECT_FALSE(IsControlEnabled(dlg, IDC_CATIMG_UNCATALOG));
    PressButton(dlg, 1);
  });
  std::string path = pic;
  EXPECT_EQ(RunCatalogImage(main_, "", kCatalogCurrentImage, path), 1);
  // The chosen catalog stays current after the dialog ends.
  EXPECT_EQ(CurrentCatalogNumber, 2);
  EXPECT_EQ(slidesReopened_, 2);  // on the catalog change and after the write
  StoredFields f;
  EXPECT_TRUE(Get("moved.bmp", f));
  EXPECT_EQ(CheckProblems(), "");
  SelectCatalogNumber(1);
  EXPECT_TRUE(Get("moved.bmp", f));  // the first catalog keeps its record
}

TEST_F(CatalogImageTest, MoveFileSendsTheMoveCommandForTheFileOnScreen) {
  const std::string pic = Picture("fixed/pics/move.bmp", 8, 8, 0);
  ASSERT_TRUE(Load(pic));
  // In cataloguing mode this button sends the move command, for the file on screen, through the
  // recorder installed by the fixture.
  OnNextDialog([](WindowHandle dlg) { PressButton(dlg, IDC_CATIMG_MOVE_VIEW); });
  std::string path = pic;
  EXPECT_EQ(RunCatalogImage(main_, "", kCatalogCurrentImage, path), 1);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].command, CMD_MOVE_COPY);
  EXPECT_EQ(sent_[0].path, pic);
  EXPECT_EQ(ActiveCount(), 0);  // nothing catalogued by Move File itself
}

// Browse view: Next and Previous walk the selected records; the ends give 2.
TEST_F(CatalogImageTest, BrowseViewStepsThroughTheSelection) {
  // Four records; only B lacks the keyword PICK, so the search selects A, C and D.
  for (const char* n : {"A.BMP", "B.BMP", "C.BMP", "D.BMP"})
    ASSERT_TRUE(Put({.name = n, .keywords = std::string(n) == "B.BMP" ? "OTHER" : "PICK", .primaryPath = fixed_,
                     .title = std::string("Title ") + n}));
  ASSERT_EQ(SearchCatalog("PICK", "", "", 2), 3);
  std::vector<std::string> shown;
  OnNextDialog([&](WindowHandle dlg) {
    EXPECT_EQ(GetDialogItemText(dlg, 1), "&Next");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_UNCATALOG), "&Previous");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_MOVE_VIEW), "&View");
    // In browse mode the buttons become Next, Previous and View, and the catalog combo is
    // disabled.
    EXPECT_FALSE(IsControlEnabled(dlg, 3018));
    // Three Next presses; the third, pressed on D, the last match, ends the dialog.
    for (int i = 0; i < 3; ++i) {
      shown.push_back(GetDialogItemText(dlg, IDC_CATIMG_NAME));
      PressButton(dlg, 1);
    }
  });
  std::string path = fixed_ + "/A.BMP";
  // Stepping past the end returns 2 and leaves the last name shown, without its directory, in
  // path.
  EXPECT_EQ(RunCatalogImage(main_, "View Catalog Entry", kCatalogBrowse, path), 2);
  EXPECT_EQ(shown, (std::vector<std::string>{"A.BMP", "C.BMP", "D.BMP"}));
  EXPECT_EQ(path, "D.BMP");

  OnNextDialog([](WindowHandle dlg) {
    PressButton(dlg, IDC_CATIMG_UNCATALOG);  // D -> C
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_NAME), "C.BMP");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_TITLE), "Title C.BMP");
    PressButton(dlg, IDC_CATIMG_MOVE_VIEW);  // View
  });
  // View returns 0 with the entry shown, C.BMP, in path.
  EXPECT_EQ(RunCatalogImage(main_, "View Catalog Entry", kCatalogBrowse, path), 0);
  EXPECT_EQ(path, "C.BMP");

  path = "A.BMP";
  OnNextDialog([](WindowHandle dlg) { PressButton(dlg, IDC_CATIMG_UNCATALOG); });
  // Previous on the first match ends with 2.
  EXPECT_EQ(RunCatalogImage(main_, "View Catalog Entry", kCatalogBrowse, path), 2);

  path = "NONE.BMP";  // not catalogued: ends at once
  EXPECT_EQ(RunCatalogImage(main_, "View Catalog Entry", kCatalogBrowse, path), 0);
  EXPECT_EQ(DialogsEndedByDriver(), 0);
  StoredFields f;
  ASSERT_TRUE(Get("C.BMP", f));
  EXPECT_EQ(f.title, "Title C.BMP");  // Next rewrote the records as they were
  EXPECT_EQ(f.primaryPath, fixed_);
  EXPECT_EQ(CheckProblems(), "");
}

TEST_F(CatalogImageTest, BrowseViewConvertsALegacyFormatField) {
  // The format field is left empty, so only the bytes written below carry GIF.
  ASSERT_TRUE(Put({.name = "OLD.GIF", .format = "", .primaryPath = "A:\\PICS", .primaryVolume = "DISK1"}));
  // An older record: the format name kept at offset 20.
  FileHandle data = FileOpenReadWrite(CatalogPath);
  ASSERT_NE(data, kNoFile);
  FileSeek(data, 20, 0);
  FileWrite(data, "GIF", 3);
  FileClose(data);
  // Closing the files makes the dialog open them again and read the patched bytes.
  CloseCatalogFiles(0, 1);
  OnNextDialog([](WindowHandle dlg) {
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_FORMAT), "GIF");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_PRIMARY_PATH), "A:\\PICS");  // shown as recorded
    PressButton(dlg, 1);
  });
  std::string path = "OLD.GIF";
  // OK here is Next; with one record it steps past the end and returns 2 after rewriting the
  // record.
  EXPECT_EQ(RunCatalogImage(main_, "View Catalog Entry", kCatalogBrowse, path), 2);
  StoredFields f;
  ASSERT_TRUE(Get("OLD.GIF", f));
  EXPECT_EQ(f.format, "GIF");
  EXPECT_EQ(f.primaryPath, "A:\\PICS");
  // Read after Get, since the rewrite may have put the record elsewhere in the data file.
  const std::uint32_t at = CurrentEntry.offset;  // where the record is now
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(CatalogPath, bytes));
  ASSERT_GT(bytes.size(), at + 20u);
  // The byte where the older layout kept the format is now zero, while the format field holds GIF.
  EXPECT_EQ(bytes[at + 20], 0);
}

}  // namespace
