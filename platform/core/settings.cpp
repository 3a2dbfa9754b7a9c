/*
 * Each public call reads the whole settings file into a vector of lines, finds the section's line
 * range with FindSection and the key's line with FindKey, and parses that line again with Entry to
 * get its value. Writes change that vector in memory and hand it to ReplaceFile, which rewrites
 * the whole file. No state is shared between calls: SettingsFilePath is looked up each time, so
 * two processes writing at once can each overwrite the other's change.
 */
#include "platform/core/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Only ASCII letters are folded, so bytes of 0x80 and above must match exactly; names of different
// lengths never match.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Stripping '\r' as well lets files with CRLF line ends parse like LF files: " a =b\r" trims to "a
// =b".
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// A "[name]" line gives its name.
bool SectionHeader(const std::string& line, std::string& name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  std::size_t close = t.find(']');
  if (close == std::string::npos) return false;
  // Text after the first ']' is ignored, so "[ Foo ] x" names "Foo"; "[]" gives an empty name.
  name = Trim(t.substr(1, close - 1));
  return true;
}

// A "key=value" line gives its key and value; comments and lines without '=' are no entry.
bool Entry(const std::string& line, std::string& key, std::string& value) {
  std::string t = Trim(line);
  // A line starting with '[' is never an entry, even "[a]=b", which keeps headers and entries
  // apart.
  if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return false;
  std::size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return !key.empty();
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  // A missing or unreadable file gives no lines, so reads fall back to their defaults and writes
  // start from an empty file.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The range [begin, end) of the section's lines after its header; begin == 0 when absent.
struct SectionRange {
  std::size_t header = 0, begin = 0, end = 0;
  bool found = false;
};

// The first matching header wins, and the range stops at the next header of any name, so a later
// section with the same name is never searched.
SectionRange FindSection(const std::vector<std::string>& lines, const std::string& section) {
  SectionRange r;
  std::string name;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!SectionHeader(lines[i], name)) continue;
    if (r.found) {
      r.end = i;
      return r;
    }
    if (SameName(name, section)) {
      r.found = true;
      r.header = i;
      r.begin = i + 1;
    }
  }
  if (r.found) r.end = lines.size();
  return r;
}

// Index of the key's line inside the section, or -1.
long FindKey(const std::vector<std::string>& lines, const SectionRange& r, const std::string& key) {
  if (!r.found) return -1;
  std::string k, v;
  for (std::size_t i = r.begin; i < r.end; ++i)
    if (Entry(lines[i], k, v) && SameName(k, key)) return static_cast<long>(i);
  return -1;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  // write may store fewer bytes than asked, so the loop continues from where it stopped and
  // retries calls cut short by a signal.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces the file with the lines: temporary file in the same folder, fsync, rename.
bool ReplaceFile(const std::string& path, const std::vector<std::string>& lines) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  // A failure here is not checked: mkstemp below then fails and the write returns false.
  fs::create_directories(dir, ec);
  std::string text;
  for (const auto& l : lines) {
    text += l;
    text += '\n';
  }
  // The temporary file sits in the target's folder so that the rename stays on one file system and
  // replaces the file in one step.
  std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  struct stat st;
  // mkstemp creates its file readable only by its owner, so the old file's permission bits are
  // copied, or 0644 for a new file.
  mode_t mode = (::stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  // The file is closed even after a failed write, and a failing close also counts as failure,
  // because write errors can surface there.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(name.data(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(name.data());
    return false;
  }
  // Flushing the folder makes the rename itself last across a crash; a failure here is ignored
  // because the file is already replaced.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

std::string SettingsFilePath() {
  const char* ini = std::getenv("KAVELUND_INI");
  if (ini && *ini) return ini;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/kavelund/win.ini";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/kavelund/win.ini";
}

std::string ProfileGetString(const std::string& section, const std::string& key, const std::string& def) {
  std::vector<std::string> lines = ReadLines(SettingsFilePath());
  long at = FindKey(lines, FindSection(lines, section), key);
  if (at < 0) return def;
  std::string k, v;
  Entry(lines[static_cast<std::size_t>(at)], k, v);
  return v;
}

int ProfileGetInt(const std::string& section, const std::string& key, int def) {
  std::vector<std::string> lines = ReadLines(SettingsFilePath());
  long at = FindKey(lines, FindSection(lines, section), key);
  if (at < 0) return def;
  std::string k, v;
  Entry(lines[static_cast<std::size_t>(at)], k, v);
  std::size_t i = 0;
  bool negative = false;
  // Only one sign is taken; "+-3" then fails the digit check below and gives def.
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  if (i >= v.size() || v[i] < '0' || v[i] > '9') return def;
  long long n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    n = n * 10 + (v[i] - '0');
    // Capping at INT_MAX + 1 keeps n from overflowing on long digit strings and still lets
    // "-2147483648" come out exactly; "99999999999" caps there and is then clamped to INT_MAX.
    if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) n = -n;
  if (n > INT_MAX) n = INT_MAX;
  if (n < INT_MIN) n = INT_MIN;
  return static_cast<int>(n);
}

bool ProfileWriteString(const std::string& section, const std::string& key,
                        const std::optional<std::string>& value) {
  // A line break in any part would split the new line and write extra lines into the file; an
  // empty key is refused because Entry would never read it back.
  if (HasLineBreak(section) || HasLineBreak(key) || key.empty() || (value && HasLineBreak(*value))) return false;
  const std::string path = SettingsFilePath();
  std::vector<std::string> lines = ReadLines(path);
  SectionRange r = FindSection(lines, section);
  long at = FindKey(lines, r, key);
  if (!value) {
    // Removing a key that is not there succeeds without rewriting the file.
    if (at < 0) return true;  // nothing to remove
    lines.erase(lines.begin() + at);
    return ReplaceFile(path, lines);
  }
  if (at >= 0) {
    std::string k, v;
    Entry(lines[static_cast<std::size_t>(at)], k, v);
    // The key keeps its spelling from the file, but spacing and the old value are replaced: "
    // Width = 3" becomes "Width=5".
    lines[static_cast<std::size_t>(at)] = k + "=" + *value;
  } else if (r.found) {
    // After the section's last entry, so blank lines that separate sections stay last.
    std::size_t insert = r.end;
    while (insert > r.begin && Trim(lines[insert - 1]).empty()) --insert;
    lines.insert(lines.begin() + static_cast<long>(insert), key + "=" + *value);
  } else {
    // A blank line goes before the new section header unless the file already ends with one.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + section + "]");
    lines.push_back(key + "=" + *value);
  }
  return ReplaceFile(path, lines);
}

bool ProfileDeleteSection(const std::string& section) {
  const std::string path = SettingsFilePath();
  std::vector<std::string> lines = ReadLines(path);
  SectionRange r = FindSection(lines, section);
  if (!r.found) return true;
  // Everything from the header up to the next header goes, including comments and blank lines in
  // between.
  lines.erase(lines.begin() + static_cast<long>(r.header), lines.begin() + static_cast<long>(r.end));
  return ReplaceFile(path, lines);
}

std::vector<std::string> ProfileKeys(const std::string& section) {
  std::vector<std::string> lines = ReadLines(SettingsFilePath());
  SectionRange r = FindSection(lines, section);
  std::vector<std::string> keys;
  if (!r.found) return keys;
  std::string k, v;
  for (std::size_t i = r.begin; i < r.end; ++i) {
    if (!Entry(lines[i], k, v)) continue;
    bool seen = false;
    // Repeats are found without regard to case, so the first spelling in the file is the one
    // returned.
    for (const auto& e : keys) seen = seen || SameName(e, k);
    if (!seen) keys.push_back(k);
  }
  return keys;
}
