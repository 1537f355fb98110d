/*
 * Shows the application's state and changes it in two cases: the reset command and hint 12, which
 * stops all threads. Data arrives through OnUpdate, where the hint number picks what to refresh;
 * texts go through the members and UpdateData, bars are set directly. Ring buffers, units and
 * responses are each read under their own lock.
 */
#include "ControlView.h"

#include "SorvaneApp.h"
#include "SorvaneDoc.h"
#include "resource.h"

#include <sorvane/definitions.h>

IMPLEMENT_DYNCREATE(CControlView, CFormView)

BEGIN_MESSAGE_MAP(CControlView, CFormView)
ON_COMMAND(ID_TOOLS_RESET, OnReset)
END_MESSAGE_MAP()

CControlView::CControlView() : CFormView(IDD_CONTROL) {}

void CControlView::DoDataExchange(CDataExchange* pDX) {
  CFormView::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_CTRL_SELUNIT, m_strSelectedUnit);
  DDX_Text(pDX, IDC_CTRL_SELEVENT, m_strSelectedEvent);
  DDX_Text(pDX, IDC_CTRL_LASTRESET, m_strLastReset);
}

void CControlView::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  m_barSource.SubclassDlgItem(IDC_CTRL_SOURCE, this);
  m_barHistos.SubclassDlgItem(IDC_CTRL_HISTOS, this);
  m_barResponse.SubclassDlgItem(IDC_CTRL_RESPONSE, this);
  SizeParentFrame(this, 310, 150, true);
  GetParentFrame()->SetWindowText("Control");
  // Set last, because OnUpdate writes to controls that must be attached first; until then it
  // ignores every hint but 14.
  m_bInitialized = true;
}

void CControlView::OnDraw(CDC* pDC) {
  if (CFrameWnd* frame = GetParentFrame()) frame->SetWindowText("Control");
  CFormView::OnDraw(pDC);
}

namespace {
// Write position as a percentage of the ring: index 250 of 1000 gives 25. The product is taken in
// long long so that a large index cannot overflow, and a null or zero-capacity ring gives 0.
template <class Record>
int Fill(quilex::sorvane::RingBuffer<Record>* ring) {
  if (!ring || ring->Capacity() == 0) return 0;
  return int((long long)ring->WriteIndex() * 100 / ring->Capacity());
}
}  // namespace

void CControlView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  CSorvaneApp* app = SorvaneApp();
  if (lHint == 14) {
    Invalidate(FALSE);
    return;
  }
  if (!m_bInitialized) return;
  switch (lHint) {
    case 3: {
      m_strLastReset.Format("%g", app->GetSecondsSinceReset());
      UpdateData(FALSE);
      GetParentFrame()->SetWindowText("Control");
      // Held across all three reads, so the ring pointers are fetched and used under one lock.
      std::lock_guard<std::recursive_mutex> lock(app->m_csBuffers);
      m_barSource.SetPos(Fill(app->m_pSourceRing));
      m_barHistos.SetPos(Fill(app->m_pHistoRing));
      m_barResponse.SetPos(Fill(app->m_pResponseRing));
      break;
    }
    case 8: {
      m_strSelectedUnit.Empty();
      CSorvaneDoc* doc = app->GetDocument();
      if (doc) {
        // The lock covers both the lookup and the use of the returned pointer. With no document or
        // no such unit the text stays empty.
        std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
        if (auto* unit = doc->GetUnitDef(app->GetSelectedUnit())) m_strSelectedUnit = UnitDisplayName(*unit).c_str();
      }
      UpdateData(FALSE);
      break;
    }
    case 10: {
      m_strSelectedEvent.Empty();
      CSorvaneDoc* doc = app->GetDocument();
      if (doc) {
        std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
        if (auto* response = doc->GetResponseDef(app->GetSelectedResponse()))
          m_strSelectedEvent = ResponseDisplayName(*response).c_str();
      }
      UpdateData(FALSE);
      break;
    }
    case 12: app->StopAllThreads(); break;
    case 16: Invalidate(FALSE); break;
    default: break;
  }
}

void CControlView::OnReset() { SorvaneApp()->Reset(); }
