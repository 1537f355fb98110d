/*
 * Draws a chart text panel made of a body text and an optional title strip on one of its four
 * sides, both as parts of one component. Layout does the geometry: it cuts the title strip from
 * the panel, makes the body font and, if asked, shrinks or grows the body to its text. Draw runs
 * DrawContents twice, first with m_bMeasuring set so that only Layout runs, then to put out the
 * text at the shifted rectangles. GetLayoutRect runs just the measuring pass. The base class holds
 * one set of font fields, so the body's values are copied into them before base methods are used.
 */
#include <chart/wkgtextpanel.h>

#include <chart/wkgraph.h>
#include <chart/wkgtemplate.h>
#include <platform/cnumber.h>

#include <cmath>
#include <cstdio>
#include <vector>

IMPLEMENT_SERIAL(WKGTextPanel, WKGraphTitle, VERSIONABLE_SCHEMA | 1)

WKGTextPanel::WKGTextPanel() {
  m_nTypeId = WKG_TYPE_TEXTPANEL;
  m_dMarginX = m_dMarginY = m_dMarkSize = 5.0;
  // Only the low four bits are replaced by 1; the other style bits stay, so 0x23 would become
  // 0x21.
  m_titleStyle.m_nObjectStyle = (m_titleStyle.m_nObjectStyle & ~0xFu) | 1u;
  // With this set, the base's RefreshText returns early and does not replace the text with the
  // data set's annotation.
  m_bFixedText = 1;
}

// The font handle comes from the graph's GetChartFont, so it is detached here; otherwise the
// wrapper's destructor would delete it.
WKGTextPanel::~WKGTextPanel() { m_titleFont.Detach(); }

// The code picks which body and title text is shown; without a graph it is 1.
int WKGTextPanel::Code() { return m_pGraph ? m_pGraph->GetAnnotationCode() : 1; }

void WKGTextPanel::WriteTemplateKeyword(WKGTemplateWriter* out) { out->WriteLine("textpanel "); }

// Puts out two records of the same shape, body then title, in the order ReadClassRecord takes
// them. WriteLine adds no line end of its own, so the blank that closes each format is what parts
// one record from the next.
void WKGTextPanel::WriteFontRecord(WKGTemplateWriter* out) {
  // the faces whole, as the reader takes them back
  out->WriteLine(quilex::CFormat("%d %d %d \"%s\" %d %d %d ", GetRValue(m_crBody), GetGValue(m_crBody),
                                 GetBValue(m_crBody), WKGTemplateQuotedName(m_strBodyFace).c_str(), m_nBodySize,
                                 (int)m_nBodyStyle, m_nBodyJustification)
                     .c_str());
  out->WriteLine(quilex::CFormat("%d %d %d \"%s\" %d %d %d ", GetRValue(m_crTitle), GetGValue(m_crTitle),
                                 GetBValue(m_crTitle), WKGTemplateQuotedName(m_strTitleFace).c_str(), m_nTitleSize,
                                 (int)m_nTitleStyle, m_nTitleJustification)
                     .c_str());
}

int WKGTextPanel::ReadClassRecord(const char* text) {
  // The first record is the body's, the second (read too) the title's.
  int used = WKGraphTitle::ReadClassRecord(text);
  // The base has parsed the record into its own fields; they are copied to the body's here, before
  // Layout or a later read can change them.
  m_crBody = m_crText;
  m_strBodyFace = m_strFace;
  m_nBodySize = m_nFontSize;
  m_nBodyStyle = m_nFontStyle;
  m_nBodyJustification = m_nJustification;
  // The second record is parsed by a temporary title, so the base fields of this object keep the
  // body's values. The title's fields are assigned only after the read has succeeded, so an
  // exception leaves them as they were and the count covers the first record alone.
  WKGraphTitle second;
  const char* rest = text + used;
  try {
    int more = second.ReadClassRecord(rest);
    m_crTitle = second.m_crText;
    m_strTitleFace = second.GetFaceName();
    m_nTitleSize = second.m_nFontSize;
    m_nTitleStyle = second.m_nFontStyle;
    m_nTitleJustification = second.m_nJustification;
    used += more;
  } catch (CException* e) {
    e->Delete();  // a line with one record keeps the title's defaults
  }
  return used;
}

// Needs m_nTitleEscapement to be set already, since the font is made at that angle; the field is
// in tenths of a degree and is passed on in whole degrees.
void WKGTextPanel::CreateTitleFont() {
  if (!m_pGraph) return;
  m_titleFont.Detach();
  CDC* dc = TextDC();
  int size = m_nTitleSize;
  if (m_nTitleStyle & WKG_FONT_AUTOSIZE) {
    RECT inner = GetInnerRect(m_rcPanel);
    // A title at the side runs along the panel's height and may take up to a quarter of its width;
    // at the top or bottom it is the other way round. For an inner panel of 400 by 200, a side
    // title gets length 200 and thickness 100, a top title 400 and 50.
    bool across = m_nTitlePosition == 1 || m_nTitlePosition == 2;
    int w = inner.right - inner.left, h = inner.bottom - inner.top;
    int length = across ? h : w;
    int thickness = across ? w / 4 : h / 4;
    size = -FitFont(GetTitleText(Code()), m_strTitleFace, m_nTitleStyle, m_nTitleEscapement / 10, length, thickness,
                    (m_nTitleStyle & WKG_FONT_NOWRAP) ? 0 : 1);
  }
  HDC attr = dc ? (dc->m_hAttribDC ? dc->m_hAttribDC : dc->GetSafeHdc()) : nullptr;
  HFONT font = m_pGraph->GetChartFont(m_strTitleFace, size, m_nTitleStyle, m_nTitleEscapement / 10, attr, nullptr);
  if (font) m_titleFont.Attach(font);
}

// Searches for a font height in device units at which the text stays below both length and
// thickness. It grows by two steps while the text fits, then goes down by one step until it does.
// With a step of 1 at 96 dpi it starts at 13; if 15 and 17 fit and 19 does not, 18 is tried next,
// then 17. The result is positive and the callers negate it. Without a device context or graph it
// is 10.
int WKGTextPanel::FitFont(const CString& text, const CString& face, unsigned style, int escapement, int length,
                          int thickness, int wrap) {
  CDC* dc = TextDC();
  if (!dc || !m_pGraph) return 10;
  // The thickness is capped at the longer side of the chart's drawing area, which bounds the
  // search in a very large box.
  thickness = SeenFontSize(thickness);
  int k = std::max(1, (int)GetPrintScaleY(dc));
  int s = MulDiv(10, dc->GetDeviceCaps(LOGPIXELSY), 72);
  bool growing = true;
  for (int guard = 0; s >= 3 * k && guard < 100000; ++guard) {
    // A font higher than the box is thick cannot fit, so the search jumps to the thickness and
    // only shrinks from there.
    if (growing && thickness < s) {
      growing = false;
      s = thickness;
      continue;
    }
    // The trial font is never rotated: cx is then the length along the line, which is why callers
    // with a side title swap the two limits instead.
    HFONT font = m_pGraph->GetChartFont(face, -s, style, 0, dc->GetSafeHdc(), nullptr);
    HGDIOBJ old = WKGSelect(dc, font);
    SIZE m;
    MeasureText(&m, text, wrap, length);
    WKGSelect(dc, old);
    // A text that measures nothing would fit at every size, so the search gives up with a fixed
    // size.
    if (m.cx == 0 || m.cy == 0) return 10;
    if (growing) {
      if (m.cy >= thickness) {
        growing = false;
        s -= k;
      } else if (m.cx < length) {
        s += 2 * k;
      } else {
        growing = false;
        s -= k;
      }
    } else {
      if (m.cx < length && m.cy < thickness) break;
      s -= k;
    }
  }
  (void)escapement;
  // When nothing fits down to three steps, the loop ends just below that and this last, unmeasured
  // size is returned.
  return s;
}

int WKGTextPanel::CalcAutoFontSize() {
  if (!HasDrawContext()) return -10;
  RECT inner = GetInnerRect(m_rcPanel);
  // The minus matches how FitFont passes its trial sizes to GetChartFont. The box is m_rcPanel as
  // it stands, so Layout must cut the title strip off first.
  return -FitFont(GetBodyText(Code()), m_strBodyFace, m_nBodyStyle, 0, inner.right - inner.left,
                  inner.bottom - inner.top, (m_nBodyStyle & WKG_FONT_NOWRAP) ? 0 : 1);
}

// Returns the bare extent of the title text, placed against the panel's edge; Layout adds insets
// and margins. It also leaves the escapement and the title font set for the drawing that follows.
RECT WKGTextPanel::CalcTitleRect(RECT panel) {
  RECT inner = GetInnerRect(panel);
  int w = inner.right - inner.left, h = inner.bottom - inner.top;
  switch (m_nTitlePosition) {
    case 1: m_nTitleEscapement = 900; break;
    case 2: m_nTitleEscapement = 2700; break;
    default: m_nTitleEscapement = 0;
  }
  int L = (m_nTitlePosition == 1 || m_nTitlePosition == 2) ? h : w;
  CreateTitleFont();
  CDC* dc = TextDC();
  SIZE m{0, 0};
  if (dc) {
    HGDIOBJ old = m_titleFont.GetSafeHandle() ? WKGSelect(dc, &m_titleFont) : nullptr;
    MeasureText(&m, GetTitleText(Code()), (m_nTitleStyle & WKG_FONT_NOWRAP) ? 0 : 1, L);
    if (old) WKGSelect(dc, old);
  }
  // Extents are measured horizontally, so a turned title must be converted where the two
  // resolutions differ. At 600 dpi across and 300 down, q is 0.5: a text 200 wide takes 100 units
  // of height, and a line height of 40 takes 80 of width.
  double q = dc ? (double)dc->GetDeviceCaps(LOGPIXELSY) / std::max(1, dc->GetDeviceCaps(LOGPIXELSX)) : 1.0;
  RECT r;
  switch (m_nTitlePosition) {
    case 1: r = RECT{panel.left, panel.top, panel.left + (LONG)(m.cy / q), panel.top + (LONG)(q * m.cx)}; break;
    case 2: r = RECT{panel.right - (LONG)(m.cy / q), panel.top, panel.right, panel.top + (LONG)(q * m.cx)}; break;
    case 3: r = RECT{panel.left, panel.bottom - m.cy, panel.left + m.cx, panel.bottom}; break;
    default: r = RECT{panel.left, panel.top, panel.left + m.cx, panel.top + m.cy};
  }
  (void)w;
  m_rcTitleText = r;
  return r;
}

void WKGTextPanel::Layout() {
  m_rcPanel = m_rect.CalcDeviceRect(m_pDC, m_pWnd);
  RECT inner = GetInnerRect(m_rcPanel);
  int dx = inner.left - m_rcPanel.left, dy = inner.top - m_rcPanel.top;
  int mx = WKGTruncCoord(GetMarginX()), my = WKGTruncCoord(GetMarginY());
  // An empty rectangle is ignored by UnionRect, so a hidden title does not add to the panel's
  // total extent.
  m_rcTitle = RECT{0, 0, 0, 0};
  int pos = m_nTitlePosition;
  // The strip has the inner inset on its outer sides and the margin on the side facing the body.
  // For a top title of height 16 with dy 4 and my 5, the strip is 25 high and the body starts
  // right below it.
  if (m_bShowTitle) {
    RECT r = CalcTitleRect(m_rcPanel);
    switch (pos) {
      case 1:
        m_rcTitle = RECT{m_rcPanel.left, m_rcPanel.top, r.right + mx + dx, r.bottom + 2 * dy};
        m_rcPanel.left = m_rcTitle.right;
        break;
      case 2:
        m_rcTitle = RECT{r.left - (mx + dx), m_rcPanel.top, m_rcPanel.right, r.bottom + 2 * dy};
        m_rcPanel.right = m_rcTitle.left;
        break;
      case 3:
        m_rcTitle = RECT{m_rcPanel.left, r.top - (dy + my), r.right + 2 * dx, m_rcPanel.bottom};
        m_rcPanel.bottom = m_rcTitle.top;
        break;
      default:
        m_rcTitle = RECT{m_rcPanel.left, m_rcPanel.top, r.right + 2 * dx, r.bottom + dy + my};
        m_rcPanel.top = m_rcTitle.bottom;
    }
  }
  // The base's CreateFont reads these fields, so they must hold the body's font before the call.
  m_nFontSize = m_nBodySize;
  m_nFontStyle = m_nBodyStyle;
  m_strFace = m_strBodyFace;
  WKGraphTitle::CreateFont();
  if (m_bBodyResize) {
    CDC* dc = TextDC();
    SIZE m{0, 0};
    bool across = pos == 1 || pos == 2;
    int width = (m_rcPanel.right - m_rcPanel.left) - (across ? dx + mx : 2 * dx);
    if (dc) {
      HGDIOBJ old = m_font.GetSafeHandle() ? WKGSelect(dc, &m_font) : nullptr;
      MeasureText(&m, GetBodyText(Code()), (m_nBodyStyle & WKG_FONT_NOWRAP) ? 0 : 1, width);
      if (old) WKGSelect(dc, old);
    }
    // These sums mirror the insets DrawContents takes off the body, so the text gets back exactly
    // the width and height measured here.
    int addW = across ? dx + mx : 2 * dx, addH = across ? 2 * dy : dy + my;
    m_rcPanel.right = m_rcPanel.left + m.cx + addW;
    m_rcPanel.bottom = m_rcPanel.top + m.cy + addH;
    // The body's left and top stay put while its right and bottom move, so a title on either of
    // those sides has to follow. If the title began at 250 and the body now ends at 180, it moves
    // by -70.
    if (pos == 2) ::OffsetRect(&m_rcTitle, m_rcPanel.right - m_rcTitle.left, 0);
    if (pos == 3) ::OffsetRect(&m_rcTitle, 0, m_rcPanel.bottom - m_rcTitle.top);
    // Body and title take the larger of their two extents, so that their far edges line up.
    if (m_bShowTitle) {
      if (across) {
        LONG b = std::max(m_rcPanel.bottom, m_rcTitle.bottom);
        m_rcPanel.bottom = m_rcTitle.bottom = b;
      } else {
        LONG r = std::max(m_rcPanel.right, m_rcTitle.right);
        m_rcPanel.right = m_rcTitle.right = r;
      }
    }
  } else if (m_bShowTitle) {
    // With a fixed panel size the strip spans the whole side, even if its text is shorter or
    // longer.
    if (pos == 1 || pos == 2) m_rcTitle.bottom = m_rcPanel.bottom;
    else m_rcTitle.right = m_rcPanel.right;
  }
  m_rcBody = m_rcPanel;
}

// DrawTextBlock aligns by the base's m_nJustification, so the body's value is lent to it for the
// call and then put back. The body font must already be selected.
void WKGTextPanel::DrawTextInRect(const CString& text, const RECT* rect) {
  m_crText = m_crBody;
  int saved = m_nJustification;
  m_nJustification = m_nBodyJustification;
  DrawTextBlock(text, rect, (m_nBodyStyle & WKG_FONT_NOWRAP) ? 0 : 1);
  m_nJustification = saved;
}

void WKGTextPanel::DrawTitleText(const CString& text, const RECT* rect, int wrap) {
  CDC* dc = TextDC();
  if (text.IsEmpty() || !rect || !dc) return;
  RECT r = *rect;
  int pos = m_nTitlePosition;
  bool across = pos == 1 || pos == 2;
  // Lines are broken in an unrotated rectangle whose width is the direction the text runs in, so a
  // side title wraps at the strip's height.
  RECT along = across ? RECT{0, 0, r.bottom - r.top, r.right - r.left} : RECT{0, 0, r.right - r.left, r.bottom - r.top};
  SIZE block;
  MeasureText(&block, text, wrap, along.right);
  TEXTMETRIC tm{};
  dc->GetTextMetrics(&tm);
  int lh = tm.tmHeight + tm.tmExternalLeading;
  std::vector<int> starts(32), lengths(32);
  int lines = BreakLines(text, text.GetLength(), &along, wrap, starts.data(), lengths.data(), 32);
  UINT oldAlign = dc->GetTextAlign();
  COLORREF oldColor = dc->SetTextColor(m_crTitle);
  int x = 0, y = 0;
  // The block of lines is centred across the strip, but one too thick for it starts at the edge,
  // so its first line stays visible. In a strip from 0 to 60 with a block of 40, a left title
  // starts at x 10 and a right one at 50, since its lines advance leftwards.
  if (!across) y = std::max((int)r.top, (int)(r.top + r.bottom - block.cy) / 2);
  if (pos == 1) x = std::max((int)r.left, (int)(r.left + r.right - block.cy) / 2);
  if (pos == 2) x = std::min((int)r.right, (int)(r.left + r.right + block.cy) / 2);
  const char* s = text;
  for (int i = 0; i < lines; ++i) {
    int len = lengths[i];
    while (len > 0 && s[starts[i] + len - 1] == ' ') --len;
    int px = x, py = y;
    UINT align = TA_LEFT;
    if (!across) {
      if (m_nTitleJustification == 1) px = r.right, align = TA_RIGHT;
      else if (m_nTitleJustification == 2) px = (r.left + r.right) / 2, align = TA_CENTER;
      else px = r.left;
    } else if (pos == 1) {
      // Text turned by 90 degrees reads upwards, so its end is at the top: right-justified lines
      // are anchored there and left-justified ones at the bottom. At 270 degrees it reads
      // downwards and the two swap.
      if (m_nTitleJustification == 1) py = r.top, align = TA_RIGHT;
      else if (m_nTitleJustification == 2) py = (r.top + r.bottom) / 2, align = TA_CENTER;
      else py = r.bottom;
    } else {
      if (m_nTitleJustification == 1) py = r.bottom, align = TA_RIGHT;
      else if (m_nTitleJustification == 2) py = (r.top + r.bottom) / 2, align = TA_CENTER;
      else py = r.top;
    }
    dc->SetTextAlign(align | TA_TOP);
    if (len > 0) dc->ExtTextOut(px, py, ETO_CLIPPED, &r, s + starts[i], (UINT)len, nullptr);
    if (!across) y += lh;
    else if (pos == 1) x += lh;
    else x -= lh;
  }
  dc->SetTextColor(oldColor);
  dc->SetTextAlign(oldAlign);
}

void WKGTextPanel::DrawFill() {
  POINT p[5] = {{m_rcPanel.left, m_rcPanel.top},
                {m_rcPanel.right, m_rcPanel.top},
                {m_rcPanel.right, m_rcPanel.bottom},
                {m_rcPanel.left, m_rcPanel.bottom},
                {m_rcPanel.left, m_rcPanel.top}};
  FillPolygon(p, 5, &m_style, 0);
  if (m_bShowTitle) {
    const RECT& t = m_rcTitle;
    POINT q[5] = {{t.left, t.top}, {t.right, t.top}, {t.right, t.bottom}, {t.left, t.bottom}, {t.left, t.top}};
    FillPolygon(q, 5, &m_titleStyle, 0);
  }
}

void WKGTextPanel::DrawContents() {
  if (!m_bDrawEnabled) return;
  // The measuring pass stops after Layout, which leaves its results in m_rcPanel, m_rcTitle,
  // m_rcBody and the fonts.
  if (m_bMeasuring) {
    Layout();
    return;
  }
  CDC* dc = TextDC();
  if (!dc) return;
  RECT inner = GetInnerRect(m_rect.GetDeviceRect());
  int dx = inner.left - m_rect.GetDeviceRect().left, dy = inner.top - m_rect.GetDeviceRect().top;
  int mx = WKGTruncCoord(GetMarginX()), my = WKGTruncCoord(GetMarginY());
  RECT title = m_rcTitle, body = m_rcBody;
  // Each case takes off the insets Layout added for that side: the margin where title and body
  // meet, the inner inset elsewhere. Change the two together, or the text no longer fits the room
  // measured for it.
  switch (m_nTitlePosition) {
    case 3:
      title = RECT{title.left + dx, title.top + my, title.right - dx, title.bottom - dy};
      body = RECT{body.left + dx, body.top + dy, body.right - dx, body.bottom - my};
      break;
    case 1:
      title = RECT{title.left + dx, title.top + dy, title.right - mx, title.bottom - dy};
      body = RECT{body.left + mx, body.top + dy, body.right - dx, body.bottom - dy};
      break;
    case 2:
      title = RECT{title.left + mx, title.top + dy, title.right - dx, title.bottom - dy};
      body = RECT{body.left + dx, body.top + dy, body.right - mx, body.bottom - dy};
      break;
    default:
      title = RECT{title.left + dx, title.top + dy, title.right - dx, title.bottom - my};
      body = RECT{body.left + dx, body.top + my, body.right - dx, body.bottom - dy};
  }
  int mode = dc->SetBkMode(TRANSPARENT);
  COLORREF color = dc->GetTextColor();
  HGDIOBJ old = m_font.GetSafeHandle() ? WKGSelect(dc, &m_font) : nullptr;
  DrawTextInRect(GetBodyText(Code()), &body);
  if (old) WKGSelect(dc, old);
  if (m_bShowTitle) {
    CreateTitleFont();
    HGDIOBJ oldTitle = m_titleFont.GetSafeHandle() ? WKGSelect(dc, &m_titleFont) : nullptr;
    DrawTitleText(GetTitleText(Code()), &title, (m_nTitleStyle & WKG_FONT_NOWRAP) ? 0 : 1);
    if (oldTitle) WKGSelect(dc, oldTitle);
  }
  dc->SetTextColor(color);
  dc->SetBkMode(mode);
}

void WKGTextPanel::Draw(CDC* dc, CWnd* wnd) {
  WKGraphRect saved = m_rect;
  m_pDC = dc;
  m_pWnd = wnd;
  m_bHasDC = 1;
  // Runs on every way out, exceptions included. The laid-out rectangle is kept in m_grown before
  // the caller's m_rect is restored, so drawing does not alter the stored position.
  struct Done {
    WKGTextPanel* p;
    WKGraphRect& saved;
    ~Done() {
      p->m_grown = p->m_rect;
      p->m_rect = saved;
      p->m_bHasDC = 0;
      p->m_bDirty = 0;
      p->m_bMeasuring = 0;
    }
  } done{this, saved};
  int enabled = m_bDrawEnabled;
  // Drawing is enabled just for the measuring pass, as DrawContents would otherwise return before
  // Layout; the real flag is back for the second pass.
  m_bDrawEnabled = 1;
  m_bMeasuring = 1;
  DrawContents();
  m_bMeasuring = 0;
  m_bDrawEnabled = enabled;
  RECT all;
  ::UnionRect(&all, &m_rcPanel, &m_rcTitle);
  RECT area = m_pGraph ? m_pGraph->m_rcDraw : all;
  // The panel is moved, not resized, to lie within the drawing area. With the area ending at 500,
  // a panel from 420 to 540 moves by -40. One too wide is aligned to the right edge, one too high
  // to the top.
  int sx = 0, sy = 0;
  if (all.right > area.right) sx = area.right - all.right;
  else if (all.left < 0) sx = -all.left;
  if (all.top < 0) sy = -all.top;
  else if (all.bottom > area.bottom) sy = area.bottom - all.bottom;
  ::OffsetRect(&all, sx, sy);
  ::OffsetRect(&m_rcPanel, sx, sy);
  ::OffsetRect(&m_rcTitle, sx, sy);
  ::OffsetRect(&m_rcBody, sx, sy);
  // DrawContents takes its insets from the device rectangle of m_rect, so that must match the
  // moved panel before the second pass.
  m_rect.SetDeviceRect(&all, dc);
  m_rect.CalcDeviceRect(dc, wnd);
  DrawFill();
  DrawShadow();
  DrawFrame();
  DrawContents();
}

// Only a panel that resizes to its body needs measuring; otherwise the stored rectangle is the
// answer. Unlike Draw, it does not shift the result into the drawing area.
WKGraphRect WKGTextPanel::GetLayoutRect(CDC* dc, CWnd* wnd) {
  m_grown = m_rect;
  if (m_bBodyResize && m_pGraph) {
    WKGraphRect saved = m_rect;
    m_pGraph->PrepareDrawContext(dc, wnd);
    m_pDC = dc;
    m_pWnd = wnd;
    m_bHasDC = 1;
    m_bMeasuring = 1;
    int enabled = m_bDrawEnabled;
    m_bDrawEnabled = 1;
    DrawContents();
    m_bDrawEnabled = enabled;
    m_bMeasuring = 0;
    m_bHasDC = 0;
    RECT all;
    ::UnionRect(&all, &m_rcPanel, &m_rcTitle);
    // Done before the draw context is released, while dc is still prepared for the conversion.
    m_grown.SetDeviceRect(&all, dc);
    m_pGraph->ReleaseDrawContext();
    m_rect = saved;
  }
  return m_grown;
}

void WKGTextPanel::Serialize(CArchive& ar) {
  WKGraphTitle::Serialize(ar);
  m_titleStyle.Serialize(ar);
  m_titleTexts.Serialize(ar);
  m_bodyTexts.Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_bMeasuring << m_bShowTitle << m_bBodyResize << (DWORD)m_crBody << (DWORD)m_crTitle << m_nTitleEscapement
       << m_nTitleSize << m_nBodySize << m_nTitleStyle << m_nBodyStyle << m_strTitleFace << m_strBodyFace
       << m_nTitlePosition << m_nBodyJustification << m_nTitleJustification;
    return;
  }
  DWORD body, title;
  ar >> m_bMeasuring >> m_bShowTitle >> m_bBodyResize >> body >> title >> m_nTitleEscapement >> m_nTitleSize >>
      m_nBodySize >> m_nTitleStyle >> m_nBodyStyle >> m_strTitleFace >> m_strBodyFace;
  m_crBody = body;
  m_crTitle = title;
  // The flag has a place in the stream and must be read to keep the order, but it only has meaning
  // during a pass, so a loaded panel starts with it off.
  m_bMeasuring = 0;
  int version = GetSerialVersion(ar);
  // Older streams end sooner: the title position came with version 2 and the justifications with
  // version 3, and fields not read keep their present values.
  if (version > 1) ar >> m_nTitlePosition;
  if (version >= 3) ar >> m_nBodyJustification >> m_nTitleJustification;
  // A position outside 0 to 3 from the stream falls back to 0, the title on top.
  if (m_nTitlePosition < 0 || m_nTitlePosition > 3) m_nTitlePosition = 0;
}
