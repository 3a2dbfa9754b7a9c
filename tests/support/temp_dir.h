// A fresh empty folder for one test, removed with everything in it when the object goes
// out of scope: also when an ASSERT ends the test early or an exception passes through.
#pragma once
#include <string>

class TempDir {
 public:
  // Makes <temp folder>/kvtest-<tag>-XXXXXX. path() is "" when it could not be made.
  explicit TempDir(const std::string& tag);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
