// Runs a fuzz target without libFuzzer: every seed file named by a seeds list, then a fixed
// batch of damaged copies of each (truncations, byte flips, spliced lengths), so the
// sanitizer build of the test suite exercises the readers on hostile input every run.
//
// Usage: fuzz_replay_NAME SEEDS_FILE CORPUS_ROOT
// A seeds file holds one line "ext: .a .b" (extensions to take from CORPUS_ROOT, any case)
// and then one folder or file per line, relative to CORPUS_ROOT, or, after "src:", relative
// to the seeds file's own folder (seeds kept with the sources: every file of such a folder is
// taken, whatever its name, as libFuzzer names the files it keeps by their hash). Other
// "key:" lines are for scripts/fuzz.sh; lines starting with # are comments.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

static std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SEEDS_FILE CORPUS_ROOT\n", argv[0]);
    return 2;
  }
  std::ifstream seeds(argv[1]);
  std::vector<std::string> exts;
  std::vector<fs::path> files;
  std::string line;
  while (std::getline(seeds, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("ext:", 0) == 0) {
      std::istringstream in(line.substr(4));
      std::string e;
      while (in >> e) exts.push_back(Lower(e));
      continue;
    }
    const bool ours = line.rfind("src:", 0) == 0;
    if (!ours && line.find(':') != std::string::npos) continue;
    fs::path p = ours ? fs::path(argv[1]).parent_path() / line.substr(4) : fs::path(argv[2]) / line;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) {
      files.push_back(p);
    } else if (fs::is_directory(p, ec)) {
      for (auto& entry : fs::recursive_directory_iterator(p, ec)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = Lower(entry.path().extension().string());
        if (ours || exts.empty() || std::find(exts.begin(), exts.end(), ext) != exts.end())
          files.push_back(entry.path());
      }
    }
  }
  std::sort(files.begin(), files.end());
  std::mt19937 rng(12345);
  std::size_t runs = 0;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() > (8u << 20)) continue;
    LLVMFuzzerTestOneInput(data.data(), data.size());
    ++runs;
    if (data.empty()) continue;
    for (int m = 0; m < 24; ++m) {
      std::vector<std::uint8_t> copy = data;
      switch (m % 4) {
        case 0: copy.resize(rng() % copy.size()); break;
        case 1: for (int k = 0; k < 8; ++k) copy[rng() % copy.size()] ^= std::uint8_t(1u << (rng() % 8)); break;
        case 2: { std::size_t at = rng() % copy.size(); for (std::size_t k = at; k < std::min(copy.size(), at + 4); ++k) copy[k] = 0xFF; break; }
        case 3: { std::size_t at = rng() % std::min<std::size_t>(copy.size(), 256); copy[at] = std::uint8_t(rng()); break; }
      }
      LLVMFuzzerTestOneInput(copy.data(), copy.size());
      ++runs;
    }
  }
  std::printf("replayed %zu inputs from %zu seed files\n", runs, files.size());
  return files.empty() ? 1 : 0;
}
