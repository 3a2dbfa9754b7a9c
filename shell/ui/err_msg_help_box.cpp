// The ERRMSGHELP dialog: configurable buttons, an icon drawn on owner-drawn button 101, and a
// HELP button that opens the help at the request's context and leaves the dialog open.
#include "shell/ui/err_msg_help_box.h"

#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/help.h"
#include "platform/ui/resource_files.h"
#include "shell/ui/message_dialogs.h"

namespace {
// The request of the dialog that is up (the dialog is modal; one at a time).
const ErrMsgHelpRequest* gRequest = nullptr;

// The first of stop, exclamation, information, question whose bit is set; else the
// program's icon.
IconHandle ChooseIcon(std::uint16_t flags) {
  if (flags & MB_ICON_STOP) return ICON_STOP;
  if (flags & MB_ICON_EXCLAMATION) return ICON_EXCLAMATION;
  if (flags & MB_ICON_INFORMATION) return ICON_INFORMATION;
  if (flags & MB_ICON_QUESTION) return ICON_QUESTION;
  return LoadIconResource("SHOWICON");
}
}  // namespace

MsgResult APPHELP(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam) {
  const ErrMsgHelpRequest* r = gRequest;
  switch (msg) {
    case MSG_INITDIALOG: {
      if (!r) return 1;
      if (!r->caption.empty()) SetWindowTitle(dlg, r->caption);
      if (!(r->flags & MB_SHOW_CANCEL)) ShowAppWindow(GetDialogItem(dlg, 2), SHOW_HIDE);
      if (!(r->flags & MB_SHOW_RETRY)) ShowAppWindow(GetDialogItem(dlg, 3), SHOW_HIDE);
      if (r->flags & MB_YES_NO) {
        ShowAppWindow(GetDialogItem(dlg, 3), SHOW_SHOW);
        SetDialogItemText(dlg, 3, "&NO");
        SetDialogItemText(dlg, 1, "&Yes");
      }
      SetDialogItemText(dlg, 103, r->message);
      return 1;
    }
    case MSG_COMMAND:
      switch (int(wparam)) {
        case 1: EndDialog(dlg, IDOK_RESULT); return 1;
        case 2: EndDialog(dlg, IDCANCEL_RESULT); return 1;
        case 3: EndDialog(dlg, IDNO_RESULT); return 1;
        case 104:
          if (r) ShowHelp(dlg, r->helpFile, HelpCommand::Context, r->helpContext);
          return 1;
        default: return 0;
      }
    case MSG_DRAWITEM: {
      auto* info = reinterpret_cast<DrawItemInfo*>(lparam);
      if (info && r && (info->action & DRAWACTION_ENTIRE))
        DrawIconDc(info->dc, info->rect.left, info->rect.top, ChooseIcon(r->flags));
      return 1;
    }
    default:
      return 0;
  }
}

int RunErrMsgHelp(const ErrMsgHelpRequest& request) {
  const ErrMsgHelpRequest* outer = gRequest;
  gRequest = &request;
  Beep();
  int result = RunDialogByName("ErrMsgHelp", request.owner, APPHELP);
  gRequest = outer;
  // A dialog that could not be made (or was destroyed) counts as Cancel.
  return result == IDOK_RESULT || result == IDNO_RESULT ? result : IDCANCEL_RESULT;
}
