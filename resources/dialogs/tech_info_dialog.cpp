// The diagnostics dialog "TechInfo": the log in multi-line edit 132 and an OK button.
#include "platform/ui/dialog_template.h"

namespace {
const ControlTemplate kControls[] = {
    {CTL_EDIT, 132, "", 1, 0, 219, 105, CTLS_BORDER | CTLS_MULTILINE | CTLS_VSCROLL | CTLS_TABSTOP},
    {CTL_DEFPUSH, 1, "OK", 94, 108, 32, 14, CTLS_TABSTOP},
};
const DialogTemplate kTechInfo = {"TechInfo", 0, "Kavelund Tech Info", 20, 20, 221, 125,
                                  DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kControls};
}  // namespace

KV_REGISTER_DIALOG(kTechInfo);
