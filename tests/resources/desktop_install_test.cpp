// `cmake --install` into a fresh prefix, checked as the desktop sees the result: the menu
// entry and MIME package validate, each format's files get a type the entry lists, the
// thumbnailer takes the types file managers lack, the programs run from the prefix with no
// environment, and bash completes from the installed script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/cli/cli_run.h"
#include "tests/formats/bmp/bmp_fixtures.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Output (standard output and error together) and exit code of a shell command.
std::pair<std::string, int> Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(("(" + command + ") 2>&1").c_str(), "r");
  if (!p) return {"", -1};
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int status = pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The value of a key in a desktop-entry file, "" when missing.
std::string EntryValue(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

std::set<std::string> SplitList(const std::string& value) {
  std::set<std::string> out;
  std::stringstream s(value);
  for (std::string item; std::getline(s, item, ';');)
    if (!item.empty()) out.insert(item);
  return out;
}

class DesktopInstall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = MakeTempDir("install");
    auto [out, status] = Shell("cmake --install " + ShellQuote(KV_BINARY_DIR) + " --prefix " + ShellQuote(prefix_));
    installLog_ = out;
    installed_ = status == 0;
  }
  static void TearDownTestSuite() {
    if (!prefix_.empty()) fs::remove_all(prefix_);
  }
  void SetUp() override { ASSERT_TRUE(installed_) << installLog_; }
  static std::string Share(const std::string& rest) { return prefix_ + "/share/" + rest; }
  static bool WithProgram() { return fs::exists(std::string(KV_BINARY_DIR) + "/kavelund"); }
  static std::string prefix_, installLog_;
  static bool installed_;
};
std::string DesktopInstall::prefix_, DesktopInstall::installLog_;
bool DesktopInstall::installed_ = false;

TEST_F(DesktopInstall, PutsEveryFileInItsPlace) {
  std::vector<std::string> files = {"bin/kavelund-cli", "share/mime/packages/kavelund.xml",
                                    "share/thumbnailers/kavelund.thumbnailer",
                                    "share/bash-completion/completions/kavelund-cli"};
  if (WithProgram()) files.insert(files.end(), {"bin/kavelund", "share/applications/kavelund.desktop"});
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    files.push_back("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/kavelund.png");
  for (const std::string& f : files) EXPECT_TRUE(fs::is_regular_file(prefix_ + "/" + f)) << f;
  // Each icon is a PNG of its folder's size.
  for (int size : {16, 48, 256}) {
    const std::string icon = Share("icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/kavelund.png");
    auto [out, status] = Shell(PillowPython() + " -c 'import sys; from PIL import Image; i = Image.open(sys.argv[1]); print(i.format, *i.size, i.mode)' " + ShellQuote(icon));
    EXPECT_EQ(out, "PNG " + std::to_string(size) + " " + std::to_string(size) + " RGBA\n");
  }
  // The installed entries name the programs in this prefix.
  EXPECT_EQ(EntryValue(Share("thumbnailers/kavelund.thumbnailer"), "Exec"),
            prefix_ + "/bin/kavelund-cli thumbnail %i %o --size %s");
  if (WithProgram()) EXPECT_EQ(EntryValue(Share("applications/kavelund.desktop"), "Exec"), prefix_ + "/bin/kavelund %f");
}

TEST_F(DesktopInstall, EntriesAndMimePackageValidate) {
  if (!ToolAvailable("desktop-file-validate") || !ToolAvailable("xmllint") || !ToolAvailable("update-mime-database"))
    GTEST_SKIP() << "desktop-file-utils, libxml2-utils or shared-mime-info missing";
  if (WithProgram()) {
    auto [out, status] = Shell("desktop-file-validate " + ShellQuote(Share("applications/kavelund.desktop")));
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");
  }
  auto [xml, xmlStatus] = Shell("xmllint --noout " + ShellQuote(Share("mime/packages/kavelund.xml")));
  EXPECT_EQ(xmlStatus, 0) << xml;
  EXPECT_EQ(xml, "");
  // The database that update-mime-database built from the package at install time.
  EXPECT_TRUE(fs::is_regular_file(Share("mime/mime.cache")));
  std::ifstream globs(Share("mime/globs2"));
  std::string all((std::istreambuf_iterator<char>(globs)), std::istreambuf_iterator<char>());
  for (const char* glob : {":image/vnd.zbrush.pcx:*.pcx", ":image/x-tga:*.tga", ":image/x-ilbm:*.lbm", ":image/rle:*.rle"})
    EXPECT_NE(all.find(glob), std::string::npos) << glob << "\n" << all;
}

// A file of each format, typed by GIO with the installed database beside the system's: the
// type must be one the menu entry lists, and the thumbnailer must take PCX, Targa, ILBM and
// RLE.
TEST_F(DesktopInstall, EachFormatsTypeIsListed) {
  if (!ToolAvailable("gio")) GTEST_SKIP() << "gio (libglib2.0-bin) missing";
  const TempDir temp("types");
  const std::string& dir = temp.path();
  BmpFixture f;
  f.bits = 8;
  f.width = 8;
  f.height = 4;
  f.palette = TestPalette(256);
  f.pixels.assign(32, 7);
  ASSERT_TRUE(WriteWholeFile(dir + "/s.bmp", BuildBmp(f)));
  const std::set<std::string> listed =
      WithProgram() ? SplitList(EntryValue(Share("applications/kavelund.desktop"), "MimeType")) : std::set<std::string>{};
  const std::set<std::string> thumbnailed = SplitList(EntryValue(Share("thumbnailers/kavelund.thumbnailer"), "MimeType"));
  struct Case {
    const char* name;
    const char* format;
    bool thumbnailer;
  } cases[] = {{"a.pcx", "pcx", true},  {"a.tga", "tga", true},  {"a.iff", "iff", true}, {"a.lbm", "iff", true},
               {"a.rle", "rle8", true}, {"a.tif", "tiff", true}, {"a.gif", "gif", false}, {"a.bmp", "bmp", false},
               {"a.dib", "bmp", false}, {"a.png", "png", false}};
  const std::string env = "env XDG_DATA_HOME=" + ShellQuote(dir + "/none") + " XDG_DATA_DIRS=" + ShellQuote(prefix_ + "/share") + ":/usr/share ";
  for (const Case& c : cases) {
    const std::string file = dir + "/" + c.name;
    ASSERT_EQ(RunCli("convert " + ShellQuote(dir + "/s.bmp") + " " + ShellQuote(file) + " --format " + c.format).status, 0);
    auto [out, status] = Shell(env + "gio info -a standard::content-type " + ShellQuote(file));
    const std::string tag = "standard::content-type: ";
    ASSERT_NE(out.find(tag), std::string::npos) << out;
    std::string type = out.substr(out.find(tag) + tag.size());
    type.resize(type.find('\n'));
    if (WithProgram()) EXPECT_TRUE(listed.count(type)) << c.name << " is " << type;
    EXPECT_EQ(thumbnailed.count(type) != 0, c.thumbnailer) << c.name << " is " << type;
  }
}

TEST_F(DesktopInstall, ProgramsRunFromThePrefixWithNoEnvironment) {
  auto [version, status] = Shell("cd / && env -i " + ShellQuote(prefix_ + "/bin/kavelund-cli") + " --version");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(version.rfind("kavelund-cli ", 0), 0u) << version;
  auto [help, helpStatus] = Shell("cd / && env -i " + ShellQuote(prefix_ + "/bin/kavelund-cli") + " thumbnail --help");
  EXPECT_EQ(helpStatus, 0);
  EXPECT_NE(help.find("--size N"), std::string::npos) << help;
}

// Bash, with the installed script sourced, asked for the completions of a command line
// (the words typed, the last one being completed).
std::string Complete(const std::string& script, const std::string& dir, const std::string& line) {
  std::string setup = "cd " + ShellQuote(dir) + " && source " + ShellQuote(script) + " && COMP_WORDS=(" + line +
                      ") && COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )) && _kavelund_cli && printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
  return Shell("bash -c " + ShellQuote(setup)).first;
}

TEST_F(DesktopInstall, BashCompletesCommandsOptionsAndValues) {
  const std::string script = Share("bash-completion/completions/kavelund-cli");
  const TempDir temp("complete");
  const std::string& dir = temp.path();
  std::ofstream(dir + "/picture.pcx") << "x";
  struct Case {
    const char* line;
    const char* replies;
  } cases[] = {
      {"kavelund-cli con", "convert\n"},
      {"kavelund-cli ''", "--help\n--version\ncatalog\ncompletion\nconvert\ninfo\nthumbnail\n"},
      {"kavelund-cli catalog se", "search\n"},
      {"kavelund-cli catalog --catalog 'My title' sh", "show\n"},
      {"kavelund-cli catalog search --backup ''", "any\nno\nyes\n"},
      {"kavelund-cli convert --depth ''", "1\n24\n4\n8\n"},
      {"kavelund-cli convert --format ti", "tif\ntiff\n"},
      {"kavelund-cli catalog export --", "--catalog\n--csv\n--file\n--help\n--json\n"},
      {"kavelund-cli thumbnail --size 64 pic", "picture.pcx\n"},
      {"kavelund-cli thumbnail --size ''", "\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Complete(script, dir, c.line), c.replies) << c.line;
}

}  // namespace
