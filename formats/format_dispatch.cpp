#include "formats/format_dispatch.h"

#include <cctype>
#include <cstring>

#include "formats/bmp/bmp_format.h"
#include "formats/format_contract.h"
#include "formats/gif/gif_reader.h"
#include "formats/gif/gif_writer.h"
#include "formats/iff/iff_format.h"
#include "formats/jpeg/jpeg_format.h"
#include "formats/libtiff/libtiff_format.h"
#include "formats/pcx/pcx_format.h"
#include "formats/png/png_format.h"
#include "formats/targa/targa_format.h"
#include "formats/tiff/tiff_reader.h"

namespace {

// TIFF files: our reader for the layouts it handles; libtiff takes over only when ours
// refuses the file (its log lines stay, followed by libtiff's). Which one read the header
// is remembered for the pixel pass.
bool gTiffByLibrary = false;

MemHandle TiffAnyReadInfo(FileHandle file) {
  gTiffByLibrary = false;
  if (MemHandle header = TiffReadInfo(file)) return header;
  MemHandle header = LibTiffReadInfo(file);
  gTiffByLibrary = header != 0;
  return header;
}

MemHandle TiffAnyReadDib(WindowHandle, const std::string& fileName) {
  return gTiffByLibrary ? LibTiffReadDib(fileName) : TiffReadDib(fileName);
}

// The first row is the default reader for unknown extensions.
const ImageReaderRow kReaders[] = {
    {"BMP DIB RLE", BmpReadInfo, [](WindowHandle, const std::string& name) { return BmpReadDib(name); }},
    {"GIF", [](FileHandle f) { return GifReadInfo(f, 0); }, GifReadDib},
    {"PCX", PcxReadInfo, [](WindowHandle, const std::string& name) { return PcxReadDib(name); }},
    {"CE LBM IFF", IffReadInfo, [](WindowHandle, const std::string& name) { return IffReadDib(name); }},
    {"TGA", TgaReadInfo, [](WindowHandle, const std::string& name) { return TgaReadDib(name); }},
    {"TIF TIFF", TiffAnyReadInfo, TiffAnyReadDib},
    {"PNG", PngReadInfo, [](WindowHandle, const std::string& name) { return PngReadDib(name); }},
    {"JPG JPEG JPE JFIF", JpegReadInfo, [](WindowHandle, const std::string& name) { return JpegReadDib(name); }},
};

// Rows after the first are tried in this order: GIF, Targa, IFF, PCX, TIFF, PNG. The first row
// (BMP, which also writes RLE 4 and RLE 8 by the block's compression) is the fallback.
const ImageWriterRow kWriters[] = {
    {0, [](const std::string& name, MemHandle dib, std::uint16_t) { return BmpWrite(name, dib); }},
    {SF_GIF, [](const std::string& name, MemHandle dib, std::uint16_t) { return GifWrite(name, dib); }},
    {SF_TARGA, TgaWrite},
    {SF_IFF, IffWrite},
    {SF_PCX, PcxWrite},
    {SF_TIFF, [](const std::string& name, MemHandle dib, std::uint16_t) { return TiffWrite(name, dib); }},
    {SF_PNG, PngWrite},
};

bool ExtensionListed(const char* list, const std::string& ext) {
  std::size_t n = ext.size();
  for (const char* p = list; *p;) {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end && *end != ' ') ++end;
    if (n > 0 && std::size_t(end - p) == n) {
      bool same = true;
      for (std::size_t i = 0; i < n && same; ++i)
        same = std::toupper(static_cast<unsigned char>(ext[i])) == static_cast<unsigned char>(p[i]);
      if (same) return true;
    }
    p = end;
  }
  return false;
}

}  // namespace

std::string FileExtension(const std::string& fileName) {
  std::size_t dot = fileName.find_last_of('.');
  std::size_t slash = fileName.find_last_of('/');
  if (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash))
    return fileName.substr(dot + 1);
  return fileName.size() > 1 ? fileName.substr(1) : std::string();
}

const ImageReaderRow& FindImageReader(const std::string& fileName) {
  std::string ext = FileExtension(fileName);
  for (const ImageReaderRow& row : kReaders) {
    if (ExtensionListed(row.extensions, ext)) return row;
  }
  return kReaders[0];
}

std::string ImageFilePatterns() {
  std::string patterns;
  for (const ImageReaderRow& row : kReaders) {
    for (const char* p = row.extensions; *p;) {
      while (*p == ' ') ++p;
      const char* end = p;
      while (*end && *end != ' ') ++end;
      if (end > p) patterns += (patterns.empty() ? "*." : "; *.") + std::string(p, end);
      p = end;
    }
  }
  return patterns;
}

const ImageWriterRow& FindImageWriter(std::uint16_t saveFlags) {
  for (const ImageWriterRow& row : kWriters) {
    if (row.formatBit && (saveFlags & row.formatBit)) return row;
  }
  return kWriters[0];
}
