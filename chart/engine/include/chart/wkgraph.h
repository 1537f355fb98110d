// The chart: an ordered list of components drawn in list order, a data
// manager holding the values, and what the components share while drawing
// (context, off-screen bitmap, palette, caches of fonts, pens and polygons,
// saved clipping regions and the hit areas of drawn items).
#pragma once

#include <chart/wkgfeedback.h>
#include <chart/wkgmanager.h>
#include <platform/cdc.h>
#include <platform/collections.h>

#include <vector>

class CWnd;
class WKGraphComponent;
class WKGCompiledPolygon;

// A list of objects used as a stack (push and pop at the head); destroying
// it deletes what is left.
class CObStack : public CObList {
 public:
  CObStack() : CObList(10) {}
  ~CObStack() override;
  void Push(CObject* p) { AddHead(p); }
  CObject* Pop() { return IsEmpty() ? nullptr : RemoveHead(); }
  BOOL IsStackEmpty() const { return IsEmpty(); }
};

// Names of the tag objects renderers make during a draw.
#define WKG_TEMPORARY_TAG_OBJECT "_HV_TEMPORARY_TAG_OBJECT_"
#define WKG_TAG_BLOCK "_HV_TAG_BLOCK_"
#define WKG_STOCK_SHAPE_PREFIX "_HV_STOCK_SHAPE_"

class WKGraph : public CObject {
  DECLARE_SERIAL(WKGraph)
 public:
  WKGraph();
  ~WKGraph() override;
  void Serialize(CArchive& ar) override;

  virtual int GetRecordHitAreas() { return m_bRecordHitAreas; }
  virtual void ReportTemplateError(const char* line);
  virtual void PrepareDrawContext(CDC* dc, CWnd* wnd);
  virtual int ReleaseDrawContext();
  virtual HFONT GetChartFont(const char* face, int size, unsigned styleBits, int angle, HDC hdc, const LOGFONT* lf);
  virtual POSITION AddComponent(WKGraphComponent* component);
  virtual WKGraphComponent* CreateComponent(int typeId, int measurement, const RECT* rect, unsigned border,
                                            unsigned shadow, unsigned fill, unsigned graphType, unsigned axisType);
  virtual CPen* GetCachedPen(int penStyle, int width, COLORREF color);
  virtual WKGCompiledPolygon* LoadChartPolygon(const char* name, const char* resourceType);
  virtual void SetDefaultDataStyle(WKGraphStyle style);
  virtual WKGraphStyle* GetDefaultDataStyle();
  virtual void SetColorCount(int n) { m_nColorCount = n; }
  virtual int GetColorCount() { return m_nColorCount; }
  virtual void RemoveNamedComponents(const char* name);
  virtual WKGraphComponent* FindNamedComponent(const char* name);
  // A caption component a drawing in tag mode 2 or 3 appended to the list;
  // the next drawing deletes it, so no list, tree or hit test may keep it.
  static BOOL IsTemporaryComponent(const WKGraphComponent* c);
  // Whether `name` is one the chart gives its temporary caption components:
  // a component of that name is deleted by the next drawing.
  static BOOL IsReservedName(const char* name);
  virtual int GetPolygon(const char* name, const char* resourceType, WKGCompiledPolygon** out, double angle);
  virtual void CreateDefaultPalette(CPalette* palette);
  virtual void SerializeComponents(CArchive& ar);
  virtual void AddHitPoint(int x, int y, int group, int index) { AddHitPointEx(x, y, group, index, 5); }
  virtual void AddHitPointEx(int x, int y, int group, int index, int tolerance);
  virtual void RemoveAllData();
  virtual void ResetDataCursor();
  virtual void ClipToPolygon(const POINT* points, int count, int mode);
  virtual void ClipToRect(int left, int top, int right, int bottom, int mode);
  virtual void PopClip();
  virtual void PushClip();
  virtual void PrintInBands(CDC* printer, CWnd* wnd);
  virtual POSITION GetCurrentPosition() { return m_posCurrent; }
  virtual WKGraphDataList* NewGroup() { return m_pData ? m_pData->NewGroup() : nullptr; }
  virtual WKGraphData* GetDataItem(int index, int group) {
    return m_pData ? m_pData->GetDataItem(index, group) : nullptr;
  }
  virtual WKGraphData* GetOrCreateDataItem(int index, int group) {
    return m_pData ? m_pData->GetOrCreateDataItem(index, group) : nullptr;
  }
  virtual SIZE* GetOutputSize(SIZE* out);
  virtual void SetDataManager(WKGDataManager* manager, int owns);
  virtual void ScrollGroup(int group, double value, int atStart) {
    if (m_pData) m_pData->ScrollGroup(group, value, atStart);
  }
  virtual void AddHitRect(int left, int top, int right, int bottom, int group, int index);
  virtual void InvalidateComponents();
  virtual void SetStyleRange(int firstGroup, int lastGroup, int firstIndex, int lastIndex, const WKGraphStyle* style,
                             int alsoGroups);
  virtual WKGraphComponent* SetComponentFirstGroup(int n, int value, int typeId);
  virtual WKGraphComponent* SetComponentLastGroup(int n, int value, int typeId);
  virtual WKGraphComponent* SetComponentFirstIndex(int n, int value, int typeId);
  virtual WKGraphComponent* SetComponentLastIndex(int n, int value, int typeId);
  virtual double GetRangeAverage(int firstIndex, int lastIndex, int group) {
    return m_pData ? m_pData->GetRangeAverage(firstIndex, lastIndex, group) : 0.0;
  }
  virtual double GetGroupAverage(int group) { return m_pData ? m_pData->GetGroupAverage(group) : 0.0; }
  virtual double GetCrossGroupSum(int index, int firstGroup, int lastGroup) {
    return m_pData ? m_pData->GetCrossGroupSum(index, firstGroup, lastGroup) : 0.0;
  }
  virtual int IsDynamic() { return 0; }
  virtual void RemoveAllComponents();
  virtual void SetDataSetAnnotation(const char* text, int code) {
    if (m_pData) m_pData->SetDataSetAnnotation(text, code);
  }
  virtual void InvalidateComponentAreas(CWnd* wnd, int kind, int extra);
  virtual void LoadDataFromText(const char* text);
  virtual void ResetChart();
  virtual double GetGroupTotal(int group);
  virtual double GetBlockSum(int firstGroup, int firstIndex, int lastGroup, int lastIndex) {
    return m_pData ? m_pData->GetBlockSum(firstGroup, firstIndex, lastGroup, lastIndex) : 0.0;
  }
  virtual int GetGroupSize(int group, int create) { return m_pData ? m_pData->GetGroupSize(group, create) : 0; }
  virtual void LoadChartTemplate(const char* name);
  // The largest template file read; a larger one is a file that cannot be read.
  static constexpr unsigned long long kMaxTemplateBytes = 64ull << 20;
  virtual int OnUnrecognisedTemplateLine(const char* line) { return 0; }
  virtual CString* GetGroupAnnotation(CString* out, int group, int code);
  virtual CString* GetDataAnnotation(CString* out, int group, int index, int code);
  virtual CString* GetDataSetAnnotation(CString* out, int code);
  virtual int GetGroupCount() { return m_pData ? m_pData->GetGroupCount() : 0; }
  virtual int GetMaxGroupSize() { return m_pData ? m_pData->GetMaxGroupSize() : 0; }
  virtual CScale* GetValueRange(CScale* out, int useItemRanges);
  virtual WKGraphDataList* GetGroup(int group, int create) {
    return m_pData ? m_pData->GetGroup(group, create) : nullptr;
  }
  virtual void Draw(CDC* dc, CWnd* wnd);
  virtual WKGraphFeedback* HitTest(int x, int y);
  virtual void AddHitPolygon(const POINT* points, int count, int group, int index);
  virtual double GetGrandTotal() { return m_pData ? m_pData->GetGrandTotal() : 0.0; }
  virtual int GetBuffered() { return m_bBuffered; }
  virtual int GetRecordHitAreas2() { return m_bRecordHitAreas; }
  virtual void SetRecordHitAreas(int on) { m_bRecordHitAreas = on; }
  virtual void SetBuffered(int on) { m_bBuffered = on; }
  virtual WKGraphAnnotationList* GetDataSetAnnotations() {
    return m_pData ? m_pData->GetDataSetAnnotations() : nullptr;
  }
  virtual CObList* GetHitAreaList() { return &m_hitAreas; }
  virtual CObList* GetComponentList() { return &m_components; }
  virtual WKGraphStyle* GetStyle() { return &m_style; }
  virtual double GetValue(int index, int group) { return m_pData ? m_pData->GetValue(index, group) : 0.0; }
  virtual WKGraphComponent* FindComponent(int n, int typeId);
  virtual WKGraphComponent* GetNextComponentOfType(POSITION& pos, int typeId);
  virtual POSITION GetFirstPositionOfType(int typeId);
  virtual CObList* GetGroupList() { return m_pData ? m_pData->GetGroupList() : nullptr; }
  virtual POSITION GetFirstGroupPosition() { return m_pData ? m_pData->GetFirstGroupPosition() : nullptr; }
  virtual WKGraphDataList* GetNextGroup(POSITION& pos) { return m_pData ? m_pData->GetNextGroup(pos) : nullptr; }
  virtual void SetAnnotationCode(int code);
  virtual int GetAnnotationCode() { return m_nAnnotationCode; }
  virtual void SetPrintInBands(int on) { m_bPrintInBands = on; }
  virtual int GetPrintInBands() { return m_bPrintInBands; }
  virtual void SetPaletteDevice(int on) { m_bPaletteDevice = on; }
  virtual int IsPaletteDevice() { return m_bPaletteDevice; }
  virtual void SetRepaintFromBuffer(int on) { m_bRepaintFromBuffer = on; }
  virtual int GetRepaintFromBuffer() { return m_bRepaintFromBuffer; }
  virtual CPalette* GetPalette() { return &m_palette; }
  virtual int AlignFixedRect(RECT* r, RECT area);

  // Non-virtual operations of the application and the text import.
  void SetValue(int index, int group, double value, int useDefaultStyle = 0);
  void SetDataAnnotation(int index, int group, const char* text);
  void SetGroupAnnotation(int group, const char* text, int clearFirst = 0);
  WKGraphComponent* GetCurrentComponent();
  // Reads one token of delimited text: 0 text, 1 number, 5 empty field,
  // 6 end of row, 7 end of text.
  int NextTextToken(const char* text, CString& token, int& position, double& value);
  // Reads template text held in memory (the body of LoadChartTemplate).
  void LoadTemplateText(const char* text, size_t length);
  // Writes the template text of every template-capable component.
  CString SaveTemplateText();

  // Thin aliases under the names the application's views use.
  void ClearData() { RemoveAllData(); }
  WKGraphData* GetData(int index, int group) { return GetDataItem(index, group); }
  WKGraphData* GetOrCreateData(int index, int group) { return GetOrCreateDataItem(index, group); }
  void SetDataStyle(int firstIndex, int lastIndex, int firstGroup, int lastGroup, const WKGraphStyle* style,
                    int alsoGroups) {
    SetStyleRange(firstGroup, lastGroup, firstIndex, lastIndex, style, alsoGroups);
  }
  void SetHeaderText(const char* text, int code = 1) { SetDataSetAnnotation(text, code); }
  CString GetAnnotationText(int group, int index, int code) {
    CString s;
    GetDataAnnotation(&s, group, index, code);
    return s;
  }
  WKGraphStyle* GetGraphStyle() { return GetStyle(); }
  WKGDataManager* GetDataManager() { return m_pData; }

  int m_bRecalc = 1;
  int m_nAnnotationCode = 1;
  int m_nInvalidateKind = 0;
  int m_bAreaInvalidated = 0;
  int m_bBuffered = 1;
  WKGraphStyle m_style;
  CObList m_components;
  WKGDataManager* m_pData = nullptr;
  int m_bOwnsData = 1;
  int m_bRecordHitAreas = 1;
  CObList m_hitAreas;
  RECT m_rcDraw{0, 0, 0, 0};
  int m_bDataReset = 1;
  int m_bRepaintFromBuffer = 0;
  CMapStringToPtr m_penCache;
  CMap<CString, LPCTSTR, HFONT, HFONT> m_fontCache;
  CObList m_polygons;
  int m_nColorCount = 16;
  int m_bPaletteDevice = 0;
  CPalette m_palette;
  CObStack m_clipStack;
  RECT m_rcPage{0, 0, 0, 0};
  int m_bPrintInBands = 0;
  POSITION m_posCurrent = nullptr;
  int m_bDrawing = 0;
  CWnd* m_pWnd = nullptr;
  CDC* m_pDC = nullptr;
  RECT m_rcBuffer{0, 0, 0, 0};
  CBitmap m_bmBuffer;
  RECT m_rcFixed{0, 0, 0, 0};
  unsigned m_nAlign = 0;
  int m_bFixedRect = 0;

 protected:
  void DeleteHitAreas();
  void SerializeData(CArchive& ar);
  // Names of polygon loads that failed: a missing symbol is read once.
  CStringList m_missingPolygons;

 private:
  // Hit areas of the last drawing, kept for the next one to reuse.
  std::vector<WKGraphFeedback*> m_spareHitAreas;
  WKGraphFeedback* SpareHitArea();
};

// The chart with a data manager for streaming data.
class WKDynamicGraph : public WKGraph {
  DECLARE_SERIAL(WKDynamicGraph)
 public:
  WKDynamicGraph();
  void Serialize(CArchive& ar) override;
  int IsDynamic() override { return 1; }
  virtual void AddDataAnnotationNoUpdate(int index, int group, const char* text);
  virtual void SetByteValue(int index, int group, int value);
  virtual void SetIntValue(int index, int group, int value);
  virtual void SetDynamicValue(int index, int group, double value);

 private:
  WKGDynamicDataManager* Dynamic();
};

// Set while any chart draws; a nested draw of any chart returns at once.
extern int g_bChartDrawing;
