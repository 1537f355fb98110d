#include "BinningOptionsView.h"

#include "resource.h"

IMPLEMENT_DYNCREATE(CBinningOptionsView, CPopupParamView)

BEGIN_MESSAGE_MAP(CBinningOptionsView, CPopupParamView)
END_MESSAGE_MAP()

CBinningOptionsView::CBinningOptionsView() : CPopupParamView(IDD_BINNING) {}

void CBinningOptionsView::DoDataExchange(CDataExchange* pDX) { CPopupParamView::DoDataExchange(pDX); }

void CBinningOptionsView::OnInitialUpdate() {
  CPopupParamView::OnInitialUpdate();
  SizeParentFrame(this, 328, 398, true);
  GetParentFrame()->SetWindowText("Binning Options");
}

void CBinningOptionsView::OnDraw(CDC* pDC) {
  GetParentFrame()->SetWindowText("Binning Options");
  CPopupParamView::OnDraw(pDC);
}

void CBinningOptionsView::OnUpdate(CView*, LPARAM, CObject*) {}
