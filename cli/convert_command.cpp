// kavelund-cli convert IN OUT [--format F] [--depth N] [--compress]: loads IN through the
// load pipeline and saves it as OUT through the Save command's conversion and writers.
// The format comes from --format or else OUT's extension (BMP when it names none); the depth
// from --depth or else the image's own, moved to an allowed one as the Save dialog does.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "formats/format_contract.h"
#include "formats/format_dispatch.h"
#include "formats/load_pipeline.h"
#include "formats/partial_picture.h"
#include "shell/image_state.h"
#include "shell/save_formats.h"

namespace {

constexpr const char* kUsage = "convert IN OUT [--format bmp|rle4|rle8|gif|tiff|pcx|iff|tga|png] [--depth 1|4|8|24] [--compress]\n"
    "                            (exit 1: failed; exit 3: IN is a partial picture, OUT written)";

int Fail(const char* format, const std::string& what) {
  std::fprintf(stderr, "kavelund-cli convert: ");
  std::fprintf(stderr, format, what.c_str());
  std::fprintf(stderr, "\n");
  return 1;
}

std::uint16_t DepthBit(int depth) {
  switch (depth) {
    case 1: return SF_DEPTH_1;
    case 4: return SF_DEPTH_4;
    case 8: return SF_DEPTH_8;
    case 24: return SF_DEPTH_24;
    default: return 0;
  }
}

int RunConvert(const std::vector<std::string>& args) {
  std::vector<std::string> names;
  const SaveFormat* format = nullptr;
  int depth = 0;
  bool compress = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--format" || a == "--depth") {
      if (i + 1 >= args.size()) return Fail("%s needs a value", a);
      const std::string& value = args[++i];
      if (a == "--format") {
        format = SaveFormatNamed(value);
        if (!format) return Fail("unknown format '%s'", value);
      } else {
        char* end = nullptr;
        depth = int(std::strtol(value.c_str(), &end, 10));
        if (*end || !DepthBit(depth)) return Fail("depth must be 1, 4, 8 or 24, not '%s'", value);
      }
    } else if (a == "--compress") {
      compress = true;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      return Fail("unknown option '%s'", a);
    } else {
      names.push_back(a);
    }
  }
  if (names.size() != 2) {
    std::fprintf(stderr, "usage: kavelund-cli %s\n", kUsage);
    return 2;
  }

  CurrentFileName = names[0];
  if (LoadImagePixels(0) != LoadResult::Ok) return 1;  // the reason is already on stderr

  // The image's own flags, then the format as OUT's extension or --format chooses it.
  std::uint16_t flags = CurrentSaveFlags();
  if (format) {
    flags = ChooseFormat(*format, flags);
    if (!compress && format->bit == SF_PCX) flags &= std::uint16_t(~SF_COMPRESS);
  } else {
    flags = std::uint16_t((flags & ~SF_FORMAT_MASK) | SF_BMP);
    flags = FormatFromExtension(names[1], flags);
  }
  if (depth) {
    const SaveFormat* chosen = SaveFormatOfFlags(flags);
    if (chosen && (chosen->depthsNotAllowed & DepthBit(depth)))
      return Fail("%s cannot be written at that depth", chosen->name);
    flags = std::uint16_t((flags & ~SF_DEPTH_MASK) | DepthBit(depth));
  }
  if (compress) flags |= SF_COMPRESS;
  // Until a format's writer is in the table the Save dispatch would write BMP under its name.
  std::uint16_t formatBit = flags & SF_FORMAT_MASK;
  if (!(formatBit & (SF_BMP | SF_RLE4 | SF_RLE8)) && FindImageWriter(flags).formatBit != formatBit)
    return Fail("no writer for %s in this build", SaveFormatOfFlags(flags)->name);

  // A partial picture is still written (its missing rows are black or colour 0), but the
  // exit code tells it apart from a whole one.
  const bool partial = PicturePartial != 0;
  CurrentFileName = names[1];
  SaveResult saved = SaveCurrentImage(0, flags);
  ClearImage();
  if (saved != SaveResult::Ok) return 1;
  if (partial) {
    std::fprintf(stderr, "kavelund-cli convert: %s is a partial picture (see kavelund-cli info)\n", names[0].c_str());
    return kExitPartialPicture;
  }
  return 0;
}

const CliCommandRegistration kConvert("convert", kUsage, RunConvert);

}  // namespace
