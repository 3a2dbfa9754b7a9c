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

int RunConvert(const CliArgs& args) {
  const std::vector<std::string>& names = args.operands;
  const SaveFormat* format = args.Has("--format") ? SaveFormatNamed(args.Get("--format")) : nullptr;
  const int depth = args.Has("--depth") ? std::atoi(args.Get("--depth").c_str()) : 0;
  const bool compress = args.Has("--compress");

  CurrentFileName = names[0];
  // A picture written at 24 bits is never reduced to a palette: its colours need no sample.
  SampleTrueColours = depth == 24 ? 0 : 1;
  const LoadResult loaded = LoadImagePixels(0);
  SampleTrueColours = 1;
  if (loaded != LoadResult::Ok) return 1;  // the reason is already on stderr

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

// The names --format takes: each save format's own, then the other spellings it accepts.
std::vector<std::string> FormatChoices() {
  std::vector<std::string> names;
  for (const SaveFormat& f : SaveFormats()) names.push_back(f.name);
  for (const char* alias : {"tif", "targa", "lbm", "ilbm"})
    if (SaveFormatNamed(alias)) names.push_back(alias);
  return names;
}

const CliCommand& ConvertCommand() {
  static const CliCommand command{
      .name = "convert",
      .operands = "IN OUT",
      .minOperands = 2,
      .maxOperands = 2,
      .summary = "convert an image file to another format, depth or compression",
      .options = {{.name = "--format", .value = "FORMAT", .choices = FormatChoices(),
                   .help = "format of OUT (default: from OUT's extension, else bmp)"},
                  {.name = "--depth", .value = "BITS", .choices = {"1", "4", "8", "24"},
                   .help = "bits per pixel of OUT (default: IN's, or the nearest OUT's format allows)"},
                  {.name = "--compress", .help = "run-length encode a Targa or PCX OUT (a PCX is written plain without it)"}},
      .notes = "IN is read as the program reads it, and OUT written as its Save command writes.\n"
               "Exit status: 0 written, 1 failed, 2 usage error, 3 IN is a partial picture (OUT\n"
               "is written with its missing rows black or colour 0).",
      .run = RunConvert};
  return command;
}

const CliCommandRegistration kConvert(ConvertCommand);

}  // namespace
