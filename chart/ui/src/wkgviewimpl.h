// What the chart views share: the mouse behaviour (tip timer, zoom, data
// dragging), zoom undo, tip texts, printing steps and pictures, written once
// for both view families (the plain view and the scrolling views).  A view
// type V has the members of the chart views; Traits<V> says where the two
// families differ.
#pragma once

#include <chart/wkgdisplay.h>
#include <chart/wkgpagesetup.h>
#include <chart/wkgtip.h>
#include <chart/wkgview.h>
#include <chart/wkgviewids.h>
#include <platform/clipboard.h>
#include <platform/framework.h>
#include <platform/paint.h>
#include <platform/printing.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

class SECComDoc;

namespace wkgview {

inline int Trunc(double v) {
  if (!(v == v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return (int)-2147483647 - 1;
  return (int)v;
}

// The display of a hit area's item: the first display whose scope holds it.
WKGDisplayBase* DisplayForItem(WKGraph* graph, int index, int group, bool scrolling);
// The tip text of a data item (Part of the views' tip behaviour).
CString DataTipText(WKGraph* graph, WKGDisplayBase* display, int index, int group);
// Notifies a communicating document of a dragged value (code 256).
void NotifyDocument(CDocument* doc, int group, int index, double value);
// Whether the document takes notifications of dragged values.
bool IsComDoc(CDocument* doc);
// The printed rectangle of a page layout (printer DC metrics); false for a
// size code without a rectangle.
bool LayoutRect(CDC* pDC, int sizeCode, int horzAlign, int vertAlign, double horzMargin, double vertMargin,
                double customWidth, double customHeight, RECT* out);
// Writes a bitmap as BMP or JPEG through the toolkit's image classes; the
// message box says when the bitmap could not be converted.
void SaveBitmapAs(CDC* ref, CBitmap* bitmap, const char* path, bool jpeg);
// The message box of a picture that could not be made into an image.
void TellImageNotMade(bool jpeg);
// The save-file dialog of the picture commands; empty when cancelled.
// Asks for the file of a picture; the wizard's preview adds no default extension.
CString AskPictureFile(bool jpeg, bool defaultExtension = true);
// The Chart Explorer and the chart wizard on a view's chart: on OK the
// chart's components are marked for recalculation and the view repainted.
void RunExplorer(CView* view, WKGraph* graph);
void RunWizard(CView* view, WKGraph* graph);

// ---- the tip timer ------------------------------------------------------------------------------

template <class V>
void RestartTipTimer(V* v, POINT logical) {
  if (v->m_bTipTimer) v->KillTimer(WKG_TIP_DELAY_TIMER);
  if (v->m_tip.IsShowing()) v->m_tip.HideTip();
  v->m_bTipTimer = 1;
  v->SetTimer(WKG_TIP_DELAY_TIMER, WKG_TIP_DELAY_MS, nullptr);
  v->m_ptLastMouse = logical;
}

template <class V>
void OnTipTimer(V* v) {
  v->KillTimer(WKG_TIP_DELAY_TIMER);
  WKGraph* g = v->GetGraph();
  if (!g) return;
  if (WKGraphFeedback* hit = g->HitTest(v->m_ptLastMouse.x, v->m_ptLastMouse.y)) v->ShowDataTip(hit);
}

// ---- buttons and moves --------------------------------------------------------------------------

// `client` is the point of the message, `logical` the same point in the
// chart's coordinates (scrolled views add their scroll position).
template <class V>
void MouseMove(V* v, UINT flags, POINT client, POINT logical) {
  if (logical.x == v->m_ptLastMouse.x && logical.y == v->m_ptLastMouse.y) return;
  RestartTipTimer(v, logical);
  if (v->m_bDragging) v->DragDataPoint((int)flags, client.x, client.y);
  if (v->m_bZooming) v->DrawZoomFeedback(client.x, client.y);
  v->Default();
}

template <class V>
void LButtonDown(V* v, UINT flags, POINT logical, bool scrolling) {
  v->SetCapture();
  RestartTipTimer(v, logical);
  WKGraph* g = v->GetGraph();
  WKGraphFeedback* hit = g ? g->HitTest(logical.x, logical.y) : nullptr;
  if (hit && v->IsDataDragEnabled()) {
    if (hit->GetIndex() >= 0 && hit->GetGroup() >= 0) {
      v->m_bDragging = v->m_bDragArmed = 1;
      v->m_nDragIndex = hit->GetIndex();
      v->m_nDragGroup = hit->GetGroup();
    }
  } else {
    v->m_ptZoomStart = v->m_ptZoomLast = logical;
    bool zoom = v->IsZoomEnabled() != 0;
    if (zoom && scrolling) {
      WKGraphPosition* p = v->CreatePosition(g, logical.x, logical.y);
      zoom = p && (p->GetKind() == 1 || p->GetKind() == 2);
      delete p;
    }
    if (zoom) v->m_bZooming = 1;
    v->m_bDragArmed = 0;
  }
  if (v->m_bDragging || (scrolling && v->m_bZooming)) {
    v->m_pDragDisplay = nullptr;
    if (WKGraphPosition* p = v->CreatePosition(g, logical.x, logical.y)) {
      if (p->HasValue() || p->HasXValue() || (scrolling && v->m_bZooming)) {
        if (p->GetKind() == 1) {
          v->m_pDragDisplay = p->GetDisplay();
        } else if (CPtrList* l = p->GetDisplayList()) {
          for (POSITION pos = l->GetHeadPosition(); pos;) {
            auto* c = static_cast<WKGraphComponent*>(l->GetNext(pos));
            if (c->IsInScope(v->m_nDragIndex, v->m_nDragGroup)) v->m_pDragDisplay = c;
          }
          if (scrolling && !v->m_pDragDisplay) v->m_pDragDisplay = p->GetDisplay();
        }
      }
      delete p;
    }
    if (scrolling && v->m_bZooming) {
      if (auto* d = dynamic_cast<WKGDisplayBase*>(v->m_pDragDisplay)) {
        CRect r = d->GetPlotRect();
        r.OffsetRect(-v->ScrollOffset().x, -v->ScrollOffset().y);
        v->ClientToScreen(&r);
        ::ClipCursor(&r);
      }
    }
  }
  v->Default();
}

// ---- zoom feedback ------------------------------------------------------------------------------

// The polygon of a wedge or a ring between the start and last points.
std::vector<POINT> WedgePolygon(const RECT& plot, POINT start, POINT last);
std::vector<POINT> RingPolygon(const RECT& plot, POINT start, POINT last);
RECT BandRect(unsigned kind, const RECT& plot, POINT start, POINT last);

template <class V>
int ZoomFeedback(V* v, int x, int y, bool scrolling) {
  POINT scroll = v->ScrollOffset();
  POINT pt{x + scroll.x, y + scroll.y};
  WKGraph* g = v->GetGraph();
  WKGraphPosition* pos = v->CreatePosition(g, pt.x, pt.y);
  if (!pos) return 0;
  WKGraphComponent* c = pos->GetDisplay();
  if (scrolling && pos->GetKind() == 2) {
    c = nullptr;
    CPtrList* l = pos->GetDisplayList();
    for (POSITION p = l->GetHeadPosition(); p;) {
      auto* d = static_cast<WKGraphComponent*>(l->GetNext(p));
      if (d->IsInScope(v->m_nDragIndex, v->m_nDragGroup)) c = d;
    }
  }
  auto* d = dynamic_cast<WKGDisplayBase*>(c);
  if (!d) {
    delete pos;
    return 0;
  }
  const RECT P = d->GetPlotRect();
  CRect test(P);
  if (scrolling) test.InflateRect(20, 20);
  auto in = [&](POINT q) { return q.x >= test.left && q.x < test.right && q.y >= test.top && q.y < test.bottom; };
  const unsigned kind = pos->GetZoomKind();
  if (in(v->m_ptZoomStart) && in(v->m_ptZoomLast) && in(pt)) {
    CClientDC dc(v);
    auto invert = [&](POINT last) {
      if (kind <= WKG_ZOOM_RECT) {
        CRect r = BandRect(kind, P, v->m_ptZoomStart, last);
        r.OffsetRect(-scroll.x, -scroll.y);
        dc.InvertRect(&r);
        return;
      }
      std::vector<POINT> poly =
          kind == WKG_ZOOM_WEDGE ? WedgePolygon(P, v->m_ptZoomStart, last) : RingPolygon(P, v->m_ptZoomStart, last);
      if (poly.empty()) return;
      for (POINT& q : poly) q.x -= scroll.x, q.y -= scroll.y;
      CRgn rgn;
      rgn.CreatePolygonRgn(poly.data(), (int)poly.size(), ALTERNATE);
      dc.InvertRgn(&rgn);
    };
    if (kind <= WKG_ZOOM_RING) {
      invert(v->m_ptZoomLast);
      if (pt.x != v->m_ptZoomLast.x || pt.y != v->m_ptZoomLast.y) {
        v->m_ptZoomLast = pt;
        invert(pt);
      }
    } else {
      v->DrawCustomZoomFeedback(x, y);
    }
  }
  delete pos;
  return 1;
}

// ---- zoom in and out ----------------------------------------------------------------------------

// Asks which coordinates to zoom: 1 indices, 2 groups, 3 both; 0 cancelled.
int AskZoomChoice();

inline bool Same(double a, double b) {
  return std::fabs(a - b) <= 50 * 2.220446049250313e-16 * std::max(std::fabs(a), std::fabs(b));
}

template <class V>
void ZoomIn(V* v, WKGraph* g, WKGraphPosition* E);

template <class V>
void LButtonUp(V* v, POINT client, POINT logical) {
  v->m_bDragging = v->m_bDragArmed = 0;
  ::ReleaseCapture();
  WKGraph* g = v->GetGraph();
  if (v->m_bZooming) {
    v->DrawZoomFeedback(client.x, client.y);
    if (logical.x != v->m_ptZoomStart.x || logical.y != v->m_ptZoomStart.y) {
      WKGraphPosition* S = v->CreatePosition(g, v->m_ptZoomStart.x, v->m_ptZoomStart.y);
      WKGraphPosition* E = v->CreatePosition(g, logical.x, logical.y);
      bool zoom = S && E;
      // A zoom needs both coordinates to change; a start point in no display
      // knows no values and zooms nothing.
      if (zoom && E->HasValue() && E->HasXValue()) {
        if (!(S->HasValue() && S->HasXValue())) zoom = false;
        else if (Same(E->GetXValue(), S->GetXValue()) || Same(E->GetValue(), S->GetValue())) zoom = false;
      }
      delete S;
      if (zoom && E) ZoomIn(v, g, E);
      delete E;
    }
  }
  v->m_bZooming = 0;
  v->Invalidate(TRUE);
  v->m_pDragDisplay = nullptr;
  v->Default();
}

template <class V>
void ZoomIn(V* v, WKGraph* g, WKGraphPosition* E) {
  std::vector<WKGraphComponent*> displays;
  if (E->GetKind() == 1) {
    displays.push_back(E->GetDisplay());
  } else if (CPtrList* l = E->GetDisplayList()) {
    for (POSITION p = l->GetHeadPosition(); p;) displays.push_back(static_cast<WKGraphComponent*>(l->GetNext(p)));
  }
  const POINT end = E->m_ptPoint;
  int choice = 3;
  for (size_t k = 0; k < displays.size(); ++k) {
    auto* d = dynamic_cast<WKGDisplayBase*>(displays[k]);
    if (!d) continue;
    auto* z = new WKGZoom;
    WKGScope s = d->GetScope();
    z->m_nFirstGroup = s.firstGroup;
    z->m_nLastGroup = s.lastGroup;
    z->m_nFirstIndex = s.firstIndex;
    z->m_nLastIndex = s.lastIndex;
    z->m_dYLower = d->GetYLowerLimit();
    z->m_dYUpper = d->GetYUpperLimit();
    z->m_dXLower = d->GetXLowerLimit();
    z->m_dXUpper = d->GetXUpperLimit();
    z->m_xRange = d->GetXAxisRange();
    z->m_yRange = d->GetYAxisRange();
    z->m_pGraph = g;
    int n = 0;
    while (g->FindComponent(n, WKG_TYPE_DISPLAY) && g->FindComponent(n, WKG_TYPE_DISPLAY) != d) ++n;
    z->m_nDisplay = k == 0 ? n : ~n;
    v->m_zoomStack.Push(z);
    E->SetPoint(v->m_ptZoomStart.x, v->m_ptZoomStart.y);
    E->EvaluateAt((int)k);
    const bool startBoth = E->HasValue() && E->HasXValue();
    const double sv = startBoth ? E->GetValue() : 0.0, sx = startBoth ? E->GetXValue() : 0.0;
    if (k == 0 && E->HasIndex() && E->HasGroup()) {
      choice = AskZoomChoice();
      if (!choice) {
        delete static_cast<WKGZoom*>(v->m_zoomStack.Pop());
        return;
      }
    }
    const int I0 = d->m_nFirstIndexUsed, I1 = d->m_nLastIndexUsed;
    const int G0 = d->m_nFirstGroupUsed, G1 = d->m_nLastGroupUsed;
    int si = E->HasIndex() && (choice & 1) ? E->GetIndex() : I0;
    int sg = E->HasGroup() && (choice & 2) ? E->GetGroup() : G0;
    E->SetPoint(end.x, end.y);
    E->EvaluateAt((int)k);
    if (E->HasValue() && E->HasXValue()) {
      CScale xr, yr;
      xr.Reset();
      yr.Reset();
      xr.IncludeValue(sx);
      xr.IncludeValue(E->GetXValue());
      yr.IncludeValue(sv);
      yr.IncludeValue(E->GetValue());
      d->SetXAxisRange(xr);
      d->SetYAxisRange(yr);
    }
    int ei = E->HasIndex() && (choice & 1) ? E->GetIndex() : I1;
    int eg = E->HasGroup() && (choice & 2) ? E->GetGroup() : G1;
    int gLo = std::min(sg, eg), gHi = std::max(sg, eg);
    if (d->GraphType() == WKG_GT_GANTT) {
      if (gHi % 2 == 0) gHi += 1;
      gLo = (gLo / 2) * 2;
    }
    d->SetScope(std::min(si, ei), std::max(si, ei), gLo, gHi);
    d->m_bDirty = 1;
    if (E->GetKind() == 1) break;
  }
}

template <class V>
void ZoomOutSteps(V* v, int all) {
  WKGraph* g = v->GetGraph();
  while (!v->m_zoomStack.IsStackEmpty()) {
    auto* z = static_cast<WKGZoom*>(v->m_zoomStack.Pop());
    int n = z->m_nDisplay;
    bool further = n < 0;
    if (further) n = ~n;
    v->m_pZoomDisplay = g ? dynamic_cast<WKGDisplayBase*>(g->FindComponent(n, WKG_TYPE_DISPLAY)) : nullptr;
    if (WKGDisplayBase* d = v->m_pZoomDisplay; d && d->GetTypeId() == WKG_TYPE_DISPLAY) {
      d->SetScope(z->m_nFirstIndex, z->m_nLastIndex, z->m_nFirstGroup, z->m_nLastGroup);
      d->m_bDirty = 1;
      d->SetXLowerLimit(z->m_dXLower);
      d->SetYLowerLimit(z->m_dYLower);
      d->SetXUpperLimit(z->m_dXUpper);
      d->SetYUpperLimit(z->m_dYUpper);
      d->SetXAxisRange(z->m_xRange);
      d->SetYAxisRange(z->m_yRange);
      d->SetXUpperLimit(z->m_dXUpper);
      d->SetYUpperLimit(z->m_dYUpper);
      d->SetXLowerLimit(z->m_dXLower);
      d->SetYLowerLimit(z->m_dYLower);
    }
    v->m_pZoomDisplay = nullptr;
    delete z;
    if (!all && !further) break;
  }
  if (v->m_hWnd) v->Invalidate(TRUE);
}

// ---- dragging data points -----------------------------------------------------------------------

// Writes the values of a dragged point (by the drag display's graph type);
// returns the tip text.
CString WriteDraggedValues(WKGraph* g, WKGDisplayBase* d, int i, int group, double X, double V,
                           const std::function<void(int, int, double)>& notify, bool logTipValues);

template <class V>
int DragPoint(V* v, int x, int y, bool scrolling) {
  CDocument* doc = v->GetDocument();
  const bool notifyOn = v->IsDocNotifyEnabled() && IsComDoc(doc);
  if (!v->m_bDragArmed || !v->m_pDragDisplay) return 0;
  auto* d = dynamic_cast<WKGDisplayBase*>(v->m_pDragDisplay);
  if (!d) return 0;
  POINT scroll = v->ScrollOffset();
  WKGraphPosition pos;
  pos.m_pGraph = v->GetGraph();
  pos.SetKind(1);
  pos.m_pTarget = d;
  pos.SetPoint(x + scroll.x, y + scroll.y);
  pos.Evaluate(d);
  if (!pos.HasValue() && !pos.HasXValue()) return 0;
  auto notify = [&](int index, int group, double value) {
    if (notifyOn) NotifyDocument(doc, group, index, value);
  };
  CString tip = WriteDraggedValues(v->GetGraph(), d, v->m_nDragIndex, v->m_nDragGroup, pos.GetXValue(), pos.GetValue(),
                                   notify, scrolling);
  v->Invalidate(TRUE);
  if (v->IsDragTipEnabled()) {
    POINT sp{x, y};
    v->ClientToScreen(&sp);
    v->m_tip.ShowTip(tip, sp.x, sp.y, (CWnd*)v);
  }
  return 1;
}

// ---- tips ---------------------------------------------------------------------------------------

template <class V>
int DataTip(V* v, WKGraphFeedback* hit, bool scrolling) {
  WKGraph* g = v->GetGraph();
  if (!g || !hit) return 0;
  WKGDisplayBase* d = DisplayForItem(g, hit->GetIndex(), hit->GetGroup(), scrolling);
  if (!d) return 0;
  CString text = DataTipText(g, d, hit->GetIndex(), hit->GetGroup());
  POINT scroll = v->ScrollOffset();
  POINT p{v->m_ptLastMouse.x - scroll.x, v->m_ptLastMouse.y - scroll.y};
  v->ClientToScreen(&p);
  v->m_tip.ShowTip(text, p.x, p.y, (CWnd*)v);
  return 1;
}

// ---- printing -----------------------------------------------------------------------------------

template <class V>
void BeginPrinting(V* v, CDC* pDC, CPrintInfo* pInfo) {
  WKGraph* g = v->GetGraph();
  if (!g) return;
  if (g->m_bFixedRect) {
    v->m_rcSavedDraw = g->m_rcFixed;
    v->m_bSavedUseRect = 1;
  } else {
    v->m_bSavedUseRect = 0;
  }
  v->m_nSavedAlign = g->m_nAlign;
  RECT r;
  if (v->m_bPageLayout && LayoutRect(pDC, v->m_nPageSize, v->m_nHorzAlign, v->m_nVertAlign, v->m_dHorzMargin,
                                     v->m_dVertMargin, v->m_dCustomWidth, v->m_dCustomHeight, &r)) {
    g->m_rcFixed = r;
    g->m_bFixedRect = 1;
    g->m_nAlign = ((unsigned)(v->m_nHorzAlign + 1) << 4) | (unsigned)(v->m_nVertAlign + 1);
  }
  v->m_nPagesAcross = v->m_nPagesDown = 1;
  if (g->m_bFixedRect) {
    const int W = std::max(1, pDC->GetDeviceCaps(HORZRES)), H = std::max(1, pDC->GetDeviceCaps(VERTRES));
    v->m_nPagesAcross = std::max(1, (int)((g->m_rcFixed.right + (long)W - 1) / W));
    v->m_nPagesDown = std::max(1, (int)((g->m_rcFixed.bottom + (long)H - 1) / H));
  }
  if (pInfo) {
    pInfo->SetMaxPage((WORD)std::min(0xFFFF, v->m_nPagesAcross * v->m_nPagesDown));
    pInfo->m_nCurPage = 1;
    pInfo->m_nNumPreviewPages = 1;
  }
}

template <class V>
void PrepareTile(V* v, CDC* pDC, CPrintInfo* pInfo) {
  if (!pDC->IsPrinting() || !pInfo) return;
  const int across = std::max(1, v->m_nPagesAcross);
  const int p = (int)pInfo->m_nCurPage - 1;
  HDC attrib = pDC->m_hAttribDC ? pDC->m_hAttribDC : pDC->GetSafeHdc();
  const int W = ::GetDeviceCaps(attrib, HORZRES), H = ::GetDeviceCaps(attrib, VERTRES);
  pDC->SetWindowOrg((p % across) * W, (p / across) * H);
}

template <class V>
void EndPrinting(V* v) {
  WKGraph* g = v->GetGraph();
  if (!g) return;
  g->m_nAlign = v->m_nSavedAlign;
  if (v->m_bSavedUseRect) {
    g->m_rcFixed = v->m_rcSavedDraw;
    g->m_bFixedRect = 1;
  } else {
    g->m_rcFixed = RECT{0, 0, 0, 0};
    g->m_bFixedRect = 0;
  }
  g->InvalidateComponents();
  if (v->m_hWnd) v->Invalidate(TRUE);
}

// The print dialog without "selection" and with "print to file" toggled,
// then the framework's preparation.
template <class V>
BOOL PreparePrinting(V* v, CPrintInfo* pInfo) {
  pInfo->m_pPD->m_pd.Flags |= PD_NOSELECTION;
  pInfo->m_pPD->m_pd.Flags ^= PD_HIDEPRINTTOFILE;
  return v->DoPreparePrinting(pInfo);
}

// The chart a document holds for the base views, if it holds one.
inline WKGraph* DocumentGraph(CDocument* doc) {
  auto* holder = dynamic_cast<WKGraphHolder*>(doc);
  return holder ? holder->GetHeldGraph() : nullptr;
}

// The save commands: the file is asked for, then the client-sized picture saved.
template <class V>
void SaveCommand(V* v, bool jpeg) {
  CString path = AskPictureFile(jpeg);
  if (!path.IsEmpty()) jpeg ? v->SaveAsJpeg(path) : v->SaveAsDib(path);
}

// ---- page setups ----------------------------------------------------------------------------------

// "Page Setup": a fixed size and its placement.
template <class V>
bool RunPageSetup(V* v) {
  PageSetup dlg;
  dlg.m_nVertAlign = v->m_nVertAlign;
  dlg.m_nHorzAlign = v->m_nHorzAlign;
  dlg.m_nSize = v->m_nPageSize;
  dlg.m_bUseMaxSize = v->m_bPageLayout;
  if (dlg.DoModal() != IDOK) return false;
  v->m_nVertAlign = dlg.m_nVertAlign;
  v->m_nHorzAlign = dlg.m_nHorzAlign;
  v->m_nPageSize = dlg.m_nSize;
  v->m_bPageLayout = dlg.m_bUseMaxSize;
  return true;
}

// "Page Setup for Printing Chart": margins and chart sizes; confirmed, the
// layout applies.
template <class V>
bool RunPrintSetup(V* v) {
  PageSetup2 dlg;
  dlg.m_nVertAlign = v->m_nVertAlign;
  dlg.m_nHorzAlign = v->m_nHorzAlign;
  dlg.m_nChartSize = v->m_nPageSize >= 10 ? v->m_nPageSize - 10 : 0;
  dlg.m_nUnit = v->m_bInches;
  dlg.m_dHorzMargin = v->m_dHorzMargin;
  dlg.m_dVertMargin = v->m_dVertMargin;
  dlg.m_dCustomWidth = v->m_dCustomWidth;
  dlg.m_dCustomHeight = v->m_dCustomHeight;
  if (dlg.DoModal() != IDOK) return false;
  v->m_nVertAlign = dlg.m_nVertAlign;
  v->m_nHorzAlign = dlg.m_nHorzAlign;
  v->m_dHorzMargin = dlg.m_dHorzMargin;
  v->m_dVertMargin = dlg.m_dVertMargin;
  v->m_dCustomWidth = dlg.m_dCustomWidth;
  v->m_dCustomHeight = dlg.m_dCustomHeight;
  v->m_nPageSize = dlg.m_nChartSize + 10;
  v->m_bInches = dlg.m_nUnit;
  v->m_bPageLayout = 1;
  return true;
}

// ---- pictures -----------------------------------------------------------------------------------

// Draws the chart into the bitmap at exactly the bitmap's size.
int DrawChartToBitmap(WKGraph* g, CDC* reference, CBitmap* target, CWnd* wnd);

template <class V>
bool MakePicture(V* v, CDC& windowDC, CBitmap& bm, SIZE size) {
  if (size.cx <= 0 || size.cy <= 0) return false;
  if (!bm.CreateCompatibleBitmap(&windowDC, size.cx, size.cy)) return false;
  v->DrawToBitmap(&windowDC, &bm);
  return true;
}

template <class V>
void CopyPicture(V* v, SIZE size) {
  CClientDC dc(v);
  CBitmap bm;
  if (!MakePicture(v, dc, bm, size)) return;
  if (::OpenClipboard(v->GetSafeHwnd())) {
    ::EmptyClipboard();
    ::SetClipboardData(CF_BITMAP, bm.Detach());
    ::CloseClipboard();
  }
}

// Saves a picture of the given size (the client area's when none is given).
template <class V>
int SavePicture(V* v, const char* path, bool jpeg, SIZE size = SIZE{-1, -1}) {
  if (size.cx < 0) {
    CRect rc;
    v->GetClientRect(&rc);
    size = CSize(rc.Width(), rc.Height());
  }
  CClientDC dc(v);
  CBitmap bm;
  if (!MakePicture(v, dc, bm, size)) {
    // a view of no size (collapsed to nothing) has no picture: no image can
    // be made of it, as of a bitmap that does not convert
    TellImageNotMade(jpeg);
    return 0;
  }
  SaveBitmapAs(&dc, &bm, path, jpeg);
  return 1;
}

}  // namespace wkgview
