/*
 * Fills the shared catalog combo from CatalogComboItems, storing each entry number as the item's
 * data, so a selection maps back to its entry whatever position the item has in the list.
 * SelectCatalogFromCombo reads that number back and makes that catalog current.
 */
#include "catalog/ui/catalog_combo.h"

#include "catalog/catalog_registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

void FillCatalogCombo(WindowHandle dialog) {
  SendDialogItemMessage(dialog, kCatalogComboId, LIST_RESETCONTENT, 0, 0);
  std::vector<CatalogComboItem> items = CatalogComboItems();
  for (const CatalogComboItem& item : items) {
    MsgResult at = SendDialogItemMessage(dialog, kCatalogComboId, LIST_ADDSTRING, 0,
                                         reinterpret_cast<LParam>(item.title.c_str()));
    // The entry number goes on the position that ADDSTRING reported, not on a counted index.
    SendDialogItemMessage(dialog, kCatalogComboId, LIST_SETITEMDATA, static_cast<WParam>(at), item.number);
  }
  SendDialogItemMessage(dialog, kCatalogComboId, LIST_SETCURSEL, static_cast<WParam>(CatalogComboSelection(items)), 0);
}

int SelectedCatalogNumber(WindowHandle dialog) {
  MsgResult sel = SendDialogItemMessage(dialog, kCatalogComboId, LIST_GETCURSEL, 0, 0);
  // No selection gives 0, which SelectCatalogFromCombo treats as nothing to select.
  if (sel < 0) return 0;
  return static_cast<int>(SendDialogItemMessage(dialog, kCatalogComboId, LIST_GETITEMDATA, static_cast<WParam>(sel), 0));
}

bool SelectCatalogFromCombo(WindowHandle dialog) {
  int number = SelectedCatalogNumber(dialog);
  return number > 0 && SelectCatalogNumber(number);
}
