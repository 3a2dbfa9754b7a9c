// The "PlayDelay" dialog of "Set Play Rate": the delay for animation frames that carry none,
// typed into edit 153, with OK and Cancel.
#include "platform/ui/dialog_template.h"

namespace {
const ControlTemplate kControls[] = {
    {CTL_STATIC, -1, "Enter time in 1/1000ths of a second between animation frames.", 8, 6, 150, 18},
    {CTL_EDIT, 153, "", 8, 28, 60, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_DEFPUSH, 1, "OK", 82, 27, 36, 14, CTLS_TABSTOP},
    {CTL_PUSH, 2, "Cancel", 122, 27, 36, 14, CTLS_TABSTOP},
};
const DialogTemplate kPlayDelay = {"PlayDelay", 0, "Animation Frame Delay", 40, 40, 166, 48,
                                   DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kControls};
}  // namespace

KV_REGISTER_DIALOG(kPlayDelay);
