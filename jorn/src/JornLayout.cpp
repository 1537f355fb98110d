/*
 * Works out where the boxes, reference cells, channel cells and output boards sit in the window,
 * finds which of them lies under a point, and builds the texts drawn in them. CalcLayout fills a
 * JornLayout from the client rectangle and the model. HitTest reads that layout together with the
 * model, so the layout has to be calculated again when the window size, the boxes or the boards
 * change. The label functions read the model but not the layout and return a long and a short
 * text, between which ChooseText picks by width.
 */
#include <jorn/JornLayout.h>
#include <platform/cnumber.h>

#include <cstdio>

namespace quilex::jorn {

namespace {

RECT Rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }
// The right and bottom edges count as outside, so a point on the border of two adjoining
// rectangles belongs to one of them only.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
void Shrink(RECT& r, int d) {
  r.left += d;
  r.top += d;
  r.right -= d;
  r.bottom -= d;
}

// Numbers that a format does not name are passed as zeros and ignored, so one helper serves labels
// with one, two or three numbers.
std::string Format(const char* f, int a, int b = 0, int c = 0) {
  char buf[64];
  quilex::CSnprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

}  // namespace

// Starts from an empty layout, so nothing survives from an earlier call. The box count must be at
// least 1, since the free width is divided by it. The text in bad is written only for an
// unsupported channel count and is otherwise left as it was; a null pointer is accepted.
void CalcLayout(const RECT& client, const JornModel& m, JornLayout& out, std::string* bad) {
  out = JornLayout{};
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  const int B0 = m.boards.boardsPerBank[0], B1 = m.boards.boardsPerBank[1];
  // Boards of both banks: one column while they fit in two rows one above the
  // other, else the lower bank left and the upper bank right.
  out.columns = (B0 > 0 && B1 > 0 && B0 + B1 >= 3) ? 2 : 1;
  out.rows = (B0 + B1 >= 2) ? 2 : 1;
  // One board in each bank gives one column, two rows and a width of 96; one lower and two upper
  // boards give two columns, two rows and 192.
  out.W = out.columns == 2 ? 192 : 96;
  const int W = out.W;
  out.panel = Rect(L + W + 16, T, R, B);

  const int n = m.config.NumWQA;
  // The 48 covers the gap before the panel and a 16 pixel margin inside it on either side. With a
  // client from 0 to 1000, W = 96 and two boxes, w is 856 / 2 = 428: the boxes run from 128 to 556
  // and from 556 to 984.
  int w = (R - W - 48) / n;
  for (int i = 0; i < n; ++i) {
    const int left = L + W + 32 + i * w;
    out.box[i] = Rect(left, T + 16, left + w, B - 16);
  }
  // Four boxes stand two by two instead of side by side. Here w is still a quarter of the free
  // width, so each box spans 2 * w; it is doubled afterwards because the reference row below is
  // sized from the real box width.
  if (n == 4) {
    const int mid = (T + B + 1) / 2, x0 = L + W + 32;
    out.box[0] = Rect(x0, T + 16, x0 + 2 * w, mid);
    out.box[1] = Rect(x0 + 2 * w, T + 16, x0 + 4 * w, mid);
    out.box[2] = Rect(x0, mid, x0 + 2 * w, B - 16);
    out.box[3] = Rect(x0 + 2 * w, mid, x0 + 4 * w, B - 16);
    w *= 2;
  }

  for (int b = 0; b < n; ++b) {
    const RECT& box = out.box[b];
    // 64 pixels stay free to the left of the seven reference cells and at least 8 to the right.
    // For w = 428, q is 356 / 7 = 50, so the row ends 414 pixels into the box.
    const int q = (w - 72) / 7;
    out.refRow[b] = Rect(box.left + 64, box.top, box.left + 64 + 7 * q, box.top + 32);
    for (int r = 0; r < kReferences; ++r) {
      out.refCell[b][r] =
          Rect(out.refRow[b].left + r * q, out.refRow[b].top, out.refRow[b].left + (r + 1) * q, out.refRow[b].bottom);
      Shrink(out.refCell[b][r], 2);
    }
    out.chanArea[b] = Rect(box.left, out.refRow[b].bottom, box.right, box.bottom);
    const int chans = m.config.wqa[size_t(b)].NumChans;
    int rows = 0, cols = 0;
    switch (chans) {
      case 16: rows = 4, cols = 4; break;
      case 32: rows = 4, cols = 8; break;
      case 48: rows = 6, cols = 8; break;
      case 64: rows = 8, cols = 8; break;
      default:
        // The box keeps its reference row and channel area but gets empty channel cells; the other
        // boxes are still laid out.
        if (bad) *bad = "Bad number of channels in CalcLayout! Fatal error!";
        continue;
    }
    const RECT& a = out.chanArea[b];
    const int ch = (a.bottom - a.top) / rows, cw = (a.right - a.left) / cols;
    for (int c = 0; c < chans; ++c) {
      const int x = a.left + (c % cols) * cw, y = a.top + (c / cols) * ch;
      out.chanCell[b][c] = Rect(x, y, x + cw, y + ch);
      Shrink(out.chanCell[b][c], 2);
    }
    // Integer division leaves spare pixels at the right. In an area 203 wide with 8 columns, cw is
    // 25 and 3 pixels are over: the gaps are 2 and 5, so all cells move right by 1.
    const int gapLeft = out.chanCell[b][0].left - box.left;
    const int gapRight = box.right - out.chanCell[b][cols - 1].right;
    if (gapRight > gapLeft) {
      const int shift = (gapRight - gapLeft) / 2;
      for (int c = 0; c < chans; ++c) {
        out.chanCell[b][c].left += shift;
        out.chanCell[b][c].right += shift;
      }
    }
  }

  if (B0 + B1 == 0) return;
  // Both cases give 45: (96 - 6) / 2 and (192 - 10) / 4. A board is then 2 * 45 + 6 = 96 wide,
  // which holds an OUT column, a BNC column and 2 pixels around each.
  const int c = out.columns == 1 ? (W - 6) / 2 : (W - 10) / 4;
  out.cellColumn = c;
  int h = out.box[0].bottom - out.box[0].top;
  if (out.rows == 2) h /= 2;
  // With four boxes, box 0 covers only half the height, so it is doubled to let the boards use the
  // full height.
  if (n == 4) h *= 2;
  // Which board goes where: one column holds the boards in bank and slot
  // order; two columns hold the lower bank left and the upper bank right.
  struct Place {
    int bank, slot, col, row;
  };
  Place places[4];
  int count = 0;
  if (out.columns == 1) {
    for (int bank = 0; bank < kBanks; ++bank)
      for (int slot = 0; slot < m.boards.boardsPerBank[size_t(bank)] && slot < kBoardSlots; ++slot)
        places[count] = {bank, slot, 0, count}, ++count;
  } else {
    for (int bank = 0; bank < kBanks; ++bank)
      for (int slot = 0; slot < m.boards.boardsPerBank[size_t(bank)] && slot < kBoardSlots; ++slot)
        places[count++] = {bank, slot, bank, slot};
  }
  for (int i = 0; i < count; ++i) {
    const Place& p = places[i];
    const int left = L + 16 + p.col * (2 * c + 6);
    const int width = out.columns == 1 ? W : 2 * c + 6;
    const int top = out.box[0].top + p.row * h;
    RECT& brd = out.board[p.bank][p.slot];
    brd = Rect(left, top, left + width, top + h);
    out.boardPlaced[p.bank][p.slot] = true;
    // Seventeen rows of q + 2 pixels have to fit, the first of them left free above the cells. For
    // h = 410, q is 408 / 17 - 2 = 22 and cell 0 starts 26 pixels below the top. The limit keeps
    // cells from growing taller than one and a half times their width.
    int q = (h - 2) / 17 - 2;
    if (double(q) / c > 1.5) q = int(1.5 * c);
    const bool outs = m.boards.outCount[size_t(p.bank * 2 + p.slot)] > 0;
    for (int o = 0; o < kOuts; ++o) {
      const int y = top + 2 + (o + 1) * (q + 2);
      out.outCell[p.bank][p.slot][o] = Rect(left + 2, y, left + 2 + c, y + q);
    }
    // On a board without OUTs the BNC cells take over the first column, where the OUT rectangles
    // were also written. HitTest therefore goes by the board's OUT count and not by the
    // rectangles.
    const int bx = outs ? left + 2 + c + 2 : left + 2;
    for (int i2 = 0; i2 < kBncs; ++i2) {
      const int y = top + 2 + (i2 + 1) * (q + 2);
      out.bncCell[p.bank][p.slot][i2] = Rect(bx, y, bx + c, y + q);
    }
  }
}

// The kind tells what was hit: 1 a reference cell, 2 a channel cell, 3 an OUT, 4 a BNC. A point
// inside a box or board but between its cells still returns that box or board, with the kind left
// at its default. Boxes are tried before boards.
HitInfo HitTest(const JornLayout& l, const JornModel& m, POINT pt) {
  HitInfo h;
  for (int b = 0; b < m.config.NumWQA; ++b) {
    if (!Inside(l.box[b], pt)) continue;
    h.box = b;
    if (Inside(l.refRow[b], pt)) {
      for (int r = 0; r < kReferences; ++r)
        if (Inside(l.refCell[b][r], pt)) {
          h.kind = 1;
          h.item = r;
        }
    } else if (Inside(l.chanArea[b], pt)) {
      for (int c = 0; c < m.config.wqa[size_t(b)].NumChans; ++c)
        if (Inside(l.chanCell[b][c], pt)) {
          h.kind = 2;
          h.item = c;
          h.spike = m.SpikeNumber(b, c);
          // FP channels have no spike number and so belong to no bank.
          h.bank = h.spike > 0 ? JornModel::BankOf(h.spike) : -1;
        }
    }
    return h;
  }
  for (int bank = 0; bank < kBanks; ++bank)
    for (int slot = 0; slot < m.boards.boardsPerBank[size_t(bank)] && slot < kBoardSlots; ++slot) {
      if (!l.boardPlaced[bank][slot] || !Inside(l.board[bank][slot], pt)) continue;
      h.bank = bank;
      h.board = slot;
      for (int o = 0; o < m.boards.outCount[size_t(bank * 2 + slot)]; ++o)
        if (Inside(l.outCell[bank][slot][o], pt)) h.kind = 3, h.item = o;
      for (int i = 0; i < m.boards.bncCount[size_t(bank * 2 + slot)]; ++i)
        if (Inside(l.bncCell[bank][slot][i], pt)) h.kind = 4, h.item = i;
      return h;
    }
  return h;
}

COLORREF ReferenceColour(int r) {
  static const COLORREF colours[kReferences] = {RGB(128, 255, 255), RGB(255, 255, 128), RGB(128, 255, 128),
                                                RGB(192, 192, 255), RGB(255, 128, 32),  RGB(255, 64, 64),
                                                RGB(0, 128, 255)};
  return r >= 0 && r < kReferences ? colours[r] : RGB(192, 192, 192);
}

// Types 1 and 2 give a long text such as R3-SP or R3-FP; a reference without a source is plain R3
// in both texts.
LabelPair ReferenceLabel(const JornModel& m, int box, int r) {
  const ReferenceSlot& s = m.reference(box, r);
  const std::string plain = Format("R%d", r + 1);
  if (s.source < 0 || s.type < 1) return {plain, plain};
  return {Format(s.type == 1 ? "R%d-SP" : "R%d-FP", r + 1), plain};
}

// Trode numbers are shown only for a trodality of 2 or 4, and if the options would show neither
// number the raw one is used, so a label is never empty. Spike 6 at trodality 4 is in trode 5 / 4
// + 1 = 2 and reads T2/SP6 with both shown. The trodality must not be 0.
LabelPair ChannelLabel(const JornModel& m, const DisplayOptions& d, int box, int c) {
  const ChannelRecord& ch = m.channel(box, c);
  const int trodality = m.settings.trodality;
  const bool trodalDisplay = trodality == 2 || trodality == 4;
  const int R = ch.reference + 1;
  if (ch.isSpike) {
    const int n = m.SpikeNumber(box, c), t = (n - 1) / trodality + 1;
    bool raw = d.showrawspike != 0, trodal = d.showtrodalspike != 0;
    if (!trodalDisplay || (!raw && !trodal)) raw = true, trodal = false;
    if (ch.isSource) {
      if (raw && trodal) return {Format("T%d/SP%d=R%d", t, n, R), Format("SP%d=R%d", n, R)};
      if (raw) return {Format("SP%d=R%d", n, R), Format("S%d=R%d", n, R)};
      return {Format("T%d=R%d", t, R), Format("T%d=R%d", t, R)};
    }
    if (raw && trodal) return {Format("T%d/SP%d", t, n), Format("T%d/S%d", t, n)};
    if (raw) return {Format("SP%d", n), Format("S%d", n)};
    return {Format("T%d", t), Format("T%d", t)};
  }
  const int J = m.FpNumber(box, c), ratio = m.settings.spfpratio;
  // S is the first spike channel that belongs to this FP channel, t its trode. With 2 spikes per
  // FP and trodality 4, FP 3 gives S = 2 * 2 + 1 = 5 and t = 4 / 4 + 1 = 2. At a ratio of 1, S
  // would equal J, so it is left out.
  const int S = ratio * (J - 1) + 1, t = ratio * (J - 1) / trodality + 1;
  bool raw = d.showrawfp != 0, trodal = d.showtrodalfp != 0;
  if (!trodalDisplay || (!raw && !trodal)) raw = true, trodal = false;
  const bool withS = ratio >= 2;
  LabelPair p;
  if (raw && trodal) {
    p = withS ? LabelPair{Format("T%d/FP%d(S%d)", t, J, S), Format("T%d/F%d(S%d)", t, J, S)}
              : LabelPair{Format("T%d/FP%d", t, J), Format("T%d/F%d", t, J)};
  } else if (raw) {
    p = withS ? LabelPair{Format("FP%d(S%d)", J, S), Format("F%d(S%d)", J, S)}
              : LabelPair{Format("FP%d", J), Format("F%d", J)};
  } else {
    p = {Format("T%d", t), Format("T%d", t)};
  }
  if (ch.isSource) {
    p.longText += Format("=R%d", R);
    p.shortText += Format("=R%d", R);
  }
  return p;
}

// Sets alone, if given, even when the result is empty; it is true when the channel has either an
// OUT or a BNC but not both. A lone board needs no letter. Otherwise letters run on from the lower
// bank into the upper one: with two lower boards, channel 70 on slot 0 is on board c.
LabelPair ConnectionLabel(const JornModel& m, int box, int c, bool* alone) {
  const ChannelRecord& ch = m.channel(box, c);
  const int n = m.SpikeNumber(box, c);
  const bool hasOut = ch.outIndex >= 0, hasBnc = ch.bncIndex >= 0;
  if (alone) *alone = hasOut != hasBnc;
  if (n < 0 || (!hasOut && !hasBnc)) return {};
  const int b = ch.bncIndex + 1, o = ch.outIndex + 1;
  const int B0 = m.boards.boardsPerBank[0];
  const bool oneBoard = B0 + m.boards.boardsPerBank[1] == 1;
  const int upper = n > 64 ? B0 : 0;
  char lo[48], sh[48];
  if (oneBoard) {
    if (hasOut && hasBnc) {
      snprintf(lo, sizeof lo, "BNC%d-OUT%d", b, o);
      snprintf(sh, sizeof sh, "B%d-O%d", b, o);
    } else if (hasBnc) {
      snprintf(lo, sizeof lo, "BNC%d", b);
      snprintf(sh, sizeof sh, "B%d", b);
    } else {
      snprintf(lo, sizeof lo, "OUT%d", o);
      snprintf(sh, sizeof sh, "O%d", o);
    }
  } else {
    // The letter of a missing connection is meaningless here, but the branches below print only
    // letters whose connection exists.
    const char bl = char('a' + ch.bncBoard + upper), ol = char('a' + ch.outBoard + upper);
    if (hasOut && hasBnc) {
      snprintf(lo, sizeof lo, "BNC%c%dOUT%c%d", bl, b, ol, o);
      snprintf(sh, sizeof sh, "B%c%dO%c%d", bl, b, ol, o);
    } else if (hasBnc) {
      snprintf(lo, sizeof lo, "BNC%c%d", bl, b);
      snprintf(sh, sizeof sh, "B%c%d", bl, b);
    } else {
      snprintf(lo, sizeof lo, "OUT%c%d", ol, o);
      snprintf(sh, sizeof sh, "O%c%d", ol, o);
    }
  }
  return {lo, sh};
}

// The comparison is strict: a text of 40 with a pad of 4 needs a cell of at least 45. The short
// text is returned without checking that it fits.
std::string ChooseText(const LabelPair& p, int cellWidth, int pad,
                       const std::function<int(const std::string&)>& width) {
  return width(p.longText) + pad < cellWidth ? p.longText : p.shortText;
}

}  // namespace quilex::jorn
