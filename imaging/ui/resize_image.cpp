// The RESIZE dialog and the resize of the current image.
#include "imaging/ui/resize_image.h"

#include <array>

#include "imaging/image_edits.h"
#include "imaging/packed_dib.h"
#include "imaging/ui/image_display.h"
#include "platform/core/drawing.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/window_state.h"

std::uint16_t ResizePercentX = 100;
std::uint16_t ResizePercentY = 100;
int MirrorX = 0;
int MirrorY = 0;

namespace {
constexpr int kResizeTemplate = 5;
constexpr int kPercentX = 138, kPercentY = 139, kWidth = 144, kHeight = 113;
constexpr int kMirrorX = 135, kMirrorY = 136;
constexpr std::uint32_t kMaxPercent = 0xFFFF;

// The image size read when the dialog opens; the fields convert with it.
std::uint32_t gWidth = 0, gHeight = 0;
// Fields the user changed since their partner last followed them. A field only passed
// through with Tab leaves its partner alone: recomputing it would round the user's own
// value (50 % of 111 pixels is 55, and 55 pixels are 49 %).
std::array<bool, 4> gEdited{};
bool gWriting = false;  // the dialog itself is writing a field

int FieldIndex(int id) {
  switch (id) {
    case kPercentX: return 0;
    case kPercentY: return 1;
    case kWidth: return 2;
    case kHeight: return 3;
    default: return -1;
  }
}

std::uint32_t FieldValue(WindowHandle dialog, int id, bool* ok) {
  bool valid = false;
  int v = GetDialogItemInt(dialog, id, &valid, false);
  if (ok) *ok = valid;
  return valid ? std::uint32_t(v) : 0;
}

// Rewrites a field only when its value changes, so an unchanged field keeps what was typed.
void SetField(WindowHandle dialog, int id, std::uint32_t value) {
  bool ok = false;
  if (FieldValue(dialog, id, &ok) == value && ok) return;
  gWriting = true;
  SetDialogItemText(dialog, id, std::to_string(value));
  gWriting = false;
}

// The partner of a field that lost the focus follows it.
void FollowField(WindowHandle dialog, int id) {
  const int index = FieldIndex(id);
  if (index < 0 || !gEdited[std::size_t(index)]) return;
  gEdited[std::size_t(index)] = false;
  const std::uint32_t v = FieldValue(dialog, id, nullptr);
  switch (id) {
    case kPercentX: SetField(dialog, kWidth, ResizedLength(gWidth, v)); break;
    case kPercentY: SetField(dialog, kHeight, ResizedLength(gHeight, v)); break;
    case kWidth: SetField(dialog, kPercentX, PercentForLength(v, gWidth)); break;
    case kHeight: SetField(dialog, kPercentY, PercentForLength(v, gHeight)); break;
    default: break;
  }
}

bool IsSizeField(int id) { return FieldIndex(id) >= 0; }

// A percentage as the dialog accepts it: 1 to 65535, else 0.
std::uint16_t AcceptedPercent(WindowHandle dialog, int id) {
  bool ok = false;
  std::uint32_t v = FieldValue(dialog, id, &ok);
  return ok && v <= kMaxPercent ? std::uint16_t(v) : 0;
}

void Accept(WindowHandle dialog) {
  // Enter presses OK without moving the focus: a size typed into the focused field still
  // counts, as it would after leaving the field.
  WindowHandle focus = GetFocusWindow();
  for (int id : {kPercentX, kPercentY, kWidth, kHeight})
    if (focus && focus == GetDialogItem(dialog, id)) FollowField(dialog, id);
  MirrorX = IsDialogButtonChecked(dialog, kMirrorX) ? 1 : 0;
  MirrorY = IsDialogButtonChecked(dialog, kMirrorY) ? 1 : 0;
  ResizePercentX = AcceptedPercent(dialog, kPercentX);
  ResizePercentY = AcceptedPercent(dialog, kPercentY);
  if (ResizePercentX == 0 || ResizePercentY == 0) {
    Beep();
    SetFocusWindow(GetDialogItem(dialog, kPercentX));
    EditSetSel(GetDialogItem(dialog, kPercentX), 0, -1);
    return;
  }
  EndDialog(dialog, 1);
}
}  // namespace

MsgResult RESIZEIMAGEDLGFN(WindowHandle dialog, std::uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case MSG_INITDIALOG: {
      gWriting = true;
      gEdited = {};
      SetDialogItemInt(dialog, kPercentX, 100, false);
      SetDialogItemInt(dialog, kPercentY, 100, false);
      PostWindowMessage(GetDialogItem(dialog, kPercentX), EDIT_SETSEL, 0, -1);
      BitmapInfoHeader h;
      gWidth = gHeight = 0;
      if (DibInfo(CurrentHeader, &h)) {
        gWidth = std::uint32_t(h.biWidth);
        gHeight = std::uint32_t(h.biHeight);
      }
      SetDialogItemText(dialog, kWidth, std::to_string(gWidth));
      SetDialogItemText(dialog, kHeight, std::to_string(gHeight));
      gWriting = false;
      return 1;
    }
    case MSG_COMMAND: {
      const int id = static_cast<int>(wparam);
      if (IsSizeField(id) && CommandCode(lparam) == NOTIFY_EDIT_CHANGE) {
        if (!gWriting) gEdited[std::size_t(FieldIndex(id))] = true;
        return 1;
      }
      if (IsSizeField(id) && CommandCode(lparam) == NOTIFY_EDIT_KILLFOCUS) {
        FollowField(dialog, id);
        return 1;
      }
      if (id == ID_OK) {
        Accept(dialog);
        return 1;
      }
      if (id == ID_CANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

int RunResizeDialog(WindowHandle window) {
  return RunDialogByNumber(kResizeTemplate, window, RESIZEIMAGEDLGFN) == 1 ? 1 : 0;
}

int ResizeImage(WindowHandle window) {
  if (!RunResizeDialog(window)) return 0;
  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  BitmapInfoHeader h;
  if (DibInfo(CurrentHeader, &h)) {
    const std::uint32_t w = ResizedLength(std::uint32_t(h.biWidth), ResizePercentX);
    const std::uint32_t ht = ResizedLength(std::uint32_t(h.biHeight), ResizePercentY);
    // A result of one pixel or less either way is no picture: nothing happens.
    if (w > 1 && ht > 1) {
      BitmapHandle resized = 0;
      if (w <= INT32_MAX && ht <= INT32_MAX)
        resized = ResizeBitmap(DeviceBitmap, int(w), int(ht), MirrorX != 0, MirrorY != 0,
                               BackgroundBrush);
      if (!resized || !CommitBitmapEdit(resized, GetClientRect(window), true)) {
        SetAppCursor(previous);
        ReportError("Not enough memory to resize the image to %ux%u pixels", unsigned(w),
                    unsigned(ht));
        return 1;
      }
      FitWindowToImage(window);
    }
  }
  SetAppCursor(previous);
  return 1;
}

int ResizeImageCommand(WindowHandle window, LParam) {
  if (!ImageLoaded) return 0;
  if (CurrentHeader && CurrentDib && DeviceBitmap) ResizeImage(window);
  return 1;
}
