// The "Catalog" combo box (id 3018) shared by the catalog dialogs.
#pragma once
#include "platform/core/handles.h"

// Empties combo 3018 of dialog, lists the title of every readable entry 1..CatalogCount in
// order (each item keeps its entry number, so a skipped entry does not shift the others)
// and selects the current catalog.
void FillCatalogCombo(WindowHandle dialog);

// The entry number of the combo's selected item, 0 when none is selected.
int SelectedCatalogNumber(WindowHandle dialog);

// Makes the catalog selected in combo 3018 current (catalog_registry.h SelectCatalogNumber:
// title, paths, patterns, index discarded, its directory made current). False when nothing
// is selected or the entry cannot be read.
bool SelectCatalogFromCombo(WindowHandle dialog);
