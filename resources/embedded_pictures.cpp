/*
 * Turns a picture's resource name into a resource file path and returns that file's bytes.
 */
#include "resources/embedded_pictures.h"

#include <cctype>
#include <string>

#include "platform/ui/resource_files.h"

std::span<const std::uint8_t> EmbeddedPicture(const char* name) {
  if (!name || !*name) return {};
  std::string file = "pictures/";
  // Lower-cases each character, so "ZULINFO" is looked up as pictures/zulinfo.bmp.
  for (const char* c = name; *c; ++c) file += char(std::tolower(static_cast<unsigned char>(*c)));
  return ResourceBytes(file + ".bmp");
}
