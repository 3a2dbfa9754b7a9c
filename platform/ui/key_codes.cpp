// Translation between Qt keys and the program's key codes.
#include "platform/ui/key_codes.h"

#include <QKeyEvent>

#include "platform/ui/window_messages.h"
#include "resources/menu_data.h"

namespace {
struct KeyPair {
  int qt;
  int code;
};
// Both lookups search this table before the ranges. Return and Enter both map to KEY_RETURN, and
// Plus and Equal both map to KEY_OEM_PLUS, so QtKeyFromCode gives the first key of each pair
// (Key_Return, Key_Plus).
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, KEY_BACK}, {Qt::Key_Tab, KEY_TAB},         {Qt::Key_Return, KEY_RETURN},
    {Qt::Key_Enter, KEY_RETURN},   {Qt::Key_Shift, KEY_SHIFT},     {Qt::Key_Control, KEY_CONTROL},
    {Qt::Key_Alt, KEY_ALT},        {Qt::Key_Escape, KEY_ESCAPE},   {Qt::Key_Space, KEY_SPACE},
    {Qt::Key_PageUp, KEY_PAGEUP},  {Qt::Key_PageDown, KEY_PAGEDOWN}, {Qt::Key_End, KEY_END},
    {Qt::Key_Home, KEY_HOME},      {Qt::Key_Left, KEY_LEFT},       {Qt::Key_Up, KEY_UP},
    {Qt::Key_Right, KEY_RIGHT},    {Qt::Key_Down, KEY_DOWN},       {Qt::Key_Insert, KEY_INSERT},
    {Qt::Key_Delete, KEY_DELETE},  {Qt::Key_Plus, KEY_OEM_PLUS},   {Qt::Key_Equal, KEY_OEM_PLUS},
    {Qt::Key_Minus, KEY_OEM_MINUS},
};
}  // namespace

int KeyCodeFromQt(int qtKey) {
  for (const KeyPair& k : kKeys)
    if (k.qt == qtKey) return k.code;
  // F-keys, digits and letters are consecutive Qt codes and are mapped by offset: Qt::Key_F3 gives
  // KEY_F1 + 2 and Qt::Key_7 gives '7'.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return KEY_F1 + (qtKey - Qt::Key_F1);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  return 0;
}

int QtKeyFromCode(int code) {
  for (const KeyPair& k : kKeys)
    if (k.code == code) return k.qt;
  // The offset mapping relies on KEY_F1 through KEY_F12 being consecutive codes; digits and
  // capital letters map back to their ASCII values.
  if (code >= KEY_F1 && code <= KEY_F12) return Qt::Key_F1 + (code - KEY_F1);
  if (code >= '0' && code <= '9') return Qt::Key_0 + (code - '0');
  if (code >= 'A' && code <= 'Z') return Qt::Key_A + (code - 'A');
  return 0;
}

std::uint8_t ModifierBits(const QKeyEvent* e) {
  std::uint8_t m = 0;
  Qt::KeyboardModifiers mods = e->modifiers();
  if (mods & Qt::ShiftModifier) m |= ACCEL_SHIFT;
  if (mods & Qt::ControlModifier) m |= ACCEL_CONTROL;
  if (mods & Qt::AltModifier) m |= ACCEL_ALT;
  return m;
}

int CharOfKeyEvent(const QKeyEvent* e) {
  switch (e->key()) {
    // These editing keys give their control characters whatever modifiers are held, because they
    // are tested before the Control/Alt check below.
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
  }
  // With Control or Alt held, every other key types no character (-1).
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return -1;
  QString t = e->text();
  if (t.size() != 1) return -1;
  char16_t c = t.at(0).unicode();
  // Only one printable Latin-1 character passes: control codes, DEL and anything above 255 (for
  // example U+20AC) give -1.
  if (c < 32 || c == 127 || c > 255) return -1;
  return int(c);
}
