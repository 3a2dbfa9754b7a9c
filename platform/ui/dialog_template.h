// The format of dialog templates: a dialog is data, turned into Qt widgets by
// RunDialogBox / CreateDialogBox (platform/ui/dialogs.h).
//
// Positions and sizes are dialog units: a horizontal unit is a quarter of the dialog font's
// average character width, a vertical unit an eighth of its height (DialogUnitsToPixels).
// Each template lives in its own file in resources/dialogs/ and registers itself:
//
//   #include "platform/ui/dialog_template.h"
//   namespace {
//   const ControlTemplate kControls[] = {
//     {CTL_STATIC, 103, "", 25, 4, 125, 34},
//     {CTL_DEFPUSH, 1, "OK", 10, 44, 32, 14, CTLS_TABSTOP},
//     {CTL_CUSTOM, 112, "", 3, 27, 135, 14, CTLS_BORDER, "meter", 0x0001},
//   };
//   const DialogTemplate kDialog = {"ErrMsgHelp", 0, "Error", 20, 20, 160, 62,
//                                   DLGS_MODALFRAME, kControls};
//   }  // namespace
//   KV_REGISTER_DIALOG(kDialog);
//
// A template may be found by name (case ignored) or by number (number 0 = none).
#pragma once
#include <cstdint>
#include <vector>
#include <span>

enum ControlKind : std::uint8_t {
  CTL_STATIC,         // text, left-aligned, wraps at words
  CTL_STATIC_CENTER,  // text, centred
  CTL_STATIC_RIGHT,   // text, right-aligned
  CTL_ICON,           // an icon; text names the icon resource ("ShowIcon")
  CTL_FRAME,          // a framed empty rectangle (also used as a drawing area)
  CTL_GROUPBOX,       // titled frame around other controls
  CTL_EDIT,           // edit field (CTLS_MULTILINE for several lines)
  CTL_LISTBOX,        // list of strings, single selection
  CTL_COMBO_LIST,     // drop-down list, no typing
  CTL_COMBO_EDIT,     // drop-down list with an edit field
  CTL_PUSH,           // push button
  CTL_DEFPUSH,        // default push button (Enter presses it)
  CTL_CHECK,          // check box, the dialog procedure sets the state
  CTL_AUTOCHECK,      // check box that toggles itself when clicked
  CTL_RADIO,          // radio button, the procedure sets the state
  CTL_AUTORADIO,      // radio button checking itself and clearing its group
  CTL_3STATE,         // three-state check box, the procedure sets the state
  CTL_AUTO3STATE,     // three-state box cycling itself
  CTL_OWNERDRAW,      // button drawn by the dialog procedure (MSG_DRAWITEM)
  CTL_CUSTOM,         // a registered control class named by className ("meter", "spin")
};

// Style bits of a control.
constexpr std::uint32_t CTLS_BORDER = 0x0001;      // thin frame
constexpr std::uint32_t CTLS_VSCROLL = 0x0002;     // vertical scroll bar (edit, list)
constexpr std::uint32_t CTLS_HSCROLL = 0x0004;
constexpr std::uint32_t CTLS_MULTILINE = 0x0008;   // edit: several lines, Enter makes a new line
constexpr std::uint32_t CTLS_READONLY = 0x0010;    // edit: not editable
constexpr std::uint32_t CTLS_SORT = 0x0020;        // list / combo: strings kept sorted
constexpr std::uint32_t CTLS_HIDDEN = 0x0040;      // created hidden
constexpr std::uint32_t CTLS_DISABLED = 0x0080;    // created disabled
constexpr std::uint32_t CTLS_TABSTOP = 0x0100;     // reached with Tab
constexpr std::uint32_t CTLS_GROUP = 0x0200;       // starts a group (radio buttons)
constexpr std::uint32_t CTLS_AUTOHSCROLL = 0x0400; // edit: scrolls instead of limiting to width
constexpr std::uint32_t CTLS_UPPERCASE = 0x0800;   // edit: typed letters become capitals
constexpr std::uint32_t CTLS_NOPREFIX = 0x1000;    // static: "&" is shown, not a mnemonic
constexpr std::uint32_t CTLS_MULTISEL = 0x2000;    // list: a click selects or deselects an
                                                   // item, any number may be selected

struct ControlTemplate {
  ControlKind kind = CTL_STATIC;
  int id = 0;                  // -1 for controls nobody addresses
  const char* text = "";
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::uint32_t style = 0;     // CTLS_...
  const char* className = nullptr;   // CTL_CUSTOM only
  std::uint32_t classStyle = 0;      // passed to the custom control (meter: 1 = bordered)
};

// Dialog style bits.
constexpr std::uint32_t DLGS_MODALFRAME = 0x0001;  // fixed-size dialog frame
constexpr std::uint32_t DLGS_SYSMENU = 0x0002;     // close box
constexpr std::uint32_t DLGS_CENTER = 0x0004;      // centred on the owner instead of x, y

struct DialogTemplate {
  const char* name = nullptr;   // template name, or nullptr when found only by number
  int number = 0;               // template number, 0 when found only by name
  const char* caption = "";
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units, position relative to the owner's client area
  std::uint32_t style = DLGS_MODALFRAME;
  std::span<const ControlTemplate> controls;
  int fontPointSize = 9;        // dialog font size (the platform's sans-serif face)
};

// Adds a template to the table; false when its name or number is already taken.
bool RegisterDialogTemplate(const DialogTemplate* dialog);
const DialogTemplate* FindDialogTemplate(const char* name);
const DialogTemplate* FindDialogTemplateByNumber(int number);
// Every registered template, in the order they were registered.
std::vector<const DialogTemplate*> AllDialogTemplates();

// Registers a template at start-up (programs take the whole kvui library, so every template
// file is linked in).
#define KV_REGISTER_DIALOG(var) \
  static const bool kv_registered_##var = RegisterDialogTemplate(&var)
