// The main window's editing commands on the current image: crop, expand, undo, the
// right-button stretch, and the clipboard commands copy, cut, paste and paste palette.
// Each is a command action (shell/ui/command_actions.h) or a hook of the main window.
#pragma once
#include "platform/core/geometry.h"
#include "platform/ui/window_messages.h"

// The image becomes the selected area (Crop) or the area of the rectangle in Selection
// (Expand): parts outside the picture are white. "Render Format Failure" when the new image
// cannot be made (the image stays as it was); "Could not create BitmapFromDib!" when only
// the device bitmap could not be made. Empties Selection and refits the window.
void ReplaceDibWithSelection(WindowHandle window);

int CropCommand(WindowHandle window, LParam);
int ExpandImageCommand(WindowHandle window, LParam);
int UndoCommand(WindowHandle window, LParam);

// The right button pressed at a client point: with a selection, drags a target rectangle
// until the button is released and stretches the selected part of the picture into it.
void StretchWithRightButton(WindowHandle window, Point clientPoint);
