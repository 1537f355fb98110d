#include "SelectionViews.h"

#include "resource.h"

IMPLEMENT_DYNCREATE(CEventSelView, CPopupParamView)
IMPLEMENT_DYNCREATE(CUnitSelView, CPopupParamView)

BEGIN_MESSAGE_MAP(CEventSelView, CPopupParamView)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CUnitSelView, CPopupParamView)
END_MESSAGE_MAP()

CEventSelView::CEventSelView() : CPopupParamView(IDD_EVENTSEL) {}
void CEventSelView::DoDataExchange(CDataExchange* pDX) { CPopupParamView::DoDataExchange(pDX); }
void CEventSelView::OnInitialUpdate() {
  CPopupParamView::OnInitialUpdate();
  SizeParentFrame(this, 300, 220, true);
  GetParentFrame()->SetWindowText("Events");
}
void CEventSelView::OnDraw(CDC* pDC) { CPopupParamView::OnDraw(pDC); }
void CEventSelView::OnUpdate(CView*, LPARAM, CObject*) {}

CUnitSelView::CUnitSelView() : CPopupParamView(IDD_UNITSEL) {}
void CUnitSelView::DoDataExchange(CDataExchange* pDX) { CPopupParamView::DoDataExchange(pDX); }
void CUnitSelView::OnInitialUpdate() {
  CPopupParamView::OnInitialUpdate();
  SizeParentFrame(this, 300, 220, true);
  GetParentFrame()->SetWindowText("Units");
}
void CUnitSelView::OnDraw(CDC* pDC) { CPopupParamView::OnDraw(pDC); }
void CUnitSelView::OnUpdate(CView*, LPARAM, CObject*) {}
