// GIF87a and GIF89a files: the header pass and the pixel pass of the load pipeline.
//
// Every image of the file is painted into one canvas the size of the file's logical screen,
// so the picture returned is the last state of the screen (overlays at their place, each
// image replacing the pixels under its rectangle). Colour tables of later images are merged
// into the canvas palette. A file with more than one picture, or with plain-text overlays,
// also leaves GifFrameList for playback; plain texts go to ImageTitleText and comments to
// ImageDescriptionText. Each step is narrated to the TechInfoLog.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// Header pass: file open at offset 0; log nonzero writes the header pass's log lines.
// Returns a new DibHeader (the canvas header and colour table) or 0. Sets FormatName to the
// file's signature and leaves the file just after the global colour table.
MemHandle GifReadInfo(FileHandle file, int log);
// Pixel pass: opens, reads and closes the named file. Returns the canvas as a new PackedDib
// or 0 (unreadable file, out of memory, or Cancel in the STATUS box). Sets CurrentPalette to
// the merged palette and CurrentHeader to a copy of the canvas header whenever its colour
// table changes.
MemHandle GifReadDib(WindowHandle window, const std::string& fileName);

// The same two passes on a file already in memory (fuzzing, tests). GifReadInfoBytes sets
// *endOffset (when given) to where the header pass leaves the file. `name` is the file name
// shown in the STATUS box.
MemHandle GifReadInfoBytes(std::span<const std::uint8_t> bytes, int log, std::size_t* endOffset);
MemHandle GifReadDibBytes(WindowHandle window, std::span<const std::uint8_t> bytes,
                          const std::string& name);

// Colour index of the logical screen's background in the last GIF header read (0 when the
// index lies beyond the canvas palette).
extern int GifBackgroundIndex;
// Called by every header pass that succeeds with that index, so that the window program
// makes its background brush the file's background colour (a palette-index colour).
extern void (*GifBackgroundChanged)(int index);
