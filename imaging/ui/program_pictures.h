// The program's own pictures as device bitmaps.
#pragma once
#include "platform/core/handles.h"

// A new device bitmap of the picture with this resource name ("ZULCOVER", "ZULINFO"): the
// copy compiled into the program, else the file in the resource folder. 0 when neither can
// be had. The caller deletes it (DeleteDeviceBitmap).
BitmapHandle LoadPictureBitmap(const char* name);
