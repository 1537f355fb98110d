// Where everything of Jorn's picture lies (the output boards at the left, one
// box per WQA box with its reference row and channel grid) and the texts the
// cells show.  Drawing, printing and the hit test all use these rectangles.
#pragma once

#include <jorn/JornModel.h>
#include <jorn/JornSettings.h>

#include <platform/types.h>

#include <functional>
#include <string>

namespace quilex::jorn {

struct JornLayout {
  int W = 96;                 // width of the output panel
  int columns = 1, rows = 1;  // of the output boards
  RECT panel{};
  RECT box[kMaxBoxes]{};
  RECT refRow[kMaxBoxes]{};
  RECT refCell[kMaxBoxes][kReferences]{};
  RECT chanArea[kMaxBoxes]{};
  RECT chanCell[kMaxBoxes][kBoxChannels]{};
  bool boardPlaced[kBanks][kBoardSlots]{};
  RECT board[kBanks][kBoardSlots]{};
  RECT outCell[kBanks][kBoardSlots][kOuts]{};
  RECT bncCell[kBanks][kBoardSlots][kBncs]{};
  int cellColumn = 45;  // width of the OUT and BNC columns
};

// Lays the picture out in `client`.  A box whose channel count has no grid
// gets the message "Bad number of channels in CalcLayout! Fatal error!" in
// `bad` and no channel cells.
void CalcLayout(const RECT& client, const JornModel& m, JornLayout& out, std::string* bad = nullptr);

// The hit test: what lies at a point (kind -1 when nothing).
HitInfo HitTest(const JornLayout& l, const JornModel& m, POINT pt);

// The seven reference colours, REF1 first.
COLORREF ReferenceColour(int r);

// The texts of one cell: the long form is used when it fits (see ChooseText).
struct LabelPair {
  std::string longText, shortText;
};
// "R%d", or "R%d-SP"/"R%d-FP" (long) for an assigned reference.
LabelPair ReferenceLabel(const JornModel& m, int box, int r);
// The channel label by the numbering options and the display mode.
LabelPair ChannelLabel(const JornModel& m, const DisplayOptions& d, int box, int c);
// The connection label of a spike channel with an OUT or a BNC (empty when it
// has neither); `alone` when it shows only one of them.
LabelPair ConnectionLabel(const JornModel& m, int box, int c, bool* alone = nullptr);
// The long form when its width plus `pad` is less than `cellWidth`.
std::string ChooseText(const LabelPair& p, int cellWidth, int pad, const std::function<int(const std::string&)>& width);

}  // namespace quilex::jorn
