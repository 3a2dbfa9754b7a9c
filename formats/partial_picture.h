// A pixel pass that cannot decode every row still gives the rows it has (the others stay 0),
// but never as a silent success: it notes where and why it stopped, so the log says so and
// kavelund-cli can exit with its own code for a partial picture.
#pragma once
#include <cstdint>

// Set by NotePartialPicture; cleared by the load pipeline before each pixel pass.
extern int PicturePartial;

// Writes "<routine>: picture ends at row <rowsDone> of <rows>: <why>" (rows counted in the
// order the file stores them) to the TechInfoLog and sets PicturePartial.
void NotePartialPicture(const char* routine, std::uint32_t rowsDone, std::uint32_t rows, const char* why);
