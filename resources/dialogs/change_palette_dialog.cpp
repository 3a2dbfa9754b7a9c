// The CHANGEPALETTE dialog of "Change Palette" and "Background Color...": a red, a green and
// a blue value (edits 117 to 119, each with a spin 10 to 12 at its right) under coloured
// labels, the Brightness / Contrast choice, Lock, and the colour swatch 129.
#include "platform/ui/dialog_template.h"

namespace {
const ControlTemplate kControls[] = {
    {CTL_STATIC_CENTER, 155, " ", 6, 4, 36, 8},
    {CTL_STATIC_CENTER, 149, " ", 50, 4, 36, 8},
    {CTL_STATIC_CENTER, 150, " ", 94, 4, 36, 8},
    {CTL_EDIT, 117, " ", 6, 14, 28, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_CUSTOM, 10, "Text", 34, 13, 8, 14, 0, "spin"},
    {CTL_EDIT, 118, " ", 50, 14, 28, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_CUSTOM, 11, "Text", 78, 13, 8, 14, 0, "spin"},
    {CTL_EDIT, 119, " ", 94, 14, 28, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_CUSTOM, 12, "Text", 122, 13, 8, 14, 0, "spin"},
    {CTL_AUTORADIO, 114, "&Brightness", 6, 32, 55, 10, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_AUTORADIO, 115, "&Contrast", 6, 44, 55, 10},
    {CTL_AUTOCHECK, 116, "&Lock", 63, 32, 32, 10, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_STATIC, 129, " ", 98, 30, 32, 24, CTLS_BORDER},
    {CTL_DEFPUSH, 1, "OK", 138, 12, 40, 14, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_PUSH, 2, "Cancel", 138, 32, 40, 14, CTLS_TABSTOP},
};
const DialogTemplate kChangePalette = {"CHANGEPALETTE", 10, "Change Palette", 40, 40, 185, 60,
                                       DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kControls};
}  // namespace

KV_REGISTER_DIALOG(kChangePalette);
