// The Save command: the file dialog in save mode, then conversion and the chosen writer.
#include "formats/load_pipeline.h"
#include "formats/ui/load_image_file.h"
#include "imaging/ui/image_display.h"
#include "platform/ui/cursors.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/file_dialog.h"
#include "shell/ui/window_state.h"

int SaveImageCommand(WindowHandle window, LParam) {
  if (!ImageLoaded) return 1;
  std::uint16_t flags = CurrentSaveFlags();
  std::string patterns = ImagePatterns();  // save mode does not hand its list back
  if (!RunFileDialog(window, "Select File To Save Image Into", FD_FLAGS_SAVE, patterns, CurrentFileName, &flags))
    return 1;
  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  SaveCurrentImage(window, flags);
  SetAppCursor(previous);
  FitWindowToImage(window);
  return 1;
}
