// Titles: a block of text, one or more lines, drawn inside the component's
// rectangle with a font of its own; the base of every text-carrying component.
#pragma once

#include <chart/wkgcomponent.h>

#include <vector>

// Font style bits of titles, labels, legends and template font records.
enum : unsigned {
  WKG_FONT_BOLD = 0x01,
  WKG_FONT_ITALIC = 0x02,
  WKG_FONT_UNDERLINE = 0x04,
  WKG_FONT_STRIKEOUT = 0x08,
  WKG_FONT_AUTOSIZE = 0x10,
  WKG_FONT_EMBOSS = 0x20,
  WKG_FONT_ENGRAVE = 0x40,
  WKG_FONT_NOWRAP = 0x80,
};

class WKGraphTitle : public WKGraphComponent {
  DECLARE_SERIAL(WKGraphTitle)
 public:
  WKGraphTitle();
  ~WKGraphTitle() override;
  void Serialize(CArchive& ar) override;
  void RefreshText() override;
  int ReadClassRecord(const char* text) override;
  void WriteTemplateKeyword(WKGTemplateWriter* out) override;
  void WriteFontRecord(WKGTemplateWriter* out) override;
  void DrawContents() override;

  virtual void CreateFont();
  virtual int CountLines(CString text);
  virtual int BreakLines(const char* text, int length, const RECT* rect, int wrap, int* starts, int* lengths,
                         int maxLines);
  virtual void DrawTextBlock(const CString& text, const RECT* rect, int wrap);
  virtual void DrawTextInRect(const CString& text, const RECT* rect) { DrawTextBlock(text, rect, 0); }
  virtual void DrawString(CString text, const RECT* rect) {
    RECT r = rect ? *rect : RECT{0, 0, 0, 0};
    DrawTextInRect(text, &r);
  }
  virtual void SetLogFont(const LOGFONT* lf);
  virtual int CalcAutoFontSize();
  virtual void SetFontDirty(int on) { m_bFontDirty = on; }
  virtual SIZE* MeasureText(SIZE* out, const char* text, int wrap, int width);
  virtual SIZE* MeasureTextBlock(SIZE* out, const char* text) { return MeasureText(out, text, 0, 0); }
  virtual void SetFontSize(double size) { m_nFontSize = (int)size; }
  virtual COLORREF GetTextColor() { return m_crText; }
  virtual void SetFaceName(const char* face) { m_strFace = face ? face : ""; }
  virtual void SetFaceName(const CString& face) { m_strFace = face; }
  virtual CString& GetFaceName() { return m_strFace; }
  virtual int SetFont(int size, unsigned style, CString face);
  virtual void SetText(const char* text, int justification);
  virtual void SetTextColor(COLORREF c) { m_crText = c; }

  int GetFontSize();
  const CString& GetText() const { return m_strText; }

  int m_nJustification = 2;
  CString m_strText;
  CFont m_font;
  COLORREF m_crText = 0;
  int m_bFontDirty = 1;
  int m_nFontSize = 10;
  unsigned m_nFontStyle = 0;
  CString m_strFace = "Arial";
  int m_bFixedText = 0;
  // A copy of the font description given by SetLogFont (the caller's
  // structure need not outlive the call); m_pLogFont points at it.
  LOGFONT m_logFont{};
  const LOGFONT* m_pLogFont = nullptr;

 protected:
  // The context the title measures and draws text on: the chart's current
  // one, else the component's.
  CDC* TextDC();
  // `size` no larger than the larger side of the chart's drawing area: the
  // automatic sizes search no further, as a letter larger than the whole
  // chart is never seen whole (a box far larger than the chart would
  // otherwise try every size up to its own).
  int SeenFontSize(int size) const;
  int LineHeight();
  int TextWidth(const char* text, int count);
  // The width of the text when it is at most `limit`; else a width above
  // `limit`, found by measuring no more of a long text than passes it.
  int TextWidthUpTo(const char* text, int count, long limit);
  // The lines (at most maxLines) measuring breaks the text into with wrap
  // and width (MeasureText); their starts and lengths.
  int MeasuredLines(const char* text, int wrap, int width, int maxLines, std::vector<int>& starts,
                    std::vector<int>& lengths);
  // Whether the text, measured as MeasureText measures it in the selected
  // font, lies strictly inside width x height: 1 when it does, 0 when not,
  // -1 when it measures empty.  Lines are broken only as far as the height
  // holds them and measured only as far as the width shows them, so that a
  // text of any length costs what the box can show.
  int FitsIn(const char* text, int wrap, int width, int height);
  // Restores font, colour and background mode of the text context.
  struct TextState {
    CDC* dc = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF color = 0;
    int mode = 0;
  };
  TextState BeginText();
  // Marks the font for re-creation when printing, recalculating or sizing
  // automatically, and fetches it when marked.
  void RenewFont();
  // Refreshes the text, renews the font; returns the wrap flag.
  int PrepareText();
  void EndText(const TextState& s);
};

// A title whose frame is fitted to its text.
class WKGraphTitleResizeable : public WKGraphTitle {
  DECLARE_SERIAL(WKGraphTitleResizeable)
 public:
  WKGraphTitleResizeable() = default;
  void Serialize(CArchive& ar) override;
  WKGraphRect GetLayoutRect() override { return m_layoutRect; }
  WKGraphRect GetLayoutRect(CDC* dc, CWnd* wnd) override;
  void Draw(CDC* dc, CWnd* wnd) override;
  void DrawContents() override;
  CScale GetVersionRecord() override;

  virtual void SetFitToText(int on) { m_bFitToText = on; }
  virtual int GetFitToText() { return m_bFitToText; }

  WKGraphRect m_layoutRect;
  int m_bFitToText = 1;
  int m_bMeasuring = 0;
};
