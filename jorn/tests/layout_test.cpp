// Where the picture's parts lie and which texts the cells show.
#include "OracleLink.h"

#include <jorn/JornLayout.h>

namespace quilex::jorn::testing {
namespace {

// Lays out the picture for chosen window sizes and checks cell rectangles, hit tests and label
// texts against worked values. Start fills the box configuration and the link's answers, then runs
// the model's StartUp; CalcLayout turns a client rectangle and that model into the rectangles of
// l, and HitTest maps a point back through those rectangles. So CalcLayout has to follow Start,
// and HitTest has to follow CalcLayout. The label test needs only the model and the display
// options.
class JornLayoutTest : public ::testing::Test {
 protected:
  OracleLink link;
  ScriptHost host;
  JornModel m{link, host};
  JornLayout l;
  void Start(int boxes, std::array<int, 4> codes, int spikes = 64) {
    m.config.NumWQA = boxes;
    for (int b = 0; b < 4; ++b) m.config.wqa[size_t(b)] = {64, 4, 16, spikes, 64 - spikes};
    link.boardCodes = codes;
    // The reported count has to match the configuration, for example 4 boxes of 32 giving 128, or
    // StartUp warns about the difference.
    link.spikeChannels = boxes * spikes;
    m.StartUp();
  }
};

TEST_F(JornLayoutTest, OneBoxWithOneBoardStartsRightOfTheBoardColumn) {
  Start(1, {3, 0, 0, 0});
  CalcLayout(RECT{0, 0, 880, 532}, m, l);
  EXPECT_EQ(l.W, 96);
  EXPECT_EQ(l.box[0].left, 128);
  EXPECT_EQ(l.box[0].right, 128 + (880 - 96 - 48));
  EXPECT_EQ(l.box[0].top, 16);
  EXPECT_EQ(l.box[0].bottom, 516);
  // 8 x 8 cells, row by row, each shrunk by 2 and the grid centred.
  const RECT& a = l.chanArea[0];
  const int cw = (a.right - a.left) / 8, ch = (a.bottom - a.top) / 8;
  // Index 9 is row 1, column 1 (9 = 1 * 8 + 1), so one cell height is added to the top.
  EXPECT_EQ(l.chanCell[0][9].top, a.top + ch + 2);
  EXPECT_EQ(l.chanCell[0][9].right - l.chanCell[0][9].left, cw - 4);
  const int gapLeft = l.chanCell[0][0].left - l.box[0].left, gapRight = l.box[0].right - l.chanCell[0][7].right;
  EXPECT_LE(std::abs(gapLeft - gapRight), 1);
  // The reference row: q = (w - 72) / 7 from the box's left + 64.
  const int q = (736 - 72) / 7;
  // 664 / 7 rounds down to 94, so the third cell starts at 128 + 64 + 188 + 2 = 382.
  EXPECT_EQ(l.refCell[0][2].left, 128 + 64 + 2 * q + 2);
  // The board fills the panel column; BNCs sit right of the OUTs in the first rows.
  ASSERT_TRUE(l.boardPlaced[0][0]);
  EXPECT_EQ(l.board[0][0].left, 16);
  EXPECT_EQ(l.board[0][0].right, 16 + 96);
  EXPECT_EQ(l.bncCell[0][0][0].top, l.outCell[0][0][0].top);
  EXPECT_EQ(l.bncCell[0][0][0].left, l.outCell[0][0][0].right + 2);
}

TEST_F(JornLayoutTest, FourBoxesTwoRowsAndBoardsSpanningTheBoxArea) {
  Start(4, {3, 3, 3, 3}, 32);
  CalcLayout(RECT{0, 0, 1000, 700}, m, l);
  EXPECT_EQ(l.W, 192);
  const int w = (1000 - 192 - 48) / 4;
  EXPECT_EQ(l.box[0].right - l.box[0].left, 2 * w);
  EXPECT_EQ(l.box[1].left, l.box[0].right);
  EXPECT_EQ(l.box[2].top, l.box[0].bottom);
  EXPECT_EQ(l.box[0].bottom, (700 + 1) / 2);
  // Two rows of boards: each board half the area from box 1's top to the bottom.
  const int h = l.board[0][0].bottom - l.board[0][0].top;
  // Halving before doubling drops an odd pixel: a box 335 high gives a board 334 high.
  EXPECT_EQ(h, (l.box[0].bottom - l.box[0].top) / 2 * 2);
  EXPECT_EQ(l.board[0][1].top, l.board[0][0].top + h);
  EXPECT_EQ(l.board[1][0].left, 16 + 96);
}

TEST_F(JornLayoutTest, HitTestFindsEveryKindOfCell) {
  Start(2, {3, 2, 1, 0});
  CalcLayout(RECT{0, 0, 1200, 700}, m, l);
  auto centre = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  HitInfo h = HitTest(l, m, centre(l.refCell[1][3]));
  EXPECT_EQ(h.kind, 1);
  EXPECT_EQ(h.box, 1);
  EXPECT_EQ(h.item, 3);
  h = HitTest(l, m, centre(l.chanCell[1][5]));
  EXPECT_EQ(h.kind, 2);
  // The first box holds spikes 1 to 64, so index 5 of the second is 64 + 5 + 1 = 70, past 64 and
  // thus in bank 1.
  EXPECT_EQ(h.spike, 70);
  EXPECT_EQ(h.bank, 1);
  h = HitTest(l, m, centre(l.outCell[0][1][15]));
  EXPECT_EQ(h.kind, 3);
  EXPECT_EQ(h.board, 1);
  EXPECT_EQ(h.item, 15);
  h = HitTest(l, m, centre(l.bncCell[1][0][2]));
  EXPECT_EQ(h.kind, 4);
  EXPECT_EQ(h.bank, 1);
  EXPECT_EQ(HitTest(l, m, POINT{l.box[0].left + 2, l.box[0].top + 2}).kind, -1);
}

TEST_F(JornLayoutTest, LabelsByDisplayModeAndWidth) {
  Start(1, {3, 2, 0, 0}, 48);
  m.settings.trodality = 4;
  m.settings.spfpratio = 2;
  DisplayOptions d;
  ASSERT_TRUE(m.SetReferenceSource(0, 4, 2));
  m.ApplyReferenceToChannel(0, 2, 1);
  ASSERT_TRUE(m.ConnectOut(0, 1, 1, 0, 1));
  struct Case {
    int showRaw, showTrodal, c;
    const char *longText, *shortText;
  };
  // With tetrodes, index 4 is SP5 and opens T2. At ratio 2, index 49 is FP2, which starts at SP3.
  const Case cases[] = {
      {1, 1, 4, "T2/SP5=R3", "SP5=R3"}, {1, 1, 5, "T2/SP6", "T2/S6"}, {1, 0, 5, "SP6", "S6"},
      {0, 1, 4, "T2=R3", "T2=R3"},      {0, 0, 5, "SP6", "S6"},       {1, 1, 49, "T1/FP2(S3)", "T1/F2(S3)"},
      {0, 1, 49, "T1", "T1"},
  };
  for (const Case& k : cases) {
    d.showrawspike = d.showrawfp = k.showRaw;
    d.showtrodalspike = d.showtrodalfp = k.showTrodal;
    const LabelPair p = ChannelLabel(m, d, 0, k.c);
    EXPECT_EQ(p.longText, k.longText) << k.c;
    EXPECT_EQ(p.shortText, k.shortText) << k.c;
  }
  bool alone = false;
  const LabelPair conn = ConnectionLabel(m, 0, 1, &alone);
  EXPECT_EQ(conn.longText, "OUTb2");
  EXPECT_EQ(conn.shortText, "Ob2");
  EXPECT_TRUE(alone);
  // The long form only when its width plus the margin is less than the cell.
  auto width = [](const std::string& s) { return int(s.size()) * 7; };
  // At 7 pixels a character "R3-SP" needs 35 + 4 = 39, which fits in 40 but not in 30.
  EXPECT_EQ(ChooseText(ReferenceLabel(m, 0, 2), 40, 4, width), "R3-SP");
  EXPECT_EQ(ChooseText(ReferenceLabel(m, 0, 2), 30, 4, width), "R3");
  EXPECT_EQ(ChooseText(ReferenceLabel(m, 0, 0), 200, 4, width), "R1");
}

}  // namespace
}  // namespace quilex::jorn::testing
