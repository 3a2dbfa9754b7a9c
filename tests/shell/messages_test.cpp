/*
 * Tests the progress-meter scaling, the technical-information log and the help-linked error box.
 * TechInfoPrintf appends to the shared block TechInfoLog, which TechInfoClear releases to 0, so
 * the log tests clear first and last. ErrMsgHelp shows its box through the presenter that
 * SetMessagePresenter installs, so the last test swaps one in and restores the old one.
 */
#include "shell/messages.h"

#include <gtest/gtest.h>

#include "platform/core/byte_order.h"
#include "platform/core/memory.h"

TEST(StatusScale, HalvesUntilTotalFitsTheMeter) {
  struct Case { std::uint32_t done, total, wantDone, wantTotal; };
  // Total is halved until it is at most 256 (1000 gives 500, then 250; 0xFFFFFFFF gives 255 after
  // 24 halvings), and done is halved as often: 1 gives 0. A done above total ends equal to it.
  for (Case c : {Case{1, 1000, 0, 250}, Case{2000, 1000, 250, 250}, Case{0, 0, 0, 0},
                 Case{100, 256, 100, 256}, Case{0xFFFFFFFF, 0xFFFFFFFF, 255, 255}}) {
    std::uint32_t d = c.done, t = c.total;
    StatusScale(d, t);
    EXPECT_EQ(d, c.wantDone) << c.done << "/" << c.total;
    EXPECT_EQ(t, c.wantTotal) << c.done << "/" << c.total;
  }
}

TEST(TechInfoPrintf, AppendsAndKeepsBlockLayout) {
  TechInfoClear();
  EXPECT_EQ(TechInfoPrintf("%s", ""), 1);
  EXPECT_EQ(TechInfoLog, 0u) << "an empty text makes no log";
  EXPECT_EQ(TechInfoPrintf("a.bmp\r\n\r\n"), 1);
  EXPECT_EQ(TechInfoPrintf("Width: %d\r\n", 12), 1);
  EXPECT_EQ(TechInfoText(), "a.bmp\r\n\r\nWidth: 12\r\n");
  auto block = MemLock(TechInfoLog);
  // The block holds its own size, then the text length (9 + 11 = 20), the text and a zero byte.
  EXPECT_EQ(GetU32LE(block.data()), block.size());
  EXPECT_EQ(GetU32LE(block.data() + 4), 20u);
  EXPECT_EQ(block.size(), 8u + 20u + 1u);
  EXPECT_EQ(block.back(), 0);
  TechInfoClear();
  EXPECT_EQ(TechInfoLog, 0u);
}

TEST(TechInfoPrintf, StopsAtSixtyFourKilobytes) {
  TechInfoClear();
  std::string line(1000, 'x');
  int appended = 0;
  // Each line adds 1000 bytes; 65 fit within the 65536-byte limit, a 66th would not.
  for (int i = 0; i < 100; ++i) appended += TechInfoPrintf("%s", line.c_str());
  EXPECT_EQ(appended, 65);
  EXPECT_LE(MemSize(TechInfoLog), 65536u);
  TechInfoClear();
}

TEST(ErrMsgHelp, ResolvesStringTableAndFormats) {
  // Static so that the lambda, which captures nothing, can store the request.
  static ErrMsgHelpRequest seen;
  MessagePresenter p;
  p.errMsgHelp = [](const ErrMsgHelpRequest& r) { seen = r; return IDNO_RESULT; };
  const MessagePresenter* old = SetMessagePresenter(&p);
  int r = ErrMsgHelp(0, 5001, 0, "help", MsgText{}, MsgText{5}, "x.bmp");
  SetMessagePresenter(old);
  EXPECT_EQ(r, IDNO_RESULT);
  EXPECT_EQ(seen.helpContext, 5001u);
  EXPECT_EQ(seen.caption, "");
  EXPECT_EQ(seen.message, "Unrecognized or invalid file:x.bmp!");
}
