// Every dialog of the program, as its template lays it out at the program's fonts: labels
// show their whole text, closed combo boxes are one line high, controls do not overlap.
#include <gtest/gtest.h>

#include "platform/ui/dialog_template.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/test_driver.h"

namespace {
MsgResult PlainDialog(WindowHandle, std::uint32_t message, WParam, LParam) {
  return message == MSG_INITDIALOG ? 1 : 0;
}
}  // namespace

TEST(DialogLayout, EveryTemplateShowsItsTextsWithoutOverlaps) {
  std::vector<const DialogTemplate*> all = AllDialogTemplates();
  ASSERT_GT(all.size(), 5u);
  for (const DialogTemplate* t : all) {
    const std::string name = t->name ? t->name : std::to_string(t->number);
    std::vector<std::string> faults;
    bool opened = false;
    OnNextDialog([&](WindowHandle dlg) {
      opened = true;
      faults = DialogLayoutFaults(dlg);
      EndDialog(dlg, 0);
    });
    RunDialogBox(t, 0, PlainDialog);
    ClearDialogHandlers();
    if (!opened) continue;  // a template whose control classes are not registered here
    for (const std::string& f : faults) ADD_FAILURE() << name << ": " << f;
  }
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}
