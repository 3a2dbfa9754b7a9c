/*
 * Loads the file named by CurrentFileName into the shared current-image globals, and writes those
 * globals back out. The load runs in two passes from the reader row the file name selects. The
 * header pass reads from a file opened here, and the pixel pass reopens the file by name after
 * this one is closed. Saving maps SaveFlags to a compression and a depth, converts CurrentDib,
 * replaces CurrentPalette, and hands the DIB to the writer the flags select. StatusContinue,
 * PicturePartial and the STATUS box tie the passes to the user's Cancel.
 */
#include "formats/load_pipeline.h"

#include <strings.h>

#include "formats/format_contract.h"
#include "formats/format_dispatch.h"
#include "formats/partial_picture.h"
#include "imaging/convert_dib.h"
#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "shell/help_topics.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/path_names.h"

namespace {

// The STATUS box line where both loading and saving show the file name.
constexpr int kStatusFirstLine = 111;

// Only these depths get a palette made during a load; 16 and 32 bits return false.
bool DisplayableDepth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

void TellUnrecognized(WindowHandle window) {
  // Shared by a failed header pass and by a pixel pass that yields no DIB.
  ErrMsgHelp(window, 5001, 0, HelpFilePath.c_str(), MsgText(), MsgText(5), CurrentFileName.c_str());
}

}  // namespace

LoadResult LoadImagePixels(WindowHandle window) {
  // Clearing comes first, so every return below starts from an empty image.
  ClearImage();
  ScopedFile file(FileOpenRead(CurrentFileName));
  if (!file.ok()) {
    ErrMsgHelp(window, 5000, 0, HelpFilePath.c_str(), MsgText(), "Can't open file '%s'",
               CurrentFileName.c_str());
    return LoadResult::CantOpen;
  }
  TechInfoPrintf("%s\r\n\r\n", FileNamePart(CurrentFileName).c_str());

  const ImageReaderRow& reader = FindImageReader(CurrentFileName);
  CurrentHeader = reader.headerPass(file.get());
  long long position = FileTell(file.get());
  // A failed tell (negative) or an offset beyond 32 bits is recorded as 0.
  PixelDataOffset = position < 0 || position > 0xFFFFFFFFll ? 0 : static_cast<std::uint32_t>(position);
  // The pixel pass takes only the file name and opens the file itself, so this handle is not
  // needed past the header pass.
  file.close();
  BitmapInfoHeader h;
  if (!CurrentHeader || !DibInfo(CurrentHeader, &h)) {
    TellUnrecognized(window);
    return LoadResult::Unrecognized;
  }
  TechInfoPrintf("Format: %dx%dx%s %s \r\n\r\n", static_cast<int>(h.biWidth), static_cast<int>(h.biHeight),
                 ColorCountText(h.biBitCount), FormatName);

  // Depths without a palette of their own (16 and 32 bits) cannot be shown: a colour table
  // some such files carry must not let them through.
  if (DisplayableDepth(h.biBitCount)) CurrentPalette = CreateDibPalette(CurrentHeader);
  if (!CurrentPalette) {
    ReportError("CreatePalette() Failed");
    return LoadResult::NoPalette;
  }

  // The start-up picture is read without a progress box.
  if (strcasecmp(CurrentFileName.c_str(), "KAVELUND.RLE") != 0) {
    OpenStatusBox(window);
    // Opening the box can fail; the text is set only when StatusBox exists.
    if (StatusBox) StatusSetText(kStatusFirstLine, "Reading File: " + FileNamePart(CurrentFileName));
  } else {
    StatusContinue = 1;  // a Cancel of an earlier operation must not cancel this one
  }
  // Reset before every pixel pass, so a note left by an earlier load cannot mark this picture
  // partial.
  PicturePartial = 0;
  CurrentDib = reader.pixelPass(window, CurrentFileName);
  // Cancel is tested before the null check, so a cancelled pass is reported as Cancelled and never
  // as an unrecognized file.
  if (!StatusContinue) {
    CloseStatusBox();
    ClearImage();
    return LoadResult::Cancelled;
  }
  CloseStatusBox();
  if (!CurrentDib) {
    TellUnrecognized(window);
    return LoadResult::Unrecognized;
  }
  ImageLoaded = 1;
  CoverShown = 0;
  return LoadResult::Ok;
}

// The compression selects at most one format bit, and the depth at most one depth bit. An 8-bit
// RLE 8 image gives SF_RLE8 | SF_DEPTH_8, and a 16-bit image gets no depth bit.
std::uint16_t CurrentSaveFlags() {
  BitmapInfoHeader h;
  if (!DibInfo(CurrentHeader, &h)) return 0;
  std::uint16_t flags = 0;
  if (h.biCompression == BI_RGB) flags |= SF_BMP;
  else if (h.biCompression == BI_RLE4) flags |= SF_RLE4;
  else if (h.biCompression == BI_RLE8) flags |= SF_RLE8;
  switch (h.biBitCount) {
    case 1: flags |= SF_DEPTH_1; break;
    case 4: flags |= SF_DEPTH_4; break;
    case 8: flags |= SF_DEPTH_8; break;
    case 24: flags |= SF_DEPTH_24; break;
    default: break;
  }
  return flags;
}

std::uint32_t SaveCompression(std::uint16_t saveFlags) {
  // Any non-BMP format bit forces BI_RGB, whatever RLE bits are also set.
  if (saveFlags & (SF_TIFF | SF_GIF | SF_IFF | SF_TARGA | SF_PCX | SF_PNG)) return BI_RGB;
  std::uint32_t compression = BI_RGB;
  // Later tests override earlier ones, so RLE 8 wins over RLE 4, which wins over BMP.
  if (saveFlags & SF_BMP) compression = BI_RGB;
  if (saveFlags & SF_RLE4) compression = BI_RLE4;
  if (saveFlags & SF_RLE8) compression = BI_RLE8;
  return compression;
}

int SaveDepth(std::uint16_t saveFlags) {
  // As with compression, the last matching bit wins (24 over 8 over 4 over 1); no depth bit gives
  // 0.
  int depth = 0;
  if (saveFlags & SF_DEPTH_1) depth = 1;
  if (saveFlags & SF_DEPTH_4) depth = 4;
  if (saveFlags & SF_DEPTH_8) depth = 8;
  if (saveFlags & SF_DEPTH_24) depth = 24;
  return depth;
}

SaveResult SaveCurrentImage(WindowHandle window, std::uint16_t saveFlags) {
  OpenStatusBox(window);
  if (StatusBox) StatusSetText(kStatusFirstLine, "Writing File: " + FileNamePart(CurrentFileName));

  int depth = SaveDepth(saveFlags);
  BitmapInfoHeader h;
  if (depth == 0 && DibInfo(CurrentHeader, &h)) depth = h.biBitCount;  // no depth asked: keep it
  if (!ConvertCurrentDib(SaveCompression(saveFlags), 0, depth)) {
    ErrMsgHelp(window, 5020, 0, HelpFilePath.c_str(), "Error", MsgText(3));
    CloseStatusBox();
    return SaveResult::ConvertFailed;
  }
  // The old palette is deleted only once a new one exists; if creation fails, the old one stays
  // current.
  if (PaletteHandle palette = CreateDibPalette(CurrentDib)) {
    DeleteLogPalette(CurrentPalette);
    CurrentPalette = palette;
  }
  int written = FindImageWriter(saveFlags).write(CurrentFileName, CurrentDib, saveFlags);
  if (written) {
    // Cleared only when the writer reports success.
    ImageModified = 0;
  } else {
    ErrMsgHelp(window, 5019, 0, HelpFilePath.c_str(), "Error", MsgText(4));
  }
  CloseStatusBox();
  return written ? SaveResult::Ok : SaveResult::WriteFailed;
}
