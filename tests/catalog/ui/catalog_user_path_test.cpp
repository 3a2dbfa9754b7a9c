// A user's whole path through the catalog dialogs with real pictures of every format:
// catalogue each one from the screen, find them again by search, and view one.
#include <filesystem>
#include <map>

#include "catalog/catalog_files.h"
#include "catalog/ui/browse_dialog.h"
#include "catalog/ui/catalog_image_dialog.h"
#include "imaging/packed_dib.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/test_driver.h"
#include "shell/image_state.h"
#include "tests/catalog/ui/catalog_dialog_fixture.h"

namespace {

namespace fs = std::filesystem;

// Each entry names a corpus file, the 8.3 name it is copied to under the fixture's pics folder,
// and a keyword that no other entry uses. The keyword searches below depend on each word belonging
// to one picture only.
struct CorpusPicture {
  const char* source;  // in the corpus
  const char* name;    // the name it is catalogued under (8.3)
  const char* word;    // a keyword of its own
};
// The same IFF source appears twice, under .iff and .lbm. The two copies must get distinct names,
// because copy_file with default options fails when the target already exists.
const CorpusPicture kPictures[] = {
    {"bmpsuite/g/pal8.bmp", "pal8.bmp", "EIGHT"},
    {"bmpsuite/g/pal4rle.bmp", "pal4.rle", "RUNS"},
    {"bmpsuite/g/rgb24.bmp", "rgb24.dib", "DEEP"},
    {"image-gif/samples/beacon.gif", "beacon.gif", "LIGHT"},
    {"kimageformats/write/basic/rgb.pcx", "rgb.pcx", "PAINT"},
    {"libtiff/images/palette-1c-8b.tiff", "palette.tif", "TAGGED"},
    {"libtiff/images/rgb-3c-8b.tiff", "rgb3c.tif", "STRIPS"},
    {"kimageformats/read/iff/aga_pchg_amiga_16cl.iff", "amiga.iff", "AMIGA"},
    {"kimageformats/read/iff/aga_pchg_amiga_16cl.iff", "amiga.lbm", "DELUXE"},
    {"kimageformats/write/basic/rgb.tga", "rgb.tga", "TRUEVISION"},
};

using CatalogUserPathTest = CatalogDialogTest;

// Catalogues all ten pictures through the Catalog Image dialog, then runs the browse searches in a
// single Browse dialog, views palette.tif from it, and checks the reloaded picture against the
// sizes recorded earlier.
TEST_F(CatalogUserPathTest, CatalogueEveryFormatThenSearchAndView) {
  const std::string corpus = KV_CORPUS_DIR;
  if (!fs::exists(corpus + "/bmpsuite")) GTEST_SKIP() << "no corpus at " << corpus;
  // The query globals are emptied so the first browse search starts unfiltered. Otherwise it would
  // not list every catalogued picture.
  KeywordQuery.clear();
  FormatQuery.clear();
  SpecialQuery.clear();
  BackupState = 2;

  // Keyed by catalogued name, these keep what Load reported for each picture. The stored records
  // and the image viewed at the end are compared against them.
  std::map<std::string, BitmapInfoHeader> loaded;
  std::map<std::string, std::string> formats;
  int n = 0;
  for (const CorpusPicture& p : kPictures) {
    SCOPED_TRACE(p.source);
    const std::string path = fixed_ + "/pics/" + p.name;
    fs::copy_file(corpus + "/" + p.source, path);
    ASSERT_TRUE(Load(path));
    BitmapInfoHeader h;
    ASSERT_TRUE(DibInfo(CurrentHeader, &h));
    loaded[p.name] = h;
    formats[p.name] = FormatName;
    // The handler must be registered before RunCatalogImage, which opens the dialog. It captures p
    // by reference, which is safe here because the dialog runs and ends within the same loop pass.
    OnNextDialog([&](WindowHandle dlg) {
      EXPECT_EQ(GetDialogItemText(dlg, IDC_CATIMG_NAME), p.name);
      TypeText(dlg, IDC_CATIMG_TITLE, std::string("Sample ") + p.name);
      TypeText(dlg, IDC_CATIMG_KEYWORDS, std::string("CORPUS ") + p.word);
      ControlPixel(dlg, IDC_CATIMG_THUMBNAIL, 0, 0);  // on screen: the thumbnail is drawn
      PressButton(dlg, 1);
    });
    std::string catalogPath = path;
    ASSERT_EQ(RunCatalogImage(main_, "Catalog an Image", kCatalogCurrentImage, catalogPath), 1);
    ++n;
    // The record is read back by its catalogued name. Its size and format must equal what Load
    // found, and its primary path is the folder alone, without the file name.
    StoredFields f;
    ASSERT_TRUE(Get(p.name, f));
    EXPECT_EQ(f.width, h.biWidth);
    EXPECT_EQ(f.height, h.biHeight);
    EXPECT_EQ(f.format, formats[p.name]);
    EXPECT_FALSE(f.format.empty());
    EXPECT_EQ(f.primaryPath, fixed_ + "/pics");
    EXPECT_GT(f.thumbWidth, 0);
    EXPECT_GT(f.thumbHeight, 0);
    // ActiveCount must rise by one on every pass. So the two IFF copies are counted as two
    // separate records, and none replaces another.
    EXPECT_EQ(ActiveCount(), n);
  }
  EXPECT_EQ(CheckProblems(), "");
  EXPECT_TRUE(reports_.empty());

  // Find them again: by a keyword, by format, by a condition; then view one.
  OnNextDialog([&](WindowHandle dlg) {
    // The item count shown at opening equals n, 10 after the loop.
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_ITEMS), std::to_string(n));
    PressButton(dlg, IDC_BROWSE_OPTIONS);
    // The keywords were typed as CORPUS, so a match on lower-case corpus shows that the search
    // ignores case. All n pictures come out selected.
    TypeText(dlg, IDC_BROWSE_KEYWORDS, "corpus");
    PressButton(dlg, IDC_BROWSE_SEARCH);
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_SELECTED), std::to_string(n));
    // Two words select pictures having either word. The list shows names in upper case, with
    // BEACON.GIF before RGB.TGA.
    SetDialogItemText(dlg, IDC_BROWSE_KEYWORDS, "TRUEVISION LIGHT");
    PressButton(dlg, IDC_BROWSE_SEARCH);
    WindowHandle list = GetDialogItem(dlg, IDC_BROWSE_LIST);
    ASSERT_EQ(ListGetCount(list), 2);
    EXPECT_EQ(ListGetText(list, 0), "BEACON.GIF");
    EXPECT_EQ(ListGetText(list, 1), "RGB.TGA");
    SetDialogItemText(dlg, IDC_BROWSE_KEYWORDS, "");
    // The format query is the first three letters of the GIF's recorded format name followed by a
    // wildcard. Only the GIF may match it.
    SetDialogItemText(dlg, IDC_BROWSE_FORMAT, formats["beacon.gif"].substr(0, 3) + "*");
    PressButton(dlg, IDC_BROWSE_SEARCH);
    ASSERT_EQ(ListGetCount(list), 1);
    EXPECT_EQ(ListGetText(list, 0), "BEACON.GIF");
    // Each criterion is emptied before the next is set, so the searches test one criterion at a
    // time instead of combining them.
    SetDialogItemText(dlg, IDC_BROWSE_FORMAT, "");
    SetDialogItemText(dlg, IDC_BROWSE_SPECIAL, "@C>256");
    PressButton(dlg, IDC_BROWSE_SEARCH);
    // Only at least one match is required, because how many corpus pictures meet the condition
    // depends on their contents.
    EXPECT_GE(ListGetCount(list), 1);
    SetDialogItemText(dlg, IDC_BROWSE_SPECIAL, "");
    // TAGGED belongs only to palette.tif. With a single match, the Name and Path fields show its
    // record in its original case.
    SetDialogItemText(dlg, IDC_BROWSE_KEYWORDS, "TAGGED");
    PressButton(dlg, IDC_BROWSE_SEARCH);
    ASSERT_EQ(ListGetCount(list), 1);
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_NAME), "palette.tif");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_PATH), fixed_ + "/pics");
    PressButton(dlg, IDC_BROWSE_VIEW_IMAGE);
  });
  // The loop left rgb.tga loaded. Clearing it first ensures that CurrentFileName and the header
  // checked below come from View Image.
  ClearImage();
  // The hook returns 1 after View Image closes the dialog and sets CurrentFileName.
  ASSERT_EQ(BrowseCatalogHook(main_), 1);
  EXPECT_EQ(CurrentFileName, fixed_ + "/pics/palette.tif");
  ASSERT_TRUE(Load(CurrentFileName));
  BitmapInfoHeader h;
  ASSERT_TRUE(DibInfo(CurrentHeader, &h));
  EXPECT_EQ(h.biWidth, loaded["palette.tif"].biWidth);
  EXPECT_EQ(h.biHeight, loaded["palette.tif"].biHeight);
  // Zero means every dialog was closed by its own handler, not ended by the driver.
  EXPECT_EQ(DialogsEndedByDriver(), 0);
  EXPECT_EQ(CheckProblems(), "");
}

}  // namespace
