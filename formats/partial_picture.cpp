/*
 * Holds the partial-picture flag and logs where a pixel pass stopped, setting the flag with each
 * note.
 */
#include "formats/partial_picture.h"

#include "shell/messages.h"

int PicturePartial = 0;

void NotePartialPicture(const char* routine, std::uint32_t rowsDone, std::uint32_t rows, const char* why) {
  TechInfoPrintf("%s: picture ends at row %u of %u: %s\r\n", routine, unsigned(rowsDone), unsigned(rows), why);
  PicturePartial = 1;
}
