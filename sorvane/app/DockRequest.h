// Requests to a document frame to dock at a place or float, sent as the
// extended system command "Velmora::WM_SYSCOMMANDEX".
#pragma once

#include <platform/framework.h>

#include <cstdint>

namespace quilex::sorvane {

constexpr WPARAM kScxSetState = 0xC000;
constexpr int32_t kScxsDockedLeft = 6;
constexpr int32_t kScxsFloating = 10;

struct ScxDockPosition {
  int32_t nRow = 0, nCol = 0, nFlags = 0;
};
struct ScxDockSize {
  float fPctWidth = 1.0f;
  int32_t nSize = 0, nReserved = 0;
};
// The command record the frame reads while the message is sent.
struct ScxCommandRecord {
  uint32_t hWndTarget = 0;
  uint32_t dwFlags = 0;  // 1 position given, 2 size given
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  RECT rectButton{};
  uint32_t hMenu = 0;
  int32_t nRequestedState = -1;
  ScxDockPosition* pDockPos = nullptr;
  ScxDockSize* pDockSize = nullptr;
};

struct DockRequest {
  int32_t state = kScxsDockedLeft;
  int32_t row = 0;
  int32_t column = 0;
  int32_t length = 0;
  float relativeSize = 100.0f;  // percent
};

UINT SysCommandExMessage();
LRESULT SendDockRequest(CWnd* frame, const DockRequest& request);
LRESULT SendDockRequestShort(CWnd* frame);

}  // namespace quilex::sorvane
