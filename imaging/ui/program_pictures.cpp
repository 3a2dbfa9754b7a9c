/*
 * Turns a named program picture into a device bitmap, trying the BMP bytes built into the program
 * first, then the bitmap resource of that name.
 */
#include "imaging/ui/program_pictures.h"

#include "imaging/bmp_bytes.h"
#include "imaging/dib_bitmap.h"
#include "platform/core/memory.h"
#include "platform/ui/resource_files.h"
#include "resources/embedded_pictures.h"

BitmapHandle LoadPictureBitmap(const char* name) {
  ScopedMem dib(PackedDibFromBmpBytes(EmbeddedPicture(name)));
  if (dib.get())
    if (BitmapHandle bitmap = BitmapFromDib(dib.get(), 0)) return bitmap;
  return LoadBitmapResource(name);
}
