// Internal to platform/ui: translation between Qt keys and the program's key codes.
#pragma once
#include <cstdint>

class QKeyEvent;

// KEY_... code of a Qt key (0 when the program has no code for it).
int KeyCodeFromQt(int qtKey);
// The Qt key of a KEY_... code (0 when unknown).
int QtKeyFromCode(int code);
// ACCEL_... modifier bits held during a key event.
std::uint8_t ModifierBits(const QKeyEvent* e);
// The character a key event types, as MSG_CHAR carries it; -1 when it types none.
int CharOfKeyEvent(const QKeyEvent* e);
