// The CHANGEPALETTE dialog and the palette commands of the main window.
#include "imaging/ui/change_palette.h"

#include <array>

#include "imaging/palette_adjust.h"
#include "platform/core/drawing.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window.h"
#include "shell/image_state.h"
#include "shell/ui/window_state.h"

namespace {
constexpr int kChangePaletteTemplate = 10;
constexpr int kBrightness = 114, kContrast = 115, kLock = 116, kSwatch = 129;
constexpr std::array<int, 3> kEdits = {117, 118, 119};
constexpr std::array<int, 3> kSpins = {10, 11, 12};
constexpr std::array<int, 3> kLabels = {155, 149, 150};
constexpr int kBrightnessRange = 255, kContrastRange = 10, kColorMax = 255;

// The dialog's state while it runs (one modal dialog at a time).
int gMode = kPaletteAdjustMode;
// The red, green and blue values as the dialog shows them; RunChangePalette reads them after OK.
std::array<int, 3> gValues{};
// Set between the dialog's own button-down and button-up messages; while it is set, SpinChanged
// does not repaint the swatch.
bool gButtonDown = false;
// Red, green and blue brushes behind the three labels, which exist only while RunChangePalette
// runs the dialog.
std::array<BrushHandle, 3> gLabelBrushes{};

int ChannelOfSpin(int id) {
  for (int i = 0; i < 3; ++i)
    if (kSpins[i] == id) return i;
  return -1;
}
int ChannelOfEdit(int id) {
  for (int i = 0; i < 3; ++i)
    if (kEdits[i] == id) return i;
  return -1;
}

int SpinPosition(WindowHandle dialog, int channel) {
  // The position comes back in a word, and the cast restores negative positions, so -5 reads as -5
  // and not 65531.
  return int(std::int16_t(SendDialogItemMessage(dialog, kSpins[channel], SPIN_GETPOS, 0, 0)));
}
void SetSpinPosition(WindowHandle dialog, int channel, int v) {
  // A negative value passes as its 16-bit pattern, which SpinPosition turns back into the signed
  // value.
  SendDialogItemMessage(dialog, kSpins[channel], SPIN_SETPOS, WParam(std::uint16_t(v)), 0);
}
void ShowValue(WindowHandle dialog, int channel) {
  SetDialogItemInt(dialog, kEdits[channel], gValues[channel], true);
}
void SetRanges(WindowHandle dialog, int low, int high) {
  for (int id : kSpins) SendDialogItemMessage(dialog, id, SPIN_SETRANGE, 0, PackWords(low, high));
}

void SpinChanged(WindowHandle dialog, int channel) {
  const int v = SpinPosition(dialog, channel);
  const bool locked = IsDialogButtonChecked(dialog, kLock) == 1;
  if (locked) {
    // With Lock checked, all three positions are read first, and then every spin that differs is
    // moved to the changed spin's value, so the three channels stay equal.
    for (int i = 0; i < 3; ++i) gValues[i] = SpinPosition(dialog, i);
    const std::array<int, 3> read = gValues;
    for (int i = 0; i < 3; ++i)
      if (read[i] != v) {
        SetSpinPosition(dialog, i, v);  // its own notification updates its value
        ShowValue(dialog, i);
      }
  }
  gValues[channel] = v;
  ShowValue(dialog, channel);
  // With Lock the red spin's notification comes last of the three, so it alone repaints.
  if (gMode == kBackgroundColorMode && !gButtonDown && !(locked && channel != 0))
    PaintColorSwatch(dialog, gValues[0], gValues[1], gValues[2]);
}

void EditLostFocus(WindowHandle dialog, int channel) {
  bool ok = false;
  const int typed = GetDialogItemInt(dialog, kEdits[channel], &ok, true);
  // Only a readable number that differs moves the spin. Text that is not a number leaves the value
  // as it was, and ShowValue then overwrites it.
  if (ok && typed != gValues[channel]) SetSpinPosition(dialog, channel, typed);
  // A value outside the range is clamped by the spin; the field shows what was taken.
  ShowValue(dialog, channel);
}

void ModeButton(WindowHandle dialog) {
  const int range = IsDialogButtonChecked(dialog, kBrightness) == 1 ? kBrightnessRange : kContrastRange;
  // Switching mode zeroes the values, because a brightness value of up to 255 would not fit the
  // contrast range of -10..10.
  gValues = {0, 0, 0};
  SetRanges(dialog, -range, range);
  for (int i = 0; i < 3; ++i) ShowValue(dialog, i);
}

void InitDialog(WindowHandle dialog, int mode) {
  gMode = mode;
  gButtonDown = false;
  // Palette mode starts in the brightness range -255..255 and narrows to -10..10 for contrast.
  // Background mode uses 0..255, the channels of a colour.
  int low = -kBrightnessRange, high = kBrightnessRange;
  if (mode == kBackgroundColorMode) {
    low = 0;
    high = kColorMax;
    ShowAppWindow(GetDialogItem(dialog, kBrightness), SHOW_HIDE);
    ShowAppWindow(GetDialogItem(dialog, kContrast), SHOW_HIDE);
    SetWindowTitle(dialog, "Select Background Color");
    const ColorRef c = SolidBrushColor(BackgroundBrush);
    // Without a background brush, the channels start at black.
    gValues = BackgroundBrush ? std::array<int, 3>{ColorRed(c), ColorGreen(c), ColorBlue(c)}
                              : std::array<int, 3>{};
  } else {
    gValues = {PaletteAdjustment.red, PaletteAdjustment.green, PaletteAdjustment.blue};
    CheckRadioButtonInRange(dialog, kBrightness, kContrast, BrightnessMode ? kBrightness : kContrast);
    CheckDialogButton(dialog, kLock, 1);
    if (!BrightnessMode) low = -kContrastRange, high = kContrastRange;
  }
  for (int i = 0; i < 3; ++i) {
    ShowValue(dialog, i);
    SendDialogItemMessage(dialog, kSpins[i], SPIN_SETRANGE, 0, PackWords(low, high));
    // The positions are posted rather than sent, so they are applied once the dialog is running,
    // after the ranges set just above.
    PostWindowMessage(GetDialogItem(dialog, kSpins[i]), SPIN_SETPOS, WParam(std::uint16_t(gValues[i])), 0);
  }
  PostWindowMessage(GetDialogItem(dialog, kEdits[0]), EDIT_SETSEL, 0, -1);
}

BrushHandle LabelBrush(WindowHandle control, CtlColorRequest* request) {
  const int id = GetControlId(control);
  for (int i = 0; i < 3; ++i)
    if (kLabels[i] == id) {
      request->backColor = SolidBrushColor(gLabelBrushes[i]);
      return gLabelBrushes[i];
    }
  if (id == kSwatch) {
    // The swatch shows the background colour only in background mode; palette mode shows white.
    BrushHandle b = gMode == kBackgroundColorMode && BackgroundBrush ? BackgroundBrush
                                                                      : GetStockBrush(StockBrush::White);
    request->backColor = SolidBrushColor(b) & 0xFFFFFF;
    return b;
  }
  return 0;
}
}  // namespace

void PaintColorSwatch(WindowHandle dialog, int red, int green, int blue) {
  const auto r = std::uint8_t(red), g = std::uint8_t(green), b = std::uint8_t(blue);
  // Each call replaces BackgroundBrush and frees the old brush, so the background takes the colour
  // as soon as a spin moves. Redrawing at once makes the swatch follow the spin.
  DeleteBrush(BackgroundBrush);
  BackgroundBrush = CreateSolidBrush(SolidBackground ? PaletteRgb(r, g, b) : RgbColor(r, g, b));
  WindowHandle swatch = GetDialogItem(dialog, kSwatch);
  InvalidateWindowRect(swatch, nullptr, true);
  UpdateWindow(swatch);
}

MsgResult CHGFNPALETTE(WindowHandle dialog, std::uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case MSG_INITDIALOG:
      InitDialog(dialog, int(lparam));
      return 1;
    case MSG_CTLCOLOR:
      return MsgResult(LabelBrush(WindowHandle(CommandControl(lparam)),
                                  reinterpret_cast<CtlColorRequest*>(wparam)));
    case MSG_LBUTTONDOWN:
      gButtonDown = true;
      return 1;
    case MSG_LBUTTONUP:
      gButtonDown = false;
      return 1;
    case MSG_COMMAND: {
      const int id = int(wparam);
      const int code = CommandCode(lparam);
      // Notifications are matched by control and code; a spin change or an edit losing focus
      // carries the channel it belongs to.
      if (int ch = ChannelOfSpin(id); ch >= 0 && code == NOTIFY_SPIN_CHANGED) {
        SpinChanged(dialog, ch);
        return 1;
      }
      if (int ch = ChannelOfEdit(id); ch >= 0 && code == NOTIFY_EDIT_KILLFOCUS) {
        EditLostFocus(dialog, ch);
        return 1;
      }
      if ((id == kBrightness || id == kContrast) && code == NOTIFY_CLICKED) {
        ModeButton(dialog);
        return 1;
      }
      if (id == ID_OK) {
        // The mode is stored only on OK, so Cancel leaves BrightnessMode and PaletteAdjustment as
        // they were.
        BrightnessMode = IsDialogButtonChecked(dialog, kBrightness) == 1 ? 1 : 0;
        EndDialog(dialog, 1);
        return 1;
      }
      if (id == ID_CANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

int RunChangePalette(WindowHandle owner, int mode) {
  // The brushes are made before the dialog and freed after it, and zeroed so that no freed handle
  // stays in the array.
  gLabelBrushes = {CreateSolidBrush(RgbColor(255, 0, 0)), CreateSolidBrush(RgbColor(0, 255, 0)),
                   CreateSolidBrush(RgbColor(0, 0, 255))};
  const int result = RunDialogByNumber(kChangePaletteTemplate, owner, CHGFNPALETTE, LParam(mode));
  for (BrushHandle& b : gLabelBrushes) {
    DeleteBrush(b);
    b = 0;
  }
  if (result != 1) return 0;
  // Values are kept only after OK in palette mode. In background mode the result is the
  // BackgroundBrush that PaintColorSwatch has already set.
  if (mode == kPaletteAdjustMode)
    PaletteAdjustment = ChannelValues{std::int16_t(gValues[0]), std::int16_t(gValues[1]),
                                      std::int16_t(gValues[2])};
  return 1;
}

void ApplyPaletteAdjustment(WindowHandle window) {
  // A wait cursor covers the palette and pixel work and is put back afterwards.
  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  AdjustCurrentPalette(PaletteAdjustment, BrightnessMode != 0);
  InvalidateWindowRect(window, nullptr, false);
  UpdateWindow(window);
  SetAppCursor(previous);
}

void MakeGrayPalette(WindowHandle window) {
  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  GrayCurrentPalette();
  InvalidateWindowRect(window, nullptr, false);
  SetAppCursor(previous);
}

void RestorePalette(WindowHandle window) {
  RestoreCurrentPalette();
  InvalidateWindowRect(window, nullptr, false);
}

int ChangePaletteCommand(WindowHandle window, LParam) {
  // Returns 0 when no image is loaded; otherwise 1, whether or not there was a palette to change.
  if (!ImageLoaded) return 0;
  if (CurrentPalette && RunChangePalette(window, kPaletteAdjustMode)) ApplyPaletteAdjustment(window);
  return 1;
}

int GrayPaletteCommand(WindowHandle window, LParam) {
  if (!ImageLoaded) return 0;
  if (CurrentPalette) MakeGrayPalette(window);
  return 1;
}

int RestorePaletteCommand(WindowHandle window, LParam) {
  if (!ImageLoaded) return 0;
  if (SavedPalette) RestorePalette(window);
  return 1;
}

int BackgroundColorCommand(WindowHandle window, LParam) {
  // The result is not used; any colour is set by PaintColorSwatch while the dialog runs.
  RunChangePalette(window, kBackgroundColorMode);
  return 1;
}
