// Small helpers shared by the format tests (PCX, IFF, Targa, PNG): building PackedDibs in memory,
// reading pixels back, and running a reference decoder on a file.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/support/dib_pixels.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace fixtures {

struct Rgb {
  std::uint8_t r, g, b;
};

// A PackedDib of the given depth; pixel(x, y) gives the value at (x, y) counted from the top
// (an index for 1/4/8 bits, 0xRRGGBB for 24 bits).
inline MemHandle MakeDib(int width, int height, int bits, const std::vector<Rgb>& colours,
                         const std::function<std::uint32_t(int, int)>& pixel) {
  std::size_t stride = std::size_t(DibRowStride(width, bits));
  std::size_t table = colours.size() * 4;
  MemHandle h = MemAlloc(kInfoHeaderSize + table + stride * height);
  auto b = MemLock(h);
  BitmapInfoHeader bi;
  bi.biWidth = width;
  bi.biHeight = height;
  bi.biBitCount = std::uint16_t(bits);
  bi.biSizeImage = std::uint32_t(stride * height);
  bi.biClrUsed = bi.biClrImportant = std::uint32_t(colours.size());
  WriteInfoHeader(b, bi);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    std::uint8_t* q = b.data() + kInfoHeaderSize + 4 * i;
    q[0] = colours[i].b;
    q[1] = colours[i].g;
    q[2] = colours[i].r;
  }
  std::uint8_t* bitsPtr = b.data() + kInfoHeaderSize + table;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitsPtr + std::size_t(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      std::uint32_t v = pixel(x, y);
      switch (bits) {
        case 1: if (v & 1) row[x / 8] |= std::uint8_t(0x80 >> (x % 8)); break;
        case 4: row[x / 2] |= std::uint8_t((v & 15) << ((x & 1) ? 0 : 4)); break;
        case 8: row[x] = std::uint8_t(v); break;
        default:
          row[3 * x] = std::uint8_t(v);
          row[3 * x + 1] = std::uint8_t(v >> 8);
          row[3 * x + 2] = std::uint8_t(v >> 16);
      }
    }
  }
  return h;
}

// Colour table entry i as 0xRRGGBB, and its fourth byte.
inline std::uint32_t TableColour(MemHandle dib, int i) {
  auto b = MemLock(dib);
  const std::uint8_t* q = b.data() + kInfoHeaderSize + 4 * i;
  return (std::uint32_t(q[2]) << 16) | (std::uint32_t(q[1]) << 8) | q[0];
}
inline std::uint8_t TableFlag(MemHandle dib, int i) { return MemLock(dib)[kInfoHeaderSize + 4 * i + 3]; }

inline BitmapInfoHeader Info(MemHandle dib) {
  BitmapInfoHeader bi;
  DibInfo(dib, &bi);
  return bi;
}

// Makes CurrentPalette from a list of colours (replacing any palette there).
inline void SetCurrentPalette(const std::vector<Rgb>& colours) {
  if (CurrentPalette) DeleteLogPalette(CurrentPalette);
  CurrentPalette = 0;
  if (colours.empty()) return;
  std::vector<PaletteEntry> e;
  for (const Rgb& c : colours) e.push_back(PaletteEntry{c.r, c.g, c.b, 0});
  CurrentPalette = CreatePaletteFromEntries(e);
}

inline std::vector<PaletteEntry> CurrentPaletteEntries() {
  std::vector<PaletteEntry> e(std::size_t(PaletteEntryCount(CurrentPalette)));
  if (!e.empty()) GetPaletteEntries(CurrentPalette, 0, e);
  return e;
}

inline std::vector<Rgb> GreyRamp(int n) {
  std::vector<Rgb> c;
  for (int i = 0; i < n; ++i) {
    std::uint8_t v = std::uint8_t(n == 1 ? 0 : i * 255 / (n - 1));
    c.push_back(Rgb{v, std::uint8_t(255 - v), std::uint8_t(i * 37)});
  }
  return c;
}

// Runs "tool file > out.ppm" (the tool may be a command with options) and reads the result.
inline bool DecodeWithNetpbm(const std::string& tool, const std::string& file, RgbImage& out) {
  const TempDir temp("netpbm");
  const std::string& dir = temp.path();
  std::string ppm = dir + "/out.ppm";
  bool ok = RunCommand(tool + " " + ShellQuote(file) + " > " + ShellQuote(ppm) + " 2>/dev/null") &&
            ReadPnm(ppm, out);
  return ok;
}

// Decodes a file with Pillow as RGB (alpha dropped, not composited).
inline bool DecodeWithPillow(const std::string& file, RgbImage& out) {
  const TempDir temp("pillow");
  const std::string& dir = temp.path();
  std::string ppm = dir + "/out.ppm";
  std::string cmd = PillowPython() + " -c \"import sys; from PIL import Image; "
                    "Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2], 'PPM')\" " +
                    ShellQuote(file) + " " + ShellQuote(ppm);
  bool ok = RunCommand(cmd) && ReadPnm(ppm, out);
  return ok;
}

// Decodes many files with one Pillow process (starting Python is the slow part). out[i] is
// left empty (width 0) for a file Pillow cannot read.
inline void DecodeManyWithPillow(const std::vector<std::string>& files, std::vector<RgbImage>& out) {
  out.assign(files.size(), RgbImage{});
  const TempDir temp("pillowmany");
  const std::string& dir = temp.path();
  std::string args;
  for (std::size_t i = 0; i < files.size(); ++i)
    args += " " + ShellQuote(files[i]) + " " + ShellQuote(dir + "/" + std::to_string(i) + ".ppm");
  std::string cmd = PillowPython() + " -c \"import sys; from PIL import Image\n"
                    "a = sys.argv[1:]\n"
                    "for i in range(0, len(a), 2):\n"
                    "  try: Image.open(a[i]).convert('RGB').save(a[i + 1], 'PPM')\n"
                    "  except Exception: pass\n\"" + args + " 2>/dev/null";
  RunCommand(cmd);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!ReadPnm(dir + "/" + std::to_string(i) + ".ppm", out[i])) out[i] = RgbImage{};
  }
}

// A picture of width x height using `colours` distinct colours (2: black and white; 0: many
// colours, a gradient with flat areas), with runs and single pixels mixed.
inline RgbImage TestPicture(int width, int height, int colours) {
  RgbImage im;
  im.width = width;
  im.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t r, g, b;
      if (colours == 0) {
        bool flat = x > width / 2;
        r = flat ? 200 : std::uint8_t(x * 5);
        g = flat ? 100 : std::uint8_t(y * 6);
        b = flat ? 52 : std::uint8_t((x / 10) * 40);
      } else {
        int i = x < width / 3 ? (x + y) % colours : (x / 7 + y / 3) % colours;
        if (colours == 2) {
          r = g = b = i ? 255 : 0;
        } else {
          r = std::uint8_t(i * 255 / (colours - 1));
          g = std::uint8_t((i * 97) % 256);
          b = std::uint8_t(255 - i * 3);
        }
      }
      im.rgb.insert(im.rgb.end(), {r, g, b});
    }
  }
  return im;
}

// Writes picture as a PPM, runs "command < in.ppm > out" and returns out's path ("" on
// failure). The caller removes dir.
inline std::string EncodeWithTool(const std::string& dir, const RgbImage& picture, const std::string& command,
                                  const std::string& outName) {
  std::string in = dir + "/in.ppm", out = dir + "/" + outName;
  if (!WritePpm(in, picture)) return "";
  if (!RunCommand(command + " < " + ShellQuote(in) + " > " + ShellQuote(out) + " 2>/dev/null")) return "";
  return out;
}

// Makes StatusProgress report a cancelled STATUS box for the life of the object.
struct CancelledStatus {
  CancelledStatus() { StatusContinue = 0; }
  ~CancelledStatus() { StatusContinue = 1; }
};

inline std::string Corpus(const std::string& rel) { return std::string(KV_CORPUS_DIR) + "/" + rel; }

inline bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return WriteWholeFile(path, bytes);
}

}  // namespace fixtures
