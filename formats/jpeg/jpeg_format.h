// JPEG files (JFIF, Exif, Adobe), read through libjpeg-turbo: baseline, extended and
// progressive, arithmetic coded, any sampling. Grey pictures become 8-bit images with a
// 256-level grey table; colour pictures 24-bit images (decoded as libjpeg's defaults do:
// accurate integer transform, smooth upsampling), whose sampled colours replace
// CurrentPalette; CMYK and YCCK pictures (Adobe's inverted inks) are turned into RGB. A file
// that ends early keeps what libjpeg decoded and is noted as a partial picture. Not written.
#pragma once
#include <string>

#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// Header pass on an open file: a new DibHeader, or 0 when the file is not a JPEG libjpeg can
// read. Sets FormatName to "JPEG". Leaves the file open.
MemHandle JpegReadInfo(FileHandle file);
// Pixel pass: opens, reads and closes the file. A new PackedDib or 0.
MemHandle JpegReadDib(const std::string& fileName);
