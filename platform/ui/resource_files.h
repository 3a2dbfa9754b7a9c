// Where the program's resources live and how named pictures are loaded.
//
// The resources hold help/ (HTML help topics) and pictures/ (named bitmaps, icons and
// cursors: pictures/<name in lower case>.bmp for bitmaps, .png for icons and cursors). They
// are the files of the source tree's resources/ folder compiled into the program (Qt's
// resource system), so they are found wherever the program is installed or started from.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/core/handles.h"

// The root of the compiled-in resources (":/kavelund"); paths under it open with Qt's file
// classes (QFile, QImage), not with the C library.
std::string ResourceDir();
// ResourceDir() + "/" + relative; "" when there is no such resource.
std::string ResourceFile(const std::string& relative);
// The bytes of a resource ("pictures/zulcover.bmp"); empty when there is none. The bytes stay
// valid while the program runs.
std::span<const std::uint8_t> ResourceBytes(const std::string& relative);

// A bitmap resource ("ZULINFO", "ZULCOVER") as a new device bitmap the caller deletes
// (DeleteDeviceBitmap); 0 when the picture is missing or unreadable.
BitmapHandle LoadBitmapResource(const char* name);

// Icons drawn by DrawIconDc: the four standard message icons and named icon resources.
using IconHandle = std::uint32_t;
constexpr IconHandle ICON_STOP = 1;
constexpr IconHandle ICON_QUESTION = 2;
constexpr IconHandle ICON_EXCLAMATION = 3;
constexpr IconHandle ICON_INFORMATION = 4;
// "SHOWICON" (the program's icon, resources/pictures/showicon.png, or a drawn stand-in when
// missing) gives a handle > 4; 0 for unknown names.
IconHandle LoadIconResource(const char* name);
// Draws a 32 x 32 icon with its top-left at logical (x, y) of a context. Returns 1, or 0
// for an unknown icon or a context without a bitmap.
int DrawIconDc(DcHandle dc, int x, int y, IconHandle icon);
