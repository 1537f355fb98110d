// The component base: a placement rectangle in a unit of the component's
// choice, a style record selecting border, shadow and fill, a data scope,
// and the table of operations through which the chart draws, stores, reads
// and writes components.
#pragma once

#include <chart/wkgdata.h>
#include <platform/cdc.h>

#include <climits>

class CWnd;
class WKGraph;
class WKGraphLabel;
class WKGCompiledPolygon;
class WKGTemplateWriter;

// Component type ids (string-table ids of the kind names).
enum : int {
  WKG_TYPE_COMPONENT = 53526,
  WKG_TYPE_BACKGROUND = 53527,
  WKG_TYPE_DISPLAY = 53528,
  WKG_TYPE_TITLE = 53529,
  WKG_TYPE_LEGEND = 53530,
  WKG_TYPE_LABEL = 53531,
  WKG_TYPE_LABELBLOCK = 53532,
  WKG_TYPE_TEXTPANEL = 53533,
  WKG_TYPE_DATAWATCHER = 53534,
  WKG_TYPE_COMPOUND = 53535,
  WKG_TYPE_COMPOUNDDISPLAY = 53537,
  WKG_TYPE_AXISMANAGER = 53538,
  WKG_TYPE_GRIDLINES = 53539,
  WKG_TYPE_TICKMARKS = 53540,
  WKG_TYPE_DECIMALSCALE = 53541,
  WKG_TYPE_LOGSCALE = 53542,
  WKG_TYPE_INDEXSCALE = 53543,
  WKG_TYPE_GROUPSCALE = 53544,
  WKG_TYPE_DATESCALE = 53545,
};

// A placement rectangle: coordinates in pixels, millimetres, inches or
// percent of the chart's drawing area; -1.0 means automatic.
class WKGraphRect : public CObject {
  DECLARE_SERIAL(WKGraphRect)
 public:
  WKGraphRect() = default;
  WKGraphRect(const WKGraphRect& o);
  WKGraphRect& operator=(const WKGraphRect& o);

  virtual void SetOwner(WKGraph* owner) { m_pOwner = owner; }
  virtual int GetMeasurement() { return m_nMeasurement; }
  virtual void SetMeasurement(int m);
  virtual void SetRect(double left, double top, double right, double bottom);
  virtual void SetRect(const RECT& r);
  virtual RECT CalcDeviceRect(CDC* dc, CWnd* wnd);
  virtual RECT GetDeviceRect() { return m_rcDevice; }
  virtual int SetDeviceRect(RECT* r, CDC* dc);

  double m_dLeft = -1.0, m_dTop = -1.0, m_dRight = -1.0, m_dBottom = -1.0;
  WKGraph* m_pOwner = nullptr;
  int m_nMeasurement = 0;
  RECT m_rcDevice{0, 0, 0, 0};
};

struct WKGScope {
  int firstIndex, lastIndex, firstGroup, lastGroup;
};

class WKGraphComponent : public CObject {
  DECLARE_SERIAL(WKGraphComponent)
 public:
  WKGraphComponent();
  ~WKGraphComponent() override;
  void Serialize(CArchive& ar) override;

  virtual void DrawUserBorder() {}
  virtual void DrawUserShadow() {}
  virtual void FillUserArea(CRgn* region, WKGraphStyle* style, int, int kind) {}
  virtual void DrawDataLine(int x1, int y1, int x2, int y2, WKGraphStyle* style, int symbolEnds, WKGraphData* item);
  virtual int SelectIndexBrush(int colorIndex, int count);
  virtual int SelectIndexPen(int colorIndex, int width, int = 0);
  virtual void RefreshText() {}
  virtual double GetMarginY();
  virtual double GetMarginX();
  virtual double GetMarkSize();
  virtual void SetIndexStep(int n) { m_nIndexStep = n; }
  virtual int GetIndexStep() { return m_nIndexStep; }
  virtual void SetValuesPerItem(int n) { m_nValuesPerItem = n; }
  virtual int GetValuesPerItem() { return m_nValuesPerItem; }
  virtual void SetGraph(WKGraph* graph);
  virtual void SetImageName(const char* name) { m_style.SetImageName(name); }
  virtual void SetShadeAngle(int degrees) { m_style.m_dShadeAngle = degrees; }
  virtual void SetFillColors(COLORREF a, COLORREF b) {
    m_style.m_crFill = a;
    m_style.m_crFill2 = b;
  }
  virtual void CopyRect(WKGraphRect& r) { m_rect = r; }
  virtual void SetRect(double l, double t, double r, double b) { m_rect.SetRect(l, t, r, b); }
  virtual void SetRect(const RECT& r) { m_rect.SetRect(r); }
  virtual WKGraphRect* GetRect() { return &m_rect; }
  virtual WKGraphRect GetLayoutRect() { return m_rect; }
  virtual WKGraphRect GetLayoutRect(CDC* dc, CWnd* wnd) { return m_rect; }
  virtual RECT GetLayoutDeviceRect() { return GetLayoutRect().GetDeviceRect(); }
  virtual void SetMeasurement(int m) {
    m_rect.SetMeasurement(m);
    ResetMargins();
  }
  // The shadow kind of the component style word (bits 4-7) from a shadow
  // choice: 1 thin, 2 medium, 3 thick; anything else none.
  void SetShadowStyle(int shadow) {
    m_style.m_nComponentStyle = (m_style.m_nComponentStyle & ~0xF0u) | (shadow >= 1 && shadow <= 3 ? shadow << 4 : 0);
  }
  virtual void Draw(CDC* dc, CWnd* wnd);
  virtual void FillPolygon(POINT* points, int count, WKGraphStyle* style, int kind);
  virtual void FramePolyline(POINT* points, int count, WKGraphStyle* style, int kind);
  // Which pixels a FillPolygon in `style` repaints whatever lay beneath, in
  // the copy mix on a screen or picture (the colour index being the
  // component's current one): 0 every pixel it covers (a solid or opaquely
  // hatched brush), 1 + h the pixels of see-through hatch h, -1 unknown
  // (other fills, mixes and targets).  A fill of class 0, or of the same
  // class, repaints everything an earlier fill of class c painted within it.
  int FillCoverClass(WKGraphStyle* style);
  // Whether the index brush of `colorIndex` is a hatch (past the first
  // sixteen colours of a chart of sixteen, SelectIndexBrush).
  bool IndexBrushHatched(int colorIndex) const;
  virtual void FrameRegion(CRgn* region, WKGraphStyle* style, int, int kind);
  virtual void FillRegion(CRgn* region, WKGraphStyle* style, int, int kind);
  virtual void InvalidateArea(CWnd* wnd);
  virtual int ReadClassRecord(const char* text) { return 0; }
  virtual int ReadComponentRecord(const char* text);
  virtual void WriteTemplateLine(WKGTemplateWriter* out);
  virtual void WriteTemplateKeyword(WKGTemplateWriter* out) {}
  virtual void WriteFontRecord(WKGTemplateWriter* out) {}
  virtual void WriteComponentRecord(WKGTemplateWriter* out);
  virtual void WriteClassRecord(WKGTemplateWriter* out) {}
  virtual void DrawLine(int x1, int y1, int x2, int y2, WKGraphStyle* style, int colorIndex, int penKind,
                        WKGraphData* item);
  // Draws the connected segments pts[0]-pts[1]-... as DrawLine would draw
  // them one by one, as one polyline where the pen is one device pixel wide
  // (the pen's dash pattern then runs on along the line).
  void DrawLineRun(const POINT* pts, int count, WKGraphStyle* style, int colorIndex, int penKind);
  virtual void DrawDataShape(int left, int top, int right, int bottom, int group, int index, WKGraphStyle* style,
                             int shapeKind, WKGraphData* item);
  virtual POINT* OffsetPoints(POINT* points, int count, int dx, int dy);
  virtual void SetAnnotationCode(int code);
  virtual int GetAnnotationCode();
  virtual void GetPointsExtent(SIZE* out, POINT* points, int count);
  virtual void ReleaseDrawContext() { m_bHasDC = 0; }
  virtual void SetDrawContext(CDC* dc, CWnd* wnd) {
    m_pDC = dc;
    m_pWnd = wnd;
    m_bHasDC = 1;
  }
  virtual int HasDrawContext() { return m_bHasDC; }
  virtual void DrawWiget(int x, int y, WKGraphStyle* style, WKGraphData* item);
  virtual CBitmap* GetPlaceholderBitmap();
  virtual int GetBorderWidth();
  virtual int GetUserBorderWidth() { return 6; }
  virtual RECT GetInnerRect(RECT r);
  virtual WKGraphLabel* CreateDataLabel();
  virtual int OnImageLoadFailed(CBitmap* bitmap) { return 0; }
  virtual CPen* GetPen(int penStyle, int width, COLORREF color);
  virtual void DrawLineEnd(int x, int y, WKGraphStyle* style, int whichEnd, double angle);
  virtual double GetPrintScaleY(CDC* dc);
  virtual double GetPrintScaleX(CDC* dc);
  // The scales of the component's own device context while it has one,
  // else 1.0 (the screen).
  double GetPrintScaleY() { return HasDrawContext() && m_pDC ? GetPrintScaleY(m_pDC) : 1.0; }
  double GetPrintScaleX() { return HasDrawContext() && m_pDC ? GetPrintScaleX(m_pDC) : 1.0; }
  virtual void DrawDataLabel(int x, int y, WKGraphData* item);
  virtual int GetChartAnnotationCode();
  virtual WKGCompiledPolygon* LoadPolygon(const char* name, const char* type);
  virtual int IsCompound() { return 0; }
  virtual int IsInScope(int index, int group);
  virtual void DrawMarker(int x, int y, WKGraphStyle* style, WKGraphData* item);
  virtual void DrawUserMarker(int x, int y, WKGraphStyle* style, WKGraphData* item) {}
  virtual CPen* GetUserPen(CPen** out);
  // The pen a data line of pen kind `kind` is drawn with (kind 3 builds it in
  // `pattern` from `bits`); null where there is none.
  CPen* DataLinePen(WKGraphStyle* style, int colorIndex, int kind, CPen& pattern, CBitmap& bits);
  // Strokes pts with the pen of pen kind `kind` (two points as MoveTo/LineTo).
  void StrokeDataLine(CDC* dc, WKGraphStyle* style, int colorIndex, int kind, const POINT* pts, int count);
  virtual WKGScope GetScope() { return WKGScope{m_nFirstIndex, m_nLastIndex, m_nFirstGroup, m_nLastGroup}; }
  virtual void SetScope(int firstIndex, int lastIndex, int firstGroup, int lastGroup);
  virtual void SetScope2(int firstIndex, int lastIndex, int firstGroup, int lastGroup) {
    WKGraphComponent::SetScope(firstIndex, lastIndex, firstGroup, lastGroup);
  }
  virtual void Reserved() {}
  virtual int ResetMargins();
  virtual int GetSerialVersion(CArchive& ar);
  virtual CScale GetVersionRecord();
  virtual POINT* RotatePoint(POINT* out, int x, int y, double angle, int radians);
  virtual void MakeInverseStyle(WKGraphStyle* style);
  virtual void MakeHighlightSymbolStyle(WKGraphStyle* style);
  virtual void MakeHighlightStyle(int index, int group, WKGraphStyle* style);
  virtual void DrawFill();
  virtual void DrawFrame();
  virtual void DrawContents() {}
  virtual void DrawShadow();
  virtual void ApplyLabelPlacement(WKGraphStyle* style, WKGraphLabel* label);

  void GetPointsBounds(RECT* out, POINT* points, int count);
  // The common painter of every fill kind into an area (the region's box
  // when the area is empty), clipped to the region when one is given.
  void FillArea(CRgn* region, WKGraphStyle* style, int extra, int kind, RECT area);
  // Loads a picture file through the image classes into m_pImage. The library
  // has none of its own: it calls the reader the program registered with
  // SetImageReader (none: nothing is read and the caller shows the placeholder).
  virtual bool LoadImageWithImageClasses(const CString& path);
  // A reader of picture files the platform cannot read itself (JPEG and the
  // like): fills out and returns true when it read the file. Process-wide.
  using ImageReader = bool (*)(const CString& path, CBitmap& out);
  static void SetImageReader(ImageReader reader);
  static ImageReader GetImageReader();
  // The type id (kind) of the component.
  int GetTypeId() const { return m_nTypeId; }
  WKGraphStyle* GetStyle() { return &m_style; }
  WKGraph* GetGraph() const { return m_pGraph; }
  RECT GetDeviceRect() { return m_rect.GetDeviceRect(); }
  void ShadeVertical(RECT area, COLORREF c1, COLORREF c2);
  void ShadeHorizontal(RECT area, COLORREF c1, COLORREF c2);
  void ShadeAngled(RECT area, WKGraphStyle* style);
  void ShadeBands(RECT area, COLORREF c1, COLORREF c2, bool vertical);
  void DrawResourceImage(RECT area, WKGraphStyle* style);
  void DrawFileImage(RECT area, WKGraphStyle* style);
  void DrawImage(CBitmap* bitmap, RECT area);
  static bool MakePlaceholderPicture(CBitmap& out);
  // The screen's pixels per inch (read once).
  void EnsureScreenDpi();
  // How many positions first..last covers (0 when last < first); typed scope
  // ends may lie anywhere in the int range, so the difference is taken wide.
  static int ScopeCount(int first, int last) {
    long long n = (long long)last - first + 1;
    return n <= 0 ? 0 : n > INT_MAX ? INT_MAX : (int)n;
  }

  int m_nBrushIndex = -1;
  int m_nPenIndex = -1, m_nPenWidth = 0;
  int m_bDrawEnabled = 0;
  int m_bDirty = 1;
  CPtrList m_polygons;
  int m_nAnnotationCode = 1;
  int m_bUseItemRange = 0;
  int m_nLastIndex = -1, m_nFirstIndex = -1, m_nLastGroup = -1, m_nFirstGroup = -1;
  int m_nIndexCount = 0, m_nLastIndexUsed = 0, m_nFirstIndexUsed = 0, m_nGroupCount = 0, m_nFirstGroupUsed = 0,
      m_nLastGroupUsed = 0;
  int m_nIndexStep = 1;
  int m_nValuesPerItem = 1;
  CScale m_rangeY, m_rangeX;
  double m_dMarkSize = 5.0;
  double m_dMarginY = 5.0, m_dMarginX = 5.0;
  CPen m_pen;
  CBrush m_brush;
  WKGraphRect m_rect;
  int m_nColorIndex = 0;
  WKGraphStyle m_style;
  int m_bHasDC = 0;
  CWnd* m_pWnd = nullptr;
  CDC* m_pDC = nullptr;
  WKGraph* m_pGraph = nullptr;
  int m_nTypeId = WKG_TYPE_COMPONENT;
  CBitmap* m_pImage = nullptr;
  int m_bImageLoaded = 0;
  BYTE m_bFixed = 0;
  CString m_strResourceImage;
  CBitmap* m_pResourceImage = nullptr;
  int m_nScreenDpiX = 0, m_nScreenDpiY = 0;
  CPen* m_pIndexPen = nullptr;
  WKGraphLabel* m_pDataLabel = nullptr;
  // While set, DrawWiget draws no symbol: one copied from a kept picture is
  // described here instead (dc stays null for any other symbol), so that a
  // caller can copy it at many places in one call.
  struct WKGStampCapture {
    HDC dc = nullptr;  // holds the picture
    HBITMAP mask = nullptr;
    POINT origin{};  // the painted rectangle's corner in the picture
    RECT box{};      // the painted rectangle relative to the place
    POINT low{};     // the smallest offsets of the symbol's points from the place
  };
  WKGStampCapture* m_pStampCapture = nullptr;

 protected:
  // Raises chart error 18 unless a drawing context is attached.
  void RequireDrawContext();
  // Pixels per inch of the chart's attribute context (the screen without one).
  int ContextDpiX();
  int ContextDpiY();
  // The chart's drawing-area size.
  SIZE AreaSize();
  // Shades a drawn face of a three-dimensional item: the 8 x 8 pattern
  // resource `pattern` mixed into the face by `rop` (R2_MASKPEN darkens,
  // R2_MERGEPEN lightens), without an outline.
  void OverlayFacePattern(const POINT* pts, int count, UINT pattern, int rop);

 private:
  void SelectPlainFill(CDC* dc, int kind, WKGraphStyle* style, CBrush& solid);
  // Draws the symbol pts (placed at x, y) as FillPolygon and FramePolyline
  // would, by copying a picture of it drawn once; false (nothing drawn) where
  // the symbol's pixels could depend on where it stands.
  bool StampSymbol(int x, int y, const POINT* pts, int count, WKGraphStyle* style);
  struct WKGSymbolStamps* m_pStamps = nullptr;
  friend void WKGFreeSymbolStamps(WKGraphComponent* c);
};

// Faces of three-dimensional items drawn in one style, each filled and then
// outlined as FillPolygon and FramePolyline would, with the drawing objects
// selected once for the whole run.  Styles whose fill or pen is not plain
// (fill kinds other than the index brush and the fill colour; pens other
// than solid, black and line-coloured ones) go through the component's calls.
// The component's colour index must stay the same during a run.
class WKGFaceRun {
 public:
  WKGFaceRun(WKGraphComponent* owner, WKGraphStyle* style);
  ~WKGFaceRun();
  WKGFaceRun(const WKGFaceRun&) = delete;
  WKGFaceRun& operator=(const WKGFaceRun&) = delete;
  WKGraphStyle* Style() const { return m_style; }
  // Whether a run in style a draws faces as one in style b would: the same
  // style, or both plain with the same fill, pen, width and colours.
  static bool SameFaces(const WKGraphStyle* a, const WKGraphStyle* b);
  // Whether a run in `style` at colour index `colorIndex` draws a flat box
  // (one pixel wide or high, not a point) on the screen as one solid line of
  // the pen's colour over its whole length.
  static bool PaintsFlatBoxesWhole(const WKGraphStyle* style, int colorIndex);
  void Fill(POINT* pts, int count);
  void Frame(POINT* pts, int count);
  // Fill then Frame; an axis-aligned box in one rectangle call.
  void FillAndFrame(POINT* pts, int count);
  // Fills boxes ([left, right) x [top, bottom) each) as Fill fills them.
  void FillBoxes(const RECT* boxes, int count);
  // Leaves out a Fill whose pixels later drawing repaints, leaving the pen as
  // the Fill would (a styled outline drawn next starts its pattern afresh).
  void SkipFill(POINT* pts, int count);
  // Whether a Fill of pts (or SkipFill) starts the next outline's pattern afresh.
  bool Restarts(const POINT* pts, int count) const;
  // Whether any fill does: only a run drawing through its own calls (a box
  // without area never restarts).
  bool FillsRestart() const { return m_plain; }
  // Whether the run draws through its own calls (plain fill and pen) with
  // one-pixel outlines, every outline starting its pattern afresh after a
  // fill; whether the pen is solid (no pattern to carry from one outline to
  // the next); whether each outline paints every pixel along it (solid, or
  // styled with the gaps in the opaque background).
  bool OnePixelFrames() const { return m_plain && m_onePixel; }
  bool SolidFrames() const { return m_solidPen; }
  bool OpaqueFrames() const { return m_plain && (m_solidPen || m_opaqueGaps); }

 private:
  bool Begin();
  void UsePen(bool on);
  WKGraphComponent* m_owner;
  WKGraphStyle* m_style;
  CDC* m_dc = nullptr;
  int m_fillKind = 0, m_oldFillMode = 0;
  bool m_plain = false, m_penOn = false, m_boxFrames = false, m_begun = false;
  bool m_onePixel = false, m_solidPen = false, m_opaqueGaps = false;
  COLORREF m_lineColor = 0;
  HGDIOBJ m_pen = nullptr, m_brush = nullptr, m_oldPen = nullptr, m_oldBrush = nullptr;
  CBrush m_solid;
};

// Selects a drawing object into a context by handle and returns the previous
// handle (restored with the handle form).
// Both go into the output and the attribute context alike (a printer's
// attribute context measures the text drawn on a picture at its resolution),
// by handle, without wrapper objects.
// Draws the closed figure pts with the DC's pen and brush as Polygon does; an
// axis-aligned box on an unscaled DC goes out as the Rectangle of the same
// pixels, which the drawing layer writes straight into the image.
BOOL WKGPolygon(CDC* dc, const POINT* pts, int count);
// Outlines the closed axis-aligned box pts (5 points) on an unscaled DC with
// the DC's pen, which must be solid and one pixel wide, giving the pixels of
// Polyline through them; FALSE (nothing drawn) for any other figure.
BOOL WKGFrameBox(CDC* dc, const POINT* pts, int count);

inline HGDIOBJ WKGSelect(CDC* dc, HGDIOBJ handle) { return dc->SelectObject(handle); }
inline HGDIOBJ WKGSelect(CDC* dc, const CGdiObject* object) {
  return WKGSelect(dc, object ? object->GetSafeHandle() : (HGDIOBJ) nullptr);
}

// Free helpers of the displays and renderers.
double ChartPointDistance(int x1, int y1, int x2, int y2);
double ChartPointAngle(int x1, int y1, int x2, int y2);
int CompareDoublesAscending(const void* a, const void* b);
int CompareDoublesDescending(const void* a, const void* b);
int CompareBySecondInt(const void* a, const void* b);
// Pixels from a length or coordinate that a damaged archive or a huge scale
// may make: truncated toward zero, within +-1e9, NaN as 0.
LONG WKGTruncCoord(double v);
// The part of the chart's output that can be seen while it is drawn: the
// chart's drawing area and the context's clip box (a band, a page or a
// window being painted) together, or the clip box alone where the drawing
// area is larger than any page or screen; empty when neither is known.
RECT WKGSeenArea(WKGraph* graph, CDC* dc);

// The 16-colour palette, pen-style and hatch tables of the index pen/brush.
extern const COLORREF g_wkgIndexPalette[16];
extern const int g_wkgIndexPenStyles[8];
extern const int g_wkgIndexHatches[8];
// The screen's pixels per inch as the chart uses it (96 headless).
int WKGScreenDpiX();
// The 8x8 checkerboard pattern of shadows.
bool WKGMakeShadowPattern(CBitmap& bm);
int WKGScreenDpiY();
