// The plain message box: a text, an icon and a row of buttons, modal to its owner.
// It is an ordinary dialog (the test driver sees it like any other): the text is control
// MSGBOX_TEXT_ID, the icon MSGBOX_ICON_ID, and the buttons have the ids of their answers.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/handles.h"

// Buttons (choose one) and icons (choose at most one).
constexpr std::uint32_t MSGBOX_OK = 0x00;
constexpr std::uint32_t MSGBOX_OKCANCEL = 0x01;
constexpr std::uint32_t MSGBOX_YESNOCANCEL = 0x03;
constexpr std::uint32_t MSGBOX_YESNO = 0x04;
constexpr std::uint32_t MSGBOX_ICONSTOP = 0x10;
constexpr std::uint32_t MSGBOX_ICONQUESTION = 0x20;
constexpr std::uint32_t MSGBOX_ICONEXCLAMATION = 0x30;
constexpr std::uint32_t MSGBOX_ICONINFORMATION = 0x40;

// Answers (also the button ids).
constexpr int ANSWER_OK = 1;
constexpr int ANSWER_CANCEL = 2;
constexpr int ANSWER_YES = 6;
constexpr int ANSWER_NO = 7;

constexpr int MSGBOX_TEXT_ID = 20;
constexpr int MSGBOX_ICON_ID = 21;

// Shows the box (owner 0: none; caption "" shows "Error") and returns the answer. Escape
// answers ANSWER_CANCEL when there is a Cancel button, ANSWER_OK for an OK-only box, and is
// ignored for Yes/No.
int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                   std::uint32_t flags);
