// The message dialog "ErrMsgHelp": an icon drawn on owner-drawn button 101, the message in
// static 103, and the buttons OK (1), HELP (104), Retry (3) and Cancel (2) along the bottom.
#include "platform/ui/dialog_template.h"

namespace {
const ControlTemplate kControls[] = {
    {CTL_OWNERDRAW, 101, "", 3, 5, 16, 16},
    {CTL_STATIC, 103, "", 25, 4, 125, 34, CTLS_NOPREFIX},
    {CTL_DEFPUSH, 1, "OK", 6, 44, 33, 14, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_PUSH, 104, "&HELP", 43, 44, 33, 14, CTLS_TABSTOP},
    {CTL_PUSH, 3, "&Retry", 80, 44, 33, 14, CTLS_TABSTOP},
    {CTL_PUSH, 2, "Cancel", 117, 44, 33, 14, CTLS_TABSTOP},
};
const DialogTemplate kErrMsgHelp = {"ErrMsgHelp", 0, "Error", 40, 30, 156, 63,
                                    DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kControls};
}  // namespace

KV_REGISTER_DIALOG(kErrMsgHelp);
