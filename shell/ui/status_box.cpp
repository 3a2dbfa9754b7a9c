// The STATUS box: a modeless dialog with two text lines, a green meter and Cancel, open while
// files are read and written. Its owner is disabled while it is open.
#include "shell/ui/status_box.h"

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursors.h"
#include "platform/ui/dialogs.h"
#include "shell/messages.h"
#include "shell/ui/message_dialogs.h"
#include "shell/ui/window_state.h"

namespace {
// Set by CreateStatusBox only when its owner is a live window, so CloseBox re-enables exactly the
// window that was disabled.
WindowHandle gOwner = 0;      // the window the box disabled
BrushHandle gMeterBrush = 0;  // colours the completed part of the meter

// Re-enables the owner, stops the message loop from treating the box as its dialog, destroys the
// box, and clears StatusBox only when StatusBox names this box.
void CloseBox(WindowHandle box) {
  if (gOwner) EnableAppWindow(gOwner, true);
  SetLoopDialog(0);
  DestroyAppWindow(box);
  if (StatusBox == box) StatusBox = 0;
}
}  // namespace

MsgResult STATUSBOXPROC(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam) {
  switch (msg) {
    case MSG_INITDIALOG:
      // The meter starts at 0 of 1 parts, so it shows empty until StatusBoxSetMeter gives real
      // counts.
      SendDialogItemMessage(dlg, 112, METER_SETCOMPLETE, 0, 0);
      SendDialogItemMessage(dlg, 112, METER_SETPARTS, 1, 0);
      // A brush left from an earlier box is freed before a new one replaces it.
      if (gMeterBrush) DeleteBrush(gMeterBrush);
      gMeterBrush = CreateSolidBrush(PaletteRgb(0, 255, 0));
      StatusContinue = 1;
      if (gOwner) UpdateWindow(gOwner);
      return 1;
    case MSG_CTLCOLOR:
      // For the meter only: the returned brush paints the completed part, with green text on red.
      if (CommandCode(lparam) == CTLCOLOR_METER) {
        auto* req = reinterpret_cast<CtlColorRequest*>(wparam);
        if (req) {
          req->textColor = RgbColor(0, 255, 0);
          req->backColor = RgbColor(255, 0, 0);
        }
        return MsgResult(gMeterBrush);
      }
      return 0;
    case MSG_COMMAND:
      // Cancel leaves the box open. It clears StatusContinue for the running job to notice and
      // shows the wait cursor. The cursor it replaced, or the arrow when there was none, goes to
      // SavedCursor unless one is saved already.
      if (wparam == ID_CANCEL) {
        StatusContinue = 0;
        CursorHandle old = SetAppCursor(CURSOR_WAIT);
        if (!SavedCursor) SavedCursor = old ? old : CURSOR_ARROW;
        return 1;
      }
      return 0;
    case MSG_CLOSE:
      CloseBox(dlg);
      return 1;
    case MSG_DESTROY:
      if (gMeterBrush) DeleteBrush(gMeterBrush);
      gMeterBrush = 0;
      return 0;
    default:
      return 0;
  }
}

WindowHandle CreateStatusBox(WindowHandle owner) {
  gOwner = IsAppWindow(owner) ? owner : 0;
  // The owner takes no input while the box is open; a failed creation enables it again.
  if (gOwner) EnableAppWindow(gOwner, false);
  WindowHandle box = CreateDialogByName("Status", gOwner, STATUSBOXPROC);
  if (!box) {
    if (gOwner) EnableAppWindow(gOwner, true);
    gOwner = 0;
    return 0;
  }
  SetWindowTitle(box, "Kavelund - Information");
  SetLoopDialog(box);
  return box;
}

bool StatusBoxExists(WindowHandle box) { return box && IsAppWindow(box); }

// For example, done 3 and total 10 fill three tenths of the meter.
void StatusBoxSetMeter(WindowHandle box, std::uint16_t done, std::uint16_t total) {
  SendDialogItemMessage(box, 112, METER_SETCOMPLETE, done, 0);
  SendDialogItemMessage(box, 112, METER_SETPARTS, total, 0);
}

void StatusBoxSetText(WindowHandle box, int controlId, const std::string& text) {
  SetDialogItemText(box, controlId, text);
}

void StatusBoxPump(WindowHandle box) { PumpWindowMessages(box); }

void DestroyStatusBox(WindowHandle box) {
  // A box already destroyed is skipped, so a second call does nothing.
  if (IsAppWindow(box)) CloseBox(box);
}
