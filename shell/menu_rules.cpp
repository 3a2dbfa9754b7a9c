/*
 * Computes menu enabling and check marks from a MenuState snapshot. CurrentMenuState fills the
 * image-related fields from the globals. StateRules turns a snapshot into per-command enable
 * flags. MenuEnableStates then greys each command done by another part whose workAvailable hook
 * reports it missing. The caller fills the clipboard, View-window, display and slide-view fields.
 */
#include "shell/menu_rules.h"

#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/view_options.h"
#include "imaging/packed_dib.h"
#include "shell/messages.h"

namespace {
// Commands whose work is done outside the shell's dispatcher; each is tested against
// MenuState::workAvailable.
const int kOtherPartCommands[] = {
    CMD_SAVE, CMD_MOVE_COPY, CMD_DELETE, CMD_PRINT, CMD_SELECT_PRINTER, CMD_SELECT_CATALOG,
    CMD_CATALOG_IMAGE, CMD_BROWSE_CATALOG, CMD_BUILD_CATALOG, CMD_REBUILD_INDEX, CMD_PASTE_PALETTE,
    CMD_PASTE, CMD_COPY, CMD_CUT, CMD_CROP, CMD_EXPAND_IMAGE, CMD_RESIZE_IMAGE, CMD_UNDO,
    CMD_CHANGE_PALETTE, CMD_GRAY_PALETTE, CMD_RESTORE_PALETTE, CMD_BACKGROUND_COLOR,
    CMD_DEFAULT_OPTIONS, CMD_SLIDE_VIEW, CMD_PLAY_IMAGE, CMD_SET_PLAY_RATE, CMD_ZOOM_IN,
    CMD_ZOOM_OUT, CMD_ACTUAL_SIZE, CMD_FIT_TO_WINDOW,
};

// Restore Palette stays off for 24-bit images, and Clear stays on while a View window exists even
// with no image.
std::vector<MenuItemState> StateRules(const MenuState& s) {
  const bool img = s.imageLoaded;
  return {
      {CMD_PRINT, img},
      {CMD_SAVE, img},
      {CMD_COPY, img},
      {CMD_EXPAND_IMAGE, img},
      {CMD_CATALOG_IMAGE, img},
      {CMD_MOVE_COPY, img},
      {CMD_DELETE, img},
      {CMD_PASTE, img && s.clipboardHasDib},
      {CMD_PASTE_PALETTE, img && s.clipboardHasPalette},
      {CMD_CLEAR, img || s.viewWindow},
      {CMD_TECH_INFO, s.techInfoLog},
      {CMD_CROP, img && s.selection},
      {CMD_CUT, img && s.selection},
      {CMD_UNDO, img && s.undoDib},
      {CMD_RESIZE_IMAGE, img && s.deviceBitmap},
      {CMD_CHANGE_PALETTE, s.paletteDevice && img},
      {CMD_GRAY_PALETTE, s.paletteDevice && img},
      {CMD_RESTORE_PALETTE, s.paletteDevice && s.savedPalette && img && s.bitCount != 24},
      {CMD_SLIDE_VIEW, !s.slideView},
      {CMD_NORMAL_VIEW, s.slideView},
      {CMD_PLAY_IMAGE, s.gifFrameList},
      {CMD_ZOOM_IN, img},
      {CMD_ZOOM_OUT, img},
      {CMD_ACTUAL_SIZE, img},
      {CMD_FIT_TO_WINDOW, img},
  };
}
}  // namespace

bool CommandOfOtherPart(int command) {
  for (int id : kOtherPartCommands)
    if (id == command) return true;
  return false;
}

std::vector<MenuItemState> MenuEnableStates(const MenuState& s) {
  std::vector<MenuItemState> items = StateRules(s);
  // Without a hook every part counts as present, and the plain rules stand.
  if (!s.workAvailable) return items;
  // This pass can only turn items off; an item that a rule already disabled stays disabled.
  for (MenuItemState& item : items)
    if (CommandOfOtherPart(item.id) && !s.workAvailable(item.id)) item.enabled = false;
  // Commands with no state rule, such as CMD_SELECT_CATALOG, are added with the hook's answer
  // alone, so every entry of kOtherPartCommands appears in the result.
  for (int id : kOtherPartCommands) {
    bool listed = false;
    for (const MenuItemState& item : items) listed = listed || item.id == id;
    if (!listed) items.push_back({id, s.workAvailable(id)});
  }
  return items;
}

std::vector<MenuItemState> MenuCheckStates() {
  return {
      {CMD_DIB_TO_SCREEN, DibToScreen != 0},
      {CMD_TRANSPARENT, BackgroundMode == 1},
      {CMD_SOLID_BACKGROUND, SolidBackground != 0},
      {CMD_DISPLAY_WARNINGS, DisplayWarnings != 0},
      {CMD_SINGLE_STEP_PLAY, SingleStepPlay != 0},
      {CMD_FIT_TO_WINDOW, ZoomToFit != 0},
  };
}

MenuState CurrentMenuState() {
  MenuState s;
  s.imageLoaded = ImageLoaded != 0;
  s.techInfoLog = TechInfoLog != 0;
  s.selection = !Selection.empty();
  s.undoDib = UndoDib != 0;
  s.deviceBitmap = DeviceBitmap != 0;
  s.savedPalette = SavedPalette != 0;
  s.gifFrameList = GifFrameList != 0;
  BitmapInfoHeader h;
  // bitCount stays 0 without a header or when DibInfo fails, so the 24-bit test does not block
  // Restore Palette.
  if (CurrentHeader && DibInfo(CurrentHeader, &h)) s.bitCount = h.biBitCount;
  return s;
}
