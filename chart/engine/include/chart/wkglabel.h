// Labels: text pinned to one anchor point, optionally framed by a stock
// shape; label blocks: a label owning labels that it spreads, orients and
// keeps from overlapping (the base of every axis scale).
#pragma once

#include <chart/wkgtitle.h>

// A label keeps its anchor as a pair of doubles and its pixel position as separate integers, and
// takes its text from an annotation list indexed by code. Its look comes from the effective style,
// which is also where the angle is read. A block is itself a label and holds a pointer list of
// further labels, together with one bounding rectangle, an optional list of positions and an
// optional reserved region. Subclasses supply their labels through GenerateLabels, which does
// nothing here.
class WKGraphLabelBlock;

class WKGraphLabel : public WKGraphTitle {
  DECLARE_SERIAL(WKGraphLabel)
 public:
  WKGraphLabel();
  ~WKGraphLabel() override;
  void Serialize(CArchive& ar) override;
  double GetMarginY() override { return m_dMarginY; }
  double GetMarginX() override { return m_dMarginX; }
  double GetMarkSize() override { return m_dMarkSize; }
  RECT GetLayoutDeviceRect() override;
  void Draw(CDC* dc, CWnd* wnd) override;
  int ReadClassRecord(const char* text) override;
  void WriteTemplateKeyword(WKGTemplateWriter* out) override;
  void WriteClassRecord(WKGTemplateWriter* out) override;
  int HasDrawContext() override;
  void DrawFill() override;
  void DrawFrame() override;
  void DrawContents() override;
  void DrawShadow() override;
  void CreateFont() override;
  void SetLogFont(const LOGFONT* lf) override;
  int CalcAutoFontSize() override;
  void SetFontSize(double size) override;
  COLORREF GetTextColor() override;

  virtual int GetDefaultFontSize() { return 12; }
  virtual void FreeShapePoints();
  virtual void ApplyDataStyle(const WKGraphStyle* style);
  virtual int GetLabelFontSize();
  virtual void SetAnchorX(double x);
  virtual void SetAnchorY(double y);
  virtual void SetAnchor(double x, double y);
  // The reference points into this label's own annotation list, so it must not outlive the label;
  // GetLabelText hands back a separate string instead.
  virtual const CString& GetAnnotationText(int code) { return m_annotations.GetAnnotationText(code); }
  virtual WKGraph* GetLabelGraph();
  virtual SIZE GetShapeSize();
  virtual CWnd* GetWindow();
  virtual void SetDirectionKind(int kind);
  virtual CRgn* CreateShapeRegion();
  virtual void CalcShape(POINT* points, int count);
  virtual POINT* GetTextOrigin(POINT* out);
  virtual POINT* GetAnchorPixel(POINT* out);
  virtual void SetQuarterOrientation(int kind);
  virtual CFont* GetEffectiveFont();
  virtual WKGraphStyle* GetEffectiveStyle();
  virtual void SetText(const char* text);
  virtual void SetAnnotation(int code, const char* text) { m_annotations.SetAnnotation(code, text); }
  // This hook and the two below do nothing unless a subclass overrides them.
  virtual void LabelUserHook() {}
  virtual void DrawLabelUserBorder() {}
  virtual void DrawLabelUserShadow() {}

  using WKGraphTitle::SetText;
  void SetPosition(int x, int y);
  void SetTextDirection(double degrees);
  void SetOrientation(double degrees);
  void UpdatePixelPosition();
  // The mask drops bit 0x10 and everything above the low byte: 0x1F is stored as 0x0F, and 0x110
  // as 0.
  void SetFontStyle(unsigned bits) { m_nFontStyle = bits & 0xEF; }
  // The angle belongs to the style, not the label, so labels that share one style also share its
  // angle.
  double GetOrientation() { return GetEffectiveStyle()->m_dLabelAngle; }
  // The text shown: the annotation for the chart's current code.
  CString GetLabelText();
  int GetShapePointCount() const { return m_nShapePoints; }
  const POINT* GetShapePoints() const { return m_pShapePoints; }

  // A raw array whose length is m_nShapePoints; the two must change together, since callers read
  // them through separate getters.
  POINT* m_pShapePoints = nullptr;
  int m_nShapePoints = 0;
  double m_dAnchorY = 0.0, m_dAnchorX = 0.0;
  unsigned m_bAxisAligned = 1;
  unsigned m_bRightAngle = 1;
  int m_nReserved = 0;
  // The direction is a vector, not an angle; the initial (1, 0) points along x, which is 0
  // degrees.
  double m_dDirX = 1.0, m_dDirY = 0.0;
  unsigned m_nAnchorKind = 1;
  WKGraphLabelBlock* m_pBlock = nullptr;
  int m_bMember = 0;
  int m_bOwnStyle = 1;
  int m_nPixelX = 0, m_nPixelY = 0;
  WKGraphAnnotationList m_annotations;

 protected:
  double OrientationRadians();
  // The offsets of anchor kind k for a w x h block.
  static POINT TextOffset(unsigned kind, int w, int h);
  static POINT ShapeOffset(unsigned kind, int w, int h);
  CDC* LabelDC();
};

class WKGraphLabelBlock : public WKGraphLabel {
  DECLARE_SERIAL(WKGraphLabelBlock)
 public:
  WKGraphLabelBlock();
  ~WKGraphLabelBlock() override;
  void Serialize(CArchive& ar) override;
  void SetGraph(WKGraph* graph) override;
  // Returns the stored rectangle without measuring, so the answer is only as current as the last
  // update of m_rcBounds.
  RECT GetLayoutDeviceRect() override { return m_rcBounds; }
  // The block has no box of its own; these empty overrides stop the single-label fill, frame and
  // shadow from being drawn for it.
  void DrawFill() override {}
  void DrawFrame() override {}
  void DrawShadow() override {}
  void DrawContents() override;
  int CalcAutoFontSize() override { return GetLabelFontSize(); }

  virtual void RecordPositions(int dx, int dy);
  virtual void RecordPositions() { RecordPositions(0, 0); }
  virtual void GenerateLabels() {}
  virtual int GetLabelCount() { return (int)m_labels.GetCount(); }
  virtual void RemoveLastLabel();
  virtual void RemoveAllLabels();
  // Writes the inherited m_bDrawEnabled rather than a flag of the block, so other users of that
  // member see the change too.
  virtual void SetDrawPass(int on) { m_bDrawEnabled = on; }
  virtual int GetDrawPass() { return m_bDrawEnabled; }
  virtual void SetLabelText(const char* text, int index, int code);
  virtual WKGraphLabel* GetLabel(int index);
  virtual WKGraphLabel* AddLabel(const char* text);
  virtual WKGraphLabel* AddLabel(WKGraphLabel* label, int ownStyle);
  virtual void SetAllAnchorKinds(unsigned kind);
  virtual void SetAllOrientations(double degrees);
  virtual void SpreadLabels(int x1, int y1, int x2, int y2);
  virtual void SetAllDirections(double dx, double dy);
  virtual RECT GetLabelBounds() { return m_rcBounds; }
  virtual void SetPositionList(CPtrList* list);
  virtual void SetRecordPositions(int on) { m_bRecordPositions = on; }
  virtual CPtrList* GetPositionList() { return m_pPositions; }
  virtual void SetAvoidOverlap(int on) { m_bAvoidOverlap = on; }
  virtual int GetAvoidOverlap() { return m_bAvoidOverlap; }

  // Sets the reserved area labels must not overlap (the block takes it).
  void SetReservedArea(CRgn* region);
  void EmptyBounds() { m_rcBounds = RECT{0, 0, 0, 0}; }

  int m_nSpare = 1;
  int m_bOwnsPositions = 0;
  int m_bAvoidOverlap = 1;
  RECT m_rcBounds{0, 0, 0, 0};
  // The list holds untyped pointers and frees only its nodes, so removing an entry does not by
  // itself delete the label.
  CPtrList m_labels;
  int m_bRecordPositions = 0;
  CPtrList* m_pPositions = nullptr;
  CRgn* m_pReserved = nullptr;
  // A list position goes stale when its node is removed, so it must be dropped then, together with
  // the index beside it; null and -1 mean nothing is cached.
  POSITION m_posCached = nullptr;
  int m_nCachedIndex = -1;
  int m_nTrailing = 0;

 protected:
  void FreePositions();
};
