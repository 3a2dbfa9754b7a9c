/*
 * Gives tests an independent way to decode pictures and compare them. DecodeWithImageMagick has
 * convert write an 8-bit PPM into a fresh folder from MakeTempDir, reads it back with ReadPnm and
 * removes the folder. DibToRgb renders a packed DIB into the same top-down RGB layout, and
 * FirstDifference reports where two such images disagree. ShellQuote wraps each path placed in a
 * command string, and ToolAvailable lets a test check for a program before relying on it.
 */
#include "tests/support/reference_tools.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "tests/support/dib_pixels.h"

std::string ImageMagickConvert() { return "/usr/bin/convert"; }
std::string PillowPython() { return "/usr/bin/python3"; }

// True only when the shell's status is 0; a shell that cannot start also gives a nonzero status.
bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    // Closes the single-quoted string, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

bool ToolAvailable(const std::string& program) {
  // Absolute paths are checked for execute permission directly; other names are looked up by the
  // shell's command -v.
  if (!program.empty() && program[0] == '/') return ::access(program.c_str(), X_OK) == 0;
  return RunCommand("command -v " + ShellQuote(program) + " >/dev/null 2>&1");
}

namespace {
// Collects one whitespace-separated token and skips '#' comments to the end of the line. It also
// consumes the single whitespace byte after the token, which for P4, P5 and P6 is the separator
// just before the binary raster.
bool NextToken(std::istream& in, std::string& tok) {
  tok.clear();
  int c;
  while ((c = in.get()) != EOF) {
    if (c == '#') {
      while ((c = in.get()) != EOF && c != '\n') {}
      continue;
    }
    if (std::isspace(c)) {
      if (!tok.empty()) return true;
      continue;
    }
    tok += static_cast<char>(c);
  }
  return !tok.empty();
}
}  // namespace

bool ReadPnm(const std::string& path, RgbImage& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string magic, tw, th, tm;
  if (!NextToken(in, magic) || magic.size() != 2 || magic[0] != 'P') return false;
  char kind = magic[1];
  if (!NextToken(in, tw) || !NextToken(in, th)) return false;
  int maxval = 1;
  // Bitmaps (P1, P4) have no maxval field.
  if (kind != '1' && kind != '4') {
    if (!NextToken(in, tm)) return false;
    maxval = std::stoi(tm);
  }
  out.width = std::stoi(tw);
  out.height = std::stoi(th);
  if (out.width <= 0 || out.height <= 0 || maxval <= 0) return false;
  std::size_t n = std::size_t(out.width) * std::size_t(out.height);
  out.rgb.assign(n * 3, 0);
  // Rounds to the nearest byte: with maxval 15, sample 7 gives (1785 + 7) / 15 = 119.
  auto scale = [maxval](int v) { return std::uint8_t((v * 255 + maxval / 2) / maxval); };
  auto readBinSample = [&](int& v) {
    // Below 256 each sample is one byte, otherwise two bytes, high byte first; an EOF on the first
    // byte also leaves the second at EOF.
    if (maxval < 256) { int c = in.get(); if (c == EOF) return false; v = c; return true; }
    int a = in.get(), b = in.get(); if (b == EOF) return false; v = (a << 8) | b; return true;
  };
  for (std::size_t y = 0; y < std::size_t(out.height); ++y) {
    std::vector<std::uint8_t> bits;
    if (kind == '4') {
      // P4 rows are padded to whole bytes: width 10 reads 2 bytes per row.
      bits.resize((std::size_t(out.width) + 7) / 8);
      in.read(reinterpret_cast<char*>(bits.data()), std::streamsize(bits.size()));
      if (!in) return false;
    }
    for (std::size_t x = 0; x < std::size_t(out.width); ++x) {
      std::uint8_t* px = &out.rgb[(y * std::size_t(out.width) + x) * 3];
      int r = 0, g = 0, b = 0;
      std::string t;
      switch (kind) {
        case '1':
          if (!NextToken(in, t)) return false;
          // In bitmaps 1 is black and 0 is white.
          r = g = b = (t == "1") ? 0 : 255;
          break;
        // The most significant bit holds the leftmost pixel.
        case '4': r = g = b = (bits[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255; break;
        case '2':
          if (!NextToken(in, t)) return false;
          r = g = b = scale(std::stoi(t));
          break;
        case '3': {
          int v[3];
          for (int& c : v) {
            if (!NextToken(in, t)) return false;
            c = scale(std::stoi(t));
          }
          r = v[0];
          g = v[1];
          b = v[2];
          break;
        }
        case '5': { int v; if (!readBinSample(v)) return false; r = g = b = scale(v); break; }
        case '6': {
          int vr, vg, vb;
          if (!readBinSample(vr) || !readBinSample(vg) || !readBinSample(vb)) return false;
          r = scale(vr); g = scale(vg); b = scale(vb);
          break;
        }
        default: return false;
      }
      px[0] = std::uint8_t(r); px[1] = std::uint8_t(g); px[2] = std::uint8_t(b);
    }
  }
  return true;
}

bool WritePpm(const std::string& path, const RgbImage& image) {
  std::ofstream out(path, std::ios::binary);
  // The header always says 255, so each stored byte is written as one sample.
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
  return bool(out);
}

bool DecodeWithImageMagick(const std::string& path, RgbImage& out, int frame) {
  std::string dir = MakeTempDir("im");
  std::string ppm = dir + "/out.ppm";
  // The [frame] suffix picks the image within the file, the ppm: prefix forces the output format,
  // and -depth 8 keeps samples to one byte.
  std::string cmd = ImageMagickConvert() + " " + ShellQuote(path + "[" + std::to_string(frame) + "]") +
                    " -depth 8 " + ShellQuote("ppm:" + ppm) + " 2>/dev/null";
  bool ok = RunCommand(cmd) && ReadPnm(ppm, out);
  // The folder is removed whether or not the decode worked.
  std::filesystem::remove_all(dir);
  return ok;
}

bool DibToRgb(MemHandle dib, RgbImage& out) {
  BitmapInfoHeader h;
  // Only uncompressed DIBs with positive height (stored bottom-up) are accepted.
  if (!DibInfo(dib, &h) || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight <= 0) return false;
  int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  auto block = MemLock(dib);
  std::uint32_t colors = DibNumColors(block);
  std::uint32_t bitsOff = DibBitsOffset(block);
  std::uint64_t stride = DibRowStride(h.biWidth, bits);
  // Every row must lie inside the block before any is read; the sum is done in 64 bits.
  if (!bitsOff || bitsOff + stride * std::uint64_t(h.biHeight) > block.size()) return false;
  out.width = h.biWidth;
  out.height = h.biHeight;
  out.rgb.assign(std::size_t(out.width) * std::size_t(out.height) * 3, 0);
  // The colour table follows the 40-byte header, each entry blue, green, red, reserved.
  const std::uint8_t* table = block.data() + 40;
  for (int y = 0; y < out.height; ++y) {
    // Stored rows run bottom-up, so output row y comes from stored row height - 1 - y.
    const std::uint8_t* row = block.data() + bitsOff + stride * std::uint64_t(out.height - 1 - y);
    for (int x = 0; x < out.width; ++x) {
      std::uint8_t* px = &out.rgb[(std::size_t(y) * std::size_t(out.width) + std::size_t(x)) * 3];
      const std::uint32_t value = RowPixel(row, bits, x);
      if (bits == 24) {
        px[0] = std::uint8_t(value >> 16); px[1] = std::uint8_t(value >> 8); px[2] = std::uint8_t(value);
        continue;
      }
      const std::uint32_t index = value;
      // Indices beyond the table leave the pixel black from the earlier assign.
      if (index < colors) {
        px[0] = table[index * 4 + 2]; px[1] = table[index * 4 + 1]; px[2] = table[index * 4];
      }
    }
  }
  return true;
}

std::string MakeTempDir(const std::string& tag) {
  // mkdtemp rewrites the XXXXXX in place, so it needs this writable, terminated copy.
  std::string base = std::filesystem::temp_directory_path().string() + "/kvtest-" + tag + "-XXXXXX";
  std::vector<char> buf(base.begin(), base.end());
  buf.push_back('\0');
  char* made = ::mkdtemp(buf.data());
  // An empty string means the folder could not be made.
  return made ? std::string(made) : std::string();
}

std::string FirstDifference(const RgbImage& a, const RgbImage& b) {
  std::ostringstream s;
  if (a.width != b.width || a.height != b.height) {
    s << "size " << a.width << "x" << a.height << " vs " << b.width << "x" << b.height;
    return s.str();
  }
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) {
      std::size_t p = i / 3;
      // The pixel index p splits into column p % width and row p / width.
      s << "pixel (" << p % std::size_t(a.width) << "," << p / std::size_t(a.width) << "): "
        << int(a.rgb[i]) << "," << int(a.rgb[i + 1]) << "," << int(a.rgb[i + 2]) << " vs "
        << int(b.rgb[i]) << "," << int(b.rgb[i + 1]) << "," << int(b.rgb[i + 2]);
      return s.str();
    }
  }
  return {};
}
