// What every format reader and writer promises the load pipeline and the Save command.
//
// Header pass  (XxxReadInfo): takes an open read-only file at offset 0; returns a new
//   DibHeader (40-byte header, biPlanes 1, biBitCount 1/4/8/24, colour table) or 0 when the
//   file is not of its format or cannot be read. Sets FormatName. Leaves the file open.
// Pixel pass   (XxxReadDib): takes the file name; opens, reads and closes the file itself on
//   every path; calls StatusShowFormat and StatusProgress; returns a new PackedDib or 0.
//   It stops early (freeing what it built, returning 0) when StatusProgress returns 0.
// Writer       (XxxWrite): takes the file name and a PackedDib already converted to the
//   chosen depth; creates or truncates the file, sets FormatName, reports progress, returns
//   nonzero on success. It never frees the PackedDib.
#pragma once
#include <cstdint>

#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// The SaveFlags word exchanged by the file dialog, the Save command and the writers.
constexpr std::uint16_t SF_DEPTH_1 = 0x001;
constexpr std::uint16_t SF_DEPTH_4 = 0x002;
constexpr std::uint16_t SF_DEPTH_8 = 0x004;
constexpr std::uint16_t SF_DEPTH_24 = 0x008;
constexpr std::uint16_t SF_RLE4 = 0x010;
constexpr std::uint16_t SF_RLE8 = 0x020;
constexpr std::uint16_t SF_TIFF = 0x040;
constexpr std::uint16_t SF_GIF = 0x080;
constexpr std::uint16_t SF_IFF = 0x100;
constexpr std::uint16_t SF_TARGA = 0x200;
constexpr std::uint16_t SF_BMP = 0x400;
constexpr std::uint16_t SF_PCX = 0x800;
constexpr std::uint16_t SF_COMPRESS = 0x1000;
constexpr std::uint16_t SF_PNG = 0x2000;  // beyond the original word: PNG through libpng
constexpr std::uint16_t SF_DEPTH_MASK = 0x00F;
constexpr std::uint16_t SF_FORMAT_MASK = 0x2FF0;
