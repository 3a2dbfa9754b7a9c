/*
 * Shows and stores the program's options from the "Kavelund" profile section: the default catalog,
 * extensions, default directory and the warnings switch. On MSG_INITDIALOG the procedure reads
 * each setting and fills the controls. FillCatalogCombo fills the combo, whose item data are
 * catalog numbers, so the default catalog is matched by number rather than by text. On OK all four
 * values go to SaveOptions in one call. A comma in the extensions keeps the dialog open with the
 * caret placed after the comma, while any other failure is reported and the dialog still closes
 * with 1.
 */
#include "catalog/ui/options_dialog.h"

#include "catalog/catalog_registry.h"
#include "catalog/ui/catalog_combo.h"
#include "platform/core/settings.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/dialogs.h"
#include "shell/messages.h"
#include "shell/startup_settings.h"

// The dialog template, kept with its procedure so that it is linked in whenever the
// procedure is.
namespace {
const ControlTemplate kControls[] = {
    {CTL_STATIC, -1, "&Default Catalog", 8, 8, 70, 10},
    {CTL_COMBO_LIST, 3018, "", 80, 6, 120, 80, CTLS_TABSTOP | CTLS_VSCROLL},
    {CTL_STATIC, -1, "Default &Extensions:", 8, 26, 70, 10},
    {CTL_EDIT, 146, "", 80, 24, 160, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_STATIC, -1, "Default Directory:", 8, 44, 70, 10},
    {CTL_EDIT, 148, "", 80, 42, 160, 12, CTLS_BORDER | CTLS_TABSTOP | CTLS_AUTOHSCROLL},
    {CTL_AUTOCHECK, 1040, "Display &Warnings", 80, 60, 100, 12, CTLS_TABSTOP},
    {CTL_DEFPUSH, 1, "OK", 148, 80, 44, 14, CTLS_TABSTOP},
    {CTL_PUSH, 2, "Cancel", 196, 80, 44, 14, CTLS_TABSTOP},
};
// RunOptionsDialog finds the template by the name "Options"; its number is 0.
const DialogTemplate kOptions = {"Options", 0, "Kavelund Options", 30, 30, 250, 100,
                                 DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kControls};
}  // namespace

KV_REGISTER_DIALOG(kOptions);

namespace {

MsgResult OptionsProc(WindowHandle dlg, std::uint32_t msg, WParam wparam, LParam) {
  if (msg == MSG_INITDIALOG) {
    FillCatalogCombo(dlg);
    // The default catalog, by the digit of "Default Catalog".
    int number = DefaultCatalogNumber(ProfileGetString("Kavelund", "Default Catalog", "Catalog1"));
    WindowHandle combo = GetDialogItem(dlg, kCatalogComboId);
    // Every item whose data equals number is selected, so the last match wins; when none matches,
    // the combo stays without a selection.
    for (int i = 0; i < ListGetCount(combo); ++i)
      if (SendWindowMessage(combo, LIST_GETITEMDATA, static_cast<WParam>(i), 0) == number) ListSetCurSel(combo, i);
    std::string warnings = ProfileGetString("Kavelund", "Display Warnings", "Yes");
    CheckDialogButton(dlg, IDC_OPTIONS_WARNINGS, DisplayWarningsValueOn(warnings) ? 1 : 0);
    // The length limits are set before the saved texts go in.
    SendDialogItemMessage(dlg, IDC_OPTIONS_EXTENSIONS, EDIT_LIMITTEXT, kMaxOptionsTextLength, 0);
    SendDialogItemMessage(dlg, IDC_OPTIONS_DIRECTORY, EDIT_LIMITTEXT, kMaxOptionsTextLength, 0);
    SetDialogItemText(dlg, IDC_OPTIONS_EXTENSIONS, ProfileGetString("Kavelund", "Extensions", ""));
    SetDialogItemText(dlg, IDC_OPTIONS_DIRECTORY, ProfileGetString("Kavelund", "Default directory", ""));
    return 1;
  }
  if (msg != MSG_COMMAND) return 0;
  if (wparam == 2) {
    EndDialog(dlg, 0);
    return 1;
  }
  if (wparam != 1) return 0;
  int number = SelectedCatalogNumber(dlg);
  std::string extensions = GetDialogItemText(dlg, IDC_OPTIONS_EXTENSIONS);
  // When no catalog is selected (number 0 or less), catalog 1 is saved as the default.
  RegistryResult r = SaveOptions(number > 0 ? number : 1, extensions, GetDialogItemText(dlg, IDC_OPTIONS_DIRECTORY),
                                 IsDialogButtonChecked(dlg, IDC_OPTIONS_WARNINGS) == 1);
  if (r == RegistryResult::CommaInPatterns) {
    Beep();
    ReportError("%s", RegistryMessage(r));
    WindowHandle edit = GetDialogItem(dlg, IDC_OPTIONS_EXTENSIONS);
    // The caret goes just after the first comma: for "*.GIF,*.BMP" the comma is at index 5 and the
    // caret lands at 6.
    int after = static_cast<int>(extensions.find(',')) + 1;
    SetFocusWindow(edit);
    EditSetSel(edit, after, after);
    return 1;
  }
  // Any other failure is reported, but the dialog closes with 1 anyway.
  if (r != RegistryResult::Done) ReportError("%s", RegistryMessage(r));
  EndDialog(dlg, 1);
  return 1;
}

}  // namespace

int RunOptionsDialog(WindowHandle owner) { return RunDialogByName("Options", owner, OptionsProc); }
