// The About box (dialog 100): the picture "ZULINFO" painted over the dialog's top left, the
// version text and OK. Also the routine that runs a dialog by template number.
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/resource_files.h"
#include "shell/ui/message_dialogs.h"

namespace {
BitmapHandle gInfoBitmap = 0;  // loaded while the box is open
}  // namespace

MsgResult APPABOUT(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam) {
  switch (msg) {
    case MSG_INITDIALOG:
      SetDialogItemText(dlg, 109, "Ver 1.00 ");
      if (!gInfoBitmap) gInfoBitmap = LoadBitmapResource("ZULINFO");
      return 1;
    case MSG_PAINT: {
      PaintInfo ps;
      DcHandle dc = BeginPaint(dlg, &ps);
      if (dc && gInfoBitmap) {
        DcHandle mem = CreateMemoryDc();
        SelectBitmap(mem, gInfoBitmap);
        Rect client = GetClientRect(dlg);
        BitBltDc(dc, 0, 0, client.width() + 1, client.height() + 1, mem, 0, 0, SRCCOPY);
        DeleteDc(mem);
      }
      EndPaint(dlg, &ps);
      return 1;
    }
    case MSG_COMMAND:
      // OK ends the box; so do Escape and the close box, which arrive as Cancel.
      if (wparam == ID_OK || wparam == ID_CANCEL) {
        EndDialog(dlg, 1);
        return 1;
      }
      return 0;
    case MSG_DESTROY:
      if (gInfoBitmap) DeleteDeviceBitmap(gInfoBitmap);
      gInfoBitmap = 0;
      return 0;
    default:
      return 0;
  }
}

int RunDialog(int templateNumber, WindowHandle owner, WindowProc procedure) {
  return RunDialogByNumber(templateNumber, owner, procedure);
}

int ShowAboutBox(WindowHandle owner) { return RunDialog(100, owner, APPABOUT); }
