// The text panel: a framed box holding a body text and an optional title
// strip along one of its sides.
#pragma once

#include <chart/wkgtitle.h>

// Keeps a title and a body as two parallel sets of settings (texts, face, size, style bits,
// colour, justification) on top of the single-text WKGraphTitle. Texts go in and come out by
// annotation code, through a separate list for title and body, so one panel can hold wordings for
// several codes. The setters only store their value: none of them measures, lays out or repaints.
// Separate rectangles for the panel, the title and the body keep the geometry, and their getters
// hand out copies as they stand.
class WKGTextPanel : public WKGraphTitle {
  DECLARE_SERIAL(WKGTextPanel)
 public:
  WKGTextPanel();
  ~WKGTextPanel() override;
  void Serialize(CArchive& ar) override;
  // Leaves the inherited m_strText alone; the panel's words are kept in m_titleTexts and
  // m_bodyTexts instead.
  void RefreshText() override {}
  // Hands back m_grown as last stored, without measuring anything.
  WKGraphRect GetLayoutRect() override { return m_grown; }
  WKGraphRect GetLayoutRect(CDC* dc, CWnd* wnd) override;
  void Draw(CDC* dc, CWnd* wnd) override;
  void WriteTemplateKeyword(WKGTemplateWriter* out) override;
  void WriteFontRecord(WKGTemplateWriter* out) override;
  int ReadClassRecord(const char* text) override;
  void DrawFill() override;
  void DrawContents() override;
  void DrawTextInRect(const CString& text, const RECT* rect) override;
  int CalcAutoFontSize() override;

  virtual void DrawTitleText(const CString& text, const RECT* rect, int wrap);
  virtual CString GetTitleText(int code) { return m_titleTexts.GetAnnotationText(code); }
  virtual void SetTitlePosition(int p) { m_nTitlePosition = p; }
  virtual int GetTitlePosition() { return m_nTitlePosition; }
  virtual void SetTitleColor(COLORREF c) { m_crTitle = c; }
  virtual void SetBodyColor(COLORREF c) { m_crBody = c; }
  virtual COLORREF GetTitleColor() { return m_crTitle; }
  virtual COLORREF GetBodyColor() { return m_crBody; }
  // Points into the panel itself: the caller edits the style in place, must not delete it and must
  // not keep the pointer longer than the panel lives.
  virtual WKGraphStyle* GetTitleStyle() { return &m_titleStyle; }
  virtual void CreateTitleFont();
  virtual RECT CalcTitleRect(RECT panel);
  virtual void SetBodyText(int code, const char* text) { m_bodyTexts.SetAnnotation(code, text); }
  virtual CString GetBodyText(int code) { return m_bodyTexts.GetAnnotationText(code); }
  virtual void SetTitleText(int code, const char* text) { m_titleTexts.SetAnnotation(code, text); }
  virtual void SetBodySize(int s) { m_nBodySize = s; }
  virtual int GetBodySize() { return m_nBodySize; }
  virtual void SetTitleSize(int s) { m_nTitleSize = s; }
  virtual int GetTitleSize() { return m_nTitleSize; }
  virtual void SetBodyStyleBits(unsigned b) { m_nBodyStyle = b; }
  virtual unsigned GetBodyStyleBits() { return m_nBodyStyle; }
  virtual void SetTitleStyleBits(unsigned b) { m_nTitleStyle = b; }
  virtual unsigned GetTitleStyleBits() { return m_nTitleStyle; }
  // Null stores an empty name, not the "Arial" the field starts with.
  virtual void SetBodyFace(const char* f) { m_strBodyFace = f ? f : ""; }
  virtual CString GetBodyFace() { return m_strBodyFace; }
  virtual void SetTitleFace(const char* f) { m_strTitleFace = f ? f : ""; }
  virtual CString GetTitleFace() { return m_strTitleFace; }
  virtual int GetShowTitle() { return m_bShowTitle; }
  virtual void SetShowTitle(int on) { m_bShowTitle = on; }
  virtual void SetBodyResize(int on) { m_bBodyResize = on; }
  virtual int GetBodyResize() { return m_bBodyResize; }
  virtual void SetTitleJustification(int j) { m_nTitleJustification = j; }
  virtual int GetTitleJustification() { return m_nTitleJustification; }
  virtual void SetBodyJustification(int j) { m_nBodyJustification = j; }
  virtual int GetBodyJustification() { return m_nBodyJustification; }

  RECT GetTitleRect() const { return m_rcTitle; }
  RECT GetBodyRect() const { return m_rcBody; }
  RECT GetPanelArea() const { return m_rcPanel; }

  int m_nTitlePosition = 0;
  // The body starts at 0, whereas the title starts at 2 like the inherited m_nJustification.
  int m_nBodyJustification = 0, m_nTitleJustification = 2;
  RECT m_rcPanel{0, 0, 0, 0};
  RECT m_rcTitleText{0, 0, 0, 0};
  WKGraphStyle m_titleStyle;
  RECT m_rcTitle{0, 0, 0, 0};
  int m_bMeasuring = 0;
  COLORREF m_crBody = 0, m_crTitle = 0;
  int m_nTitleEscapement = 0;
  // Stands beside the inherited m_font, so that two fonts can exist at the same time.
  CFont m_titleFont;
  WKGraphAnnotationList m_titleTexts, m_bodyTexts;
  RECT m_rcBody{0, 0, 0, 0};
  int m_bShowTitle = 1;
  int m_bBodyResize = 1;
  WKGraphRect m_grown;
  int m_nTitleSize = 10, m_nBodySize = 10;
  unsigned m_nTitleStyle = 0, m_nBodyStyle = 0;
  CString m_strTitleFace = "Arial", m_strBodyFace = "Arial";

 protected:
  int Code();
  // Fits a pixel height to a text within length x thickness (grow, then shrink).
  int FitFont(const CString& text, const CString& face, unsigned style, int escapement, int length, int thickness,
              int wrap);
  void Layout();
};
