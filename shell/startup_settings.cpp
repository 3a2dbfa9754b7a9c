/*
 * Works out the startup catalog and options from the command line and the "Kavelund" section of
 * the settings file, writing defaults back where a value is missing. ParseCommandLine takes an
 * image file and a catalog title from the arguments; ReadStartupSettings then picks the CatalogN
 * entry with that title, or else the entry the "Default Catalog" key names, creating a "Catalog1"
 * entry in the startup directory when that entry is empty. SplitCatalogEntry, ReplaceExtension and
 * DirectoryPart take entries and paths apart for it.
 */
#include "shell/startup_settings.h"

#include <cctype>

#include "platform/core/settings.h"
#include "shell/messages.h"

namespace {
constexpr const char* kSection = "Kavelund";

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Text of s from pos up to (not including) the first character of stops.
std::string TakeUntil(const std::string& s, std::size_t& pos, const char* stops) {
  std::size_t end = s.find_first_of(stops, pos);
  if (end == std::string::npos) end = s.size();
  std::string out = s.substr(pos, end - pos);
  pos = end;
  return out;
}
}  // namespace

CommandLineArgs ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineArgs out;
  if (args.empty()) return out;
  const std::string& first = args[0];
  std::size_t pos = 0;
  // Example: "pic.bmp,Holiday" gives image "pic.bmp" and title "Holiday"; text after a second
  // comma is dropped, and "pic.bmp," gives an empty title with any second argument ignored.
  out.imageFile = TakeUntil(first, pos, ",");
  if (pos < first.size()) {
    ++pos;  // the comma
    out.catalogTitle = TakeUntil(first, pos, ",");
  } else if (args.size() > 1) {
    const std::string& second = args[1];
    std::size_t p = (!second.empty() && second[0] == ',') ? 1 : 0;
    out.catalogTitle = TakeUntil(second, p, ",");
  }
  return out;
}

CatalogEntryFields SplitCatalogEntry(const std::string& entry) {
  CatalogEntryFields f;
  std::size_t pos = 0;
  f.title = TakeUntil(entry, pos, ",");
  if (pos >= entry.size()) return f;
  ++pos;
  // std::min maps npos, when only blanks are left, to the end, so the path comes out empty.
  pos = std::min(entry.find_first_not_of(' ', pos), entry.size());
  // Example: "Holiday, /pics/h.cat,*.BMP" gives path "/pics/h.cat" and patterns "*.BMP"; a path is
  // cut at its first blank, and only one separator after it is skipped.
  f.path = TakeUntil(entry, pos, " ,");
  if (pos >= entry.size()) return f;
  ++pos;
  f.patterns = TakeUntil(entry, pos, ",");
  return f;
}

int DefaultCatalogNumber(const std::string& keyName) {
  // Reads the character after "Catalog": "Catalog3" gives 3, while shorter keys, "Catalog0" and
  // non-digits give 1; "Catalog12" gives 1 as only that one digit is read.
  if (keyName.size() < 8) return 1;
  char c = keyName[7];
  return (c >= '1' && c <= '9') ? c - '0' : 1;
}

std::string ReplaceExtension(const std::string& path, const std::string& ext) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: "/a.d/cat" becomes "/a.d/cat.CIX",
  // "/p/K.cat" becomes "/p/K.CIX".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}

std::string DirectoryPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // A file at the root keeps "/" as its directory; a bare name gives an empty one.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

StartupSettings ReadStartupSettings(const std::string& commandLineTitle,
                                    const std::string& startupDirectory) {
  StartupSettings s;

  s.extensionList = ProfileGetString(kSection, "Extensions", "");
  // An empty or missing list is filled from string-table text 1 and stored.
  if (s.extensionList.empty()) {
    s.extensionList = StringTableText(1);
    ProfileWriteString(kSection, "extensions", s.extensionList);
  }

  s.catalogCount = ProfileGetInt(kSection, "Catalogs", 0);
  // 0, also the value of a missing key, becomes 1 and is stored.
  if (s.catalogCount == 0) {
    s.catalogCount = 1;
    ProfileWriteString(kSection, "Catalogs", "1");
  }

  bool chosen = false;
  if (!commandLineTitle.empty()) {
    for (int n = 1; n <= s.catalogCount; ++n) {
      CatalogEntryFields f =
          SplitCatalogEntry(ProfileGetString(kSection, "Catalog" + std::to_string(n), ""));
      // Titles are compared without regard to case; the first matching entry wins and its patterns
      // replace the extension list. With no match the default catalog is taken below.
      if (!f.title.empty() && EqualNoCase(f.title, commandLineTitle)) {
        s.currentCatalogNumber = n;
        s.currentCatalogTitle = commandLineTitle;
        s.catalogPath = f.path;
        s.extensionList = f.patterns;
        s.catalogNotFound = 0;
        chosen = true;
        break;
      }
    }
  } else {
    // With no title on the command line catalogNotFound is cleared; a title that matched no entry
    // leaves it as it was.
    s.catalogNotFound = 0;
  }

  std::string defaultKey = ProfileGetString(kSection, "Default Catalog", "");
  if (defaultKey.empty()) {
    defaultKey = "Catalog1";
    ProfileWriteString(kSection, "Default Catalog", defaultKey);
  }

  if (!chosen) {
    s.currentCatalogNumber = DefaultCatalogNumber(defaultKey);
    std::string entry = ProfileGetString(kSection, defaultKey, "");
    if (!entry.empty()) {
      CatalogEntryFields f = SplitCatalogEntry(entry);
      s.currentCatalogTitle = f.title;
      s.catalogPath = f.path;
      s.extensionList = f.patterns;
      // catalogDirectory is set only in this branch.
      s.catalogDirectory = DirectoryPart(s.catalogPath);
    } else {
      std::string dir = startupDirectory;
      if (!dir.empty() && dir.back() == '/') dir.pop_back();
      // Example: startup directory "/opt/k/" gives "/opt/k/Kavelund.cat" and stores
      // "Default,/opt/k/Kavelund.cat," plus the extension list as Catalog1.
      s.catalogPath = dir + "/Kavelund.cat";
      ProfileWriteString(kSection, "Catalog1", "Default," + s.catalogPath + "," + s.extensionList);
      s.currentCatalogTitle = "Default";
      s.currentCatalogNumber = 1;  // the entry just written is Catalog1, whatever the key named
    }
  }
  s.indexPath = ReplaceExtension(s.catalogPath, ".CIX");

  // Three characters are read; only the first counts.
  const std::string kMissing = "\x01";
  // The "\x01" default tells a missing key from an empty one: a missing key counts as Yes without
  // being written, while an empty value is stored as "Yes" but still reads as off for this run.
  std::string warnings = ProfileGetString(kSection, "Display Warnings", kMissing);
  if (warnings == kMissing) warnings = "Yes";
  else if (warnings.empty()) ProfileWriteString(kSection, "Display Warnings", "Yes");
  s.displayWarnings = DisplayWarningsValueOn(warnings) ? 1 : 0;

  s.defaultDirectory = ProfileGetString(kSection, "Default Directory", "");
  return s;
}

bool DisplayWarningsValueOn(const std::string& value) {
  // Any value starting with Y or y turns warnings on, as "Yes", "y" or "YES"; anything else, empty
  // included, is off.
  return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) == 'Y';
}
