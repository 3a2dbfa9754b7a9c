/*
 * Defines the current-image globals with their defaults, and ClearImage, which frees every handle
 * and resets the flags and rectangles. Format code registers release hooks in the function
 * pointers. This lets ClearImage free GIF and TIFF state without depending on those formats.
 */
#include "shell/image_state.h"

#include <cstring>

#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/messages.h"

std::string CurrentFileName;
MemHandle CurrentHeader = 0;
MemHandle CurrentDib = 0;
MemHandle UndoDib = 0;
BitmapHandle DeviceBitmap = 0;
PaletteHandle CurrentPalette = 0;
PaletteHandle SavedPalette = 0;
MemHandle GifFrameList = 0;
MemHandle CurrentImag = 0;
MemHandle ImageTitleText = 0;
MemHandle ImageDescriptionText = 0;
int ImageLoaded = 0;
int ImageModified = 0;
int CoverShown = 0;

Rect Selection;
Rect PasteRect;
Rect StretchRect;
Rect UndoWindowRect;

char FormatName[8] = "";
std::uint32_t PixelDataOffset = 0;
int SampleTrueColours = 1;

int DibToScreen = 0;
int BackgroundMode = 1;
int SolidBackground = 1;
int DisplayWarnings = 1;
int SingleStepPlay = 0;
int ProtectedMode = 1;

void (*ReleaseGifFrameList)() = nullptr;
void (*ReleaseTiffImag)() = nullptr;
void (*ResetPaletteAdjustment)() = nullptr;

void SetFormatName(const char* name) {
  // strncpy copies at most seven characters and does not terminate a truncated copy, so the last
  // byte is set by hand; a null name gives "".
  std::strncpy(FormatName, name ? name : "", sizeof FormatName - 1);
  FormatName[sizeof FormatName - 1] = '\0';
}

void ClearImage() {
  DeleteLogPalette(CurrentPalette);
  DeleteLogPalette(SavedPalette);
  DeleteDeviceBitmap(DeviceBitmap);
  CurrentPalette = SavedPalette = 0;
  DeviceBitmap = 0;

  // Header and DIB can be one block, so the header is freed separately only when it is a different
  // handle.
  if (CurrentHeader != CurrentDib) MemFree(CurrentHeader);
  MemFree(CurrentDib);
  MemFree(UndoDib);
  CurrentHeader = CurrentDib = UndoDib = 0;

  // Each format hook runs before its block is freed and its handle is zeroed.
  if (ReleaseTiffImag) ReleaseTiffImag();
  MemFree(CurrentImag);
  CurrentImag = 0;
  if (ReleaseGifFrameList) ReleaseGifFrameList();
  MemFree(GifFrameList);
  GifFrameList = 0;

  // The technical-information log belongs to the image and goes with it.
  TechInfoClear();
  MemFree(ImageTitleText);
  MemFree(ImageDescriptionText);
  ImageTitleText = ImageDescriptionText = 0;

  ImageLoaded = 0;
  ImageModified = 0;
  UndoWindowRect = Rect{};
  Selection = Rect{};
  StretchRect = Rect{};
  // The palette hook runs last, once every image handle is already 0.
  if (ResetPaletteAdjustment) ResetPaletteAdjustment();
}
