/*
 * Gives views their document, engine, caption and pop-up menu. The engine is reached through the
 * document, so a view without a matching document gets null for both, and callers have to test for
 * that.
 */
#include "view_common.h"

#include <platform/menu.h>

#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <mutex>

namespace quilex::sorvane::views {

SorvaneDocCore* DocOf(const CView* view) { return view ? dynamic_cast<SorvaneDocCore*>(view->GetDocument()) : nullptr; }

SorvaneEngine* EngineOf(const CView* view) {
  SorvaneDocCore* doc = DocOf(view);
  return doc ? doc->Engine() : nullptr;
}

void SetFrameCaption(CView* view, const char* text) {
  CFrameWnd* frame = view->GetParentFrame();
  if (!frame) return;
  CString now;
  frame->GetWindowText(now);
  // Callers may set the caption on every paint, so the current text is compared first and the
  // window is touched only on a real change.
  if (now != text) frame->SetWindowText(text);
}

void TrackViewMenu(CView* view, UINT menuId, CPoint point) {
  if (point.x == -1 && point.y == -1) {
    CRect r;
    view->GetClientRect(&r);
    view->ClientToScreen(&r);
    point = CPoint(r.left + 5, r.top + 5);
  }
  CMenu menu;
  if (!menu.LoadMenu(menuId)) return;
  if (CMenu* popup = menu.GetSubMenu(0)) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, view);
}

CString HistogramsCaption(const CView* view, const char* noEvent) {
  SorvaneDocCore* doc = DocOf(view);
  SorvaneEngine* engine = EngineOf(view);
  CString caption = noEvent;
  if (doc && engine) {
    // Held until the name has been formatted, because e points at a definition belonging to the
    // document.
    std::lock_guard<std::recursive_mutex> lock(doc->m_csEvents);
    if (EventDef* e = doc->GetEventDef(engine->GetSelectedEvent()))
      caption.Format("Peri-Event Histograms for %s", e->DisplayName().c_str());
  }
  return caption;
}

void MainFrameCommand(UINT id) {
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, id, 0);
}

}  // namespace quilex::sorvane::views
