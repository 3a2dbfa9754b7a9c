// Internal to platform/ui: the Qt widgets of a window: its frame (menu bar, scroll bars) and
// its client area, which shows the window's picture and turns input into messages.
#pragma once
#include <QWidget>

#include "platform/core/handles.h"

class FrameWidget : public QWidget {
 public:
  FrameWidget(WindowHandle handle, QWidget* parent, bool topLevel);
  WindowHandle handle() const { return handle_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  WindowHandle handle_;
};

class ClientWidget : public QWidget {
 public:
  ClientWidget(WindowHandle handle, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab is a key like the others

 private:
  void mouse(QMouseEvent* e, std::uint32_t message);
  WindowHandle handle_;
};
