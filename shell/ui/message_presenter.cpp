// Connects the message routines of shell/messages.h to the window program's dialogs.
#include "platform/ui/app.h"
#include "platform/ui/message_box.h"
#include "shell/messages.h"
#include "shell/ui/err_msg_help_box.h"
#include "shell/ui/message_dialogs.h"
#include "shell/ui/status_box.h"

namespace {
void ShowReportError(const std::string& text) {
  // No owner and no caption: the box is titled "Error".
  ShowMessageBox(0, text, "", MSGBOX_OK | MSGBOX_ICONEXCLAMATION);
}

const MessagePresenter kPresenter = [] {
  MessagePresenter p;
  p.reportError = ShowReportError;
  p.errMsgHelp = RunErrMsgHelp;
  p.openStatus = CreateStatusBox;
  p.statusExists = StatusBoxExists;
  p.statusSetMeter = StatusBoxSetMeter;
  p.statusSetText = StatusBoxSetText;
  p.statusPump = StatusBoxPump;
  p.closeStatus = DestroyStatusBox;
  p.beep = Beep;
  return p;
}();
}  // namespace

void InstallMessageDialogs() { SetMessagePresenter(&kPresenter); }
