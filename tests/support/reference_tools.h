// Helpers for tests that compare our readers and writers with independent reference tools
// (ImageMagick, netpbm, libtiff's tools, Pillow) installed from Debian packages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/handles.h"

// A decoded picture: rows top-down, three bytes red, green, blue per pixel.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  bool operator==(const RgbImage&) const = default;
};

// The real ImageMagick convert (the one in /usr/local/bin on development machines is not it).
std::string ImageMagickConvert();
// The Debian Python that has Pillow.
std::string PillowPython();

// Runs a shell command; true when it exits 0. Output goes to the test log.
bool RunCommand(const std::string& command);
// Quotes a path for a shell command.
std::string ShellQuote(const std::string& s);
// True when the program is on the PATH (or an absolute path that exists).
bool ToolAvailable(const std::string& program);

// Reads a binary or plain PNM file (P1-P6; grey and bitmap expanded to RGB, maxval scaled
// to 255). False when the file is not one.
bool ReadPnm(const std::string& path, RgbImage& out);
bool WritePpm(const std::string& path, const RgbImage& image);

// Decodes a file with ImageMagick into an RgbImage (frame index for multi-image files).
bool DecodeWithImageMagick(const std::string& path, RgbImage& out, int frame = 0);

// Renders an uncompressed 1/4/8/24-bit PackedDib as RGB top-down. False for anything else.
bool DibToRgb(MemHandle dib, RgbImage& out);

// A fresh empty folder under the test binary's temporary area, removed by the caller or left
// for inspection.
std::string MakeTempDir(const std::string& tag);

// Short description of the first differing pixel, "" when the images are equal.
std::string FirstDifference(const RgbImage& a, const RgbImage& b);
