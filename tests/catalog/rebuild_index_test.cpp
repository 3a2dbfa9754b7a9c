/*
 * Exercises the catalog index rebuild through hooks that take the place of the message presenter
 * and the wait cursor, so no dialog or cursor appears. The first test records the question asked
 * and answers it with gAnswer: cancelling must leave the data file byte for byte unchanged, while
 * confirming shrinks it and keeps both records. The second test points the catalog paths at a
 * directory that does not exist and checks the order of the cursor, beep and error events. It
 * restores the paths and hooks before asserting, so a failure cannot carry over into later tests.
 */
#include "catalog/rebuild_index.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/catalog_files.h"
#include "catalog/catalog_registry.h"
#include "platform/core/drawing_hooks.h"
#include "shell/messages.h"
#include "tests/catalog/catalog_fixture.h"

namespace {

// Holds the last question passed to Answer, so the test can check its caption, text and help
// context after RebuildIndex returns.
ErrMsgHelpRequest gQuestion;
int gAnswer = IDOK_RESULT;
int Answer(const ErrMsgHelpRequest& r) {
  gQuestion = r;
  return gAnswer;
}

TEST_F(CatalogTest, RebuildIndexAsksFirst) {
  TestRecord a{.name = "A.BMP", .description = "short"}, b{.name = "B.BMP", .thumbBytes = 40};
  ASSERT_EQ(PutRecord(a), 1);
  ASSERT_EQ(PutRecord(b), 1);
  // Rewriting A with 500 characters outgrows its slot, so A moves and the data file keeps a freed
  // slot; the rebuild drops that slot, which is why the size must shrink below.
  a.description = std::string(500, 'a');  // moves A, leaving a free slot
  ASSERT_EQ(PutRecord(a), 1);
  const std::vector<std::uint8_t> before = DataBytes();
  CurrentCatalogTitle = "Holidays";
  MessagePresenter p;
  p.errMsgHelp = Answer;
  const MessagePresenter* old = SetMessagePresenter(&p);

  gAnswer = IDCANCEL_RESULT;
  EXPECT_EQ(RebuildIndex(0), 0);
  EXPECT_EQ(gQuestion.caption, "Rebuild Catalog Index");
  EXPECT_EQ(gQuestion.message, "Are you ready to rebuild the index\nfor catalog: 'Holidays'?");
  EXPECT_EQ(gQuestion.helpContext, 5008u);
  EXPECT_EQ(DataBytes(), before);

  gAnswer = IDOK_RESULT;
  EXPECT_EQ(RebuildIndex(0), 1);
  SetMessagePresenter(old);
  EXPECT_LT(DataBytes().size(), before.size());
  // Two records remain, so the index is two 32-byte entries.
  EXPECT_EQ(IndexBytes().size(), 2u * 32);
  EXPECT_TRUE(Holds("A.BMP", a));
  EXPECT_TRUE(Holds("B.BMP", b));
}

// A catalog that cannot be opened: the wait cursor is up while it is tried, a beep comes
// before the message, and nothing changes.
std::vector<std::string> gEvents;
CursorHandle ShowWait() {
  gEvents.push_back("wait");
  return 7;
}
void Restore(CursorHandle c) { gEvents.push_back("restore " + std::to_string(c)); }
void BeepEvent() { gEvents.push_back("beep"); }
void ErrorEvent(const std::string& text) { gEvents.push_back("error " + text); }

TEST(RebuildIndexFailure, WaitCursorAndBeepBeforeCannotOpenCatalog) {
  const std::string oldPath = CatalogPath, oldIndex = IndexPath;
  CloseCatalogFiles(0, 1);
  CatalogPath = "/nonexistent-kavelund/none.CAT";
  IndexPath = "/nonexistent-kavelund/none.CIX";
  MessagePresenter p;
  p.beep = BeepEvent;
  p.reportError = ErrorEvent;
  const MessagePresenter* old = SetMessagePresenter(&p);
  SetWaitCursorHooks(ShowWait, Restore);
  gEvents.clear();
  EXPECT_EQ(RebuildCatalogFiles(), 0);
  SetWaitCursorHooks(nullptr, nullptr);
  SetMessagePresenter(old);
  CatalogPath = oldPath;
  IndexPath = oldIndex;
  ASSERT_GE(gEvents.size(), 4u);
  EXPECT_EQ(gEvents.front(), "wait");
  EXPECT_EQ(gEvents.back(), "restore 7");
  auto told = std::find(gEvents.begin(), gEvents.end(), "error Cannot Open Catalog");
  ASSERT_NE(told, gEvents.end());
  // The beep must be the event just before the error report.
  EXPECT_EQ(*(told - 1), "beep");
}

}  // namespace
