// Frame playback of a GIF file's frame list, without a display.
//
// Each step undoes the frame on screen as its disposal method says, then draws the following
// frames into DeviceBitmap until one has a delay, for which it asks the window for a timer.
// When the last frame has been shown and undone, the displayed picture becomes CurrentDib.
// The window that shows the picture is reached only through GifPlayWindow, so the window
// program supplies its own window's services and tests supply recording stubs.
#pragma once
#include <cstdint>

#include "platform/core/geometry.h"
#include "platform/core/handles.h"

// Delay in milliseconds for frames that carry none (the overlays of GIF87a files).
extern std::uint16_t DefaultFrameDelay;

struct GifPlayWindow {
  void* context = nullptr;
  // Invalidates the whole window (erasing its background when asked) and repaints it now.
  void (*repaint)(void* context, bool erase) = nullptr;
  // Copies a rectangle of DeviceBitmap (image coordinates) to the window.
  void (*showRect)(void* context, const Rect& rect) = nullptr;
  void (*setTimer)(void* context, unsigned milliseconds) = nullptr;
  void (*killTimer)(void* context) = nullptr;
  // Posts a timer tick to the window, so that the next step comes from the message loop.
  void (*postTick)(void* context) = nullptr;
  // Brush that "restore to background" fills with (the window's background brush).
  BrushHandle background = 0;
};

// One playback step (see above). Returns 0 when there is no frame list, when playback has
// already finished, or when the final picture could not be made into a PackedDib; else 1.
int GifPlayStepOn(const GifPlayWindow& window, bool erase);

// Whether a click or key should advance playback now: a frame list exists and the current
// frame waits for user input, or single-step play is on.
bool GifPlayWantsInput();
// Makes the next step start again from frame 0 (Play image).
void GifPlayRestart();
// True while frames are still to be shown.
bool GifPlayActive();
