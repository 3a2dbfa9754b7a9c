/*
 * Returns the colours a writer stores with an image: CurrentPalette's entries when it has any,
 * otherwise those of a temporary palette built from the DIB's colour table and deleted before
 * returning.
 */
#include "formats/writer_colours.h"

#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "shell/image_state.h"

std::vector<PaletteEntry> WriterColours(MemHandle dib) {
  BitmapInfoHeader bi;
  PaletteHandle own = 0;
  PaletteHandle palette = CurrentPalette;
  if (!PaletteEntryCount(palette) && DibInfo(dib, &bi) && DibNumColors(bi)) palette = own = CreateDibPalette(dib);
  std::vector<PaletteEntry> colours(std::size_t(PaletteEntryCount(palette)));
  if (!colours.empty()) GetPaletteEntries(palette, 0, colours);
  if (own) DeleteLogPalette(own);
  return colours;
}
