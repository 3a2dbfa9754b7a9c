// The CHANGEPALETTE dialog: brightness or contrast values per colour channel (mode 1,
// "Change Palette"), or the background colour (mode 2, "Background Color...").
#pragma once
#include <cstdint>

#include "platform/ui/window_messages.h"

constexpr int kPaletteAdjustMode = 1;
constexpr int kBackgroundColorMode = 2;

// Runs the dialog; 1 when it ended with OK. Mode 1 starts from PaletteAdjustment and stores
// the values and BrightnessMode on OK. Mode 2 starts from the BackgroundBrush's colour and
// replaces BackgroundBrush at every change shown in the swatch (Cancel keeps the last one).
int RunChangePalette(WindowHandle owner, int mode);
MsgResult CHGFNPALETTE(WindowHandle dialog, std::uint32_t message, WParam wparam, LParam lparam);
// Makes BackgroundBrush a solid brush of the colour (each value's low 8 bits; palette-
// relative while SolidBackground is on) and shows it in the dialog's swatch.
void PaintColorSwatch(WindowHandle dialog, int red, int green, int blue);

// The menu commands "&Change Palette", "&Gray Palette", "&Restore Palette" and
// "&Background Color...".
int ChangePaletteCommand(WindowHandle window, LParam);
int GrayPaletteCommand(WindowHandle window, LParam);
int RestorePaletteCommand(WindowHandle window, LParam);
int BackgroundColorCommand(WindowHandle window, LParam);

// The palette commands on the main window: the wait cursor, the change (imaging/
// palette_adjust.h) and the repaint.
void ApplyPaletteAdjustment(WindowHandle window);
void MakeGrayPalette(WindowHandle window);
void RestorePalette(WindowHandle window);
