// The current image: program-wide state that the load pipeline fills, the editing commands
// replace, and display, printing, writers and the catalog read. All handles are 0 when
// absent. ClearImage frees all of it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/geometry.h"
#include "platform/core/handles.h"

extern std::string CurrentFileName;  // path of the current image file
extern MemHandle CurrentHeader;      // DibHeader of the current image
extern MemHandle CurrentDib;         // PackedDib of the current image
extern MemHandle UndoDib;            // the image before the last edit
extern BitmapHandle DeviceBitmap;    // device copy for fast painting
extern PaletteHandle CurrentPalette;
extern PaletteHandle SavedPalette;   // palette before the first palette change
extern MemHandle GifFrameList;       // frames of an animated GIF
extern MemHandle CurrentImag;        // TIFF reading state
extern MemHandle ImageTitleText;     // texts found in the file
extern MemHandle ImageDescriptionText;
extern int ImageLoaded;
extern int ImageModified;
extern int CoverShown;

extern Rect Selection;       // inclusive corners, image coordinates; empty when none
extern Rect PasteRect;
extern Rect StretchRect;
extern Rect UndoWindowRect;  // non-empty: Undo must refit the window

// Format of the last file read or written (at most 7 characters), and where the header pass
// left the file (the start of the pixel rows of an uncompressed BMP).
extern char FormatName[8];
extern std::uint32_t PixelDataOffset;
void SetFormatName(const char* name);  // copies at most 7 characters

// 1 (the default): loading a true-colour picture samples its colours for a 256-colour
// display palette. A caller that will only keep or write the picture at 24 bits sets it to
// 0, and the palette stays the colour cube the header gives (no window shows the picture,
// and no reduction to fewer colours will use the palette).
extern int SampleTrueColours;

// Options toggled from the Options menu.
extern int DibToScreen;
extern int BackgroundMode;  // 1 = transparent, 2 = opaque
extern int SolidBackground;
extern int DisplayWarnings;
extern int SingleStepPlay;
extern int ProtectedMode;  // always 1 on this platform: every load runs the pixel pass

// Releases of state that belongs to one format (GIF frames, the TIFF reading record).
// The format registers its release routine once; ClearImage calls each that is set.
extern void (*ReleaseGifFrameList)();
extern void (*ReleaseTiffImag)();
// Resets the palette adjustment of the palette commands.
extern void (*ResetPaletteAdjustment)();

void ClearImage();
