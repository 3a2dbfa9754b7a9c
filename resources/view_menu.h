// The menu "VIEW" of the View window.
#pragma once
#include "resources/menu_data.h"

extern const MenuItemData kViewMenu[];
