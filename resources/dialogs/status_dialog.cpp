// The progress box "Status": two text lines (111, 110), the meter 112 and Cancel (2), with
// the program's icon.
#include "platform/ui/dialog_template.h"

namespace {
const ControlTemplate kControls[] = {
    {CTL_STATIC, 111, "", 3, 3, 144, 10, CTLS_NOPREFIX},
    {CTL_STATIC, 110, "", 3, 14, 144, 10, CTLS_NOPREFIX},
    {CTL_ICON, -1, "ShowIcon", 154, 2, 21, 20},
    {CTL_CUSTOM, 112, "", 3, 27, 135, 14, CTLS_BORDER, "meter", 0x0001},
    {CTL_DEFPUSH, 2, "Cancel", 143, 27, 34, 14, CTLS_TABSTOP},
};
const DialogTemplate kStatus = {"Status", 0, "Status", 60, 40, 180, 45,
                                DLGS_MODALFRAME | DLGS_CENTER, kControls};
}  // namespace

KV_REGISTER_DIALOG(kStatus);
