/*
 * Shows and edits one catalog record in the Catalog Image dialog. Its mode bits choose the
 * behaviour: kCatalogCurrentImage catalogues the loaded image (size, format, location and
 * thumbnail taken from it), kCatalogBrowse steps Next/Previous through the index entries not
 * excluded, and kCatalogAutomatic posts OK after the first thumbnail paint. RunCatalogImage passes
 * a stack-held CatalogImageState as lparam, which DLGFNCATALOG keeps in gState; the outer state is
 * restored afterwards, so nested runs do not mix. ReadCatalogRecord sets CurrentEntry, on which
 * saving and uncataloguing depend. ReleaseAll drops the thumbnail and record and closes the files
 * on every way out.
 */
#include "catalog/ui/catalog_image_dialog.h"

#include <filesystem>

#include "catalog/catalog_files.h"
#include "catalog/catalog_lock.h"
#include "catalog/catalog_record.h"
#include "catalog/catalog_registry.h"
#include "catalog/file_stamp.h"
#include "catalog/thumbnail_size.h"
#include "catalog/ui/catalog_combo.h"
#include "catalog/ui/catalog_commands.h"
#include "catalog/volumes.h"
#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/draw_primitives.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/dialogs.h"
#include "shell/command_ids.h"
#include "shell/help_topics.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/path_names.h"
#include "shell/save_query.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/window_state.h"

namespace {
const ControlTemplate kControls[] = {
    // The boxes the user fills come first: the title box has the focus when the dialog opens.
    {CTL_STATIC, -1, "&Title:", 8, 94, 40, 9},
    {CTL_EDIT, IDC_CATIMG_TITLE, "", 50, 92, 274, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_STATIC, -1, "&Keywords:", 8, 110, 40, 9},
    {CTL_EDIT, IDC_CATIMG_KEYWORDS, "", 50, 108, 274, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_STATIC, -1, "&Description:", 8, 124, 60, 9},
    {CTL_EDIT, IDC_CATIMG_DESCRIPTION, "", 8, 134, 316, 56,
     CTLS_BORDER | CTLS_TABSTOP | CTLS_MULTILINE | CTLS_VSCROLL},
    {CTL_STATIC, -1, "File:", 8, 6, 22, 9},
    {CTL_STATIC, IDC_CATIMG_NAME, "filename", 32, 6, 70, 9, CTLS_NOPREFIX},
    {CTL_STATIC, IDC_CATIMG_CATALOG_LABEL, "C&atalog:", 170, 6, 34, 9},
    {CTL_COMBO_LIST, 3018, "", 206, 4, 118, 80, CTLS_TABSTOP | CTLS_VSCROLL},
    {CTL_OWNERDRAW, IDC_CATIMG_THUMBNAIL, "", 8, 20, 80, 60, CTLS_TABSTOP},
    {CTL_STATIC, -1, "Size:", 96, 20, 22, 9},
    {CTL_STATIC, IDC_CATIMG_SIZE, "", 120, 20, 40, 9, CTLS_NOPREFIX},
    {CTL_STATIC, -1, "Date:", 164, 20, 22, 9},
    {CTL_STATIC, IDC_CATIMG_DATE, "", 188, 20, 48, 9, CTLS_NOPREFIX},
    {CTL_STATIC, -1, "Time:", 240, 20, 22, 9},
    {CTL_STATIC, IDC_CATIMG_TIME, "", 264, 20, 40, 9, CTLS_NOPREFIX},
    {CTL_STATIC, -1, "Width:", 96, 31, 26, 9},
    {CTL_STATIC, IDC_CATIMG_WIDTH, "", 124, 31, 30, 9},
    {CTL_STATIC, -1, "Height:", 158, 31, 28, 9},
    {CTL_STATIC, IDC_CATIMG_HEIGHT, "", 188, 31, 30, 9},
    {CTL_STATIC, -1, "Colours:", 96, 42, 32, 9},
    {CTL_STATIC, IDC_CATIMG_COLORS, "", 130, 42, 26, 9},
    {CTL_STATIC, -1, "Format:", 158, 42, 28, 9},
    {CTL_STATIC, IDC_CATIMG_FORMAT, "", 188, 42, 40, 9, CTLS_NOPREFIX},
    {CTL_STATIC, -1, "Pathname:", 96, 52, 44, 9},
    {CTL_STATIC, IDC_CATIMG_PRIMARY_PATH, "", 142, 52, 182, 9, CTLS_NOPREFIX},
    {CTL_STATIC, -1, "Prim. Vol:", 96, 62, 44, 9},
    {CTL_STATIC, IDC_CATIMG_PRIMARY_VOLUME, "", 142, 62, 60, 9, CTLS_NOPREFIX},
    {CTL_STATIC, -1, "Path:", 96, 72, 44, 9},
    {CTL_STATIC, IDC_CATIMG_BACKUP_PATH, "", 142, 72, 182, 9, CTLS_NOPREFIX},
    {CTL_STATIC, -1, "Backup Vol:", 96, 82, 44, 9},
    {CTL_STATIC, IDC_CATIMG_BACKUP_VOLUME, "", 142, 82, 60, 9, CTLS_NOPREFIX},
    {CTL_STATIC_RIGHT, IDC_CATIMG_COUNT, "", 8, 196, 30, 9},
    {CTL_STATIC, -1, "Items in Catalog", 42, 196, 70, 9},
    {CTL_DEFPUSH, 1, "&Catalog", 118, 194, 48, 14, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_PUSH, IDC_CATIMG_UNCATALOG, "&Uncatalog", 170, 194, 48, 14, CTLS_TABSTOP},
    {CTL_PUSH, IDC_CATIMG_MOVE_VIEW, "&Move File", 222, 194, 48, 14, CTLS_TABSTOP},
    {CTL_PUSH, 2, "Cancel", 276, 194, 48, 14, CTLS_TABSTOP},
};
// Registered under "CatalogImage", the name RunCatalogImage passes to RunDialogByName.
const DialogTemplate kCatalogImage = {"CatalogImage", 0, "Catalog Image", 20, 20, 332, 214,
                                      DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kControls};
}  // namespace

KV_REGISTER_DIALOG(kCatalogImage);

namespace {

constexpr std::uint32_t kVerifyUncatalogHelp = 5017;
constexpr std::uint32_t kDuplicateFileHelp = 5005;
// Characters allowed in the title box; an image's own title text is cut to the same length.
constexpr std::size_t kTitleBoxLimit = 59;

// What one run of the dialog works on.
struct CatalogImageState {
  // kCatalogBrowse, kCatalogCurrentImage and kCatalogAutomatic bits, as passed to RunCatalogImage.
  std::uint32_t mode = 0;
  const char* caption = nullptr;
  // The caller's string: its file-name part is the record shown, and in browse mode it receives
  // the name of the record shown when the dialog is left.
  std::string* path = nullptr;
  std::string name;                // the name shown in 3003
  MemHandle record = 0;            // RecordBlock of name
  MemHandle thumbDib = 0;          // ThumbnailDib: what OK stores
  BitmapHandle thumbBitmap = 0;    // ThumbnailBitmap: what the button shows
  PaletteHandle thumbPalette = 0;  // the stored thumbnail's own palette
  // Set once a paint has run; autoOkPosted makes automatic mode post OK once for each record
  // shown.
  bool drawn = false;
  bool autoOkPosted = false;
  BitmapInfoHeader image;          // the loaded image's header (mode 2)
};

bool Browsing(const CatalogImageState& s) { return (s.mode & kCatalogBrowse) != 0; }
bool CataloguingImage(const CatalogImageState& s) { return (s.mode & kCatalogCurrentImage) != 0; }

// The running dialog's state (one Catalog Image dialog runs at a time).
CatalogImageState* gState = nullptr;

// The block's bytes up to its first zero, or all of them when there is none.
std::string BlockText(MemHandle block) {
  auto bytes = MemLock(block);
  std::string text;
  for (std::uint8_t b : bytes) {
    if (!b) break;
    text += static_cast<char>(b);
  }
  return text;
}

// The handles are zeroed so that a second release, such as Finish followed by RunCatalogImage's
// own ReleaseAll, does not delete them again.
void DiscardThumbnail(CatalogImageState& s) {
  if (s.thumbBitmap) DeleteDeviceBitmap(s.thumbBitmap);
  if (s.thumbPalette) DeleteLogPalette(s.thumbPalette);
  MemFree(s.thumbDib);
  s.thumbBitmap = 0;
  s.thumbPalette = 0;
  s.thumbDib = 0;
}

// Every way out: thumbnail discarded, record freed, files closed (the index stays loaded).
void ReleaseAll(CatalogImageState& s) {
  DiscardThumbnail(s);
  CloseCatalogFiles(s.record, 0);
  s.record = 0;
}

void Finish(WindowHandle dlg, CatalogImageState& s, int result) {
  ReleaseAll(s);
  EndDialog(dlg, result);
}

// Closes and reopens an open slide view so it reflects the catalog change; fromFirst is handed to
// openSlides.
void RefreshSlides(bool fromFirst) {
  if (Hooks.slideViewActive && Hooks.slideViewActive()) {
    if (Hooks.closeSlides) Hooks.closeSlides();
    if (Hooks.openSlides) Hooks.openSlides(MainWindow, fromFirst);
  }
}

// Makes the path absolute and normalised before cutting at the last slash: "img/a.gif" with
// working directory "/pics" gives "/pics/img", and "/a.gif" gives "/".
std::string DirectoryOf(const std::string& path) {
  std::string full = std::filesystem::absolute(path).lexically_normal().string();
  std::size_t slash = full.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : full.substr(0, slash);
}

// The OK button reads Update for a catalogued name and Catalog otherwise, and Uncatalog is enabled
// only for a catalogued name. CatalogChanged passes no mnemonic.
void SetOkCaption(WindowHandle dlg, bool catalogued, bool mnemonic) {
  if (mnemonic) SetDialogItemText(dlg, 1, catalogued ? "&Update" : "&Catalog");
  else SetDialogItemText(dlg, 1, catalogued ? "Update" : "Catalog");
  EnableAppWindow(GetDialogItem(dlg, IDC_CATIMG_UNCATALOG), catalogued);
}

// Turns the record's stored thumbnail into the one shown; a thumbnail that cannot be shown
// is dropped (mode 2 then makes a new one, browse mode shows white).
void TakeStoredThumbnail(CatalogImageState& s) {
  MemHandle dib = ReadThumbnail(s.record, CatalogDataFile());
  if (!dib) return;
  BitmapInfoHeader h;
  PaletteHandle palette = 0;
  BitmapHandle bitmap = 0;
  if (DibInfo(dib, &h) && h.biWidth > 0 && h.biHeight > 0 && DibBitsOffset(MemLock(dib)) != 0) {
    palette = CreateDibPalette(dib);
    if (palette) bitmap = BitmapFromDib(dib, palette);
  }
  if (!bitmap) {
    if (palette) DeleteLogPalette(palette);
    MemFree(dib);
    return;
  }
  s.thumbDib = dib;
  s.thumbPalette = palette;
  s.thumbBitmap = bitmap;
}

// Shows the record of s.name. False when the dialog has ended.
bool ShowRecord(WindowHandle dlg, CatalogImageState& s) {
  // Both flags are reset for each record, so automatic mode posts OK again after a Step.
  s.drawn = false;
  s.autoOkPosted = false;
  SetDialogItemText(dlg, IDC_CATIMG_NAME, s.name);
  std::string key = s.name;
  // Reading sets CurrentEntry, which decides below whether the name is catalogued. A failed read
  // ends the dialog with 2 when browsing and 0 otherwise.
  s.record = ReadCatalogRecord(key);
  if (!s.record) {
    Finish(dlg, s, Browsing(s) ? 2 : 0);
    return false;
  }
  // usedLength is nonzero only when the index holds data for the name.
  const bool catalogued = CurrentEntry.usedLength != 0;
  // Browsing needs an existing record; an uncatalogued name ends the dialog with 0.
  if (!catalogued && Browsing(s)) {
    Finish(dlg, s, 0);
    return false;
  }
  std::uint8_t* rec = MemLock(s.record).data();
  // Converted in place before any field is read, so every offset below applies to the current
  // layout.
  ConvertLegacyFormat(rec);
  if (catalogued) {
    // The name as the record spells it (the index holds it upper-cased).
    s.name = GetRecordText(rec, kRecName);
    SetDialogItemText(dlg, IDC_CATIMG_NAME, s.name);
  }

  // A stored length larger than kMaxDescription shows only the first kMaxDescription bytes.
  const std::uint16_t descLength = GetU16LE(rec + kRecDescLength);
  std::string description(reinterpret_cast<const char*>(rec + kRecDescription),
                          std::min<std::size_t>(descLength, kMaxDescription));
  SetDialogItemText(dlg, IDC_CATIMG_DESCRIPTION, description.c_str());
  SetDialogItemText(dlg, IDC_CATIMG_TITLE, GetRecordText(rec, kRecTitle));
  SetDialogItemText(dlg, IDC_CATIMG_SIZE, GetRecordText(rec, kRecFileSize));
  SetDialogItemText(dlg, IDC_CATIMG_DATE, GetRecordText(rec, kRecFileDate));
  SetDialogItemText(dlg, IDC_CATIMG_TIME, GetRecordText(rec, kRecFileTime));
  SetDialogItemText(dlg, IDC_CATIMG_KEYWORDS, GetRecordText(rec, kRecKeywords));
  SetDialogItemText(dlg, IDC_CATIMG_BACKUP_PATH, GetRecordText(rec, kRecBackupPath));
  SetDialogItemText(dlg, IDC_CATIMG_BACKUP_VOLUME, GetRecordText(rec, kRecBackupVolume));
  SetDialogItemText(dlg, IDC_CATIMG_PRIMARY_PATH, GetRecordText(rec, kRecPrimaryPath));
  SetDialogItemText(dlg, IDC_CATIMG_PRIMARY_VOLUME, GetRecordText(rec, kRecPrimaryVolume));
  SetDialogItemInt(dlg, IDC_CATIMG_WIDTH, GetU16LE(rec + kRecWidth), false);
  SetDialogItemInt(dlg, IDC_CATIMG_HEIGHT, GetU16LE(rec + kRecHeight), false);
  SetDialogItemText(dlg, IDC_CATIMG_COLORS, ColorCountText(GetU16LE(rec + kRecBitsPerPixel)));
  SetDialogItemText(dlg, IDC_CATIMG_FORMAT, GetRecordText(rec, kRecFormat));

  // The file's own size, date and time when the file is at hand without asking for a volume.
  const std::string& path = *s.path;
  // The file counts as at hand when its path is absolute, it is not being browsed and it is not on
  // a removable drive, or when it is the file on screen. Its stamp then replaces the recorded
  // size, date and time.
  const bool atHand = (!path.empty() && path[0] == '/' && !Browsing(s) && DriveTypeOf(path) != DRIVE_REMOVABLE) ||
                      (!CurrentFileName.empty() && path == CurrentFileName);
  FileStamp stamp;
  if (atHand && ReadFileStamp(path, stamp)) {
    SetDialogItemText(dlg, IDC_CATIMG_SIZE, stamp.size);
    SetDialogItemText(dlg, IDC_CATIMG_DATE, stamp.date);
    SetDialogItemText(dlg, IDC_CATIMG_TIME, stamp.time);
  }

  if (CataloguingImage(s)) {
    // Texts the image file carried fill what the record leaves empty (cut to the boxes).
    if (descLength == 0 && ImageDescriptionText)
      SetDialogItemText(dlg, IDC_CATIMG_DESCRIPTION, BlockText(ImageDescriptionText).substr(0, kMaxDescription));
    if (GetRecordText(rec, kRecTitle).empty() && ImageTitleText)
      SetDialogItemText(dlg, IDC_CATIMG_TITLE, BlockText(ImageTitleText).substr(0, kTitleBoxLimit));
  }

  if (catalogued) {
    // Where the file was recorded; emptied in mode 2 when it is no longer there (the location
    // found now is filled in below). Browse mode shows what is recorded, so that stepping on
    // with Next never drops a location only because its volume is away.
    if (CataloguingImage(s) && !FileExistsIn(GetRecordText(rec, kRecPrimaryPath), s.name)) {
      SetDialogItemText(dlg, IDC_CATIMG_PRIMARY_PATH, "");
      SetDialogItemText(dlg, IDC_CATIMG_PRIMARY_VOLUME, "");
    }
    // Only a catalogued record has a stored thumbnail; a new one is made at paint time.
    TakeStoredThumbnail(s);
  }
  // The captions are set here only with kCatalogCurrentImage; browse mode keeps Next and Previous.
  if (CataloguingImage(s)) SetOkCaption(dlg, catalogued, true);

  // The loaded image's width, height, colours and format replace whatever the record held.
  if (CataloguingImage(s)) {
    SetDialogItemInt(dlg, IDC_CATIMG_WIDTH, s.image.biWidth, false);
    SetDialogItemInt(dlg, IDC_CATIMG_HEIGHT, s.image.biHeight, false);
    SetDialogItemText(dlg, IDC_CATIMG_COLORS, ColorCountText(s.image.biBitCount));
    SetDialogItemText(dlg, IDC_CATIMG_FORMAT, FormatName);

    const std::string dir = DirectoryOf(path);
    // A file on removable media is filled in as the backup location, leaving the primary fields as
    // they are. Any other file becomes the primary location.
    if (DriveTypeOf(dir) == DRIVE_REMOVABLE) {
      SetDialogItemText(dlg, IDC_CATIMG_BACKUP_PATH, StoredDirectory(dir));
      SetDialogItemText(dlg, IDC_CATIMG_BACKUP_VOLUME, DriveVolumeLabel(dir));
    } else {
      const std::string recorded = GetRecordText(rec, kRecPrimaryPath);
      if (catalogued && !recorded.empty() && recorded != dir &&
          ErrMsgHelp(dlg, kDuplicateFileHelp, MB_SHOW_CANCEL, HelpFilePath.c_str(), "Duplicate File",
                     "File %s already exists at:\n%s", s.name.c_str(), recorded.c_str()) == IDCANCEL_RESULT) {
        Finish(dlg, s, 1);
        return false;
      }
      SetDialogItemText(dlg, IDC_CATIMG_PRIMARY_PATH, dir);
      SetDialogItemText(dlg, IDC_CATIMG_PRIMARY_VOLUME, DriveVolumeLabel(dir));
    }
  }
  return true;
}

// A thumbnail of the loaded image for a frame: kept as ThumbnailDib and ThumbnailBitmap.
void MakeThumbnail(CatalogImageState& s, Point frame) {
  BitmapInfo source;
  const bool fromBitmap = DeviceBitmap && GetDeviceBitmapInfo(DeviceBitmap, &source);
  const int w = fromBitmap ? source.width : s.image.biWidth;
  const int h = fromBitmap ? source.height : s.image.biHeight;
  if ((!fromBitmap && !CurrentDib) || w <= 0 || h <= 0 || frame.x <= 0 || frame.y <= 0) return;
  // The thumbnail's size for this image inside the frame; the bitmap below is made to exactly that
  // size.
  const Point size = StoredThumbnailSize(w, h, frame.x, frame.y);
  BitmapHandle bitmap = CreateDeviceBitmap(size.x, size.y);
  if (!bitmap) return;
  DcHandle dc = CreateBitmapDc(bitmap);
  SetStretchMode(dc, COLORONCOLOR);
  SelectPaletteDc(dc, CurrentPalette ? CurrentPalette : DefaultPalette(), false);
  RealizePaletteDc(dc);
  if (fromBitmap) {
    DcHandle src = CreateBitmapDc(DeviceBitmap);
    StretchBltDc(dc, 0, 0, size.x, size.y, src, 0, 0, w, h, SRCCOPY);
    DeleteDc(src);
  } else {
    StretchDibBlt(dc, 0, 0, size.x, size.y, CurrentDib, 0, 0, w, h, SRCCOPY);
  }
  DeleteDc(dc);
  // The stored form is a DIB built from the scaled bitmap; if it cannot be made, the bitmap is
  // deleted as well.
  s.thumbDib = DibFromBitmap(bitmap, BI_RGB, 0, CurrentPalette);
  if (!s.thumbDib) {
    DeleteDeviceBitmap(bitmap);
    return;
  }
  s.thumbBitmap = bitmap;
}

// A white thumbnail of the frame's size (browse mode, a record without one).
void MakeWhiteThumbnail(CatalogImageState& s, Point frame) {
  if (frame.x <= 0 || frame.y <= 0) return;
  BitmapHandle bitmap = CreateDeviceBitmap(frame.x, frame.y);  // made white
  if (!bitmap) return;
  s.thumbDib = DibFromBitmap(bitmap, BI_RGB, 0, CurrentPalette);
  if (!s.thumbDib) {
    DeleteDeviceBitmap(bitmap);
    return;
  }
  s.thumbBitmap = bitmap;
}

// The frame for the thumbnail button's client area, used when OK is pressed before any paint has
// made a thumbnail.
Point ButtonFrame(WindowHandle dlg) {
  Rect r = GetClientRect(GetDialogItem(dlg, IDC_CATIMG_THUMBNAIL));
  return ThumbnailFrame(r.right - r.left, r.bottom - r.top);
}

// Browse mode with no stored thumbnail makes a white one and returns without drawing on this paint
// or posting OK. Otherwise the thumbnail is centred: for a button 120 wide and a bitmap 81 wide, x
// is left + (120 - 81 + 1) / 2 = left + 20.
void DrawThumbnail(WindowHandle dlg, CatalogImageState& s, const DrawItemInfo& info) {
  const int rw = info.rect.right - info.rect.left;
  const int rh = info.rect.bottom - info.rect.top;
  const Point frame = ThumbnailFrame(rw, rh);
  if (!s.thumbBitmap) {
    if (Browsing(s)) {
      MakeWhiteThumbnail(s, frame);
      s.drawn = true;
      return;
    }
    // With kCatalogCurrentImage a missing thumbnail is made from the image on screen; in other
    // modes nothing is drawn.
    if (CataloguingImage(s)) MakeThumbnail(s, frame);
  }
  if (s.thumbBitmap) {
    BitmapInfo bi;
    GetDeviceBitmapInfo(s.thumbBitmap, &bi);
    DcHandle src = CreateBitmapDc(s.thumbBitmap);
    if (s.thumbPalette) {
      SelectPaletteDc(info.dc, s.thumbPalette, false);
      RealizePaletteDc(info.dc);
    }
    BitBltDc(info.dc, info.rect.left + (rw - bi.width + 1) / 2, info.rect.top + (rh - bi.height + 1) / 2, bi.width,
             bi.height, src, 0, 0, SRCCOPY);
    DeleteDc(src);
  }
  s.drawn = true;
  // Automatic mode saves by posting OK once the thumbnail is on the button, at most once for each
  // record shown.
  if ((s.mode & kCatalogAutomatic) && !s.autoOkPosted) {
    s.autoOkPosted = true;
    PostWindowMessage(dlg, MSG_COMMAND, ID_OK, 0);
  }
}

// Browse mode: the next (+1) or previous (-1) selected record, or the same again (0).
void Step(WindowHandle dlg, CatalogImageState& s, int direction) {
  *s.path = s.name;
  // The current name must still be in the index; if not, the dialog ends with 2.
  int i = FindIndexEntry(s.name);
  if (i < 0) {
    Finish(dlg, s, 2);
    return;
  }
  // The walk stops at either end of the index: with 5 entries, position 4 going forward ends the
  // dialog with 2.
  const int count = IndexWord(kIndexEntryCount);
  if (direction != 0) {
    for (;;) {
      if ((i >= count - 1 && direction > 0) || (i <= 0 && direction < 0)) {
        Finish(dlg, s, 2);
        return;
      }
      i += direction;
      IndexEntry e = GetIndexEntry(i);
      // With no search active, an excluded flag left over from an earlier search is cleared and
      // written back, so the entry is shown.
      if (!IndexWord(kIndexSearchActive) && e.excluded) {
        e.excluded = 0;
        SetIndexEntry(i, e);
      }
      // Excluded entries and empty or blank keys are passed over; the walk keeps going in the same
      // direction.
      if (e.excluded || e.key[0] == '\0' || IsBlankKey(e.key)) continue;
      s.name = e.key;
      break;
    }
  }
  // With direction 0 the same name is read again, re-showing the record after a failed save.
  InvalidateWindowRect(GetDialogItem(dlg, IDC_CATIMG_THUMBNAIL), nullptr, true);
  // The files are reopened because SaveAndRelease closed them before the step.
  if (!OpenCatalogFiles()) {
    ReportError("Cannot open Catalog");
    Finish(dlg, s, 2);
    return;
  }
  ShowRecord(dlg, s);
}

// 1 saved, 0 failed (told), -1 another program kept the catalog and the user gave up
// waiting: the dialog stays as it is, every field as typed, for OK to be pressed again.
int SaveAndRelease(WindowHandle dlg, CatalogImageState& s) {
  if (CataloguingImage(s) && !s.thumbDib) MakeThumbnail(s, ButtonFrame(dlg));
  ClearCatalogLockGaveUp();
  const int saved = SaveCatalogImageFields(dlg, s.thumbDib, s.record);
  if (!saved && CatalogLockGaveUp()) return -1;
  if (!saved) ReportError("Cannot update catalog");
  else RefreshSlides(false);
  ReleaseAll(s);
  return saved != 0 ? 1 : 0;
}

// Runs before anything is shown: the combo is filled and the files opened, and a failure ends the
// dialog with 0. The edit boxes are limited to what the record holds, the keyword box to one less
// than the field's width. Browse mode relabels OK, Uncatalog and Move as Next, Previous and View
// and disables the catalog choice. A name longer than kMaxNameLength ends the dialog with 0 before
// any record is read.
void InitDialog(WindowHandle dlg, CatalogImageState& s) {
  FillCatalogCombo(dlg);
  if (!OpenCatalogFiles()) {
    ReportError("Cannot open Catalog");
    Finish(dlg, s, 0);
    return;
  }
  if (s.caption && *s.caption) SetWindowTitle(dlg, s.caption);
  SendDialogItemMessage(dlg, IDC_CATIMG_DESCRIPTION, EDIT_LIMITTEXT, kMaxDescription, 0);
  SendDialogItemMessage(dlg, IDC_CATIMG_KEYWORDS, EDIT_LIMITTEXT, kRecKeywords.width - 1, 0);
  SendDialogItemMessage(dlg, IDC_CATIMG_TITLE, EDIT_LIMITTEXT, kTitleBoxLimit, 0);
  if (Browsing(s)) {
    SetDialogItemText(dlg, IDC_CATIMG_MOVE_VIEW, "&View");
    SetDialogItemText(dlg, 1, "&Next");
    SetDialogItemText(dlg, IDC_CATIMG_UNCATALOG, "&Previous");
    EnableAppWindow(GetDialogItem(dlg, kCatalogComboId), false);
    EnableAppWindow(GetDialogItem(dlg, IDC_CATIMG_CATALOG_LABEL), false);
  }
  // The loaded image's header is copied only when cataloguing it; ShowRecord and MakeThumbnail
  // read its size and colours from here.
  if (CataloguingImage(s)) DibInfo(CurrentHeader, &s.image);
  s.name = FileNamePart(*s.path);
  SetDialogItemInt(dlg, IDC_CATIMG_COUNT, IndexWord(kIndexActiveCount), false);
  if (s.name.size() > kMaxNameLength) {
    ReportError("File name too long for the catalog: at most %zu characters (%s)", kMaxNameLength, s.name.c_str());
    Finish(dlg, s, 0);
    return;
  }
  ShowRecord(dlg, s);
}

// Switches catalogs, reopens the files and refreshes the slides from the first. It then rereads
// the same name in the new catalog only to set the OK caption and the Uncatalog button. The boxes
// keep what is typed, so OK writes them into the newly chosen catalog. A failed selection is not
// checked; the files of whatever catalog is current are opened.
void CatalogChanged(WindowHandle dlg, CatalogImageState& s) {
  SelectCatalogFromCombo(dlg);
  if (!OpenCatalogFiles()) {
    ReportError("Cannot open Catalog");
    return;
  }
  RefreshSlides(true);
  CloseCatalogFiles(s.record, 0);
  std::string key = s.name;
  s.record = ReadCatalogRecord(key);
  SetOkCaption(dlg, s.record && CurrentEntry.usedLength != 0, false);
  SetDialogItemInt(dlg, IDC_CATIMG_COUNT, IndexWord(kIndexActiveCount), false);
}

void Uncatalog(WindowHandle dlg, CatalogImageState& s) {
  // CurrentEntry may have been taken by another catalog operation since the record was read
  // (a slide view refresh): read it again for this name.
  CloseCatalogFiles(s.record, 0);
  std::string key = s.name;
  s.record = ReadCatalogRecord(key);
  if (!s.record || CurrentEntry.usedLength == 0) return;
  // The name asked about is the index's key from the fresh read; anything but OK leaves the record
  // as it is.
  if (ErrMsgHelp(dlg, kVerifyUncatalogHelp, MB_YES_NO, HelpFilePath.c_str(), "Verify Uncatalog",
                 "Do you want to uncatalog %s?", CurrentEntry.key) != IDOK_RESULT)
    return;
  // After uncataloguing, the dialog ends with 1 and an open slide view is refreshed.
  UncatalogCurrent();
  ReleaseAll(s);
  RefreshSlides(false);
  EndDialog(dlg, 1);
}

// The record is released and the files closed before the Move/Copy command runs, and the dialog
// ends with 1 afterwards.
void MoveFile(WindowHandle dlg, CatalogImageState& s) {
  ReleaseAll(s);
  SendMainWindowCommand(CMD_MOVE_COPY, 0);  // 0: the Move/Copy of CurrentFileName
  EndDialog(dlg, 1);
}

MsgResult DLGFNCATALOG(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam) {
  if (msg == MSG_INITDIALOG) {
    // The state's address arrives as lparam from RunCatalogImage; every later message reaches it
    // through gState.
    gState = reinterpret_cast<CatalogImageState*>(lparam);
    InitDialog(dlg, *gState);
    return 1;
  }
  CatalogImageState* s = gState;
  if (!s) return 0;
  if (msg == MSG_DRAWITEM && static_cast<int>(wparam) == IDC_CATIMG_THUMBNAIL) {
    DrawThumbnail(dlg, *s, *reinterpret_cast<const DrawItemInfo*>(lparam));
    return 1;
  }
  if (msg != MSG_COMMAND) return 0;
  switch (static_cast<int>(wparam)) {
    case ID_OK: {
      // With no record, as after a save failed and released it, OK does nothing.
      if (!s->record) return 1;
      const int saved = SaveAndRelease(dlg, *s);
      if (saved < 0) return 1;
      // Browsing, a successful save steps forward (Step with 1) and a failed one re-shows the same
      // record (Step with 0). Otherwise the dialog ends with 1 or 0.
      if (Browsing(*s)) Step(dlg, *s, saved);
      else EndDialog(dlg, saved);
      return 1;
    }
    case IDC_CATIMG_UNCATALOG: {
      if (!s->record) return 1;
      if (!Browsing(*s)) {
        Uncatalog(dlg, *s);
        return 1;
      }
      const int saved = SaveAndRelease(dlg, *s);
      // Previous saves first: success steps back, failure re-shows the current record, and -1
      // leaves everything as typed.
      if (saved >= 0) Step(dlg, *s, saved ? -1 : 0);
      return 1;
    }
    case ID_CANCEL:
      // Browsing, the caller learns the last record shown and gets 2.
      if (Browsing(*s)) *s->path = s->name;
      Finish(dlg, *s, Browsing(*s) ? 2 : 0);
      return 1;
    case IDC_CATIMG_MOVE_VIEW:
      if (Browsing(*s)) {
        // View first lets the main window keep or drop its unsaved image; a refusal keeps the
        // dialog open. Otherwise the path takes the shown name and the dialog ends with 0.
        if (!QuerySaveChanges(MainWindow)) return 1;
        *s->path = s->name;
        Finish(dlg, *s, 0);
      } else {
        MoveFile(dlg, *s);
      }
      return 1;
    case IDC_CATIMG_THUMBNAIL:
      // A click remakes the thumbnail from the image on screen.
      if (CataloguingImage(*s) && CommandCode(lparam) == NOTIFY_CLICKED) {
        DiscardThumbnail(*s);
        InvalidateWindowRect(GetDialogItem(dlg, IDC_CATIMG_THUMBNAIL), nullptr, true);
      }
      return 1;
    case kCatalogComboId:
      if (CommandCode(lparam) == NOTIFY_COMBO_SELCHANGE) CatalogChanged(dlg, *s);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// ">256" gives 24 bits, "256" gives 8, "16" gives 4, and any other text gives 1.
int BitsFromColorText(const std::string& text) {
  if (text == ">256") return 24;
  if (text == "256") return 8;
  if (text == "16") return 4;
  return 1;
}

// Needs a full-size record block and a name in the name box, and returns 0 otherwise. Each text
// box is stored into its field in turn; the first field that StoreRecordText rejects returns 0
// with the fields before it already changed in the block.
int SaveCatalogImageFields(WindowHandle dialog, MemHandle thumbnail, MemHandle record) {
  if (MemSize(record) < kRecordBlockSize) return 0;
  const std::string name = GetDialogItemText(dialog, IDC_CATIMG_NAME);
  if (name.empty()) return 0;
  std::uint8_t* rec = MemLock(record).data();
  struct TextField {
    int id;
    RecordField field;
  };
  const TextField fields[] = {
      {IDC_CATIMG_NAME, kRecName},
      {IDC_CATIMG_TITLE, kRecTitle},
      {IDC_CATIMG_FORMAT, kRecFormat},
      {IDC_CATIMG_PRIMARY_PATH, kRecPrimaryPath},
      {IDC_CATIMG_PRIMARY_VOLUME, kRecPrimaryVolume},
      {IDC_CATIMG_BACKUP_PATH, kRecBackupPath},
      {IDC_CATIMG_BACKUP_VOLUME, kRecBackupVolume},
      {IDC_CATIMG_KEYWORDS, kRecKeywords},
      {IDC_CATIMG_SIZE, kRecFileSize},
      {IDC_CATIMG_DATE, kRecFileDate},
      {IDC_CATIMG_TIME, kRecFileTime},
  };
  for (const TextField& f : fields)
    if (!StoreRecordText(rec, f.field, GetDialogItemText(dialog, f.id))) return 0;
  bool ok = false;
  // The boxes' numbers are cut to 16 bits: a width of 70000 is stored as 4464.
  PutU16LE(rec + kRecWidth, static_cast<std::uint16_t>(GetDialogItemInt(dialog, IDC_CATIMG_WIDTH, &ok, false)));
  PutU16LE(rec + kRecHeight, static_cast<std::uint16_t>(GetDialogItemInt(dialog, IDC_CATIMG_HEIGHT, &ok, false)));
  PutU16LE(rec + kRecBitsPerPixel,
           static_cast<std::uint16_t>(BitsFromColorText(GetDialogItemText(dialog, IDC_CATIMG_COLORS))));
  std::string description = GetDialogItemText(dialog, IDC_CATIMG_DESCRIPTION);
  // The length is checked after the fields are copied; a description that is too long writes
  // nothing to the catalog but leaves the block changed.
  if (description.size() > kMaxDescription) {
    ReportError("Description too long for the catalog: at most %zu characters", kMaxDescription);
    return 0;
  }
  // The write needs CurrentEntry to describe this name; another catalog operation (a slide
  // view refresh, say) may have taken it since the record was read.
  if (CompareNoCase(CurrentEntry.key, name.c_str()) != 0) {
    std::string key = name;
    MemHandle fresh = ReadCatalogRecord(key);
    if (!fresh) return 0;
    // The fresh record is read only to point CurrentEntry at this name and is freed at once; the
    // record being written is the caller's.
    MemFree(fresh);
  }
  return WriteCatalogRecord(description.c_str(), thumbnail, record);
}

// The state lives on this stack frame for the modal run. gState is saved and restored, so a
// Catalog Image dialog started from within another leaves the outer one's state in place when it
// returns.
int RunCatalogImage(WindowHandle owner, const char* caption, std::uint32_t mode, std::string& path) {
  CatalogImageState s;
  CatalogImageState* outer = gState;
  s.mode = mode;
  s.caption = caption;
  s.path = &path;
  int result = RunDialogByName("CatalogImage", owner, DLGFNCATALOG, reinterpret_cast<LParam>(&s));
  ReleaseAll(s);  // a dialog ended from outside (the test driver) leaves nothing behind
  gState = outer;
  return result;
}
