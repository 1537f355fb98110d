/*
 * Sizes a parameter panel's frame from its dialog template at the first update and lets each
 * resize refresh the caption through an overridable hook. Free helpers supply unit and response
 * names and resize the frame around a view.
 */
#include "ZylView.h"

#include "SorvaneApp.h"
#include "SorvaneDoc.h"

#include <sorvane/definitions.h>

#include <platform/dialog.h>
#include <platform/resources.h>

#include <cstdio>
#include <cstring>

IMPLEMENT_DYNAMIC(CPopupParamView, CFormView)

BEGIN_MESSAGE_MAP(CPopupParamView, CFormView)
ON_WM_SIZE()
END_MESSAGE_MAP()

CPopupParamView::CPopupParamView(UINT nIDTemplate) : CFormView(nIDTemplate), m_nTemplateId(nIDTemplate) {}

// Closing a panel makes every view repaint.
CPopupParamView::~CPopupParamView() { SorvaneApp()->PostViewUpdate(16); }

CSorvaneDoc* CPopupParamView::GetSorvaneDoc() const { return dynamic_cast<CSorvaneDoc*>(m_pDocument); }

CSize CPopupParamView::TemplateSizePixels() const {
  HRSRC res = ::FindResource(AfxGetResourceHandle(), MAKEINTRESOURCE(m_nTemplateId), RT_DIALOG);
  // The header is read up to byte 25, where cy ends, so a shorter resource counts as having no
  // size.
  if (!res || ::SizeofResource(AfxGetResourceHandle(), res) < 26) return CSize(0, 0);
  const auto* bytes = static_cast<const unsigned char*>(::LockResource(::LoadResource(AfxGetResourceHandle(), res)));
  if (!bytes || bytes[0] != 1 || bytes[2] != 0xFF || bytes[3] != 0xFF) return CSize(0, 0);  // not extended
  int16_t cx = 0, cy = 0;
  std::memcpy(&cx, bytes + 22, 2);
  std::memcpy(&cy, bytes + 24, 2);
  // Template units are quarters of the base width and eighths of the base height: with a base of 8
  // by 16, 100 by 50 becomes 200 by 100 pixels.
  const LONG units = ::GetDialogBaseUnits();
  return CSize(cx * LOWORD(units) / 4, cy * HIWORD(units) / 8);
}

void CPopupParamView::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  const CSize size = TemplateSizePixels();
  // A zero width means no usable template, and the frame then keeps its place and size.
  if (CFrameWnd* frame = GetParentFrame(); frame && size.cx > 0)
    frame->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  m_bInitialized = true;
}

void CPopupParamView::OnSize(UINT nType, int cx, int cy) {
  CFormView::OnSize(nType, cx, cy);
  SetCaption();
}

std::string UnitDisplayName(quilex::sorvane::UnitDef& unit) {
  if (unit.m_strName.empty()) {
    char text[32];
    // Unit 0 gets 'i' and units from 1 get letters from 'a', so channel 5, unit 2 becomes sig005b.
    std::snprintf(text, sizeof text, "sig%03d%c", unit.m_chan, unit.m_unit == 0 ? 'i' : char('a' + unit.m_unit - 1));
    unit.m_strName = text;
  }
  return unit.m_strName;
}

std::string ResponseDisplayName(quilex::sorvane::ResponseDef& response) { return response.Label(); }

void SizeParentFrame(CView* view, int cx, int cy, bool atOrigin) {
  CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
  if (!frame || !frame->m_hWnd) return;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW;
  // Without atOrigin only the size changes, and the zero coordinates below are ignored.
  if (!atOrigin) flags |= SWP_NOMOVE;
  frame->SetWindowPos(nullptr, 0, 0, cx, cy, flags);
}
