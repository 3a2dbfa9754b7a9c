// The clipboard shared with other programs, on a real X display (the test is run by
// tests/support/run_with_xvfb.sh, which starts its own Xvfb): a picture copied here is read
// by xclip as PNG and BMP, and a PNG that xclip puts on the clipboard is pasted here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "imaging/ui/clipboard_commands.h"
#include "imaging/ui/image_display.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_dialogs.h"
#include "shell/ui/startup.h"
#include "tests/imaging/dib_test_support.h"
#include "tests/support/reference_tools.h"

extern char** environ;

namespace {
// Each pixel gets its own colour: red from x, green from y, blue fixed at 0x33, each wrapped to a
// byte, so a misplaced pixel shows in the checks.
std::uint32_t Distinct(int x, int y) {
  return std::uint32_t(x * 5 & 255) << 16 | std::uint32_t(y * 9 & 255) << 8 | 0x33;
}

// Starts a program (stdout to `out` when given) and returns its process id, 0 on failure.
pid_t Start(const std::vector<std::string>& args, const std::string& out = "") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!out.empty())
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  // posix_spawnp takes a char* array but does not modify the strings, and args outlives the call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp looks the program up in PATH and passes on this process's environment, so the
  // child sees the same display.
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

// Waits for a program while this one keeps answering the display (it may be the owner of
// the clipboard the program reads). Returns its exit status, -1 on timeout (it is killed).
int WaitServing(pid_t pid, std::chrono::seconds timeout = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    // Polled without blocking; a child ended by a signal counts as -1, like a timeout.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Between polls this process handles its display events, so a clipboard request from the child
    // is answered instead of the two waiting on each other.
    ProcessPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // On timeout the child is stopped and then reaped, so it leaves no zombie.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return -1;
}

// Globals are used because FinishDrag receives only the window, the message and its parameter.
WindowHandle gDragWindow = 0;
Point gDragTo;
// Installed as a hook during the PNG paste test. On timer 7 it kills the timer so it acts only
// once, then clicks at the drag target while messages are being handled.
void FinishDrag(WindowHandle window, std::uint32_t message, WParam wparam) {
  if (message != MSG_TIMER || wparam != 7) return;
  KillWindowTimer(window, 7);
  ClickWindow(gDragWindow, gDragTo.x, gDragTo.y);
}

class DesktopClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EndMessageLoop = nullptr;
    ASSERT_TRUE(RegisterKavelundClasses());
    RegisterProgramParts();
    ClearImage();
    // A real main window on the X display, shown normally.
    window_ = CreateMainWindow(SHOW_NORMAL);
    ASSERT_NE(window_, 0u);
    ClearImage();
    CoverShown = 0;
    // A per-test directory for xclip output, removed in TearDown.
    dir_ = MakeTempDir("clip-x11");
    SetClipboardContent({});  // nothing of an earlier test is left on the clipboard
    ProcessPendingMessages();
  }
  void TearDown() override {
    ClearImage();
    // The window may already be gone, so it is destroyed only if it still exists.
    if (IsAppWindow(window_)) DestroyAppWindow(window_);
    ProcessPendingMessages();
    RunCommand("rm -rf " + ShellQuote(dir_));
  }
  void Load(int w, int h) {
    CurrentDib = ToBlock(MakeDibBytes(w, h, 24, {}, Distinct));
    CurrentHeader = CopyDibHeader(CurrentDib);
    CurrentPalette = CreateDibPalette(CurrentHeader);
    DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
    ImageLoaded = 1;
    CurrentFileName = "/pics/x.bmp";
    // The window is fitted to the image, and pending messages are handled before the test acts.
    FitWindowToImage(window_);
    ProcessPendingMessages();
  }
  // Reads the clipboard as another program with xclip and decodes it with ImageMagick.
  RgbImage ReadWithXclip(const std::string& mime, const std::string& ext) {
    std::string path = dir_ + "/out." + ext;
    // xclip writes the clipboard contents, in the requested type, to its standard output, which is
    // redirected to the file.
    pid_t pid = Start({"xclip", "-selection", "clipboard", "-t", mime, "-o"}, path);
    EXPECT_NE(pid, 0);
    // WaitServing keeps this process answering the request xclip sends it as clipboard owner.
    EXPECT_EQ(WaitServing(pid), 0) << "xclip -o " << mime;
    RgbImage image;
    EXPECT_TRUE(DecodeWithImageMagick(path, image)) << path;
    return image;
  }
  // Sends the command as the menu would and returns the window procedure's result.
  int Command(int id) { return int(SendWindowMessage(window_, MSG_COMMAND, WParam(id), 0)); }
  std::uint32_t ImagePixel(int x, int y) { return DibPixel(MemLock(CurrentDib), x, y); }
  WindowHandle window_ = 0;
  std::string dir_;
};

// Packs a decoded pixel as 0xRRGGBB for comparison with Distinct.
std::uint32_t Rgb(const RgbImage& im, int x, int y) {
  const std::uint8_t* p = &im.rgb[std::size_t(y * im.width + x) * 3];
  return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

TEST_F(DesktopClipboardTest, OtherProgramsReadTheCopiedPictureAsPngAndBmp) {
  Load(37, 23);
  ASSERT_EQ(Command(CMD_COPY), 1);  // no selection: rendered when xclip asks

  std::string targets = dir_ + "/targets.txt";
  // TARGETS lists the types the clipboard owner offers. All four must be listed even though
  // nothing has been rendered yet.
  pid_t pid = Start({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, targets);
  ASSERT_EQ(WaitServing(pid), 0);
  std::vector<std::uint8_t> t;
  ASSERT_TRUE(ReadWholeFile(targets, t));
  std::string list(t.begin(), t.end());
  for (const char* mime : {"image/png", "image/bmp", "application/x-kavelund-dib",
                           "application/x-kavelund-palette"})
    EXPECT_NE(list.find(mime), std::string::npos) << mime << " in " << list;

  for (auto [mime, ext] : {std::pair{"image/png", "png"}, {"image/bmp", "bmp"}}) {
    // Each type is read by xclip and decoded, and all 37 x 23 pixels must match.
    RgbImage image = ReadWithXclip(mime, ext);
    ASSERT_EQ(image.width, 37) << mime;
    ASSERT_EQ(image.height, 23) << mime;
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) ASSERT_EQ(Rgb(image, x, y), Distinct(x, y)) << mime << " " << x << "," << y;
  }
}

TEST_F(DesktopClipboardTest, SelectionCopiedIsWhatOtherProgramsGet) {
  Load(37, 23);
  // Inclusive corners: columns 3 to 12 and rows 4 to 9 give 10 x 6 pixels.
  Selection = Rect{3, 4, 12, 9};
  ASSERT_EQ(Command(CMD_COPY), 1);
  RgbImage image = ReadWithXclip("image/png", "png");
  ASSERT_EQ(image.width, 10);
  ASSERT_EQ(image.height, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(Rgb(image, x, y), Distinct(3 + x, 4 + y)) << x << "," << y;
}

TEST_F(DesktopClipboardTest, PngPutOnTheClipboardByAnotherProgramIsPastedHere) {
  Load(60, 40);
  RgbImage source{5, 4, {}};
  for (int i = 0; i < 20; ++i) source.rgb.insert(source.rgb.end(), {std::uint8_t(i * 12), std::uint8_t(255 - i), 77});
  ASSERT_TRUE(WritePpm(dir_ + "/in.ppm", source));
  ASSERT_TRUE(RunCommand(ImageMagickConvert() + " " + ShellQuote(dir_ + "/in.ppm") + " " + ShellQuote(dir_ + "/in.png")));

  // xclip stays in the foreground (-quiet) serving the clipboard until it is killed.
  pid_t owner = Start({"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", dir_ + "/in.png"}, "/dev/null");
  ASSERT_NE(owner, 0);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls for up to 10 seconds, handling messages so the change of clipboard owner to xclip is
  // noticed.
  while (!ClipboardHasPicture() && std::chrono::steady_clock::now() < end) {
    ProcessPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(ClipboardHasPicture());
  EXPECT_FALSE(ClipboardHasPalette());
  EXPECT_FALSE(ClipboardHasFormat(ClipFormat::Bitmap)) << "the picture is xclip's, not ours";
  ASSERT_EQ(Command(CMD_PASTE), 1);
  // Inclusive corners 4 and 3 for a 5 x 4 picture.
  EXPECT_EQ(PasteRect.right, 4);
  EXPECT_EQ(PasteRect.bottom, 3);
  // The previous hook is saved and restored after the drag.
  auto oldHook = Hooks.gifPlaybackInput;
  Hooks.gifPlaybackInput = FinishDrag;
  gDragWindow = window_;
  gDragTo = Point{20, 30};
  // Timer 7 is started before the click at (2, 2); the checks below show that the paste lands
  // where FinishDrag clicks, at (20, 30).
  SetWindowTimer(window_, 7, 10);
  ClickWindow(window_, 2, 2);
  ProcessPendingMessages();
  Hooks.gifPlaybackInput = oldHook;
  // xclip is stopped and reaped once the paste is done.
  kill(owner, SIGTERM);
  waitpid(owner, nullptr, 0);

  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(ImagePixel(20 + i % 5, 30 + i / 5), RgbColor(std::uint8_t(i * 12), std::uint8_t(255 - i), 77)) << i;
  // (25, 30) lies just right of the 5-pixel-wide pasted block.
  EXPECT_EQ(ImagePixel(25, 30), Distinct(25, 30));
}
}  // namespace

int main(int argc, char** argv) {
  // Selects Qt's X11 platform, so the window and clipboard use the X display; it is set before
  // AppInit so it is in place when the application starts.
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::testing::InitGoogleTest(&argc, argv);
  AppInit(argc, argv);
  StartTestDriver();
  InstallMessageDialogs();
  return RUN_ALL_TESTS();
}
