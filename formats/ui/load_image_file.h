// Loading an image into a window, and the Save command.
#pragma once
#include "platform/core/handles.h"
#include "platform/ui/window_messages.h"

// Makes the file named in CurrentFileName the current image shown in `window`: the shared
// load steps (formats/load_pipeline.h), then the device bitmap (asking first, for images
// above 8 bits while warnings are on, whether to paint straight from the DIB), fitting the
// window to the image and starting GIF playback. Returns 1 when an image is loaded, 0
// otherwise (every failure has been told, or the user cancelled).
int LoadImageFile(WindowHandle window);

// The Save command (a CommandAction): the file dialog in save mode, then conversion and
// the writer of the chosen format; the window is refitted so its title shows the new format.
int SaveImageCommand(WindowHandle window, LParam lparam);
