// The table of dialog templates and the conversion of dialog units to pixels.
#include <QFont>
#include <QFontMetrics>

#include <cmath>
#include <strings.h>
#include <vector>

#include "platform/ui/dialogs.h"

namespace {
// The registry shared by registration and lookups, built on first use. It stores the callers'
// pointers, so each registered template must stay valid for as long as it can be found.
std::vector<const DialogTemplate*>& Templates() {
  static std::vector<const DialogTemplate*> table;
  return table;
}
}  // namespace

bool RegisterDialogTemplate(const DialogTemplate* dialog) {
  // Rejects a null template, a template with neither a name nor a number (0 counts as no number),
  // and a duplicate. Duplicates are checked by name ignoring case and by number, so "About" and
  // "ABOUT" clash.
  if (!dialog || (!dialog->name && !dialog->number)) return false;
  if (dialog->name && FindDialogTemplate(dialog->name)) return false;
  if (dialog->number && FindDialogTemplateByNumber(dialog->number)) return false;
  Templates().push_back(dialog);
  return true;
}

const DialogTemplate* FindDialogTemplate(const char* name) {
  if (!name) return nullptr;
  for (const DialogTemplate* t : Templates())
    if (t->name && strcasecmp(t->name, name) == 0) return t;
  return nullptr;
}

const DialogTemplate* FindDialogTemplateByNumber(int number) {
  if (!number) return nullptr;
  for (const DialogTemplate* t : Templates())
    if (t->number == number) return t;
  return nullptr;
}

// Returns a copy of the table, so callers can iterate it while templates are registered.
std::vector<const DialogTemplate*> AllDialogTemplates() { return Templates(); }

QFont DialogFont(const DialogTemplate* dialog) {
  QFont f(QStringLiteral("Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(dialog && dialog->fontPointSize > 0 ? dialog->fontPointSize : 9);
  return f;
}

Point DialogBaseUnits(const DialogTemplate* dialog) {
  QFontMetrics fm(DialogFont(dialog));
  int letters = fm.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Rounds the 52-letter width to the nearest average: 364 gives (364+26)/52 = 7, and 390 (7.5)
  // gives 8.
  int avg = (letters + 26) / 52;
  return Point{std::max(1, avg), std::max(1, fm.height())};
}

Point DialogUnitsToPixels(const DialogTemplate* dialog, int x, int y) {
  Point base = DialogBaseUnits(dialog);
  auto scale = [](int units, int baseUnit, int divisor) {
    // Rounded to nearest, symmetric for negative positions.
    long long v = static_cast<long long>(units) * baseUnit;
    // For 10 units with base 7 and divisor 4, 70 gives (70+2)/4 = 18, and -10 units gives -18.
    return int(v >= 0 ? (v + divisor / 2) / divisor : -((-v + divisor / 2) / divisor));
  };
  return Point{scale(x, base.x, 4), scale(y, base.y, 8)};
}
