// The View menu's zoom commands of the main window (imaging/ui/image_display.h draws the
// zoomed picture). Each does nothing and returns 0 while no image is loaded.
#pragma once
#include "platform/ui/window_messages.h"

// One step of the zoom steps in or out (imaging/zoom.h); leaves Fit to Window.
int ZoomInCommand(WindowHandle window, LParam lparam);
int ZoomOutCommand(WindowHandle window, LParam lparam);
// The image at its own size; leaves Fit to Window.
int ActualSizeCommand(WindowHandle window, LParam lparam);
// Turns Fit to Window on or off (back to the image's own size). While it is on, the window
// is sized for the image at its own size within the screen, as a load sizes it, and a large
// image shrinks to fit it: now, at every load and whenever the window's size changes.
int FitToWindowCommand(WindowHandle window, LParam lparam);
