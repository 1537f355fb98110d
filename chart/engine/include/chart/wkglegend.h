// The legend: a grid of entries, each a small key in the style of a data item
// or group and its text, describing the display just before it in the chart.
#pragma once

#include <chart/wkglabel.h>
#include <chart/wkgtitle.h>

class WKGraphLegend : public WKGraphTitle {
  DECLARE_SERIAL(WKGraphLegend)
 public:
  WKGraphLegend();
  ~WKGraphLegend() override;
  void Serialize(CArchive& ar) override;
  void RefreshText() override;
  WKGraphRect GetLayoutRect() override { return m_layoutRect; }
  WKGraphRect GetLayoutRect(CDC* dc, CWnd* wnd) override;
  void Draw(CDC* dc, CWnd* wnd) override;
  int ReadClassRecord(const char* text) override;
  void WriteTemplateKeyword(WKGTemplateWriter* out) override;
  void WriteClassRecord(WKGTemplateWriter* out) override;
  int ResetMargins() override;
  CScale GetVersionRecord() override;
  void DrawContents() override;
  int CalcAutoFontSize() override;

  virtual void DrawKey(int left, int top, int right, int bottom, int index, int group, int serial);
  virtual int GetKeySizePixels();
  virtual void DrawUserKey(int left, int top, int right, int bottom, int group, int index, const WKGraphStyle* style) {}
  virtual void LegendHook() {}
  virtual SIZE* GetCharSize(SIZE* out, CFont* font);
  virtual void SetKeyFlags(unsigned bits);
  virtual void SetAutoSize(int on) { m_bAutoSize = on; }
  virtual int GetAutoSize() { return m_bAutoSize; }

  void SetKeySize(double size) { m_dKeySize = size; }
  void SetKeyLines(int on);
  // The entry kind with "chosen from the display" resolved.
  int GetKeyStyle();
  unsigned GetKeyFlags() const;
  WKGraphComponent* GetDisplay() const { return m_pDisplay; }
  WKGraphLabelBlock* GetLabels() { return &m_labels; }
  RECT GetLegendRect() const { return m_rcLegend; }
  // Columns, rows, cell width and height of the last measuring pass.
  int GetColumns() const { return m_nColumns; }
  int GetRows() const { return m_nRows; }
  int GetCellWidth() const { return m_nCellWidth; }
  int GetRowHeight() const { return m_nRowHeight; }

  int m_nCellHeight = 0;
  WKGraphLabelBlock m_labels;
  WKGraphComponent* m_pDisplay = nullptr;
  RECT m_rcLegend{0, 0, 0, 0};
  int m_bAnchorTop = 0;
  int m_bAnchorLeft = 0;
  int m_bFitWidth = 0;
  int m_bFitHeight = 0;
  int m_bAutoSize = 0;
  WKGraphRect m_layoutRect;
  int m_bMeasuring = 0;
  double m_dKeySize = 20.0;
  int m_nEntryCount = 0;
  int m_nTextChars = 10;
  int m_nTextLines = 1;

 protected:
  int EntryKind() const { return (int)(m_style.m_nFlags & 0xFF); }
  int KeyKind() const { return (int)((m_style.m_nObjectStyle >> 12) & 0xF); }
  void FindDisplay();
  void Measure(int keyPixels);
  void DrawEntries(int keyPixels);

  int m_bKeepKeySize = 0;
  int m_nColumns = 1, m_nRows = 1, m_nCellWidth = 0, m_nRowHeight = 0, m_nOffsetY = 0;
};
