// Loading an image file into the current-image state, and saving the current image, as far
// as these steps need no window: the window program (formats/ui) and kavelund-cli share them.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/handles.h"

enum class LoadResult {
  Ok,            // CurrentHeader, CurrentPalette and CurrentDib are set; ImageLoaded is 1
  CantOpen,      // told: "Can't open file '%s'" (help 5000); image cleared
  Unrecognized,  // told: "Unrecognized or invalid file:%s!" (help 5001)
  NoPalette,     // told: "CreatePalette() Failed"; the header stays until the next clear
  Cancelled,     // the STATUS box's Cancel was pressed; image cleared, nothing told
};

// Clears the image, then reads CurrentFileName: opens it, logs its name, runs the header pass
// the extension chooses, records PixelDataOffset, logs the "Format:" line, makes the palette
// and runs the pixel pass with the STATUS box open (owned by `window`; not for a file named
// exactly "KAVELUND.RLE"). Failures are told to the user before returning.
LoadResult LoadImagePixels(WindowHandle window);

enum class SaveResult {
  Ok,             // written; ImageModified cleared
  ConvertFailed,  // told: "Unable to create the specified file format" (help 5020)
  WriteFailed,    // told: "Unable to save the specified file" (help 5019)
};

// The SaveFlags that describe the current image: its format bit (BMP, RLE 4 or RLE 8 by its
// compression) and its depth bit. 0 when there is no image.
std::uint16_t CurrentSaveFlags();
// The compression and the depth that SaveFlags ask the conversion for.
std::uint32_t SaveCompression(std::uint16_t saveFlags);
int SaveDepth(std::uint16_t saveFlags);

// Converts the current image as SaveFlags ask, makes its palette current, and writes it to
// CurrentFileName with the writer of its format bit. The STATUS box (owned by `window`) shows
// "Writing File: %s" meanwhile. Failures are told to the user before returning.
SaveResult SaveCurrentImage(WindowHandle window, std::uint16_t saveFlags);
