// The clipboard commands of the main window.
#include "imaging/ui/clipboard_commands.h"

#include <algorithm>

#include "imaging/convert_dib.h"
#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/image_edits.h"
#include "imaging/packed_dib.h"
#include "imaging/ui/image_display.h"
#include "platform/core/drawing.h"
#include "platform/core/drawing_dib.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/cursors.h"
#include "platform/ui/window.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/window_state.h"

namespace {
// A logical palette block: u16 version, u16 count, count entries of red, green, blue, flags.
constexpr std::uint16_t kLogPaletteVersion = 0x300;
// The version and count words that come before the entries, each written low byte first, so the
// version 0x300 is stored as the bytes 0x00 and 0x03.
constexpr std::size_t kLogPaletteHeader = 4;

// Copies the locked block's bytes and leaves the block allocated; TakeBlock frees it afterwards.
std::vector<std::uint8_t> BlockBytes(MemHandle block) {
  auto s = MemLock(block);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Takes ownership of a block and hands its bytes out; false for 0.
bool TakeBlock(MemHandle block, std::vector<std::uint8_t>* bytes) {
  if (!block) return false;
  *bytes = BlockBytes(block);
  MemFree(block);
  return true;
}

// Builds the logical palette block from the palette's own entries. For example, 16 entries give 4
// + 16 * 4 = 68 bytes with the count bytes 16 and 0. A palette with no entries gives false, so no
// palette format is offered.
bool PaletteBytes(PaletteHandle palette, std::vector<std::uint8_t>* bytes) {
  const int n = PaletteEntryCount(palette);
  if (n <= 0) return false;
  std::vector<PaletteEntry> entries(static_cast<std::size_t>(n));
  GetPaletteEntries(palette, 0, entries);
  bytes->assign(kLogPaletteHeader, 0);
  (*bytes)[0] = std::uint8_t(kLogPaletteVersion & 0xFF);
  (*bytes)[1] = std::uint8_t(kLogPaletteVersion >> 8);
  (*bytes)[2] = std::uint8_t(n & 0xFF);
  (*bytes)[3] = std::uint8_t(n >> 8);
  for (const PaletteEntry& e : entries) bytes->insert(bytes->end(), {e.red, e.green, e.blue, e.flags});
  return true;
}

// What is wrong with a packed DIB from the clipboard, or nullptr when it can be drawn.
const char* ClipboardDibProblem(const std::vector<std::uint8_t>& dib) {
  DibView view;
  if (!SplitPackedDib(dib, &view)) return "The picture on the clipboard cannot be read";
  BitmapInfoHeader h = ReadInfoHeader(view.info);
  // Zero is checked before the sign test, so an empty picture gets the "no pixels" message rather
  // than the "cannot be pasted" one.
  if (h.biWidth == 0 || h.biHeight == 0) return "The picture on the clipboard has no pixels";
  const bool depth = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24;
  const bool compression = h.biCompression == BI_RGB || (h.biCompression == BI_RLE8 && h.biBitCount == 8) ||
                           (h.biCompression == BI_RLE4 && h.biBitCount == 4);
  // Negative heights are refused along with other header sizes, depths and compressions. RLE8 is
  // accepted only at 8 bits and RLE4 only at 4 bits.
  if (h.biSize != kInfoHeaderSize || h.biWidth < 0 || h.biHeight < 0 || !depth || !compression)
    return "The picture on the clipboard is of a kind that cannot be pasted";
  // Only uncompressed pixels have a length fixed by the header, so only they are checked against
  // stride times height.
  if (h.biCompression == BI_RGB && view.bits.size() < DibRowStride(h.biWidth, h.biBitCount) * std::uint64_t(h.biHeight))
    return "The picture on the clipboard cannot be read";
  return nullptr;
}

// The clipboard's picture as a new PackedDib; 0 with the reason told to the user.
MemHandle ClipboardDib() {
  std::vector<std::uint8_t> bytes;
  const char* problem = nullptr;
  // The Dib format is read first. The Bitmap format is tried only when Dib is missing, not when
  // Dib is present but unreadable, and its bytes go through the same packed-DIB checks.
  switch (GetClipboardData(ClipFormat::Dib, &bytes)) {
    case ClipReadResult::Ok: problem = ClipboardDibProblem(bytes); break;
    case ClipReadResult::Missing:
      if (GetClipboardData(ClipFormat::Bitmap, &bytes) == ClipReadResult::Ok) {
        problem = ClipboardDibProblem(bytes);
        break;
      }
      problem = "The clipboard holds no picture";
      break;
    case ClipReadResult::Unreadable: problem = "The picture on the clipboard cannot be read"; break;
    case ClipReadResult::Empty: problem = "The picture on the clipboard has no pixels"; break;
    case ClipReadResult::TooLarge: problem = "The picture on the clipboard is too large"; break;
  }
  // A picture over MemLimit is refused before any allocation, and a failed allocation is reported
  // with the same "too large" message.
  if (!problem && bytes.size() > MemLimit()) problem = "The picture on the clipboard is too large";
  MemHandle dib = problem ? 0 : MemAlloc(bytes.size());
  if (!problem && !dib) problem = "The picture on the clipboard is too large";
  if (problem) {
    ReportError("%s", problem);
    return 0;
  }
  // The caller owns the returned block; both callers hold it in a ScopedMem.
  std::copy(bytes.begin(), bytes.end(), MemLock(dib).begin());
  return dib;
}

// Only the drawn frame is erased; Selection keeps its value, and each caller empties it itself.
void RemoveSelectionFrame(WindowHandle window) {
  if (!Selection.empty()) ToggleSelectionFrame(window, Selection);
}

void ShowEditedImage(WindowHandle window) {
  InvalidateWindowRect(window, nullptr, false);
  UpdateWindow(window);
}

// PasteRect's right and bottom are the width and height minus one, so the frame is inclusive. A
// 100x50 picture placed at (10,20) gives (10,20,109,69).
Rect PasteFrameAt(Point imagePoint) {
  return Rect{imagePoint.x, imagePoint.y, imagePoint.x + PasteRect.right, imagePoint.y + PasteRect.bottom};
}
}  // namespace

bool RenderClipboardFormat(ClipFormat format, std::vector<std::uint8_t>* bytes) {
  if (!ImageLoaded) return false;
  switch (format) {
    case ClipFormat::Dib:
      // TakeBlock frees the rendered block after copying it, and fails when the render returned 0.
      return TakeBlock(RenderImageDib(), bytes);
    case ClipFormat::Bitmap: {
      BitmapHandle bm = RenderImageBitmap();
      if (!bm) return false;
      // The device bitmap is converted to an uncompressed packed DIB and deleted once the
      // conversion is done.
      MemHandle dib = DibFromBitmap(bm, BI_RGB, 0, 0);
      DeleteDeviceBitmap(bm);
      return TakeBlock(dib, bytes);
    }
    case ClipFormat::Palette:
      return CurrentPalette && PaletteBytes(CurrentPalette, bytes);
  }
  return false;
}

bool RenderWholeImageFormat(ClipFormat format, std::vector<std::uint8_t>* bytes) {
  // The renderers read the Selection global, so it is emptied for the render to cover the whole
  // image and then restored.
  const Rect selection = Selection;
  Selection = Rect{};
  const bool ok = RenderClipboardFormat(format, bytes);
  Selection = selection;
  return ok;
}

std::vector<ClipItem> RenderAllClipboardFormats() {
  std::vector<ClipItem> items;
  ClipItem item;
  item.format = ClipFormat::Dib;
  // The Dib item also needs CurrentDib after rendering, while the Bitmap item needs DeviceBitmap
  // before rendering is tried. Each item is reset so that bytes from a failed render are not
  // carried into the next one.
  if (RenderClipboardFormat(ClipFormat::Dib, &item.bytes) && CurrentDib) items.push_back(item);
  else ReportError("Cannot Render DIB to Clipboard");
  item = ClipItem{};
  item.format = ClipFormat::Bitmap;
  if (DeviceBitmap && RenderClipboardFormat(ClipFormat::Bitmap, &item.bytes)) items.push_back(item);
  else ReportError("Cannot Render BITMAP to Clipboard");
  item = ClipItem{};
  item.format = ClipFormat::Palette;
  if (RenderClipboardFormat(ClipFormat::Palette, &item.bytes)) items.push_back(item);
  else ReportError("Cannot Render PALETTE to Clipboard");
  return items;
}

void CutSelection(WindowHandle window) {
  if (Selection.empty()) return;
  RemoveSelectionFrame(window);
  BitmapHandle bm = EditableImageBitmap();
  // A fill that fails is cleaned up here, whereas a bitmap refused by CommitBitmapEdit is not
  // deleted again. Selection is emptied whether the edit worked or not.
  if (!bm || !FillRectInBitmap(bm, Selection, BackgroundBrush)) {
    DeleteDeviceBitmap(bm);
    ReportError("Not enough memory to cut the selection");
  } else if (!CommitBitmapEdit(bm, GetClientRect(window))) {
    ReportError("Not enough memory to cut the selection");
  }
  Selection = Rect{};
  ShowEditedImage(window);
}

void PasteClipboardDib(WindowHandle window, Point imagePoint) {
  // The clipboard is read again because its picture may have changed since the paste was armed.
  ScopedMem dib(ClipboardDib());
  if (!dib.get()) return;
  BitmapInfoHeader h;
  DibInfo(dib.get(), &h);
  // The frame has the size of the picture pasted now (the clipboard may have changed since
  // the paste was armed).
  PasteRect = Rect{0, 0, h.biWidth - 1, h.biHeight - 1};

  RemoveSelectionFrame(window);
  SetMouseCapture(window);
  Selection = PasteFrameAt(imagePoint);
  ToggleSelectionFrame(window, Selection);
  MouseMessage m;
  // Each mouse message erases the old frame and draws the frame at the new point. The loop ends on
  // the left button's release or when WaitMouseMessage returns false.
  while (WaitMouseMessage(&m)) {
    ToggleSelectionFrame(window, Selection);
    Selection = PasteFrameAt(ImagePointAt(window, m.pos));
    ToggleSelectionFrame(window, Selection);
    if (m.message == MSG_LBUTTONUP) break;
  }
  ReleaseMouseCapture();
  // The last frame is erased before the picture is drawn at the frame's top-left corner.
  ToggleSelectionFrame(window, Selection);

  BitmapHandle bm = EditableImageBitmap();
  if (!bm || !PasteDibIntoBitmap(bm, dib.get(), Point{Selection.left, Selection.top})) {
    DeleteDeviceBitmap(bm);
    ReportError("Not enough memory to paste the picture");
  } else if (!CommitBitmapEdit(bm, GetClientRect(window))) {
    ReportError("Not enough memory to paste the picture");
  }
  Selection = Rect{};
  ShowEditedImage(window);
}

int CopyCommand(WindowHandle window, LParam) {
  if (!ImageLoaded) return 0;
  // With no selection the three formats are only announced as delayed, so the whole image is
  // rendered when another program asks for it. With a selection, the formats are rendered now and
  // the selection is dropped.
  if (Selection.empty()) {
    std::vector<ClipItem> items(3);
    items[0].format = ClipFormat::Dib;
    items[1].format = ClipFormat::Bitmap;
    items[2].format = ClipFormat::Palette;
    for (ClipItem& i : items) i.delayed = true;
    SetClipboardContent(std::move(items));
    return 1;
  }
  SetClipboardContent(RenderAllClipboardFormats());
  RemoveSelectionFrame(window);
  Selection = Rect{};
  return 1;
}

int CutCommand(WindowHandle window, LParam) {
  if (!ImageLoaded || Selection.empty()) return 0;
  // The formats are rendered before the cut, so the clipboard gets the selected pixels rather than
  // the background fill.
  SetClipboardContent(RenderAllClipboardFormats());
  CutSelection(window);
  return 1;
}

int PasteCommand(WindowHandle window, LParam) {
  if (!ImageLoaded) return 0;
  // Returning 1 here marks the command as handled even when there is nothing to paste.
  if (!ClipboardHasPicture()) return 1;
  // The picture is read here only to size PasteRect; ScopedMem frees it on return.
  ScopedMem dib(ClipboardDib());
  if (!dib.get()) return 1;
  BitmapInfoHeader h;
  DibInfo(dib.get(), &h);
  PasteRect = Rect{0, 0, h.biWidth - 1, h.biHeight - 1};
  CursorHandle previous = SetAppCursor(CURSOR_CROSS);
  // Escape and the placing click put SavedCursor back; the class cursor is the arrow.
  if (!SavedCursor) SavedCursor = previous ? previous : CURSOR_ARROW;
  (void)window;
  return 1;
}

// SavedPalette is copied only when it is empty, so later pastes keep the palette that was in place
// before the first one. The device bitmap is rebuilt from CurrentDib with the pasted palette, and
// the window is repainted with its background erased.
int PastePaletteCommand(WindowHandle window, LParam) {
  if (!ImageLoaded) return 0;
  std::vector<std::uint8_t> bytes;
  if (GetClipboardData(ClipFormat::Palette, &bytes) != ClipReadResult::Ok) return 1;
  PaletteHandle pasted = CreateLogPalette(bytes);
  if (!pasted) return 1;  // an empty or damaged palette changes nothing
  if (!SavedPalette) SavedPalette = CopyPalette(CurrentPalette);
  DeleteLogPalette(CurrentPalette);
  CurrentPalette = pasted;
  ImageModified = 1;
  if (DeviceBitmap) {
    DeleteDeviceBitmap(DeviceBitmap);
    DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
  }
  InvalidateWindowRect(window, nullptr, true);
  return 1;
}

// Either format counts as a picture, matching the Bitmap fallback in ClipboardDib.
bool ClipboardHasPicture() {
  return ClipboardHasFormat(ClipFormat::Dib) || ClipboardHasFormat(ClipFormat::Bitmap);
}
bool ClipboardHasPalette() { return ClipboardHasFormat(ClipFormat::Palette); }
