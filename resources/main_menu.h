// The menu "Kavelund" of the main window and its accelerator table "MAIN".
#pragma once
#include <span>

#include "resources/menu_data.h"

extern const MenuItemData kKavelundMenu[];
std::span<const AccelData> MainAccelerators();
