// The colours a writer stores with an image.
#pragma once
#include <vector>

#include "platform/core/drawing.h"
#include "platform/core/handles.h"

// The entries of CurrentPalette (the palette the picture is shown with), or, when there is
// no palette object, the PackedDib's own colour table. Empty for a DIB without colours.
std::vector<PaletteEntry> WriterColours(MemHandle dib);
