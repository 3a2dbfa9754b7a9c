// The CATALOGIMAGE dialog: one image file's catalog record, shown and edited.
//
// It shows the record of the file's name in the current catalog (or an empty one), a
// thumbnail, the file's size, date and time, the image's size, colours and format, the
// primary and backup locations with their volume labels, and the editable title, keywords
// and description. Three callers use it through the mode bits:
//   kCatalogCurrentImage (2)  the main window's "&Catalog...": the image on screen is
//                             catalogued; width, height, colours, format and the thumbnail
//                             come from it. Build Catalog uses it too.
//   kCatalogBrowse (4)        "View Catalog Entry" of the browse dialog: buttons "&View",
//                             "&Next", "&Previous" walk through the selected records.
//   kCatalogAutomatic (8)     with 2: OK is performed as soon as the thumbnail is drawn.
//
// Results. Mode 2: 1 after cataloguing, uncataloguing, moving the file, or Cancel in the
// "Duplicate File" question; 0 after Cancel, when the record could not be written, when the
// name cannot be stored in a record (longer than 12 characters) or the catalog cannot be
// opened. Browse mode: 2 after Cancel or when Next/Previous run past the selection; 0 after
// View, and at once when the file is not catalogued. In browse mode path receives the name
// of the record shown last.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/handles.h"

constexpr std::uint32_t kCatalogCurrentImage = 2;
constexpr std::uint32_t kCatalogBrowse = 4;
constexpr std::uint32_t kCatalogAutomatic = 8;

int RunCatalogImage(WindowHandle owner, const char* caption, std::uint32_t mode, std::string& path);

// Copies the dialog's fields into the record block (name, title, width, height, bits per
// pixel, format, primary and backup path and volume, keywords, size, date, time) and writes
// it with the Description box's text and the thumbnail (0 for none). A field that does not
// fit the record is refused with a message naming its limit, and nothing is written.
// WriteCatalogRecord's result: 1 when written, 0 otherwise.
int SaveCatalogImageFields(WindowHandle dialog, MemHandle thumbnail, MemHandle record);

// The colours text of a bit count ("2", "16", "256", ">256") and back (">256" 24, "256" 8,
// "16" 4, anything else 1).
int BitsFromColorText(const std::string& text);

// Control ids.
constexpr int IDC_CATIMG_THUMBNAIL = 3001;
constexpr int IDC_CATIMG_TITLE = 3002;
constexpr int IDC_CATIMG_NAME = 3003;
constexpr int IDC_CATIMG_DESCRIPTION = 3004;
constexpr int IDC_CATIMG_PRIMARY_VOLUME = 3005;
constexpr int IDC_CATIMG_PRIMARY_PATH = 3006;
constexpr int IDC_CATIMG_WIDTH = 3007;
constexpr int IDC_CATIMG_HEIGHT = 3008;
constexpr int IDC_CATIMG_FORMAT = 3009;
constexpr int IDC_CATIMG_COLORS = 3011;
constexpr int IDC_CATIMG_KEYWORDS = 3012;
constexpr int IDC_CATIMG_MOVE_VIEW = 3013;    // "&Move File" / "&View"
constexpr int IDC_CATIMG_DATE = 3016;
constexpr int IDC_CATIMG_SIZE = 3017;
constexpr int IDC_CATIMG_BACKUP_VOLUME = 3019;
constexpr int IDC_CATIMG_BACKUP_PATH = 3020;
constexpr int IDC_CATIMG_UNCATALOG = 3022;   // "&Uncatalog" / "&Previous"
constexpr int IDC_CATIMG_TIME = 137;
constexpr int IDC_CATIMG_COUNT = 141;
constexpr int IDC_CATIMG_CATALOG_LABEL = 134;
