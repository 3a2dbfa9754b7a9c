// The window program's message boxes, the ERRMSGHELP dialog, the STATUS progress box, the
// TECHINFO dialog and the About box, and the presenter that routes shell/messages.h to them.
#pragma once
#include "platform/ui/window.h"

// Makes ReportError, ErrMsgHelp and the STATUS box routines of shell/messages.h show these
// dialogs. Called once at start-up (after AppInit).
void InstallMessageDialogs();

// Dialog procedures.
MsgResult APPHELP(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam);
MsgResult STATUSBOXPROC(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam);
MsgResult TECHINFOFN(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam);
MsgResult APPABOUT(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam lparam);
// Edit procedure that refuses typing with a beep and passes everything else on, so the text
// can be scrolled, selected and copied but not changed.
MsgResult EDITSUBCLASSPROC(WindowHandle edit, std::uint32_t msg, WParam wparam, LParam lparam);
// Installs EDITSUBCLASSPROC on an edit control, remembering its previous procedure.
void SubclassReadOnlyEdit(WindowHandle edit);

// Runs the TECHINFO dialog modally, showing the TechInfoLog.
void ShowTechInfo(WindowHandle owner);
// Runs a dialog modally from a numbered template; returns its result (-1: no template).
int RunDialog(int templateNumber, WindowHandle owner, WindowProc procedure);
// The About box (dialog 100 with APPABOUT).
int ShowAboutBox(WindowHandle owner);
