/*
 * Checks NeighbourImage, which steps a signed number of places through the folder's files that
 * match the patterns, in listing order. It returns "" past either end, for a start file that is
 * missing, or for an empty path; c.txt, which matches no pattern, still finds the images on either
 * side of it.
 */
#include "shell/image_neighbours.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

TEST(NeighbourImage, StepsThroughTheFolderInListOrderWithoutWrapping) {
  const TempDir temp("neighbours");
  const std::string& dir = temp.path();
  for (const char* f : {"a.bmp", "b.GIF", "c.txt", "d.pcx", "e.bmp"}) std::ofstream(dir + "/" + f) << "x";
  std::filesystem::create_directories(dir + "/f.bmp");  // a folder is no image
  const std::string patterns = "*.BMP; *.GIF; *.PCX";
  // The folder f.bmp and c.txt are not counted, so from b.GIF a step of 2 skips d.pcx and lands on
  // e.bmp.
  struct Case {
    const char* from;
    int step;
    const char* want;  // "" when there is none
  } cases[] = {
      {"a.bmp", 1, "b.GIF"},  {"b.GIF", 1, "d.pcx"},  {"d.pcx", 1, "e.bmp"}, {"e.bmp", 1, ""},
      {"e.bmp", -1, "d.pcx"}, {"a.bmp", -1, ""},      {"c.txt", 1, "d.pcx"}, {"c.txt", -1, "b.GIF"},
      {"gone.bmp", 1, ""},    {"b.GIF", 2, "e.bmp"},
  };
  for (const Case& c : cases) {
    std::string got = NeighbourImage(dir + "/" + c.from, patterns, c.step);
    EXPECT_EQ(got, *c.want ? dir + "/" + c.want : std::string()) << c.from << " " << c.step;
  }
  EXPECT_EQ(NeighbourImage("", patterns, 1), "");
}
