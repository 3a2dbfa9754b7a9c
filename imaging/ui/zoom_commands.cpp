/*
 * View-menu zoom commands. Fixed zooms go through ShowAtZoom, which clears ZoomToFit before
 * applying the zoom, so choosing a zoom always leaves fit mode.
 */
#include "imaging/ui/zoom_commands.h"

#include "imaging/ui/image_display.h"
#include "imaging/zoom.h"
#include "shell/image_state.h"
#include "shell/view_options.h"

namespace {
int ShowAtZoom(WindowHandle window, Zoom zoom) {
  if (!ImageLoaded) return 0;
  ZoomToFit = 0;
  SetWindowZoom(window, zoom);
  return 1;
}
}  // namespace

int ZoomInCommand(WindowHandle window, LParam) { return ShowAtZoom(window, ZoomedIn(WindowZoom(window))); }
int ZoomOutCommand(WindowHandle window, LParam) { return ShowAtZoom(window, ZoomedOut(WindowZoom(window))); }
int ActualSizeCommand(WindowHandle window, LParam) { return ShowAtZoom(window, Zoom{}); }

int FitToWindowCommand(WindowHandle window, LParam) {
  if (!ImageLoaded) return 0;
  // When fit mode is already on, a second use returns to the picture's own size.
  if (ZoomToFit) return ShowAtZoom(window, Zoom{});
  // The scroll ranges fit the zoom to the window as they are recomputed.
  ZoomToFit = 1;
  SetWindowZoom(window, WindowZoom(window));
  return 1;
}
