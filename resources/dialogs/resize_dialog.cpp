// The RESIZE dialog of "Resize Image": the new size as percentages (edits 138, 139) or as
// pixels (edits 144, 113), kept in step, and the two mirror boxes.
#include "platform/ui/dialog_template.h"

namespace {
const ControlTemplate kControls[] = {
    {CTL_STATIC, -1, "Percent:", 44, 4, 30, 8},
    {CTL_STATIC, -1, "Pixels:", 76, 4, 28, 8},
    {CTL_STATIC, -1, "Resize X %:", 4, 16, 40, 8},
    {CTL_EDIT, 138, "", 44, 14, 28, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_EDIT, 144, "", 76, 14, 28, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_STATIC, -1, "Resize Y %:", 4, 30, 40, 8},
    {CTL_EDIT, 139, "", 44, 28, 28, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_EDIT, 113, "", 76, 28, 28, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_AUTOCHECK, 135, "Mirror X axis", 4, 44, 60, 10, CTLS_TABSTOP},
    {CTL_AUTOCHECK, 136, "Mirror Y axis", 4, 56, 60, 10, CTLS_TABSTOP},
    {CTL_DEFPUSH, 1, "OK", 68, 42, 36, 12, CTLS_TABSTOP},
    {CTL_PUSH, 2, "Cancel", 68, 56, 36, 12, CTLS_TABSTOP},
};
const DialogTemplate kResize = {"RESIZE", 5, "Resize Image", 40, 40, 107, 70,
                                DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kControls};
}  // namespace

KV_REGISTER_DIALOG(kResize);
