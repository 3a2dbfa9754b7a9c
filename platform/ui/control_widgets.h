// Internal to platform/ui: the Qt widgets of dialogs and their controls, and the built-in
// procedures of the control classes.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <QImage>

#include "platform/ui/dialog_template.h"
#include "platform/ui/resource_files.h"
#include "platform/ui/window.h"
#include "platform/ui/window_records.h"

// The dialog window: shows the dialog's picture (MSG_PAINT) behind its controls and turns
// Enter, Escape and the close box into commands.
class DialogWidget : public QDialog {
 public:
  DialogWidget(WindowHandle handle, QWidget* owner);
  WindowHandle handle() const { return handle_; }
  void reject() override;
  void accept() override {}

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  WindowHandle handle_;
};

// Sends the control's dialog MSG_COMMAND (control id, code).
void NotifyDialog(WindowHandle control, int code);
// Creates the widget and record of one control of a dialog (dialog_controls.cpp).
WindowHandle CreateControl(WindowRecord* dialog, DialogWidget* widget, const ControlTemplate& t,
                           int index);
// Procedures of the control classes (one file each).
MsgResult StaticProc(WindowHandle, std::uint32_t, WParam, LParam);
MsgResult EditProc(WindowHandle, std::uint32_t, WParam, LParam);
MsgResult ListProc(WindowHandle, std::uint32_t, WParam, LParam);
MsgResult ButtonProc(WindowHandle, std::uint32_t, WParam, LParam);
MsgResult MeterProc(WindowHandle, std::uint32_t, WParam, LParam);
MsgResult SpinProc(WindowHandle, std::uint32_t, WParam, LParam);

// Raw text of a control and its replacement (dialog_controls.cpp).
std::string ControlText(WindowRecord* ctl);
void SetControlText(WindowRecord* ctl, const std::string& text);

// Icon pictures (resource_files.cpp).
QImage IconPicture(IconHandle icon);

// ---- Static ---------------------------------------------------------------------------------
class StaticControl : public QLabel {
 public:
  StaticControl(WindowHandle handle, QWidget* parent) : QLabel(parent), handle_(handle) {}
  void setRawText(const std::string& text, bool noPrefix);
  const std::string& rawText() const { return raw_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  WindowHandle handle_;
  std::string raw_;
};

// ---- Edit -------------------------------------------------------------------------------------
// Both edit widgets hand their keys to the control's procedure chain (EditProc at its end).
class EditLineControl : public QLineEdit {
 public:
  EditLineControl(WindowHandle handle, QWidget* parent) : QLineEdit(parent), handle_(handle) {}
  void baseKeyPress(QKeyEvent* e) { QLineEdit::keyPressEvent(e); }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  WindowHandle handle_;
};

class EditTextControl : public QPlainTextEdit {
 public:
  EditTextControl(WindowHandle handle, QWidget* parent) : QPlainTextEdit(parent), handle_(handle) {}
  void baseKeyPress(QKeyEvent* e) { QPlainTextEdit::keyPressEvent(e); }
  int limit = 0;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  WindowHandle handle_;
};

// Routes one key of an edit widget through the control's procedure (edit_control.cpp).
void RouteEditKey(WindowHandle handle, QKeyEvent* e, bool multiLine);

// ---- Lists ------------------------------------------------------------------------------------
class ListControl : public QListWidget {
 public:
  ListControl(WindowHandle handle, QWidget* parent) : QListWidget(parent), handle_(handle) {}
  bool sorted = false;
  bool quiet = false;  // set while the program changes the selection

 private:
  WindowHandle handle_;
};

class ComboControl : public QComboBox {
 public:
  ComboControl(WindowHandle handle, QWidget* parent) : QComboBox(parent), handle_(handle) {}
  bool sorted = false;
  bool quiet = false;

 private:
  WindowHandle handle_;
};

// ---- Buttons ---------------------------------------------------------------------------------
class CheckControl : public QCheckBox {
 public:
  CheckControl(WindowHandle handle, QWidget* parent, bool autoToggle)
      : QCheckBox(parent), handle_(handle), auto_(autoToggle) {}

 protected:
  // Automatic boxes toggle when clicked; three-state ones go unchecked, checked,
  // indeterminate, unchecked.
  void nextCheckState() override {
    if (!auto_) return;
    if (!isTristate()) {
      QCheckBox::nextCheckState();
      return;
    }
    Qt::CheckState s = checkState();
    setCheckState(s == Qt::Unchecked ? Qt::Checked : s == Qt::Checked ? Qt::PartiallyChecked : Qt::Unchecked);
  }

 private:
  WindowHandle handle_;
  bool auto_;
};

class RadioControl : public QRadioButton {
 public:
  RadioControl(WindowHandle handle, QWidget* parent, bool autoCheck)
      : QRadioButton(parent), handle_(handle), auto_(autoCheck) {
    setAutoExclusive(false);
  }

 protected:
  void nextCheckState() override;

 private:
  WindowHandle handle_;
  bool auto_;
};

class OwnerDrawButton : public QPushButton {
 public:
  OwnerDrawButton(WindowHandle handle, QWidget* parent) : QPushButton(parent), handle_(handle) {}
  ~OwnerDrawButton() override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  WindowHandle handle_;
  BitmapHandle bitmap_ = 0;
};

// ---- meter and spin ----------------------------------------------------------------------------
class MeterControl : public QWidget {
 public:
  MeterControl(WindowHandle handle, QWidget* parent) : QWidget(parent), handle_(handle) {}
  std::uint16_t parts = 1;
  std::uint16_t complete = 0;
  bool bordered = false;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  WindowHandle handle_;
};

class SpinControl : public QWidget {
 public:
  SpinControl(WindowHandle handle, QWidget* parent);
  int minimum = 0;
  int maximum = 100;
  int position = 0;
  QToolButton* up = nullptr;
  QToolButton* down = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  WindowHandle handle_;
};
// Moves the spin's position (clamped) and notifies its dialog.
void SpinMoveTo(WindowHandle handle, int position);
