// A catalog in a fresh folder for the catalog dialog tests: two registered catalogs, a
// declared fixed volume ("fixed", label HARDDISK) and a declared removable one ("floppy",
// label FLOPPY1), pictures written as BMP files, records written directly, a window that
// records the commands sent to the main window, and a slide view stand-in.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/handles.h"

// A record written straight into the current catalog.
struct DialogTestRecord {
  std::string name;
  std::string keywords;
  std::string format = "BMP";
  std::uint16_t width = 100, height = 100, bits = 8;
  std::string date = "01-15-1992";
  std::string size = "1000";
  std::string primaryPath, primaryVolume, backupPath, backupVolume;
  std::string title;
  std::string description;
};

// What the record of name holds; false when it is not catalogued.
struct StoredFields {
  std::string name, title, keywords, description, format, primaryPath, primaryVolume, backupPath,
      backupVolume, size, date, time;
  int width = 0, height = 0, bits = 0;
  std::vector<std::uint8_t> thumbnail;
  int thumbWidth = 0, thumbHeight = 0;
};

// Queues the answer to the next message dialog (ErrMsgHelp: 1 OK/Yes, 2 Cancel, 3 Retry/No),
// keeping its caption and text.
struct SeenBox {
  std::string caption, text;
};
void AnswerNextBox(int button, SeenBox* seen = nullptr);

class CatalogDialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A width x height 24-bit BMP of one colour (0xRRGGBB) at dir_/relative; returns its path.
  std::string Picture(const std::string& relative, int width, int height, std::uint32_t rgb);
  // Makes path the current image through the load pipeline; true when it loaded.
  bool Load(const std::string& path);
  bool Put(const DialogTestRecord& r);
  bool Get(const std::string& name, StoredFields& out);
  // The catalog check of the current catalog's files: "" when clean, else the problems.
  std::string CheckProblems();
  int ActiveCount();

  std::string dir_, fixed_, floppy_;
  std::string catalog1_, catalog2_;
  WindowHandle main_ = 0;  // stands in for the main window (MainWindow)

 public:
  // Move/Copy and Delete as the dialogs asked for them: the command and the file it was for
  // (the path given to Move/Copy, CurrentFileName for Delete). What the command then does to
  // the file and the catalog, a test may set in onCommand_.
  struct SentCommand {
    int command;
    std::string path;
  };
  static std::vector<SentCommand> sent_;
  static std::function<void(const SentCommand&)> onCommand_;
  // The slide view stand-in: active flag and how often it was reopened.
  static bool slidesActive_;
  static int slidesReopened_;
  // ReportError texts (errors are collected instead of shown; questions stay real dialogs).
  static std::vector<std::string> reports_;

 private:
  const void* oldPresenter_ = nullptr;
  std::string cwd_, oldIni_;
  bool hadIni_ = false;
};
