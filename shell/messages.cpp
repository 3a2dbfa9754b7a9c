/*
 * Routes user messages, the technical-information log and the progress box through the installed
 * MessagePresenter. When no presenter or callback is set, it writes to stderr or does nothing.
 * Text is cut to fixed limits before it is passed on. The tech log is a block with an 8-byte
 * header: the block size and the text length, both little-endian. The text follows, with a
 * trailing zero.
 */
#include "shell/messages.h"

#include <cstdio>
#include <cstring>

#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"

MemHandle TechInfoLog = 0;
WindowHandle StatusBox = 0;
int StatusContinue = 1;

namespace {
const MessagePresenter* gPresenter = nullptr;

constexpr std::size_t kLogHeader = 8;
constexpr std::size_t kLogLimit = 65536;

// vsnprintf truncates but returns the full length, so the string is cut to what was written: 200
// characters into 130 bytes keeps 129.
std::string FormatV(std::size_t bufferSize, const char* format, va_list args) {
  std::string out(bufferSize, '\0');
  int n = std::vsnprintf(out.data(), bufferSize, format, args);
  if (n < 0) return {};
  out.resize(std::min<std::size_t>(std::size_t(n), bufferSize - 1));
  return out;
}

// An explicit text wins over a string id, and neither gives "". At most limit - 1 characters are
// kept, so a caption keeps 29.
std::string Resolve(const MsgText& t, std::size_t limit) {
  std::string s = t.text ? t.text : (t.stringId ? StringTableText(t.stringId) : "");
  if (s.size() > limit - 1) s.resize(limit - 1);
  return s;
}
}  // namespace

const char* StringTableText(int id) {
  switch (id) {
    case 1: return "*.BMP; *.DIB; *.RLE; *.GIF; *.PCX; *.TIF; *.LBM; *.CE; *.TGA; *.iff ";
    case 2: return "Catalog %s not found!";
    case 3: return "Unable to create the specified file format";
    case 4: return "Unable to save the specified file";
    case 5: return "Unrecognized or invalid file:%s!";
    case 6: return "Warning!";
    case 7: return "This may take a while\nDo you want to paint directly to the screen?";
    default: return "";
  }
}

// Returns the previous presenter so the caller can restore it; nullptr falls back to stderr.
const MessagePresenter* SetMessagePresenter(const MessagePresenter* presenter) {
  const MessagePresenter* old = gPresenter;
  gPresenter = presenter;
  return old;
}

void WarningBeep() {
  if (gPresenter && gPresenter->beep) gPresenter->beep();
}

int ReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(130, format, args);
  va_end(args);
  if (gPresenter && gPresenter->reportError)
    gPresenter->reportError(text);
  else
    std::fprintf(stderr, "Error: %s\n", text.c_str());
  return 0;
}

int ErrMsgHelp(WindowHandle owner, std::uint32_t helpContext, std::uint16_t flags,
               const char* helpFile, MsgText caption, MsgText format, ...) {
  ErrMsgHelpRequest r;
  r.owner = owner;
  r.helpContext = helpContext;
  r.flags = flags;
  r.helpFile = helpFile ? helpFile : "";
  r.caption = Resolve(caption, 30);
  std::string fmt = Resolve(format, 128);
  va_list args;
  va_start(args, format);
  r.message = FormatV(128, fmt.c_str(), args);
  va_end(args);
  if (gPresenter && gPresenter->errMsgHelp) return gPresenter->errMsgHelp(r);
  std::fprintf(stderr, "%s%s%s\n", r.caption.c_str(), r.caption.empty() ? "" : ": ",
               r.message.c_str());
  // Without a presenter the message goes to stderr, and the call acts as if OK had been pressed.
  return IDOK_RESULT;
}

int TechInfoPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(1208, format, args);
  va_end(args);
  // An empty text leaves the log untouched and counts as success.
  if (text.empty()) return 1;
  if (!TechInfoLog) {
    // A new log is the header plus one terminator byte, with the block size 9 written at offset 0.
    TechInfoLog = MemAlloc(kLogHeader + 1);
    if (!TechInfoLog) return 0;
    PutU32LE(MemLock(TechInfoLog).data(), static_cast<std::uint32_t>(kLogHeader + 1));
  }
  std::uint32_t length = GetU32LE(MemLock(TechInfoLog).data() + 4);
  // Length 10 plus a 5-character text needs 8 + 10 + 5 + 1 = 24 bytes; anything above 64 KiB is
  // refused with 0.
  std::size_t newSize = kLogHeader + length + text.size() + 1;
  if (newSize > kLogLimit) return 0;
  if (!MemReAlloc(TechInfoLog, newSize)) return 0;
  auto block = MemLock(TechInfoLog);
  std::memcpy(block.data() + kLogHeader + length, text.data(), text.size());
  block[newSize - 1] = 0;
  // The size field gets the block's size from MemSize, and the length field counts the text
  // without its terminator.
  PutU32LE(block.data(), static_cast<std::uint32_t>(MemSize(TechInfoLog)));
  PutU32LE(block.data() + 4, static_cast<std::uint32_t>(length + text.size()));
  return 1;
}

std::string TechInfoText() {
  auto block = MemLock(TechInfoLog);
  if (block.size() < kLogHeader + 1) return {};
  std::uint32_t length = GetU32LE(block.data() + 4);
  // A stored length larger than the block allows is clamped, so reading stays inside the block.
  if (length > block.size() - kLogHeader - 1) length = static_cast<std::uint32_t>(block.size() - kLogHeader - 1);
  return std::string(reinterpret_cast<const char*>(block.data() + kLogHeader), length);
}

void TechInfoClear() {
  MemFree(TechInfoLog);
  TechInfoLog = 0;
}

// Clamps done to total, then halves both until total is at most 256: 1000 of 4000 becomes 125 of
// 250.
void StatusScale(std::uint32_t& done, std::uint32_t& total) {
  if (done > total) done = total;
  while (total > 256) {
    total >>= 1;
    done >>= 1;
  }
}

void OpenStatusBox(WindowHandle owner) {
  StatusContinue = 1;
  StatusBox = 0;
  if (gPresenter && gPresenter->openStatus) StatusBox = gPresenter->openStatus(owner);
}

// statusExists is checked before the meter is set and again after statusPump, and StatusBox is
// zeroed once the box is gone. A cleared StatusContinue closes the box, and the return value tells
// the caller whether to go on.
int StatusProgress(std::uint32_t done, std::uint32_t total) {
  StatusScale(done, total);
  if (StatusBox && gPresenter) {
    if (gPresenter->statusExists && gPresenter->statusExists(StatusBox)) {
      if (gPresenter->statusSetMeter)
        gPresenter->statusSetMeter(StatusBox, static_cast<std::uint16_t>(done), static_cast<std::uint16_t>(total));
    } else {
      StatusBox = 0;
    }
    if (StatusBox && gPresenter->statusPump) gPresenter->statusPump(StatusBox);
    if (StatusBox && gPresenter->statusExists && !gPresenter->statusExists(StatusBox)) StatusBox = 0;
    if (!StatusContinue && StatusBox) CloseStatusBox();
  }
  return StatusContinue;
}

void CloseStatusBox() {
  if (StatusBox && gPresenter && gPresenter->closeStatus) gPresenter->closeStatus(StatusBox);
  StatusBox = 0;
}

void StatusSetText(int controlId, const std::string& text) {
  if (StatusBox && gPresenter && gPresenter->statusSetText) gPresenter->statusSetText(StatusBox, controlId, text);
}

void StatusShowFormat(MemHandle dibOrHeader) {
  BitmapInfoHeader h;
  if (!DibInfo(dibOrHeader, &h)) return;
  char line[96];
  std::snprintf(line, sizeof line, "Format: %dx%dx%s %s", static_cast<int>(h.biWidth),
                static_cast<int>(h.biHeight), ColorCountText(h.biBitCount), FormatName);
  // Goes to control 110 of the status box; nothing is shown without valid header info or an open
  // box.
  StatusSetText(110, line);
}
