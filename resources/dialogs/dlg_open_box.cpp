// "DlgOpenBox": the file dialog of Open, Save and Move/Copy (shell/ui/file_dialog.cpp).
// Left part: name box, file and directory lists, current path, free space, buttons. Right
// part, shown when unfolded: the depth and format radio buttons and "&Compress". The hidden
// markers 108 and 107 give the folded and unfolded widths by their left edges.
#include "platform/ui/dialog_template.h"

namespace {
const ControlTemplate kControls[] = {
    {CTL_STATIC, -1, "&Filename:", 6, 6, 60, 9},
    {CTL_EDIT, 101, "", 6, 16, 132, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_STATIC, 104, "", 6, 32, 136, 9, CTLS_NOPREFIX},
    {CTL_STATIC, -1, "Fi&les:", 6, 44, 64, 9},
    {CTL_LISTBOX, 102, "", 6, 54, 64, 84, CTLS_BORDER | CTLS_VSCROLL | CTLS_TABSTOP},
    {CTL_STATIC, -1, "&Directories:", 76, 44, 64, 9},
    {CTL_LISTBOX, 103, "", 76, 54, 62, 84, CTLS_BORDER | CTLS_VSCROLL | CTLS_TABSTOP},
    {CTL_STATIC, 133, "", 6, 142, 190, 9, CTLS_NOPREFIX},
    {CTL_DEFPUSH, 1, "OK", 146, 16, 48, 14, CTLS_TABSTOP},
    {CTL_PUSH, 2, "Cancel", 146, 34, 48, 14, CTLS_TABSTOP},
    {CTL_PUSH, 106, "&Format>>", 146, 52, 48, 14, CTLS_TABSTOP},
    {CTL_AUTOCHECK, 121, "Copy &Only", 146, 72, 50, 12, CTLS_TABSTOP | CTLS_DISABLED},
    {CTL_STATIC, 108, "", 200, 0, 1, 1, CTLS_HIDDEN},
    {CTL_GROUPBOX, -1, "Depth", 204, 4, 48, 68},
    {CTL_RADIO, 57345, "&1 bpp", 208, 16, 42, 12, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_RADIO, 57346, "&4 bpp", 208, 30, 42, 12},
    {CTL_RADIO, 57348, "&8 bpp", 208, 44, 42, 12},
    {CTL_RADIO, 57352, "&24 bpp", 208, 58, 42, 12},
    {CTL_CHECK, 61440, "&Compress", 204, 80, 52, 12, CTLS_TABSTOP},
    {CTL_GROUPBOX, -1, "Format", 258, 4, 46, 118},
    {CTL_RADIO, 57360, "&RLE 4", 262, 14, 40, 12, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_RADIO, 57376, "R&LE 8", 262, 27, 40, 12},
    {CTL_RADIO, 57408, "&TIFF", 262, 40, 40, 12},
    {CTL_RADIO, 57472, "&GIF", 262, 53, 40, 12},
    {CTL_RADIO, 57600, "&IFF", 262, 66, 40, 12},
    {CTL_RADIO, 57856, "T&ARGA", 262, 79, 40, 12},
    {CTL_RADIO, 58368, "&BMP", 262, 92, 40, 12},
    {CTL_RADIO, 59392, "&PCX", 262, 105, 40, 12},
    {CTL_STATIC, 107, "", 308, 0, 1, 1, CTLS_HIDDEN},
};
const DialogTemplate kDialog = {"DlgOpenBox", 0, "", 20, 20, 310, 156, DLGS_MODALFRAME | DLGS_SYSMENU, kControls};
}  // namespace
KV_REGISTER_DIALOG(kDialog);
