// The About box, dialog number 100: the picture "ZULINFO" is painted over the top of the
// dialog by its procedure; below it the version (static 109) and OK.
#include "platform/ui/dialog_template.h"

namespace {
const ControlTemplate kControls[] = {
    {CTL_STATIC, 109, "", 6, 114, 90, 10, CTLS_NOPREFIX},
    {CTL_DEFPUSH, 1, "OK", 150, 111, 36, 14, CTLS_TABSTOP},
};
const DialogTemplate kAbout = {nullptr, 100, "About Kavelund", 30, 20, 192, 130,
                               DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kControls};
}  // namespace

KV_REGISTER_DIALOG(kAbout);
