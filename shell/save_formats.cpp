/*
 * Holds the table of save formats and the rules that turn a chosen format or a typed name into
 * SaveFlags bits. FormatFromExtension and ChooseFormat each put one format bit in place of the old
 * ones and then pass the flags through RestrictDepths with that format's forbidden depths, so no
 * depth the format forbids stays set. SaveFormatOfFlags finds a format again by its bit in table
 * order, and ApplyExtension edits the file name itself.
 */
#include "shell/save_formats.h"

#include <cctype>
#include <strings.h>

#include "formats/format_contract.h"

namespace {

// The depths forbidden to RLE 8 and IFF: every depth but 8 bits.
constexpr std::uint16_t kNot124 = SF_DEPTH_1 | SF_DEPTH_4 | SF_DEPTH_24;

const SaveFormat kFormats[] = {
    {SF_RLE4, "rle4", ".RLE", ".RLE", SF_DEPTH_1 | SF_DEPTH_8 | SF_DEPTH_24, false},
    {SF_RLE8, "rle8", ".RLE", ".RLE", kNot124, false},
    {SF_TIFF, "tiff", ".TIF", ".TIF", SF_DEPTH_1 | SF_DEPTH_4, false},
    {SF_GIF, "gif", ".GIF", ".GIF", SF_DEPTH_24, false},
    {SF_IFF, "iff", ".IFF", ".IFF .LBM .CE", kNot124, false},
    {SF_TARGA, "tga", ".TGA", ".TGA", 0, true},
    {SF_BMP, "bmp", ".BMP", ".BMP", 0, false},
    {SF_PCX, "pcx", ".PCX", ".PCX", SF_DEPTH_24, true},
    {SF_PNG, "png", ".PNG", ".PNG", 0, false},
};

// Walks a blank-separated list and compares each word with ext by full length and without regard
// to case, so ".LB" does not match ".LBM".
bool Listed(const char* list, const std::string& ext) {
  for (const char* p = list; *p;) {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end && *end != ' ') ++end;
    if (std::size_t(end - p) == ext.size() && strncasecmp(p, ext.c_str(), ext.size()) == 0) return true;
    p = end;
  }
  return false;
}

}  // namespace

std::span<const SaveFormat> SaveFormats() { return kFormats; }

const SaveFormat* SaveFormatOfFlags(std::uint16_t flags) {
  for (const SaveFormat& f : kFormats) {
    // The first entry whose bit is set wins, so flags with two format bits give the earlier format
    // in table order.
    if (flags & f.bit) return &f;
  }
  return nullptr;
}

const SaveFormat* SaveFormatNamed(const std::string& name) {
  std::string n = name;
  // Aliases are mapped to table names before the lookup; "ilbm" is accepted as well as "lbm".
  if (strcasecmp(n.c_str(), "tif") == 0) n = "tiff";
  if (strcasecmp(n.c_str(), "targa") == 0) n = "tga";
  if (strcasecmp(n.c_str(), "lbm") == 0 || strcasecmp(n.c_str(), "ilbm") == 0) n = "iff";
  for (const SaveFormat& f : kFormats) {
    if (strcasecmp(f.name, n.c_str()) == 0) return &f;
  }
  return nullptr;
}

std::uint16_t RestrictDepths(std::uint16_t depthsNotAllowed, std::uint16_t flags) {
  const std::uint16_t order[] = {SF_DEPTH_24, SF_DEPTH_8, SF_DEPTH_4, SF_DEPTH_1};
  flags = std::uint16_t(flags & ~depthsNotAllowed);
  // Any allowed depth bit still set leaves the flags as they are.
  if (flags & SF_DEPTH_MASK & ~depthsNotAllowed) return flags;
  // Example: TIFF forbids 1 and 4 bits; flags with 4 bits lose it above, no depth is left, and 24
  // bits, the first allowed in this order, is added.
  for (std::uint16_t depth : order) {
    if (!(depthsNotAllowed & depth)) return std::uint16_t(flags | depth);
  }
  // Reached only when every depth is forbidden; the flags then carry no depth bit.
  return flags;
}

std::uint16_t FormatFromExtension(const std::string& name, std::uint16_t flags) {
  // For "A.TIF" the last four characters ".TIF" hold the dot; "img.jpeg" has no dot among "jpeg"
  // and keeps the format already in the flags.
  if (name.size() > 4) {
    std::string tail = name.substr(name.size() - 4);
    std::size_t dot = tail.rfind('.');
    if (dot != std::string::npos) {
      std::string ext = tail.substr(dot);
      for (const SaveFormat& f : kFormats) {
        if (!Listed(f.recognised, ext)) continue;
        std::uint16_t bit = f.bit;
        if (bit == SF_RLE4 && !(flags & SF_RLE4)) bit = SF_RLE8;  // ".RLE" is RLE 8 unless RLE 4 is chosen
        // Only the format bits are replaced; depth and Compress bits survive.
        flags = std::uint16_t((flags & ~SF_FORMAT_MASK) | bit);
        break;
      }
    }
  }
  // With no format bit set nothing is forbidden, and an empty depth set is filled with 24 bits.
  const SaveFormat* format = SaveFormatOfFlags(flags);
  return RestrictDepths(format ? format->depthsNotAllowed : 0, flags);
}

std::uint16_t ChooseFormat(const SaveFormat& format, std::uint16_t flags) {
  flags = std::uint16_t((flags & ~SF_FORMAT_MASK) | format.bit);
  // Another format leaves the Compress bit as it was.
  if (format.bit == SF_PCX) flags |= SF_COMPRESS;
  return RestrictDepths(format.depthsNotAllowed, flags);
}

int ApplyExtension(std::string& name, const std::string& patterns, bool replace) {
  // Example: "*.BMP;*.DIB" gives ".BMP". Patterns without a dot give an empty extension; the call
  // still returns 1, and with replace it strips the name's extension.
  std::size_t dot = patterns.find('.');
  std::string ext;
  if (dot != std::string::npos) {
    std::size_t end = patterns.find(';', dot);
    // Blanks at the end of the extension are trimmed next.
    ext = patterns.substr(dot, end == std::string::npos ? std::string::npos : end - dot);
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  }
  // "./" and "../" in front are directory steps, not an extension.
  std::size_t from = 0;
  while (name.compare(from, 2, "./") == 0 || name.compare(from, 3, "../") == 0)
    from += name.compare(from, 2, "./") == 0 ? 2 : 3;
  std::size_t slash = name.find_last_of('/');
  // The name's own extension is looked for after the last slash and after the leading steps, so
  // "../a" has none and "dir.d/a" is not cut at "dir".
  std::size_t start = slash == std::string::npos || slash < from ? from : slash + 1;
  // The first dot of the last part starts the extension, so with replace "a.tar.gz" loses
  // ".tar.gz" before the new one is added.
  std::size_t own = name.find('.', start);
  if (own != std::string::npos) {
    if (!replace) return 0;
    name.erase(own);
  }
  name += ext;
  return 1;
}
