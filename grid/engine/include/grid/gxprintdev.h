// The printer behind a grid's print device: the default printer's settings
// and printer DCs made from the device blocks after checking them.
#pragma once

#include <grid/gxparam.h>

class CGXPrintDeviceImp : public CGXAbstractPrintDeviceImp {
 public:
  void NeedDeviceHandles(CGXPrintDevice* pDevice) override;
  HDC CreatePrinterDC(CGXPrintDevice* pDevice) override;
  void DeletePrinterDC(CGXPrintDevice* pDevice, HDC hdc) override;
  // Whether the blocks can be trusted: each at most 64 KiB, the device-mode
  // block holding dmSize + dmDriverExtra bytes, the name offsets inside the
  // names block and each name ended inside it.
  static BOOL CheckDeviceBlocks(const BYTE* pNames, DWORD nNames, const BYTE* pMode, DWORD nMode);
  static constexpr DWORD kMaxBlock = 64 * 1024;
};
