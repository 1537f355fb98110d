// Compound components: a component owning an ordered list of parts that it
// draws inside its own rectangle, in one pass or a measuring and a drawing
// pass.
#pragma once

#include <chart/wkgcomponent.h>

class WKGCompoundComponent : public WKGraphComponent {
  DECLARE_SERIAL(WKGCompoundComponent)
 public:
  WKGCompoundComponent();
  ~WKGCompoundComponent() override;
  void Serialize(CArchive& ar) override;
  void SetGraph(WKGraph* graph) override;
  void Draw(CDC* dc, CWnd* wnd) override;
  void DrawContents() override;
  int IsCompound() override { return 1; }

  virtual void MarkPartsDirty();
  virtual void SetRedrawOnTop(int on) { m_bRedrawOnTop = on; }
  virtual int GetRedrawOnTop() { return m_bRedrawOnTop; }
  virtual WKGraphComponent* FindPart(int n, int typeId, int& counter);
  virtual CObList* GetPartList() { return &m_parts; }
  virtual POSITION AddComponent(WKGraphComponent* part);
  virtual int GetHookEnabled() { return m_bPartsHook; }
  virtual int GetHookAfterParts() { return m_bHookAfterParts; }
  virtual void SetHookEnabled(int on) { m_bPartsHook = on; }
  virtual void SetHookAfterParts(int on) { m_bHookAfterParts = on; }
  virtual void SetOwnFrame(int on) { m_bOwnFrame = on; }
  virtual int GetOwnFrame() { return m_bOwnFrame; }
  virtual int GetFrameHook() { return m_bFrameHook; }
  virtual void SetTwoPass(int on) { m_bTwoPass = on; }
  virtual int GetTwoPass() { return m_bTwoPass; }
  virtual void RedrawMarkedParts();
  virtual void Layout() {}
  virtual void LayoutForDrawing() {}
  virtual void AfterMeasure() {}
  virtual void AfterDraw() {}
  virtual void FrameHook() {}
  virtual void PartsHook() {}

  // Deletes every part.
  void DeleteParts();

  CObList m_parts;
  int m_bRedrawOnTop = 0;
  int m_bTwoPass = 0;
  int m_bPartsHook = 0;
  int m_bHookAfterParts = 0;
  int m_bFrameHook = 0;
  int m_bOwnFrame = 0;
  RECT m_rcInner{0, 0, 0, 0};

 protected:
  void ComputeInnerRect(CDC* dc, CWnd* wnd);
  CDC* ChartDC();
};
