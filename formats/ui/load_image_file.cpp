#include "formats/ui/load_image_file.h"

#include "formats/load_pipeline.h"
#include "formats/ui/gif_play_window.h"
#include "imaging/dib_bitmap.h"
#include "imaging/packed_dib.h"
#include "imaging/ui/image_display.h"
#include "platform/ui/window.h"
#include "shell/help_topics.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/window_state.h"

namespace {

// Builds the device bitmap used for fast painting, when the options want one. Returns 0 when
// the user cancelled the load at the deep-colour question (the image is then cleared).
int MakeDeviceBitmap(WindowHandle window) {
  if (DibToScreen || !ProtectedMode || DeviceBitmap || GifFrameList) return 1;
  BitmapInfoHeader h;
  if (DibInfo(CurrentDib, &h) && h.biBitCount > 8 && DisplayWarnings) {
    int answer = ErrMsgHelp(window, 5012, MB_SHOW_CANCEL | MB_YES_NO, HelpFilePath.c_str(), MsgText(6), MsgText(7));
    if (answer == IDOK_RESULT) return 1;  // Yes: always paint from the DIB
    if (answer == IDCANCEL_RESULT) {
      ClearImage();
      return 0;
    }
  }
  DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
  if (!DeviceBitmap)
    ErrMsgHelp(window, 5002, 0, HelpFilePath.c_str(), MsgText(), "Could not create BitmapFromDib!");
  return 1;
}

}  // namespace

int LoadImageFile(WindowHandle window) {
  UpdateWindow(window);
  if (LoadImagePixels(window) != LoadResult::Ok) return 0;
  if (!MakeDeviceBitmap(window)) return 0;
  // A new image, wherever it is loaded, is shown by the main window at its own size.
  ResetZoomForNewImage();
  if (window == MainWindow || (ViewWindow && window == ViewWindow)) FitWindowToImage(window);
  if (GifFrameList) GifPlayStep(window, true);
  return 1;
}
