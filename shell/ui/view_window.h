// The View window (class "View"): shows the current image in a window of its own, opened
// from the slide view, with the smaller menu "VIEW". It has no image state of its own: it
// shows the program-wide current image. While it exists (ViewWindow != 0) the main window
// paints nothing and its top-level menu items are disabled.
#pragma once
#include <cstdint>

#include "platform/ui/window_messages.h"

// 1 until the first "Display Main" of the run: while it is 1, closing the View window
// clears the image.
extern int ViewDiscardOnClose;

// Registers the class "View" (once; later calls do nothing). False when it cannot be.
bool RegisterViewWindowClass();

// Creates the View window owned by `owner` (the main window), half the screen's width and height,
// hidden, and loads CurrentFileName into it (the load shows and sizes it). When the load
// fails the window gets the Clear command. Returns the window, 0 when none could be made.
WindowHandle OpenViewWindow(WindowHandle owner);

// Window procedure of the class "View".
MsgResult VIEWWNDPROC(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam);
