#include "DockRequest.h"

namespace quilex::sorvane {

UINT SysCommandExMessage() { return ::RegisterWindowMessage("Velmora::WM_SYSCOMMANDEX"); }

LRESULT SendDockRequest(CWnd* frame, const DockRequest& request) {
  if (!frame || !frame->m_hWnd) return 0;
  ScxCommandRecord record;
  ScxDockPosition position;
  ScxDockSize size;
  record.hWndTarget = HwndToValue(frame->m_hWnd);
  record.nRequestedState = request.state;
  if (request.state != kScxsFloating) {
    record.dwFlags = 3;
    position.nRow = request.row;
    position.nCol = request.column;
    size.fPctWidth = request.relativeSize * 0.01f;
    size.nSize = request.length;
    record.pDockPos = &position;
    record.pDockSize = &size;
  }
  return frame->SendMessage(SysCommandExMessage(), kScxSetState, (LPARAM)&record);
}

LRESULT SendDockRequestShort(CWnd* frame) {
  if (!frame || !frame->m_hWnd) return 0;
  ScxCommandRecord record;
  record.hWndTarget = HwndToValue(frame->m_hWnd);
  record.nRequestedState = kScxsFloating;
  return frame->SendMessage(SysCommandExMessage(), kScxSetState, (LPARAM)&record);
}

}  // namespace quilex::sorvane
