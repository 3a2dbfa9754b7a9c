// The TECHINFO dialog showing the TechInfoLog in an edit control that can be scrolled,
// selected and copied but not typed into.
#include <map>

#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "shell/messages.h"
#include "shell/ui/message_dialogs.h"

namespace {
// The procedure each read-only edit had before EDITSUBCLASSPROC replaced it.
std::map<WindowHandle, WindowProc> gPreviousProcs;
}  // namespace

MsgResult EDITSUBCLASSPROC(WindowHandle edit, std::uint32_t msg, WParam wparam, LParam lparam) {
  auto it = gPreviousProcs.find(edit);
  WindowProc previous = it == gPreviousProcs.end() ? nullptr : it->second;
  if (msg == MSG_CHAR && wparam == 13) {
    // Nothing can be typed here, so Enter means what it means elsewhere in a dialog: OK.
    WindowHandle dialog = GetParentWindow(edit);
    SendWindowMessage(dialog, MSG_COMMAND, ID_OK, PackCommand(NOTIFY_CLICKED, GetDialogItem(dialog, ID_OK)));
    return 0;
  }
  if (msg == MSG_CHAR) {
    Beep();
    return 0;
  }
  if (msg == MSG_DESTROY && it != gPreviousProcs.end()) gPreviousProcs.erase(it);
  return CallWindowProcedure(previous, edit, msg, wparam, lparam);
}

void SubclassReadOnlyEdit(WindowHandle edit) {
  if (!IsAppWindow(edit) || gPreviousProcs.count(edit)) return;
  WindowProc previous = SubclassWindow(edit, EDITSUBCLASSPROC);
  if (previous) gPreviousProcs[edit] = previous;
}

MsgResult TECHINFOFN(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam) {
  switch (msg) {
    case MSG_INITDIALOG:
      SubclassReadOnlyEdit(GetDialogItem(dlg, 132));
      SetDialogItemText(dlg, 132, TechInfoText());
      return 1;
    case MSG_COMMAND:
      if (wparam == ID_OK) {
        EndDialog(dlg, 1);
        return 1;
      }
      if (wparam == ID_CANCEL) {
        EndDialog(dlg, 0);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

void ShowTechInfo(WindowHandle owner) { RunDialogByName("TechInfo", owner, TECHINFOFN); }
