// The dialogs of printing: the Cancel Printing box (PRTDLG), Select Printer (PRINTSETUP) and
// the box that asks for the file the PDF device writes (PRINTFILE).
#include "platform/ui/dialog_template.h"

namespace {
const ControlTemplate kCancelControls[] = {
    {CTL_STATIC_CENTER, -1, "Cancel Printing", 0, 6, 116, 8, CTLS_NOPREFIX},
    {CTL_DEFPUSH, 2, "Cancel", 41, 19, 34, 14, CTLS_TABSTOP | CTLS_GROUP},
};
// Registered as PRTDLG, the name StartPrintJob opens; the caption "Kavelund" is replaced there by
// the document title.
const DialogTemplate kCancelBox = {"PRTDLG", 1, "Kavelund", 40, 40, 116, 38,
                                   DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kCancelControls};

// Select Printer: a sorted, vertically scrolling list (ID 127) beside OK (1), Cancel (2) and
// Setup... (130).
const ControlTemplate kSetupControls[] = {
    {CTL_STATIC, -1, "Select Printer:", 6, 4, 100, 8},
    {CTL_LISTBOX, 127, "", 6, 14, 100, 50, CTLS_BORDER | CTLS_VSCROLL | CTLS_SORT | CTLS_TABSTOP},
    {CTL_DEFPUSH, 1, "OK", 112, 14, 36, 14, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_PUSH, 2, "Cancel", 112, 32, 36, 14, CTLS_TABSTOP},
    {CTL_PUSH, 130, "&Setup...", 112, 50, 36, 14, CTLS_TABSTOP},
};
const DialogTemplate kSetup = {"PRINTSETUP", 2, "Printer Setup", 30, 30, 153, 68,
                               DLGS_MODALFRAME | DLGS_SYSMENU, kSetupControls};

// Edit 101 is the field PrintFileProc fills with the proposed name and reads back on OK (1);
// Cancel (2) ends the box with 0.
const ControlTemplate kFileControls[] = {
    {CTL_STATIC, -1, "Output File Name:", 6, 6, 160, 8},
    {CTL_EDIT, 101, "", 6, 16, 160, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_DEFPUSH, 1, "OK", 46, 34, 36, 14, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_PUSH, 2, "Cancel", 90, 34, 36, 14, CTLS_TABSTOP},
};
// Registered as PRINTFILE, the name AskOutputFile runs.
const DialogTemplate kFile = {"PRINTFILE", 0, "Print To File", 30, 30, 172, 54,
                              DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kFileControls};
}  // namespace

// Each registration makes its template known by name to CreateDialogByName and RunDialogByName.
KV_REGISTER_DIALOG(kCancelBox);
KV_REGISTER_DIALOG(kSetup);
KV_REGISTER_DIALOG(kFile);
