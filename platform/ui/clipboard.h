// The desktop's clipboard for pictures and palettes, shared with every other program.
//
// The program puts three formats there: a packed DIB (imaging/packed_dib.h layout), a
// bitmap (also passed as a packed DIB, of the device bitmap) and a logical palette (the
// block CreateLogPalette takes: u16 version 0x300, u16 count, count x red, green, blue,
// flags). Other programs see the picture as "image/png" and "image/bmp" (made from the DIB,
// or from the bitmap when there is no DIB), and our three formats under private types.
//
// Delayed rendering: a format may be announced without data. The renderer set with
// SetClipboardRenderer makes it the first time any program (this one included) asks for it,
// so what is pasted is the picture as it is at that moment; later requests get the same
// bytes. RenderAnnouncedClipboardFormats renders whatever is still missing, for a program
// about to lose the state it renders from.
//
// Reading: a DIB is taken from our private type, else made from an image another program
// offers (PNG, BMP, or any image type the system can decode; transparent pixels are shown
// over white) as a 24-bit DIB.
#pragma once
#include <cstdint>
#include <vector>

enum class ClipFormat : std::uint8_t { Dib, Bitmap, Palette };

// Makes the bytes of an announced format; false when it cannot (the format is then absent).
using ClipRenderer = bool (*)(ClipFormat format, std::vector<std::uint8_t>* bytes);
void SetClipboardRenderer(ClipRenderer renderer);

// One format of new clipboard content: bytes now, or announced for delayed rendering.
struct ClipItem {
  ClipFormat format = ClipFormat::Dib;
  bool delayed = false;
  std::vector<std::uint8_t> bytes;
};
// Replaces what the clipboard holds (for every program) by this program's formats. An empty
// list empties it. Returns false when the clipboard cannot be used.
bool SetClipboardContent(std::vector<ClipItem> items);
// Renders every announced format of this program's content that no one has asked for yet.
void RenderAnnouncedClipboardFormats();

// Whether the clipboard holds the format: Dib also when another program offers an image.
bool ClipboardHasFormat(ClipFormat format);

enum class ClipReadResult {
  Ok,
  Missing,     // the clipboard holds no such format
  Unreadable,  // the data is damaged or of a kind that cannot be decoded
  Empty,       // a picture of zero width or height
  TooLarge,    // more than the memory limit (MemLimit)
};
// The bytes of a format (Dib: a packed DIB, also decoded from another program's image).
ClipReadResult GetClipboardData(ClipFormat format, std::vector<std::uint8_t>* bytes);
