/*
 * Shows the current catalog as a grid of "Slides" child windows over the main window, each backed
 * by an entry of SlideTable whose index is stored in the window's word. OpenSlides computes the
 * grid, fills the table with cell origins and creates one window per cell; each window's creation
 * message binds it to the record at index SlideCount. FillSlides then loads names and thumbnails
 * from the catalog files, starting at the index's first-shown entry and skipping entries
 * EntryShown rejects. Scrolling moves that first-shown entry and refills, while a resize that
 * changes the capacity closes and reopens the view. gLayingOut and gRebuilding keep the code's own
 * window moves and rebuilds from being read as user drags or resizes.
 */
#include "catalog/ui/slide_view.h"

#include <algorithm>
#include <cstring>

#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "catalog/slide_layout.h"
#include "catalog/volumes.h"
#include "imaging/draw_primitives.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/cursors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menus.h"
#include "platform/ui/window.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/view_window.h"
#include "shell/ui/window_state.h"

// One record per grid cell; a slide's number, kept in its window word, is its index here.
std::vector<SlideRecord> SlideTable;
int SlideCount = 0;
int SlideColumns = 0;
int SlideRows = 0;
int SlideTotal = 0;
PaletteHandle SlidePalette = 0;

namespace {
constexpr int kSlideNumberWord = 0;      // window word holding the slide's number
// Room for the 16-bit slide number written at word 0.
constexpr int kSlideExtraBytes = 2;
constexpr int kSlideViewCommand = 4000;  // "&View" of the slide menu
constexpr int kSlideInfoCommand = 3000;  // "&Information"
constexpr int kPaletteSize = 256;

// Built into gSlideMenuBar once; its first popup is what a click tracks, and its command ids are
// the ones SLIDEWNDPROC handles.
const MenuItemData kSlideMenu[] = {
    {MENU_POPUP, 0, "Slide"},
      {MENU_ITEM, kSlideViewCommand, "&View"},
      {MENU_ITEM, kSlideInfoCommand, "&Information"},
    {MENU_END},
{MENU_END}};

WindowHandle gParent = 0;      // the main window the slides cover
SlideGrid gGrid;               // cell size and grid of the open view
MenuHandle gSlideMenuBar = 0;  // holds the shared popup (created once)
bool gLayingOut = false;       // the view itself moves slides: no drag handling
bool gRebuilding = false;      // open/close in progress: size changes are not a resize

// An entry is a slide only when it is not excluded and its key is not blank; used both to skip
// entries in FillSlides and as the predicate StepFirstSlide steps over.
bool EntryShown(int pos, const void*) {
  IndexEntry e = GetIndexEntry(pos);
  return !e.excluded && !IsBlankKey(e.key);
}

// Counts every index entry, hidden ones included, so scroll positions are index positions rather
// than shown-slide numbers.
int EntryCount() { return IndexWord(kIndexEntryCount); }

// The 256-colour cube every slide realises: red fastest, then green, then blue.
PaletteHandle MakeSlidePalette() {
  ScopedMem work(MemAlloc(4 + 4 * kPaletteSize));
  // On failure SlidePalette stays 0: painting then uses DefaultPalette and SlidePaletteChanged
  // does nothing.
  if (!work.get()) {
    ReportError("CreateBIPalette: LocalAlloc 256 error!");
    return 0;
  }
  std::vector<PaletteEntry> entries(kPaletteSize);
  for (int i = 0; i < kPaletteSize; ++i) {
    // Example: i = 73 gives red 31, green 31 and blue 63; blue takes only four levels because i /
    // 64 runs from 0 to 3.
    entries[std::size_t(i)].red = std::uint8_t((32 * (i % 8) - 1) & 0xFF);
    entries[std::size_t(i)].green = std::uint8_t((32 * ((i / 8) % 8) - 1) & 0xFF);
    entries[std::size_t(i)].blue = std::uint8_t((64 * (i / 64) - 1) & 0xFF);
    entries[std::size_t(i)].flags = 0;
  }
  return CreatePaletteFromEntries(entries);
}

void SetScrollRangeForView() {
  if (!gParent) return;
  // The range stops where the last page still fills the grid: 50 entries and 12 slots give a range
  // of 0 to 38.
  int max = std::max(0, EntryCount() - SlideTotal);
  SetScrollRange(gParent, BAR_VERT, 0, max, true);
  SetScrollPage(gParent, BAR_VERT, std::max(1, SlideTotal));
  SetScrollPos(gParent, BAR_VERT, IndexWord(kIndexFirstSlide), true);
}

int SlideNumber(WindowHandle slide) { return GetWindowWord(slide, kSlideNumberWord); }

// Empties the slide but keeps its window and cell position, so the cell can be filled again.
void ClearSlide(SlideRecord& s) {
  MemFree(s.thumbnail);
  s.thumbnail = 0;
  s.name[0] = 0;
  s.offset = 0;
}

// Puts every slide in the cell of its place in the table.
void LayOutSlides() {
  // MoveAppWindow sends MSG_MOVE; without this flag each move would be handled as a drop and
  // reorder the table again.
  gLayingOut = true;
  for (int i = 0; i < int(SlideTable.size()); ++i) {
    SlideRecord& s = SlideTable[std::size_t(i)];
    Point cell = SlideCellOrigin(gGrid, i);
    // After a reorder the records have changed places, so each window's word must follow its
    // record's new index.
    if (s.window) SetWindowWord(s.window, kSlideNumberWord, std::uint16_t(i));
    Rect r = GetWindowRect(s.window);
    // A window is moved when either its record or its real place differs from the cell, so a
    // dropped window whose record already matches still snaps back.
    if (s.x != cell.x || s.y != cell.y || r.left != cell.x || r.top != cell.y) {
      s.x = cell.x;
      s.y = cell.y;
      MoveAppWindow(s.window, cell.x, cell.y, gGrid.cellWidth, gGrid.cellHeight, true);
    }
    InvalidateWindowRect(s.window, nullptr, true);
  }
  gLayingOut = false;
}

// A slide was dropped with its top-left at (x, y): it takes the cell there, the slides
// between shift one place.
void SlideDropped(WindowHandle slide, int x, int y) {
  int from = SlideNumber(slide);
  // A number outside the table is ignored.
  if (from < 0 || from >= int(SlideTable.size())) return;
  int to = SlideDropCell(gGrid, x, y);
  MoveTableItem(std::span<SlideRecord>(SlideTable), from, to);
  LayOutSlides();
}

// Draws the slide: its thumbnail unscaled and centred, or, when it has none or the stored
// one is damaged, an empty frame with the file name.
void PaintSlide(WindowHandle slide) {
  PaintInfo ps;
  DcHandle dc = BeginPaint(slide, &ps);
  int number = SlideNumber(slide);
  // A window numbered past the table has no record and is hidden instead of drawn.
  if (number >= int(SlideTable.size())) {
    EndPaint(slide, &ps);
    ShowAppWindow(slide, SHOW_HIDE);
    return;
  }
  const SlideRecord& s = SlideTable[std::size_t(number)];
  Rect client = GetClientRect(slide);
  auto bytes = MemLock(s.thumbnail);
  if (s.thumbnail && ThumbnailDrawable(bytes)) {
    BitmapInfoHeader h = ReadInfoHeader(bytes);
    // The previous palette is selected back afterwards, so the DC is not left holding the slide
    // palette.
    PaletteHandle old = SelectPaletteDc(dc, SlidePalette ? SlidePalette : DefaultPalette(), false);
    RealizePaletteDc(dc);
    // The +1 rounds the margin up: a client 100 wide and a thumbnail 61 wide give x = 20; a
    // thumbnail larger than the client gets a negative offset and is cut on both sides.
    int x = (client.width() - h.biWidth + 1) / 2;
    int y = (client.height() - h.biHeight + 1) / 2;
    DibBlt(dc, x, y, h.biWidth, h.biHeight, s.thumbnail, 0, 0, SRCCOPY);
    SelectPaletteDc(dc, old, false);
  } else if (s.name[0]) {
    // The frame is inset by 4 pixels; the max(5, ...) keeps it at least one pixel wide on a tiny
    // client, since a width of 6 gives left 4 and right 5.
    Rect frame{4, 4, std::max(5, client.width() - 4), std::max(5, client.height() - 4)};
    BrushHandle black = GetStockBrush(StockBrush::Black);
    FillRectDc(dc, Rect{frame.left, frame.top, frame.right, frame.top + 1}, black);
    FillRectDc(dc, Rect{frame.left, frame.bottom - 1, frame.right, frame.bottom}, black);
    FillRectDc(dc, Rect{frame.left, frame.top, frame.left + 1, frame.bottom}, black);
    FillRectDc(dc, Rect{frame.right - 1, frame.top, frame.right, frame.bottom}, black);
    SetBkMode(dc, TRANSPARENT_MODE);
    SetTextColor(dc, RgbColor(0, 0, 0));
    Rect text{frame.left + 4, frame.top + 4, frame.right - 4, frame.bottom - 4};
    // DT_NOPREFIX shows an '&' in a file name literally instead of underlining the next character.
    DrawTextDc(dc, s.name, int(std::strlen(s.name)), &text, DT_WORDBREAK | DT_NOPREFIX);
  }
  EndPaint(slide, &ps);
}

// The record of a slide: read into a new record block (the caller frees it) with the files
// left open, or 0 after "Error reading Catalog".
MemHandle ReadSlideRecord(int number) {
  // An unused slide (empty name) returns 0 before the files are opened.
  if (number < 0 || number >= int(SlideTable.size()) || !SlideTable[std::size_t(number)].name[0]) return 0;
  if (!OpenCatalogFiles()) return 0;
  std::string name = SlideTable[std::size_t(number)].name;
  MemHandle record = ReadCatalogRecord(name);
  // A record whose current entry has zero used length is reported and freed; a null record from
  // ReadCatalogRecord is passed on as 0.
  if (record && CurrentEntry.usedLength == 0) {
    ReportError("Error reading Catalog");
    MemFree(record);
    return 0;
  }
  return record;
}

void ViewSlideImage(WindowHandle slide) {
  MemHandle record = ReadSlideRecord(SlideNumber(slide));
  if (!record) {
    // Closes the catalog files whichever step failed.
    CloseCatalogFiles(0, 0);
    return;
  }
  const std::uint8_t* r = MemLock(record).data();
  std::string primary = GetRecordText(r, kRecPrimaryPath);
  // A primary path that is empty or starts with a space counts as blank; the backup path and
  // backup volume label are then used together.
  bool usePrimary = !primary.empty() && primary[0] != ' ';
  std::string directory = usePrimary ? primary : GetRecordText(r, kRecBackupPath);
  std::string label = GetRecordText(r, usePrimary ? kRecPrimaryVolume : kRecBackupVolume);
  std::string name = GetRecordText(r, kRecName);
  // Every field has already been copied into strings before the record goes to CloseCatalogFiles.
  CloseCatalogFiles(record, 0);
  CurrentFileName = name;
  // Below 1 means the user cancelled or the file could not be opened, so no View window is opened.
  if (InsertVolume(slide, label, directory, name) < 1) return;
  // After success name holds the file's full path, which replaces the bare name set before.
  CurrentFileName = name;
  // Owned by the main window, not by the slide: the slides are destroyed and made again
  // (Display Main, Select Catalog from the View window's menu) while the View window is
  // busy with that very command.
  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  WindowHandle main = GetParentWindow(slide);
  OpenViewWindow(main ? main : slide);
  SetAppCursor(previous);
}

void SlideClicked(WindowHandle slide, Point p) {
  InvalidateWindowRect(slide, nullptr, true);
  // Only one View window is allowed: while one exists a click only beeps.
  if (ViewWindow) {
    Beep();
    return;
  }
  int number = SlideNumber(slide);
  // Unused slides get no menu.
  if (number >= int(SlideTable.size()) || !SlideTable[std::size_t(number)].name[0]) return;
  if (!gSlideMenuBar) gSlideMenuBar = CreateMenuFromData(kSlideMenu);
  MenuHandle popup = GetSubMenu(gSlideMenuBar, 0);
  // The click point is in client coordinates; the menu's commands go to this slide and arrive as
  // MSG_COMMAND.
  if (popup) TrackPopupMenuAt(popup, ClientToScreen(slide, p), slide);
}

void SlidePaletteChanged(WindowHandle slide, WindowHandle changer) {
  // The window's own realisation is ignored so it does not loop on itself.
  if (changer == slide || !SlidePalette) return;
  DcHandle dc = GetWindowDc(slide);
  PaletteHandle old = SelectPaletteDc(dc, SlidePalette, false);
  bool changed = RealizePaletteDc(dc) != 0;
  SelectPaletteDc(dc, old, false);
  ReleaseWindowDc(slide, dc);
  // Repaints only when realising the palette changed any entries.
  if (changed) InvalidateWindowRect(slide, nullptr, true);
}

MsgResult SlideCreated(WindowHandle slide) {
  // Windows are created in table order, so the running SlideCount is this window's index.
  int number = SlideCount;
  SetWindowWord(slide, kSlideNumberWord, std::uint16_t(number));
  if (number < int(SlideTable.size())) {
    SlideRecord& s = SlideTable[std::size_t(number)];
    s.window = slide;
    // An unused slide gets a single space as its title.
    SetWindowTitle(slide, s.name[0] ? s.name : " ");
    Rect r = GetWindowRect(slide);
    // The record takes the window's real position when it differs from the one stored.
    if (r.left != s.x || r.top != s.y) {
      s.x = r.left;
      s.y = r.top;
    }
  }
  if (!gSlideMenuBar) gSlideMenuBar = CreateMenuFromData(kSlideMenu);
  // Counts every created window, so SlideCount can be compared with SlideCapacity.
  ++SlideCount;
  return 0;
}
}  // namespace

bool RegisterSlidesClass() {
  if (IsWindowClassRegistered("Slides")) return true;
  WindowClass wc;
  wc.name = "Slides";
  wc.procedure = SLIDEWNDPROC;
  wc.style = CLASS_DBLCLKS;
  // Holds the 16-bit slide number.
  wc.extraBytes = kSlideExtraBytes;
  wc.cursor = CURSOR_SIZENESW;
  wc.background = RgbColor(192, 192, 192);
  return RegisterWindowClass(wc);
}

int OpenSlides(WindowHandle mainWindow, bool fromFirst) {
  // Only one view may exist at a time.
  if (SlideCount) {
    Beep();
    return 0;
  }
  Point base = DialogBaseUnits(nullptr);
  SlideSize size = SlideSizeFromBaseUnits(base.x, base.y);
  Rect client = GetClientRect(mainWindow);
  SlideGrid grid;
  // When not one slide fits, nothing has been changed yet and 0 is returned.
  if (!ComputeSlideGrid(size, client.width(), client.height(), ScrollBarWidth(), &grid)) return 0;
  gRebuilding = true;
  gParent = mainWindow;
  gGrid = grid;
  SlideColumns = grid.columns;
  SlideRows = grid.rows;
  SlideTotal = grid.total();
  // The table must exist before the windows are created, so that each SlideCreated finds its
  // record.
  SlideTable.assign(std::size_t(SlideTotal), SlideRecord{});
  for (int k = 0; k < SlideTotal; ++k) {
    Point cell = SlideCellOrigin(grid, k);
    SlideTable[std::size_t(k)].x = cell.x;
    SlideTable[std::size_t(k)].y = cell.y;
    CreateAppWindow("Slides", "", WSTYLE_CHILD | WSTYLE_CAPTION, cell.x, cell.y, grid.cellWidth,
                    grid.cellHeight, mainWindow, 0, 0);
  }
  // Fills from entry 0 or from the stored first-shown entry; the scroll range is set after the
  // fill has updated that entry.
  FillSlides(SlideTotal, 0, fromFirst);
  if (!SlidePalette) SlidePalette = MakeSlidePalette();
  SetScrollRangeForView();
  gRebuilding = false;
  return 1;
}

int CloseSlides() {
  if (!SlideCount) return 0;
  gRebuilding = true;
  for (SlideRecord& s : SlideTable) {
    // A record whose window was never made is still cleared.
    if (s.window) DestroyAppWindow(s.window);
    ClearSlide(s);
  }
  SlideTable.clear();
  SlideCount = 0;
  SlideTotal = 0;
  // The palette is deleted here, so the next OpenSlides makes a new one.
  DeleteLogPalette(SlidePalette);
  SlidePalette = 0;
  if (gParent) {
    SetScrollRange(gParent, BAR_VERT, 0, 0, true);
    // Repaints the area the slides covered.
    InvalidateWindowRect(gParent, nullptr, true);
  }
  gRebuilding = false;
  return 1;
}

int SlideCapacity(WindowHandle mainWindow) {
  Point base = DialogBaseUnits(nullptr);
  Rect client = GetClientRect(mainWindow);
  // Uses the same size computation as OpenSlides, so the result can be compared with SlideCount.
  return SlideCapacity(SlideSizeFromBaseUnits(base.x, base.y), client.width(), client.height(),
                       ScrollBarWidth());
}

int FillSlides(int count, int step, bool fromFirst) {
  // When the files cannot be opened, the slides keep what they show and 1 is still returned.
  if (!OpenCatalogFiles()) return 1;
  int entries = EntryCount();
  // The stored first-shown entry is moved by `step` shown entries before filling; with fromFirst
  // the move is skipped and filling starts at 0.
  int p = fromFirst ? 0 : StepFirstSlide(IndexWord(kIndexFirstSlide), step, entries, EntryShown, nullptr);
  // Never fills past the table.
  count = std::min(count, int(SlideTable.size()));
  bool first = true;
  for (int s = 0; s < count; ++s) {
    SlideRecord& slide = SlideTable[std::size_t(s)];
    while (p < entries && !EntryShown(p, nullptr)) ++p;
    if (p < entries) {
      std::string name = GetIndexEntry(p).key;
      MemHandle record = ReadCatalogRecord(name);
      if (!record) break;  // "Error reading Catalog" told; the rest keep what they show
      // Only the index of the first record actually read becomes the new first-shown entry; if
      // none is read, the stored one stays.
      if (first) SetIndexWord(kIndexFirstSlide, std::uint16_t(p));
      first = false;
      // The old thumbnail is freed before being replaced, so refilling does not leak.
      MemFree(slide.thumbnail);
      slide.thumbnail = ReadThumbnail(record, CatalogDataFile());
      std::string stored = GetRecordText(MemLock(record).data(), kRecName);
      std::memset(slide.name, 0, sizeof slide.name);
      // The name is cut to 13 bytes so the 14-byte field always keeps its terminating zero.
      std::memcpy(slide.name, stored.data(), std::min(stored.size(), sizeof slide.name - 1));
      slide.offset = GetIndexEntry(p).offset;
      MemFree(record);
      if (slide.window) {
        InvalidateWindowRect(slide.window, nullptr, true);
        SetWindowTitle(slide.window, slide.name);
        ShowAppWindow(slide.window, SHOW_SHOW);
      }
      ++p;
    } else {
      ClearSlide(slide);
      if (slide.window) {
        SetWindowTitle(slide.window, " ");
        ShowAppWindow(slide.window, SHOW_HIDE);
      }
    }
  }
  if (gParent) SetScrollPos(gParent, BAR_VERT, IndexWord(kIndexFirstSlide), true);
  CloseCatalogFiles(0, 0);
  return 1;
}

void SlideViewResized(WindowHandle mainWindow) {
  // Ignores the size changes the view causes itself while opening or closing.
  if (gRebuilding || !SlideCount) return;
  if (SlideCapacity(mainWindow) == SlideCount) return;
  CloseSlides();
  // Rebuilt from the current first-shown entry rather than entry 0.
  OpenSlides(mainWindow, false);
}

void SlideViewScroll(WindowHandle, int code, int thumbPosition) {
  if (!SlideCount) return;
  switch (code) {
    // A line is one row of SlideColumns shown entries; a page is every slide.
    case SCROLL_LINEUP: FillSlides(SlideTotal, -SlideColumns, false); break;
    case SCROLL_LINEDOWN: FillSlides(SlideTotal, SlideColumns, false); break;
    case SCROLL_PAGEUP: FillSlides(SlideTotal, -SlideCount, false); break;
    case SCROLL_PAGEDOWN: FillSlides(SlideTotal, SlideCount, false); break;
    case SCROLL_THUMBPOSITION:
    case SCROLL_THUMBTRACK:
      // The thumb gives an index position, which is stored as is and then filled from with step 0.
      SetIndexWord(kIndexFirstSlide, std::uint16_t(std::max(0, thumbPosition)));
      FillSlides(SlideTotal, 0, false);
      break;
    default: break;
  }
}

void RefreshSlides(bool fromFirst) {
  if (!SlideCount) return;
  FillSlides(SlideTotal, 0, fromFirst);
  // The entry count may have changed, so the range is set again.
  SetScrollRangeForView();
}

MsgResult SLIDEWNDPROC(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case MSG_CREATE:
      return SlideCreated(window);
    case MSG_MOVE:
      // A move counts as a drag only when the view is neither laying out nor rebuilding; the drop
      // cell comes from the window's new top-left.
      if (!gLayingOut && !gRebuilding) {
        Rect r = GetWindowRect(window);
        SlideDropped(window, r.left, r.top);
      }
      return 0;
    case MSG_PAINT:
      PaintSlide(window);
      return 0;
    case MSG_LBUTTONDOWN:
      SlideClicked(window, UnpackPoint(lparam));
      return 0;
    case MSG_COMMAND:
      // Ids other than the two menu commands beep.
      if (wparam == kSlideInfoCommand) RunCatalogInfo(window, SlideNumber(window));
      else if (wparam == kSlideViewCommand) ViewSlideImage(window);
      else Beep();
      return 0;
    case MSG_PALETTECHANGED:
      // wparam carries the window that realised its palette.
      SlidePaletteChanged(window, WindowHandle(wparam));
      return 0;
    default:
      return DefaultWindowProc(window, message, wparam, lparam);
  }
}
