/*
 * Connects GIF playback to a real window. GifPlayStep packs the window handle and five callbacks
 * into a GifPlayWindow whose context points at that handle, and GifPlayStepOn drives repainting,
 * drawing and timing through those callbacks. All frame delays use one timer id. A static object
 * installs UseGifBackground as the GifBackgroundChanged hook before main runs, so a GIF header can
 * replace BackgroundBrush. The play-rate dialog edits the shared DefaultFrameDelay.
 */
#include "formats/ui/gif_play_window.h"

#include "formats/gif/gif_frames.h"
#include "formats/gif/gif_play.h"
#include "formats/gif/gif_reader.h"
#include "imaging/ui/image_display.h"
#include "platform/core/drawing.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window_messages.h"
#include "shell/image_state.h"
#include "shell/ui/window_state.h"

namespace {

constexpr int kPlayTimer = 1;

// In this file, context is always the address of the WindowHandle local to GifPlayStep.
WindowHandle WindowOf(void* context) { return *static_cast<WindowHandle*>(context); }

void Repaint(void* context, bool erase) {
  WindowHandle w = WindowOf(context);
  InvalidateWindowRect(w, nullptr, erase);
  UpdateWindow(w);
}

// Copies a rectangle of DeviceBitmap to the window, scrolled and zoomed as the window shows
// the image.
void ShowRect(void* context, const Rect& r) { ShowImageRect(WindowOf(context), r); }

void SetTimer(void* context, unsigned ms) { SetWindowTimer(WindowOf(context), kPlayTimer, ms); }
void KillTimer(void* context) { KillWindowTimer(WindowOf(context), kPlayTimer); }
// Posts a message with the same timer id, so an immediate step takes the same path as an expired
// timer.
void PostTick(void* context) { PostWindowMessage(WindowOf(context), MSG_TIMER, kPlayTimer, 0); }

// A GIF header makes the window background the file's background colour.
void UseGifBackground(int index) {
  // The new brush is created before the old one is deleted, so a failed creation leaves the
  // current background in place.
  BrushHandle brush = CreateSolidBrush(PaletteIndex(std::uint16_t(index)));
  if (!brush) return;
  if (BackgroundBrush) DeleteBrush(BackgroundBrush);
  BackgroundBrush = brush;
}

struct InstallBackgroundHook {
  InstallBackgroundHook() { GifBackgroundChanged = UseGifBackground; }
} gInstallBackgroundHook;

}  // namespace

int GifPlayStep(WindowHandle window, bool erase) {
  // The callbacks' context points at this local, so it stays valid only until GifPlayStep returns.
  WindowHandle target = window;
  GifPlayWindow w;
  w.context = &target;
  w.repaint = Repaint;
  w.showRect = ShowRect;
  w.setTimer = SetTimer;
  w.killTimer = KillTimer;
  w.postTick = PostTick;
  w.background = BackgroundBrush;
  return GifPlayStepOn(w, erase);
}

int GifPlayImage(WindowHandle window) {
  // Without a frame list there is nothing to play, so it returns 0 without restarting.
  if (!GifFrameList) return 0;
  GifPlayRestart();
  return GifPlayStep(window, false);
}

bool GifPlayOnInput(WindowHandle window) {
  if (!GifPlayWantsInput()) return false;
  GifPlayStep(window, false);
  return true;
}

MsgResult DLGFNPLAYDELAY(WindowHandle dialog, std::uint32_t message, WParam wparam, LParam) {
  switch (message) {
    case MSG_INITDIALOG:
      SetDialogItemInt(dialog, 153, DefaultFrameDelay, false);
      return 1;
    case MSG_COMMAND:
      if (wparam == ID_OK) {
        bool ok = false;
        int value = GetDialogItemInt(dialog, 153, &ok, false);
        // A number above 65535 is stored as 65535, and text that does not parse stores 0.
        DefaultFrameDelay = std::uint16_t(ok ? (value > 65535 ? 65535 : value) : 0);
        EndDialog(dialog, 1);
        return 1;
      }
      if (wparam == ID_CANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

int RunPlayDelayDialog(WindowHandle owner) { return RunDialogByName("PlayDelay", owner, DLGFNPLAYDELAY); }
