#include "tests/support/temp_dir.h"

#include <filesystem>

#include "tests/support/reference_tools.h"

TempDir::TempDir(const std::string& tag) : path_(MakeTempDir(tag)) {}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;  // a destructor must not throw; a folder already gone is fine
  std::filesystem::remove_all(path_, ec);
}
