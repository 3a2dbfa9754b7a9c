// Moving large amounts of pixel data between a file and a memory block with progress.
//
// Both routines transfer in 32 KB pieces and call StatusProgress (done, count) between
// pieces, so the STATUS box can repaint and take a Cancel click. They ignore what
// StatusProgress returns: the caller of a pixel pass or writer looks at StatusContinue.
#pragma once
#include <cstdint>

#include "platform/core/file_io.h"

constexpr std::uint32_t kHugePiece = 32768;

// Reads count bytes into buffer (which holds at least count bytes). Returns count, or 0 when
// the file ends or fails first; the bytes read before that are in buffer.
std::uint32_t ReadHuge(FileHandle file, std::uint8_t* buffer, std::uint32_t count);
// Writes count bytes from buffer. Returns count, or 0 on a short or failed write.
std::uint32_t WriteHuge(FileHandle file, const std::uint8_t* buffer, std::uint32_t count);
