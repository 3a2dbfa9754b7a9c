// The frame list of a GIF file with several pictures: what playback shows one after the other.
//
// GifFrameList (shell/image_state.h) is a memory block: a GifFrameListHeader followed by
// `count` GifFrame records (the block may hold room for more). Frame 0 is the first picture
// as a whole; every later frame is an overlay image or a plain-text overlay with the values
// of the graphic control that preceded it. The list owns the frames' bitmaps, palettes and
// text blocks; GifReleaseFrameList deletes them (ClearImage calls it through the
// ReleaseGifFrameList hook, then frees the block).
#pragma once
#include <cstdint>

#include "platform/core/handles.h"

constexpr std::uint8_t kGifFrameImage = 0;
constexpr std::uint8_t kGifFrameText = 1;
constexpr std::uint16_t kGifFrameWaitsForUser = 2;  // GifFrame::userInput of a frame that waits
constexpr std::int32_t kGifFrameDefaultDelay = -1;  // GifFrame::delay: take the default delay
// The frame count and index are 16-bit signed numbers; frames beyond this are not recorded.
constexpr int kGifMaxFrames = 32767;

struct GifFrameListHeader {
  std::int16_t count = 0;
  std::int16_t current = -1;      // -1 before playback starts; count once it has finished
  BitmapHandle savedArea = 0;     // area under a "restore to previous" frame, 0 when none
};

struct GifFrame {
  std::uint8_t kind = kGifFrameImage;
  std::uint8_t disposal = 0;         // (graphic control flags >> 2) & 7
  std::uint16_t userInput = 0;       // kGifFrameWaitsForUser when the frame waits for a click or key
  std::uint16_t transparent = 0;     // 1 when the graphic control named a transparent colour
  std::uint16_t interlaced = 0;
  // Milliseconds (the file's hundredths x 10); kGifFrameDefaultDelay: take the default
  // delay (overlays of GIF87a files). 32 bits wide because the file's delay x 10 does not fit 16 bits.
  std::int32_t delay = 0;
  std::uint16_t top = 0;
  std::uint16_t left = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t textColor = 0;        // palette indices of a text overlay
  std::uint8_t textBackground = 0;
  std::uint8_t transparentIndex = 0;
  std::uint8_t cellWidth = 0;        // character cell of a text overlay
  std::uint8_t cellHeight = 0;
  // Image frame: device bitmap of the frame rectangle. Text overlay: memory block holding
  // the zero-terminated text. 0 when it could not be made.
  std::uint32_t content = 0;
  PaletteHandle palette = 0;         // image frames: the palette the frame was decoded with
};

// Reading and writing the list in its block. Out-of-range indices read as a default frame /
// are ignored; a missing list reads as count 0.
GifFrameListHeader GifFrameListInfo(MemHandle list);
void GifSetFrameListInfo(MemHandle list, const GifFrameListHeader& info);
GifFrame GifFrameAt(MemHandle list, int index);
void GifSetFrame(MemHandle list, int index, const GifFrame& frame);
// Appends a frame (the block grows by doubling). False when the list is full or memory
// fails; the caller then still owns the frame's objects.
bool GifAppendFrame(MemHandle list, const GifFrame& frame);
// A new empty list block (count 0, current -1), or 0.
MemHandle GifNewFrameList();

// Deletes every frame's bitmap or text block and palette and the saved area of GifFrameList
// (the block itself stays for the caller to free). Installed as ReleaseGifFrameList.
void GifReleaseFrameList();
