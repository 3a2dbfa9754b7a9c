// Messages to the user, the diagnostics log and the progress box.
//
// These routines are called from every layer, the readers and writers included, so they
// live in the core library. What a message or the progress box looks like is decided by a
// MessagePresenter: the window program installs one that shows real dialogs; without one
// (kavelund-cli, unit tests of the core) messages go to standard error, questions take
// their first answer (OK / Yes) and progress is not shown.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

#include "platform/core/handles.h"

// A caption or message format: either a text or a string-table number (see StringTableText).
struct MsgText {
  MsgText() = default;
  MsgText(const char* t) : text(t) {}
  MsgText(int id) : stringId(id) {}
  const char* text = nullptr;
  int stringId = 0;
  bool none() const { return !text && !stringId; }
};

// Button and icon flags of ErrMsgHelp.
constexpr std::uint16_t MB_SHOW_CANCEL = 0x01;   // button 2 "Cancel"
constexpr std::uint16_t MB_SHOW_RETRY = 0x02;    // button 3 "&Retry"
constexpr std::uint16_t MB_YES_NO = 0x04;        // button 3 "&NO", button 1 "&Yes"
constexpr std::uint16_t MB_ICON_STOP = 0x10;
constexpr std::uint16_t MB_ICON_QUESTION = 0x20;
constexpr std::uint16_t MB_ICON_EXCLAMATION = 0x40;
constexpr std::uint16_t MB_ICON_INFORMATION = 0x80;

// Results of ErrMsgHelp.
constexpr int IDOK_RESULT = 1;      // OK or Yes
constexpr int IDCANCEL_RESULT = 2;  // Cancel or Escape
constexpr int IDNO_RESULT = 4;      // Retry or No

// The texts 1 to 7 of the string table; "" for any other number.
const char* StringTableText(int id);

// Plain message box for internal failures (at most 129 characters after formatting).
int ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The ERRMSGHELP dialog. Returns 1 (OK/Yes), 2 (Cancel) or 4 (Retry/No).
int ErrMsgHelp(WindowHandle owner, std::uint32_t helpContext, std::uint16_t flags,
               const char* helpFile, MsgText caption, MsgText format, ...);

// What ErrMsgHelp hands to the presenter: everything already resolved and formatted.
struct ErrMsgHelpRequest {
  WindowHandle owner = 0;
  std::uint32_t helpContext = 0;
  std::uint16_t flags = 0;
  std::string helpFile;
  std::string caption;  // empty: the dialog's own caption "Error"
  std::string message;  // at most 127 characters
};

// The diagnostics log: a block of [u32 block size][u32 text length][text][NUL], 0 when
// empty. ClearImage frees it. It never grows past 64 KB; lines beyond that are dropped.
extern MemHandle TechInfoLog;
int TechInfoPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string TechInfoText();  // the log's text, "" when there is none
void TechInfoClear();

// The STATUS box. StatusContinue is 1 from opening until Cancel is pressed.
extern WindowHandle StatusBox;
extern int StatusContinue;
void OpenStatusBox(WindowHandle owner);
int StatusProgress(std::uint32_t done, std::uint32_t total);
void CloseStatusBox();
void StatusShowFormat(MemHandle dibOrHeader);
// Sets one of the box's text lines: 111 (first line) or 110 (second line).
void StatusSetText(int controlId, const std::string& text);

// Scales done/total as the meter needs: done is capped at total, then both are halved while
// total is above 256.
void StatusScale(std::uint32_t& done, std::uint32_t& total);

struct MessagePresenter {
  void (*reportError)(const std::string& text) = nullptr;
  int (*errMsgHelp)(const ErrMsgHelpRequest& request) = nullptr;
  // Creates the box owned by owner, disabling it; returns the box's window or 0.
  WindowHandle (*openStatus)(WindowHandle owner) = nullptr;
  bool (*statusExists)(WindowHandle box) = nullptr;
  void (*statusSetMeter)(WindowHandle box, std::uint16_t done, std::uint16_t total) = nullptr;
  void (*statusSetText)(WindowHandle box, int controlId, const std::string& text) = nullptr;
  // Processes the messages waiting for the box (repaint, Cancel).
  void (*statusPump)(WindowHandle box) = nullptr;
  // Re-enables the owner and destroys the box.
  void (*closeStatus)(WindowHandle box) = nullptr;
  // The warning sound.
  void (*beep)() = nullptr;
};

// The warning sound, for work outside the window program's own code (catalogs, volumes);
// nothing without a presenter.
void WarningBeep();

// Installs a presenter (nullptr: back to standard error). Returns the previous one.
const MessagePresenter* SetMessagePresenter(const MessagePresenter* presenter);
