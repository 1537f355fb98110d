// Compound components: a component owning an ordered list of parts that it
// draws inside its own rectangle, in one pass or a measuring and a drawing
// pass.
#pragma once

#include <chart/wkgcomponent.h>

// Groups several components into one that is itself a component, so a compound can also be a part
// of another compound. Every part sits as a plain pointer in one ordered list, and a handful of
// int flags, all 0 at first, describe how the group is drawn. The flag setters here only store
// their value; none of them redraws. Derived classes step in through the virtual methods with
// empty bodies, overriding just those they need. The axis class does this with its layout methods
// and builds its typed calls on slot numbers.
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
  // The counter is a reference, so a change made during the search reaches the caller and can
  // carry over into a further call.
  virtual WKGraphComponent* FindPart(int n, int typeId, int& counter);
  // Hands out the live list, not a copy: adding or removing through this pointer changes the
  // component directly and bypasses AddComponent.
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

  // CObList stores pointers and does not delete the objects when it is emptied, so clearing it
  // directly, without DeleteParts, would leak the parts.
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

class WKGDecimalScale;
class WKGTickMarks;
class WKGGridLines;
class WKGDataWatcher;
class WKGraphLabel;

// One axis of a compound display: six fixed slots (scale, tick marks, grid
// lines, data watcher, display, title), each a placeholder when empty.
class WKGAxisManager : public WKGCompoundComponent {
  DECLARE_SERIAL(WKGAxisManager)
 public:
  // The values are also indexes into m_bPresent: kTitle = 5 is its last element, so a seventh slot
  // needs a larger array too.
  enum Slot { kScale = 0, kTicks = 1, kGrid = 2, kWatcher = 3, kDisplay = 4, kTitle = 5 };
  WKGAxisManager();
  void Serialize(CArchive& ar) override;
  void SetScope2(int firstIndex, int lastIndex, int firstGroup, int lastGroup) override;
  void Layout() override;
  // Forwards through the virtual Layout, so a further override of Layout serves both calls; it has
  // to tolerate being run repeatedly.
  void LayoutForDrawing() override { Layout(); }

  // The six removers differ only in the slot number and pass del on unchanged, so a change to
  // RemoveSlot affects them all.
  virtual WKGraphComponent* RemoveTickMarks(int del) { return RemoveSlot(kTicks, del); }
  virtual WKGraphComponent* RemoveGridLines(int del) { return RemoveSlot(kGrid, del); }
  virtual WKGraphComponent* RemoveDataWatcher(int del) { return RemoveSlot(kWatcher, del); }
  virtual WKGraphComponent* RemoveScale(int del) { return RemoveSlot(kScale, del); }
  virtual WKGraphComponent* RemoveDisplay(int del) { return RemoveSlot(kDisplay, del); }
  virtual WKGraphComponent* RemoveTitle(int del) { return RemoveSlot(kTitle, del); }
  virtual WKGGridLines* GetGridLines();
  virtual void SetGridLines(WKGGridLines* grid);
  virtual void SetUserWord(int w) { m_nUserWord = w; }
  virtual int GetUserWord() { return m_nUserWord; }
  virtual void SetSide(int side);
  virtual void SetMinimum(double v);
  virtual void SetMaximum(double v);
  virtual WKGDataWatcher* GetDataWatcher();
  virtual WKGTickMarks* GetTickMarks();
  virtual WKGDecimalScale* GetScale();
  virtual WKGraphComponent* GetDisplay();
  virtual WKGraphLabel* GetTitle();
  virtual int GetWidth();
  virtual int GetHeight();
  virtual void SetDisplay(WKGraphComponent* display);
  virtual void SetAxisStart(int x, int y) { m_ptStart = POINT{x, y}; }
  virtual void SetAxisEnd(int x, int y) { m_ptEnd = POINT{x, y}; }
  virtual POINT GetAxisStart() { return m_ptStart; }
  virtual POINT GetAxisEnd() { return m_ptEnd; }
  virtual void SetTickMarks(WKGTickMarks* ticks);
  virtual void SetScale(WKGDecimalScale* scale);
  virtual void SetDataWatcher(WKGDataWatcher* watcher);
  virtual void SetTitle(WKGraphLabel* title);

  // Thin aliases under the names the application uses.
  WKGDecimalScale* GetXScale() { return GetScale(); }

  int m_nUserWord = 0;
  int m_bPresent[6] = {0, 0, 0, 0, 0, 0};
  POINT m_ptEnd{0, 0};
  POINT m_ptStart{0, 0};

 protected:
  static WKGraphComponent* MakePlaceholder();
  WKGraphComponent* SlotPart(int slot);
  bool PutSlot(int slot, WKGraphComponent* part);
  WKGraphComponent* RemoveSlot(int slot, int del);
  int RoomAcross(bool widths);
};
