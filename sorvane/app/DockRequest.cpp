/*
 * Turns a frame and a dock request into the toolkit's extended set-state command, with position
 * and size only for states other than floating; a null or windowless frame gets nothing sent and
 * yields 0.
 */
#include "DockRequest.h"

namespace quilex::sorvane {

LRESULT SendDockRequest(CWnd* frame, const DockRequest& request) {
  if (!frame || !frame->m_hWnd) return 0;
  nsSysCommandEx::ScxCommandRecord record;
  // Position and size live outside the block below because the record points at them until the
  // send.
  SECDockPos position;
  SECDockSize size;
  record.hWnd = frame->m_hWnd;
  record.nState = request.state;
  if (request.state != nsSysCommandEx::SCXS_FLOATING) {
    record.dwFlags = SCX_POSITION | SCX_SIZE;
    position.nRow = request.row;
    position.nCol = request.column;
    position.nFlags = 0;
    size.fPctWidth = request.relativeSize * 0.01f;
    size.nSize = request.length;
    record.pDockPos = &position;
    record.pDockSize = &size;
  }
  return nsSysCommandEx::SendSysCommandEx(frame->m_hWnd, nsSysCommandEx::SCX_SETSTATE, record);
}

LRESULT SendDockRequestShort(CWnd* frame) {
  if (!frame || !frame->m_hWnd) return 0;
  nsSysCommandEx::ScxCommandRecord record;
  record.hWnd = frame->m_hWnd;
  record.nState = nsSysCommandEx::SCXS_FLOATING;
  return nsSysCommandEx::SendSysCommandEx(frame->m_hWnd, nsSysCommandEx::SCX_SETSTATE, record);
}

}  // namespace quilex::sorvane
