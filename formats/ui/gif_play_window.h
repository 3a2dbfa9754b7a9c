// GIF playback in the window that shows the image: the timer, the window's picture and the
// commands and messages that drive it. The frame logic itself is formats/gif/gif_play.h.
//
// What the window procedures and the command dispatcher call:
//   after LoadImageFile succeeded with a GifFrameList   GifPlayStep(window, true)
//   command 1052 "Play image" (main and View window)      GifPlayImage(window)
//   MSG_TIMER with timer 1 (main and View window)          GifPlayStep(window, false)
//   MSG_CHAR and MSG_LBUTTONUP                              GifPlayOnInput(window)
//   command 1054 "Set Play Rate"                            RunPlayDelayDialog(window)
//   menu state of 1052                                      enabled while GifFrameList != 0
#pragma once
#include "platform/core/handles.h"
#include "platform/ui/window.h"

// One playback step on the window (timer 1, its scroll positions, BackgroundBrush). Returns
// 0 when there is nothing to play or the final picture could not be made, else 1.
int GifPlayStep(WindowHandle window, bool erase);
// Play image: starts again from the first frame.
int GifPlayImage(WindowHandle window);
// A click or key: steps when the current frame waits for input or single-step play is on.
// Returns true when a step ran.
bool GifPlayOnInput(WindowHandle window);

// The PLAYDELAY dialog ("PlayDelay" template): edit 153 shows DefaultFrameDelay; OK stores
// the typed number (0 when the text is not a number), Cancel changes nothing.
MsgResult DLGFNPLAYDELAY(WindowHandle dialog, std::uint32_t message, WParam wparam, LParam lparam);
int RunPlayDelayDialog(WindowHandle owner);
