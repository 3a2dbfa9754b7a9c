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

int RunInfo(const CliArgs& args) {
  CurrentFileName = args.operands[0];
  LoadResult result = LoadImagePixels(0);
  PrintLog();  // what was found before any failure is still worth showing
  ClearImage();
  if (result != LoadResult::Ok) return 1;
  return PicturePartial ? kExitPartialPicture : 0;
}

const CliCommand& InfoCommand() {
  static const CliCommand command{
      .name = "info",
      .operands = "FILE",
      .minOperands = 1,
      .maxOperands = 1,
      .summary = "header line and diagnostics of an image file",
      .notes = "Prints the file's name, its \"Format:\" line and what the reader noted, as the\n"
               "program's Tech Info shows them.\n"
               "Exit status: 0 read, 1 not read, 2 usage error, 3 a partial picture (the log says\n"
               "where the reader stopped).",
      .run = RunInfo};
  return command;
}

const CliCommandRegistration kInfo(InfoCommand);

}  // namespace
