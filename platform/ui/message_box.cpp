// The plain message box, built as a dialog from a template made for its text and buttons.
#include "platform/ui/message_box.h"

#include <QFontMetrics>

#include <map>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/resource_files.h"

QFont DialogFont(const DialogTemplate* dialog);  // dialog_templates.cpp

namespace {
// What the box's procedure needs after creation; ShowMessageBox fills it on its own stack and
// passes its address as the dialog's start parameter.
struct BoxState {
  std::string text;
  std::uint32_t flags = 0;
  IconHandle icon = 0;
};
// Filled at MSG_INITDIALOG and emptied at MSG_DESTROY, keyed by dialog, so that MSG_DRAWITEM of a
// nested box finds that box's own icon.
std::map<WindowHandle, const BoxState*> gBoxes;  // open boxes (they may nest)

MsgResult MessageBoxProc(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam) {
  switch (msg) {
    case MSG_INITDIALOG:
      gBoxes[dlg] = reinterpret_cast<const BoxState*>(lparam);
      return 1;
    case MSG_DESTROY:
      gBoxes.erase(dlg);
      return 0;
    case MSG_COMMAND: {
      int id = int(wparam);
      // Each of these buttons ends the dialog with its id, which is also the answer.
      if (id == ANSWER_OK || id == ANSWER_YES || id == ANSWER_NO) {
        EndDialog(dlg, id);
        return 1;
      }
      if (id == ANSWER_CANCEL) {
        // Escape: only where the box offers Cancel, or has a single OK button.
        if (GetDialogItem(dlg, ANSWER_CANCEL)) EndDialog(dlg, ANSWER_CANCEL);
        else if (GetDialogItem(dlg, ANSWER_OK) && !GetDialogItem(dlg, ANSWER_YES)) EndDialog(dlg, ANSWER_OK);
        return 1;
      }
      return 0;
    }
    case MSG_DRAWITEM: {
      auto* info = reinterpret_cast<DrawItemInfo*>(lparam);
      auto it = gBoxes.find(dlg);
      // Draws at the item's top-left corner only when the box has an icon; the message counts as
      // handled either way.
      if (info && it != gBoxes.end() && it->second->icon)
        DrawIconDc(info->dc, info->rect.left, info->rect.top, it->second->icon);
      return 1;
    }
    default:
      return 0;
  }
}
}  // namespace

int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                   std::uint32_t flags) {
  BoxState state;
  state.text = text;
  state.flags = flags;
  // The high nibble picks the icon: 0x24 (Yes/No with question) gives ICON_QUESTION; any other
  // value leaves icon 0, so no icon control is added and the text starts at 8.
  switch (flags & 0xF0) {
    case MSGBOX_ICONSTOP: state.icon = ICON_STOP; break;
    case MSGBOX_ICONQUESTION: state.icon = ICON_QUESTION; break;
    case MSGBOX_ICONEXCLAMATION: state.icon = ICON_EXCLAMATION; break;
    case MSGBOX_ICONINFORMATION: state.icon = ICON_INFORMATION; break;
    default: break;
  }
  struct Button {
    int id;
    const char* text;
  };
  std::vector<Button> buttons;
  // The low nibble picks the buttons; MSGBOX_OK and any unlisted value give a single OK button.
  switch (flags & 0x0F) {
    case MSGBOX_OKCANCEL: buttons = {{ANSWER_OK, "OK"}, {ANSWER_CANCEL, "Cancel"}}; break;
    case MSGBOX_YESNOCANCEL:
      buttons = {{ANSWER_YES, "&Yes"}, {ANSWER_NO, "&No"}, {ANSWER_CANCEL, "Cancel"}};
      break;
    case MSGBOX_YESNO: buttons = {{ANSWER_YES, "&Yes"}, {ANSWER_NO, "&No"}}; break;
    default: buttons = {{ANSWER_OK, "OK"}}; break;
  }

  // Lay the box out in dialog units from the text's size in the dialog font.
  DialogTemplate t;
  t.caption = "";
  t.style = DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER;
  Point base = DialogBaseUnits(&t);
  QFontMetrics fm(DialogFont(&t));
  // Wraps the text at base.x * 60 pixels; the 4000-pixel height only bounds the measuring
  // rectangle.
  QRect textRect = fm.boundingRect(QRect(0, 0, base.x * 60, 4000), Qt::TextWordWrap,
                                   QString::fromLatin1(text.c_str()));
  // Pixels to dialog units, rounded up: with base.x 8 and a text 300 pixels wide, (1200 + 7) / 8 =
  // 150, plus 2 gives 152; a short text still gets 40.
  int textCx = std::max(40, (textRect.width() * 4 + base.x - 1) / base.x + 2);
  int textCy = std::max(16, (textRect.height() * 8 + base.y - 1) / base.y);
  int left = state.icon ? 34 : 8;
  // Buttons are 40 wide with 6 between them: three buttons take 3 * 46 - 6 = 132.
  int buttonsCx = int(buttons.size()) * 46 - 6;
  int cx = std::max(left + textCx + 8, buttonsCx + 16);
  // Top margin, text, gap, a 14-high button row and a 6 bottom margin.
  int cy = 8 + textCy + 8 + 14 + 6;
  std::vector<ControlTemplate> controls;
  if (state.icon)
    controls.push_back({CTL_OWNERDRAW, MSGBOX_ICON_ID, "", 6, 6, 22, 22, 0});
  controls.push_back({CTL_STATIC, MSGBOX_TEXT_ID, text.c_str(), left, 8, textCx, textCy, CTLS_NOPREFIX});
  // Centres the row of buttons; the first one added becomes the default button.
  int x = (cx - buttonsCx) / 2;
  bool first = true;
  for (const Button& b : buttons) {
    controls.push_back({first ? CTL_DEFPUSH : CTL_PUSH, b.id, b.text, x, cy - 20, 40, 14,
                        CTLS_TABSTOP});
    first = false;
    x += 46;
  }
  t.cx = cx;
  t.cy = cy;
  t.controls = controls;
  // cap must outlive RunDialogBox, since the template keeps only its character pointer.
  std::string cap = caption.empty() ? std::string("Error") : caption;
  t.caption = cap.c_str();
  return RunDialogBox(&t, owner, MessageBoxProc, LParam(&state));
}
