#include "cli/progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "shell/messages.h"

namespace {

constexpr WindowHandle kLineHandle = 1;  // the one "box": the terminal's current line
constexpr int kFirstLineId = 111;        // the box's first text line says what is done

struct LineState {
  std::string text;
  int percent = -1;
  bool shown = false;
};
LineState gLine;

void Clear() {
  if (gLine.shown) std::fputs("\r\033[K", stderr);
  gLine.shown = false;
}

WindowHandle Open(WindowHandle) {
  gLine = LineState{};
  return kLineHandle;
}
bool Exists(WindowHandle box) { return box == kLineHandle; }

void SetMeter(WindowHandle, std::uint16_t done, std::uint16_t total) {
  const int percent = total ? int(done * 100u / total) : 0;
  if (percent == gLine.percent) return;  // redraw only when the figure changes
  gLine.percent = percent;
  std::fprintf(stderr, "\r\033[K%s %3d%%", gLine.text.c_str(), percent);
  std::fflush(stderr);
  gLine.shown = true;
}

void SetText(WindowHandle, int controlId, const std::string& text) {
  if (controlId == kFirstLineId) gLine.text = text;
}

void Pump(WindowHandle) {}
void Close(WindowHandle) { Clear(); }

// Messages take their own lines: the progress line is cleared before one is written.
void ReportErrorLine(const std::string& text) {
  Clear();
  std::fprintf(stderr, "Error: %s\n", text.c_str());
}
int ErrMsgHelpLine(const ErrMsgHelpRequest& r) {
  Clear();
  std::fprintf(stderr, "%s%s%s\n", r.caption.c_str(), r.caption.empty() ? "" : ": ", r.message.c_str());
  return IDOK_RESULT;
}

const MessagePresenter kProgressLine = {ReportErrorLine, ErrMsgHelpLine, Open, Exists, SetMeter,
                                        SetText,         Pump,           Close};

}  // namespace

void InstallProgressLine() {
  if (isatty(STDERR_FILENO)) SetMessagePresenter(&kProgressLine);
}
