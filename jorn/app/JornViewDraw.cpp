// The picture of the view: the output boards, then each box with its
// reference row, its channel cells and its title.
#include "JornView.h"

#include <cstdio>

using namespace quilex::jorn;

namespace {
// The two greys tell channels without a reference apart: kGrey fills spike channels, the darker
// kFpGrey the others.
const COLORREF kGrey = RGB(192, 192, 192);
const COLORREF kFpGrey = RGB(160, 160, 160);
const COLORREF kBoardBack = RGB(128, 128, 192);

int CentreX(const RECT& r) { return (r.left + r.right) / 2; }
int CentreY(const RECT& r) { return (r.top + r.bottom) / 2; }
int Width(const RECT& r) { return r.right - r.left; }
}  // namespace

void CJornView::Outline(CDC* pDC, const RECT& r) { pDC->Rectangle(&r); }

// The alignment set here stays in the DC until the next call; OnDraw reads the old one before the
// first text and puts it back at the end.
void CJornView::TextAt(CDC* pDC, int x, int y, const std::string& text, UINT align) {
  pDC->SetTextAlign(align);
  pDC->TextOut(x, y, text.c_str(), int(text.size()));
}

// Until the view is started there is just the grey background. The font and the alignment have to
// be restored here, because the draw methods below change both without undoing it.
void CJornView::OnDraw(CDC* pDC) {
  RECT rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, kGrey);
  if (!m_bStarted) return;
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0));
  // With the null brush Rectangle draws just the border, so Outline can follow a FillSolidRect
  // without painting over the colour.
  CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
  CGdiObject* oldPen = pDC->SelectStockObject(BLACK_PEN);
  CFont* oldFont = pDC->SelectObject(&m_font1);
  const UINT oldAlign = pDC->GetTextAlign();
  DrawBoards(pDC);
  for (int b = 0; b < m_model.config.NumWQA; ++b) DrawBox(pDC, b);
  pDC->SetTextAlign(oldAlign);
  pDC->SelectObject(oldFont);
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
  pDC->SetTextColor(oldText);
  pDC->SetBkMode(oldMode);
}

void CJornView::DrawBoards(CDC* pDC) {
  const OutputBoard& ob = m_model.boards;
  const int B0 = ob.boardsPerBank[0];
  // A single board in both banks together needs no letter: its captions read OUT and BNC instead
  // of OUTa and BNCa.
  const bool oneBoard = B0 + ob.boardsPerBank[1] == 1;
  pDC->SelectObject(&m_font1);
  for (int bank = 0; bank < kBanks; ++bank)
    for (int slot = 0; slot < ob.boardsPerBank[size_t(bank)] && slot < kBoardSlots; ++slot) {
      if (!m_layout.boardPlaced[bank][slot]) continue;
      const RECT& brd = m_layout.board[bank][slot];
      pDC->FillSolidRect(&brd, kBoardBack);
      Outline(pDC, brd);
      // The counts lie in one flat array with two places per bank, while the layout and the tables
      // take bank and slot apart: bank 1, slot 0 has its counts at 2.
      const size_t k = size_t(bank * 2 + slot);
      // The letters run on from bank 0 into bank 1: with two boards in bank 0, slot 0 of bank 1
      // gets 'a' + 2, which is c.
      const char letter = char('a' + (bank == 0 ? slot : B0 + slot));
      char text[32];
      if (ob.outCount[k] > 0) {
        if (oneBoard) snprintf(text, sizeof text, "OUT");
        else snprintf(text, sizeof text, "OUT%c", letter);
        const RECT& first = m_layout.outCell[bank][slot][0];
        TextAt(pDC, CentreX(first), first.top - 4, text, TA_CENTER | TA_BASELINE);
      }
      if (ob.bncCount[k] > 0) {
        if (oneBoard) snprintf(text, sizeof text, "BNC");
        else snprintf(text, sizeof text, "BNC%c", letter);
        const RECT& first = m_layout.bncCell[bank][slot][0];
        TextAt(pDC, CentreX(first), first.top - 4, text, TA_CENTER | TA_BASELINE);
      }
      for (int o = 0; o < ob.outCount[k]; ++o) {
        const RECT& cell = m_layout.outCell[bank][slot][o];
        pDC->FillSolidRect(&cell, kGrey);
        Outline(pDC, cell);
        // A negative entry is a free output and shows just its number from 1; with 17 stored at o
        // = 2 the cell reads 3:S17.
        const int n = ob.outTable[bank][slot][o];
        if (n >= 0) snprintf(text, sizeof text, "%d:S%d", o + 1, n);
        else snprintf(text, sizeof text, "%d", o + 1);
        TextAt(pDC, CentreX(cell), CentreY(cell) + 4, text, TA_CENTER | TA_BASELINE);
      }
      for (int i = 0; i < ob.bncCount[k]; ++i) {
        const RECT& cell = m_layout.bncCell[bank][slot][i];
        pDC->FillSolidRect(&cell, kGrey);
        Outline(pDC, cell);
        const int n = ob.bncTable[bank][slot][i];
        if (n >= 0) snprintf(text, sizeof text, "%d:S%d", i + 1, n);
        else snprintf(text, sizeof text, "%d", i + 1);
        TextAt(pDC, CentreX(cell), CentreY(cell) + 4, text, TA_CENTER | TA_BASELINE);
      }
    }
}

void CJornView::DrawBox(CDC* pDC, int b) {
  const RECT& box = m_layout.box[b];
  pDC->FillSolidRect(&box, kBoardBack);
  Outline(pDC, box);
  // The width lambda measures in the font the DC holds at that moment, so the font has to be
  // selected before ChooseText runs.
  pDC->SelectObject(&m_font2);
  auto width = [pDC](const std::string& s) { return int(pDC->GetTextExtent(s.c_str(), int(s.size())).cx); };
  for (int r = 0; r < kReferences; ++r) {
    const RECT& cell = m_layout.refCell[b][r];
    pDC->FillSolidRect(&cell, ReferenceColour(r));
    Outline(pDC, cell);
    const std::string text = ChooseText(ReferenceLabel(m_model, b, r), Width(cell), 4, width);
    TextAt(pDC, CentreX(cell), CentreY(cell) + 4, text, TA_CENTER | TA_BASELINE);
  }
  for (int c = 0; c < m_model.config.wqa[size_t(b)].NumChans; ++c) DrawChannel(pDC, b, c);
  // DrawChannel leaves its own font selected, so the title has to select m_font2 again.
  pDC->SelectObject(&m_font2);
  char title[16];
  snprintf(title, sizeof title, "WQA %d", b + 1);
  TextAt(pDC, box.left + 10, box.top + 6, title, TA_LEFT | TA_TOP);
}

void CJornView::DrawChannel(CDC* pDC, int b, int c) {
  const RECT& cell = m_layout.chanCell[b][c];
  if (cell.right <= cell.left) return;
  const ChannelRecord& ch = m_model.channel(b, c);
  pDC->FillSolidRect(&cell, ch.reference >= 0 ? ReferenceColour(ch.reference) : ch.isSpike ? kGrey : kFpGrey);
  // The current spike channel (the previous one while an FP channel is current).
  const int current =
      m_model.current.kind == 2 && m_model.current.spike > 0 ? m_model.current.spike : m_model.previousSpike;
  const int n = m_model.SpikeNumber(b, c);
  const int trodality = m_model.settings.trodality;
  // Spike numbers start at 1, so 1 is taken off before the division: with a trodality of 4 and
  // channel 6 current, channels 5 to 8 all give 1 and are drawn bold.
  const bool sameTrode = n > 0 && current > 0 && (n - 1) / trodality == (current - 1) / trodality;
  pDC->SelectObject(sameTrode ? &m_fontBold : &m_font3);
  auto width = [pDC](const std::string& s) { return int(pDC->GetTextExtent(s.c_str(), int(s.size())).cx); };
  const int w = Width(cell);
  const std::string label = ChooseText(ChannelLabel(m_model, m_settings.display, b, c), w, 4, width);
  bool alone = false;
  // For a channel that is not a spike channel the pair stays empty, which leads to the branch with
  // one centred line; a connection text splits the cell, label above and connection below.
  const LabelPair conn = ch.isSpike ? ConnectionLabel(m_model, b, c, &alone) : LabelPair{};
  if (!conn.longText.empty()) {
    TextAt(pDC, CentreX(cell), cell.bottom - 4, ChooseText(conn, w, alone ? 0 : 4, width), TA_CENTER | TA_BASELINE);
    TextAt(pDC, CentreX(cell), cell.top + 4, label, TA_CENTER | TA_TOP);
  } else {
    TextAt(pDC, CentreX(cell), CentreY(cell) + 4, label, TA_CENTER | TA_BASELINE);
  }
  Outline(pDC, cell);
  // The current channel gets a second frame one pixel inside the first.
  if (n > 0 && n == current) {
    RECT inner = cell;
    ::InflateRect(&inner, -1, -1);
    Outline(pDC, inner);
  }
}
