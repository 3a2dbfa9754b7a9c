// Crop, expand, undo and the right-button stretch on the main window's image.
#include "imaging/ui/edit_commands.h"

#include "imaging/convert_dib.h"
#include "imaging/image_edits.h"
#include "imaging/ui/image_display.h"
#include "platform/core/drawing.h"
#include "platform/ui/app.h"
#include "platform/ui/cursors.h"
#include "platform/ui/window.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/window_state.h"

namespace {
// Shows the edited picture: the whole window is drawn again from the new image.
void ShowEditedImage(WindowHandle window) {
  InvalidateWindowRect(window, nullptr, false);
  UpdateWindow(window);
}

void RemoveSelection(WindowHandle window) {
  if (!Selection.empty()) ToggleSelectionFrame(window, Selection);
  Selection = Rect{};
}
}  // namespace

void ReplaceDibWithSelection(WindowHandle window) {
  MemHandle dib = RenderImageDib();
  if (!dib) {
    ReportError("Render Format Failure");
    return;
  }
  const bool deviceBitmap = !DibToScreen && ProtectedMode;
  if (CommitDibEdit(dib, GetClientRect(window), deviceBitmap) == 2)
    ReportError("Could not create BitmapFromDib!");
  Selection = Rect{};
  FitWindowToImage(window);
}

int CropCommand(WindowHandle window, LParam) {
  if (!ImageLoaded) return 0;
  if (Selection.empty() || !CurrentHeader || !CurrentDib) return 1;
  ReplaceDibWithSelection(window);
  return 1;
}

int ExpandImageCommand(WindowHandle window, LParam) {
  if (!ImageLoaded) return 0;
  if (!CurrentHeader || !CurrentDib) return 1;
  RemoveSelection(window);
  // The client rectangle's right and bottom edges count as inclusive corners, so the new
  // image is one pixel larger than the client area each way (in image pixels, when zoomed).
  Rect client = GetClientRect(window);
  Zoom z = WindowZoom(window);
  Selection = Rect{0, 0, ImageFromView(z, client.width()), ImageFromView(z, client.height())};
  ReplaceDibWithSelection(window);
  return 1;
}

int UndoCommand(WindowHandle window, LParam) {
  if (!ImageLoaded) return 0;
  if (!UndoLastEdit()) return 1;
  InvalidateWindowRect(window, nullptr, false);
  if (!UndoWindowRect.empty()) {
    FitWindowToImage(window);
    UndoWindowRect = Rect{};
  }
  return 1;
}

void StretchWithRightButton(WindowHandle window, Point clientPoint) {
  if (Selection.empty() || !CurrentHeader || !CurrentDib) return;
  CursorHandle previous = SetAppCursor(CURSOR_CROSS);
  TrackRubberBand(window, clientPoint, &StretchRect, MSG_RBUTTONUP);
  if (StretchRect.empty()) {
    StretchRect = Rect{};
    SetAppCursor(previous);
    return;
  }
  ToggleSelectionFrame(window, StretchRect);
  ToggleSelectionFrame(window, Selection);

  BitmapHandle bitmap = EditableImageBitmap();
  if (!bitmap) {
    // The selection stays; only its frame has to come back.
    ToggleSelectionFrame(window, Selection);
    StretchRect = Rect{};
    SetAppCursor(previous);
    Beep();
    return;
  }
  // A failure leaves the image as it was (CommitBitmapEdit deletes a bitmap it refuses).
  if (!StretchDibIntoBitmap(bitmap, CurrentDib, Selection, StretchRect)) {
    DeleteDeviceBitmap(bitmap);
    Beep();
  } else if (!CommitBitmapEdit(bitmap, GetClientRect(window))) {
    Beep();
  }
  StretchRect = Rect{};
  Selection = Rect{};
  ShowEditedImage(window);
  SetAppCursor(previous);
}
