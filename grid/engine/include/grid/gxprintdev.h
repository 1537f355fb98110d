// The printer behind a grid's print device: the default printer's settings
// and printer DCs made from the device blocks after checking them.
#pragma once

#include <grid/gxparam.h>

#include <vector>

class CView;
class CPrintDialog;
struct CPrintInfo;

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

  // Before a dialog that picks a printer: the grid's printer becomes the
  // application's, so that the dialog opens on it.
  virtual void SyncAppPrinter(CGXPrintDevice* pDevice);
  // The print-setup dialog on the grid's printer; what the user picks (IDOK)
  // becomes the grid's.  0 without a device.
  virtual INT_PTR DoPrintSetup(CGXPrintDevice* pDevice, CPrintDialog& dlg);
  // The view's print dialog on the grid's printer; a printer picked there
  // becomes the grid's.
  virtual BOOL DoPreparePrinting(CView* pView, CGXPrintDevice* pDevice, CPrintInfo* pInfo);
  // The installed implementation (null when another kind is installed).
  static CGXPrintDeviceImp* GetInstalled();
  // The default printer's settings become the device's (TrueType fonts
  // printed as bitmaps); nothing changes without a default printer.
  virtual void GetDefaultPrinter(CGXPrintDevice* pDevice);
  // The contents of two global blocks in new byte arrays, which the caller
  // then owns (null and 0 for a null handle).
  virtual void CopyDeviceBlocks(CGXPrintDevice* pDevice, HGLOBAL hNames, HGLOBAL hMode, std::unique_ptr<BYTE[]>& pNames,
                                DWORD& nNames, std::unique_ptr<BYTE[]>& pMode, DWORD& nMode);
};

// Installs the application's print-device implementation once.
void EnablePrintDevice();
