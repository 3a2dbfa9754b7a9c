// The Information dialog (300): every field of the record behind a slide, read-only.
#include <cstdio>
#include <string>

#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "catalog/ui/slide_view.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window.h"
#include "shell/messages.h"
#include "shell/ui/message_dialogs.h"

namespace {
// Number under which the template is registered and by which RunCatalogInfo starts the dialog; the
// template itself has no name.
constexpr int kInfoDialog = 300;
// These ids are the same numbers as the IDC_CATIMG_ ids of the CATALOGIMAGE dialog.
constexpr int kTitle = 3002, kDescription = 3004, kPrimaryVolume = 3005, kPrimaryPath = 3006;
constexpr int kWidth = 3007, kHeight = 3008, kFormat = 3009, kColours = 3011, kDate = 3016;
constexpr int kSize = 3017, kBackupVolume = 3019, kBackupPath = 3020, kTime = 137;

const ControlTemplate kControls[] = {
    {CTL_STATIC_RIGHT, -1, "Title:", 4, 6, 48, 8},
    {CTL_STATIC, kTitle, "", 56, 6, 180, 8, CTLS_NOPREFIX},
    {CTL_STATIC_RIGHT, -1, "Prim. Path:", 4, 18, 48, 8},
    {CTL_STATIC, kPrimaryPath, "", 56, 18, 180, 8, CTLS_NOPREFIX},
    {CTL_STATIC_RIGHT, -1, "Prim. Volume:", 4, 30, 48, 8},
    {CTL_STATIC, kPrimaryVolume, "", 56, 30, 60, 8, CTLS_NOPREFIX},
    {CTL_STATIC_RIGHT, -1, "Backup:", 4, 42, 48, 8},
    {CTL_STATIC, kBackupPath, "", 56, 42, 120, 8, CTLS_NOPREFIX},
    {CTL_STATIC, kBackupVolume, "", 180, 42, 56, 8, CTLS_NOPREFIX},
    {CTL_STATIC_RIGHT, -1, "Format:", 4, 54, 48, 8},
    {CTL_STATIC, kFormat, "", 56, 54, 40, 8, CTLS_NOPREFIX},
    {CTL_STATIC_RIGHT, -1, "Width:", 100, 54, 30, 8},
    {CTL_STATIC, kWidth, "", 132, 54, 30, 8},
    {CTL_STATIC_RIGHT, -1, "Height:", 164, 54, 30, 8},
    {CTL_STATIC, kHeight, "", 196, 54, 30, 8},
    {CTL_STATIC_RIGHT, -1, "Colors:", 4, 66, 48, 8},
    {CTL_STATIC, kColours, "", 56, 66, 40, 8},
    {CTL_STATIC_RIGHT, -1, "File Size:", 100, 66, 40, 8},
    {CTL_STATIC, kSize, "", 142, 66, 60, 8},
    {CTL_STATIC_RIGHT, -1, "Date:", 4, 78, 48, 8},
    {CTL_STATIC, kDate, "", 56, 78, 44, 8},
    {CTL_STATIC_RIGHT, -1, "Time:", 104, 78, 36, 8},
    {CTL_STATIC, kTime, "", 142, 78, 50, 8},
    {CTL_STATIC, -1, "Description:", 4, 90, 60, 8},
    {CTL_EDIT, kDescription, "", 4, 100, 232, 48,
     CTLS_BORDER | CTLS_MULTILINE | CTLS_VSCROLL | CTLS_TABSTOP},
    {CTL_DEFPUSH, ID_OK, "OK", 70, 154, 40, 14, CTLS_TABSTOP | CTLS_GROUP},
    {CTL_PUSH, ID_CANCEL, "Cancel", 130, 154, 40, 14, CTLS_TABSTOP},
};
const DialogTemplate kInformation = {nullptr, kInfoDialog, "Information", 20, 20, 240, 172,
                                     DLGS_MODALFRAME | DLGS_SYSMENU | DLGS_CENTER, kControls};

// Fills every control from the raw record bytes r, and puts the record's name in the window title
// rather than in a control.
void ShowRecord(WindowHandle dialog, const std::uint8_t* r) {
  SetWindowTitle(dialog, GetRecordText(r, kRecName));
  SetDialogItemText(dialog, kPrimaryPath, GetRecordText(r, kRecPrimaryPath));
  SetDialogItemText(dialog, kPrimaryVolume, GetRecordText(r, kRecPrimaryVolume));
  SetDialogItemText(dialog, kBackupPath, GetRecordText(r, kRecBackupPath));
  SetDialogItemText(dialog, kBackupVolume, GetRecordText(r, kRecBackupVolume));
  SetDialogItemText(dialog, kFormat, GetRecordText(r, kRecFormat));
  // The description is not zero-terminated: its length is a 16-bit little-endian field, and at
  // most kMaxDescription bytes are taken whatever that field holds.
  std::uint16_t descLength = GetU16LE(r + kRecDescLength);
  std::string description(reinterpret_cast<const char*>(r + kRecDescription),
                          std::min<std::size_t>(descLength, kMaxDescription));
  SetDialogItemText(dialog, kDescription, description.c_str());
  SetDialogItemText(dialog, kTitle, GetRecordText(r, kRecTitle));
  SetDialogItemInt(dialog, kWidth, GetU16LE(r + kRecWidth), false);
  SetDialogItemInt(dialog, kHeight, GetU16LE(r + kRecHeight), false);
  // The record stores bits per pixel, and ColorCountText turns that into the colours text.
  SetDialogItemText(dialog, kColours, ColorCountText(GetU16LE(r + kRecBitsPerPixel)));
  SetDialogItemText(dialog, kSize, GetRecordText(r, kRecFileSize));
  SetDialogItemText(dialog, kDate, GetRecordText(r, kRecFileDate));
  SetDialogItemText(dialog, kTime, GetRecordText(r, kRecFileTime));
}

// number is the slide index passed in lparam; an index outside SlideTable, an empty slot name or a
// catalog that cannot be opened leaves every field blank.
void FillInformation(WindowHandle dialog, int number) {
  if (number < 0 || number >= int(SlideTable.size()) || !SlideTable[std::size_t(number)].name[0]) return;
  if (!OpenCatalogFiles()) return;
  std::string name = SlideTable[std::size_t(number)].name;
  MemHandle record = ReadCatalogRecord(name);
  // A record that comes back while CurrentEntry.usedLength is 0 counts as a read failure; a null
  // record shows nothing and reports nothing.
  if (record && CurrentEntry.usedLength == 0) ReportError("Error reading Catalog");
  else if (record) ShowRecord(dialog, MemLock(record).data());
  // Runs on every path after a successful open, including the error and null-record paths, and is
  // handed the record handle.
  CloseCatalogFiles(record, 0);
}
}  // namespace

KV_REGISTER_DIALOG(kInformation);

MsgResult CATINFOFN(WindowHandle dialog, std::uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case MSG_INITDIALOG:
      // The Description edit is made read-only before it is filled, so the dialog only displays.
      SubclassReadOnlyEdit(GetDialogItem(dialog, kDescription));
      FillInformation(dialog, int(lparam));
      return 1;
    case MSG_COMMAND:
      // OK returns 1 and Cancel 0, but neither writes anything back to the record.
      if (wparam == ID_OK) {
        EndDialog(dialog, 1);
        return 1;
      }
      if (wparam == ID_CANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// The dialog is owned by the slide window's parent when it has one, and otherwise by the slide
// window itself; the result is RunDialogByNumber's.
int RunCatalogInfo(WindowHandle slideWindow, int slideNumber) {
  WindowHandle owner = GetParentWindow(slideWindow);
  return RunDialogByNumber(kInfoDialog, owner ? owner : slideWindow, CATINFOFN, slideNumber);
}
