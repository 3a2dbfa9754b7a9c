// "Resize Image": the RESIZE dialog and the resize and mirror of the current image.
#pragma once
#include <cstdint>

#include "platform/ui/window_messages.h"

// What the dialog accepted: percentages (100 = unchanged) and the mirror boxes.
extern std::uint16_t ResizePercentX;
extern std::uint16_t ResizePercentY;
extern int MirrorX;
extern int MirrorY;

// The dialog procedure of the RESIZE template. The percentage and pixel fields follow each
// other when one loses the focus; OK with a percentage of 0 (or one that is not a number up
// to 65535) beeps and keeps the dialog open.
MsgResult RESIZEIMAGEDLGFN(WindowHandle dialog, std::uint32_t message, WParam wparam, LParam lparam);
// Runs the dialog for the current image; 1 on OK, 0 on Cancel.
int RunResizeDialog(WindowHandle window);
// Runs the dialog and resizes and mirrors the image through its device bitmap, nearest
// pixel, the old image kept for Undo, and refits the window. A result of one pixel or less
// either way changes nothing; a size whose bitmap cannot be made leaves the image as it was
// and says so. Returns 1 when the dialog was confirmed, 0 otherwise.
int ResizeImage(WindowHandle window);

// The menu command: ResizeImage when CurrentHeader, CurrentDib and DeviceBitmap exist.
int ResizeImageCommand(WindowHandle window, LParam);
