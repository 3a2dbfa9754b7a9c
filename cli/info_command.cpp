// kavelund-cli info FILE: loads the file as the program does and prints the diagnostics log
// (the file name and the "Format:" line first, then what the reader noted).
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "formats/load_pipeline.h"
#include "formats/partial_picture.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

void PrintLog() {
  std::string text = TechInfoText();
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r') out += c;
  }
  std::fputs(out.c_str(), stdout);
}

int RunInfo(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: kavelund-cli info FILE\n");
    return 2;
  }
  CurrentFileName = args[0];
  LoadResult result = LoadImagePixels(0);
  PrintLog();  // what was found before any failure is still worth showing
  ClearImage();
  if (result != LoadResult::Ok) return 1;
  return PicturePartial ? kExitPartialPicture : 0;
}

const CliCommandRegistration kInfo("info", "info FILE                 header line and diagnostics of an image file\n"
                             "                            (exit 1: not read; exit 3: partial picture, the log says where)", RunInfo);

}  // namespace
