// Variable-code-width LZW decoding of one GIF image's data sub-blocks.
//
// The data of an image is a minimum code size byte b followed by sub-blocks (a length byte
// 1-255 and that many bytes, ended by a zero length) holding codes packed least significant
// bit first. Codes start b + 1 bits wide; 2^b clears the table, 2^b + 1 ends the data, and
// every code after the first that follows a clear adds one string to the table. The width
// grows by one bit when the next free code reaches 2^width, up to 12 bits. When all 4096
// codes are in use, decoding goes on with the table as it is until a clear code comes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "formats/gif/gif_format.h"
#include "formats/gif/gif_source.h"

// The longest string the table can hold is one byte per table entry, so a stack of 4096
// bytes holds every string a valid stream can make.
constexpr int kGifStackSize = kGifMaxCodes;

struct GifLzwDecoder {
  GifSource* source = nullptr;
  std::uint16_t prefix[kGifMaxCodes] = {};
  std::uint8_t suffix[kGifMaxCodes] = {};
  // The current string, stored from stack[top] to the end of the array in output order.
  std::uint8_t stack[kGifStackSize] = {};
  int top = kGifStackSize;

  std::uint64_t bitBuffer = 0;
  int bitsHeld = 0;
  int subBlockLeft = 0;

  int minCodeSize = 0;
  int codeWidth = 0;
  int clearCode = 0;
  int endCode = 0;
  int firstFree = 0;
  int nextFree = 0;
  int codeLimit = 0;
  int prevCode = -1;  // -1: no string yet since the start or the last clear code
  int firstChar = 0;

  bool ended = false;             // the end code, or the end of the data, was reached
  bool terminatorRead = false;    // the zero length that ends the sub-blocks was consumed

  // GifDecodePixels finds the string of a code in its own earlier output instead of walking
  // prefix chains: where it was written (an index into the output) and its length. That holds
  // while every code since the last clear named a string already in the table (or the one
  // being defined); after anything else (a code beyond the table, a string that could not
  // be made) the table is read through the chains until the next clear code.
  std::uint32_t writtenAt[kGifMaxCodes] = {};
  std::uint16_t length[kGifMaxCodes] = {};
  std::size_t previousAt = 0;  // where the string of prevCode was written
  bool chainsOnly = false;
};

// True for the minimum code sizes the decoder accepts (1 to 11; 12 would put the clear code
// past the table).
bool GifLzwCodeSizeValid(int minCodeSize);
// Prepares the decoder for an image with minimum code size b (which must be valid).
void GifLzwStart(GifLzwDecoder& d, GifSource* source, int minCodeSize);
// The next code from the sub-blocks; the end code when the sub-blocks end.
int GifReadCode(GifLzwDecoder& d);
// Decodes the next string onto the stack (only when the stack is empty). False at the end of
// the data or for a broken stream; "Invalid stack pointer" / "Invalid stack" go to the log.
bool GifNextString(GifLzwDecoder& d);
// Bytes of the current string not yet taken.
inline int GifStringLeft(const GifLzwDecoder& d) { return kGifStackSize - d.top; }

// Bytes GifDecodePixels may write past `end` (garbage, in output that comes later).
constexpr std::size_t kGifDecodeSlack = 16;

// Decodes pixels into out[at .. end), `out` being the whole image's pixels in the order they
// come (a string is copied from where it was written before, so everything decoded since the
// image's start must stay in `out`), followed by kGifDecodeSlack bytes of room. Gives the
// same pixels as taking strings from GifNextString one after another: first what is left of
// the current string, then new ones; a string that does not fit before `end` keeps its rest
// for the next call. Returns the position reached; when it is below `end`, the data ended or
// broke where GifNextString would have returned false.
std::size_t GifDecodePixels(GifLzwDecoder& d, std::uint8_t* out, std::size_t at, std::size_t end);
