// The save formats the file dialog and kavelund-cli offer, and the rules that tie a file
// name's extension, the format and the allowed depths together (all carried in SaveFlags).
#pragma once
#include <cstdint>
#include <span>
#include <string>

struct SaveFormat {
  std::uint16_t bit;               // SF_RLE4 ... SF_PCX, SF_PNG
  const char* name;                // short name for the command line: "bmp", "rle8" ...
  const char* extension;           // put on the name when the format is chosen: ".BMP"
  const char* recognised;          // extensions that choose it, blank-separated: ".IFF .LBM .CE"
  std::uint16_t depthsNotAllowed;  // SF_DEPTH_* bits
  bool compressShown;              // the Compress box is offered
};

// The formats in the order of the dialog's table: RLE 4, RLE 8, TIFF, GIF, IFF, Targa, BMP, PCX,
// then PNG (chosen by a name ending in ".PNG" where the dialog has no button for it).
std::span<const SaveFormat> SaveFormats();
// The format whose bit is set in the flags (the first in table order), or nullptr.
const SaveFormat* SaveFormatOfFlags(std::uint16_t flags);
// The format with that command-line name (any case; "tif" and "targa", "lbm" also accepted).
const SaveFormat* SaveFormatNamed(const std::string& name);

// Clears the depth bits the format does not allow; when no allowed depth is left, selects
// the first allowed one in the order 24, 8, 4, 1 bits.
std::uint16_t RestrictDepths(std::uint16_t depthsNotAllowed, std::uint16_t flags);
// The flags after a name was typed or chosen in save mode: the extension among the name's
// last four characters (names of four characters or fewer change nothing) picks the format
// (".RLE" keeps RLE 4 when it is chosen, else RLE 8), keeping depth and Compress bits; then
// the depths are restricted for the format in the flags.
std::uint16_t FormatFromExtension(const std::string& name, std::uint16_t flags);
// The flags after a format was chosen by its radio button: its bit replaces the format bit,
// PCX also sets Compress, and the depths are restricted.
std::uint16_t ChooseFormat(const SaveFormat& format, std::uint16_t flags);

// Gives the name the extension of the first pattern in the list (from its first "." up to
// ";" or the end). Leading "./" and "../" parts of the name are not taken for an extension.
// A name with an extension is left alone (returns 0) unless replace is set; then its
// extension is replaced. Returns 1 when the name was given the extension.
int ApplyExtension(std::string& name, const std::string& patterns, bool replace);
