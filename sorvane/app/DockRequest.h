// Requests to a document frame to dock at a place or float, sent as the
// toolkit's extended system command ("Velmora::WM_SYSCOMMANDEX").
#pragma once

#include <toolkit/scxfilter.h>

#include <cstdint>

namespace quilex::sorvane {

// A request: the state, the dock row and column, the length in pixels and
// the relative size in percent.
struct DockRequest {
  int32_t state = nsSysCommandEx::SCXS_DOCKEDLEFT;
  int32_t row = 0;
  int32_t column = 0;
  int32_t length = 0;
  float relativeSize = 100.0f;
};

LRESULT SendDockRequest(CWnd* frame, const DockRequest& request);
// Floating, with no position or size.
LRESULT SendDockRequestShort(CWnd* frame);

}  // namespace quilex::sorvane
