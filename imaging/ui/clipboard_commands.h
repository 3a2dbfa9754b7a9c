// Copy, Cut, Paste and Paste Palette: the current image and the desktop's clipboard
// (platform/ui/clipboard.h).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/window_messages.h"

// Renders one clipboard format of the image as it is now: the selected area, or the whole
// image when there is no selection (Dib: a packed DIB; Bitmap: a packed DIB of the device
// bitmap's picture; Palette: a copy of CurrentPalette). False when no image is loaded or the
// format cannot be made. The renderer of announced formats, with `wholeImage` set: a copy
// made without a selection pastes the whole picture even if a selection is made later.
bool RenderClipboardFormat(ClipFormat format, std::vector<std::uint8_t>* bytes);
bool RenderWholeImageFormat(ClipFormat format, std::vector<std::uint8_t>* bytes);
// The three formats rendered now, each failure reported ("Cannot Render DIB to Clipboard",
// "Cannot Render BITMAP to Clipboard" without a device bitmap, "Cannot Render PALETTE to
// Clipboard"); the formats that could be made.
std::vector<ClipItem> RenderAllClipboardFormats();

// Fills the selection (both corners included) with the background brush, as one edit.
void CutSelection(WindowHandle window);
// Places the clipboard picture: a frame of its size follows the mouse from `imagePoint`
// until the left button is released, then the picture is drawn there unscaled, as one edit.
// A clipboard picture that cannot be used is refused with a message; the image stays.
void PasteClipboardDib(WindowHandle window, Point imagePoint);

int CopyCommand(WindowHandle window, LParam);
int CutCommand(WindowHandle window, LParam);
// Arms the paste: PasteRect takes the clipboard picture's size and the cross cursor shows;
// the next left click places it.
int PasteCommand(WindowHandle window, LParam);
int PastePaletteCommand(WindowHandle window, LParam);

bool ClipboardHasPicture();
bool ClipboardHasPalette();
