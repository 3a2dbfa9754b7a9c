// Writing PNG files through libpng: 8-bit RGB rows with text chunks (the thumbnails that
// kavelund-cli makes for file managers carry their keys this way).
#pragma once
#include <cstdint>
#include <span>
#include <string>

struct PngText {
  std::string key;    // 1 to 79 Latin-1 characters
  std::string value;  // Latin-1 text
};

// Writes a width x height picture whose rows (top-down, 3 bytes red, green, blue per pixel,
// no padding) are `rgb`, with the text chunks, to path. False, leaving no file behind, when
// the sizes do not match the bytes, a key is not one PNG allows, or the file cannot be
// written (libpng's reason then goes to standard error through the messages).
bool WritePngRgb(const std::string& path, std::uint32_t width, std::uint32_t height,
                 std::span<const std::uint8_t> rgb, std::span<const PngText> texts);
