// The print device's printer.
#include <grid/gxprintdev.h>
#include <platform/commdlg.h>
#include <platform/framework.h>
#include <platform/views.h>
#include <platform/globalmem.h>
#include <platform/printing.h>

#include <cstring>
#include <memory>

// Gives a print device its printer and keeps the application's printer in step with it. A device
// without handles takes the default printer's; copies go to the application before a dialog or
// print preparation, and the outcome comes back to the device once that has succeeded. A DC is
// created only after copies of both blocks pass the check here, which takes a zero size as an
// absent block.
BOOL CGXPrintDeviceImp::CheckDeviceBlocks(const BYTE* pNames, DWORD nNames, const BYTE* pMode, DWORD nMode) {
  if (nNames > kMaxBlock || nMode > kMaxBlock) return FALSE;
  if (nMode) {
    if (!pMode || nMode < offsetof(DEVMODE, dmFields)) return FALSE;
    DEVMODE dm{};
    std::memcpy(&dm, pMode, std::min<size_t>(nMode, sizeof dm));
    // The sizes are read from a zeroed local copy, as the block may be shorter than DEVMODE. With
    // dmSize 156 and dmDriverExtra 100, nMode must be at least 256.
    if ((DWORD)dm.dmSize + dm.dmDriverExtra > nMode || dm.dmSize < offsetof(DEVMODE, dmFields)) return FALSE;
  }
  if (nNames) {
    if (!pNames || nNames < sizeof(DEVNAMES)) return FALSE;
    DEVNAMES dn{};
    std::memcpy(&dn, pNames, sizeof dn);
    for (WORD off : {dn.wDriverOffset, dn.wDeviceOffset, dn.wOutputOffset}) {
      if (off < sizeof(DEVNAMES) || off >= nNames) return FALSE;
      // Each name must end inside the block, or reading it as a string would run past nNames.
      if (!std::memchr(pNames + off, 0, nNames - off)) return FALSE;
    }
  }
  return TRUE;
}

void CGXPrintDeviceImp::NeedDeviceHandles(CGXPrintDevice* pDevice) {
  if (pDevice->GetNamesHandle() || pDevice->GetModeHandle()) return;
  GetDefaultPrinter(pDevice);
}

void CGXPrintDeviceImp::GetDefaultPrinter(CGXPrintDevice* pDevice) {
  if (!pDevice) return;
  CWinApp* app = AfxGetApp();
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  if (!app || !app->GetPrinterDeviceDefaults(&pd)) return;
  pDevice->SetDeviceHandles(pd.hDevNames, pd.hDevMode);
  // the grid's copy of the default printer prints TrueType fonts as bitmaps
  // (the application's own settings are left alone)
  if (HGLOBAL h = pDevice->GetModeHandle(); h && ::GlobalSize(h) >= offsetof(DEVMODE, dmCollate)) {
    // The size test above reaches to dmCollate, the field after dmTTOption, so both writes stay
    // inside the block. Without its bit in dmFields the option would not count as set.
    if (auto* dm = static_cast<DEVMODE*>(::GlobalLock(h))) {
      dm->dmTTOption = DMTT_BITMAP;
      dm->dmFields |= DM_TTOPTION;
      ::GlobalUnlock(h);
    }
  }
}

void CGXPrintDeviceImp::CopyDeviceBlocks(CGXPrintDevice*, HGLOBAL hNames, HGLOBAL hMode,
                                         std::unique_ptr<BYTE[]>& pNames, DWORD& nNames, std::unique_ptr<BYTE[]>& pMode,
                                         DWORD& nMode) {
  CGXPrintDevice::CopyDeviceBlocks(hNames, hMode, pNames, nNames, pMode, nMode);
}

HDC CGXPrintDeviceImp::CreatePrinterDC(CGXPrintDevice* pDevice) {
  std::unique_ptr<BYTE[]> names, mode;
  DWORD nNames, nMode;
  pDevice->GetDeviceInfo(names, nNames, mode, nMode);
  // A missing mode is accepted, but a DC needs names, and the check alone would let empty names
  // pass.
  if (!nNames || !CheckDeviceBlocks(names.get(), nNames, mode.get(), nMode)) return nullptr;
  return ::AfxCreateDC(pDevice->GetNamesHandle(), pDevice->GetModeHandle());
}

void CGXPrintDeviceImp::DeletePrinterDC(CGXPrintDevice*, HDC hdc) {
  if (hdc) ::DeleteDC(hdc);
}

CGXPrintDeviceImp* CGXPrintDeviceImp::GetInstalled() {
  return dynamic_cast<CGXPrintDeviceImp*>(GXGetDataImps().pPrintDeviceImp);
}

void CGXPrintDeviceImp::SyncAppPrinter(CGXPrintDevice* pDevice) {
  CWinApp* app = AfxGetApp();
  if (!app || !pDevice) return;
  HGLOBAL names = nullptr, mode = nullptr;
  pDevice->CreateDeviceHandleCopies(names, mode);
  // The application gets copies, so it and the device do not share handles; TRUE frees the ones it
  // held before.
  app->SelectPrinter(names, mode, TRUE);
}

INT_PTR CGXPrintDeviceImp::DoPrintSetup(CGXPrintDevice* pDevice, CPrintDialog& dlg) {
  CWinApp* app = AfxGetApp();
  if (!pDevice || !app) return 0;
  CWaitCursor wait;
  // A device without handles must get the default before the sync, so that the dialog opens on the
  // grid's printer.
  pDevice->NeedDeviceHandles();
  SyncAppPrinter(pDevice);
  INT_PTR result = app->DoPrintDialog(&dlg);
  // a cancelled dialog leaves the grid's printer as it was
  if (result == IDOK) pDevice->SetDeviceHandles(dlg.m_pd.hDevNames, dlg.m_pd.hDevMode);
  return result;
}

BOOL CGXPrintDeviceImp::DoPreparePrinting(CView* pView, CGXPrintDevice* pDevice, CPrintInfo* pInfo) {
  if (!pView || !pInfo) return FALSE;
  if (!pDevice) return pView->DoPreparePrinting(pInfo);
  CWaitCursor wait;
  pDevice->NeedDeviceHandles();
  SyncAppPrinter(pDevice);
  if (!pView->DoPreparePrinting(pInfo)) return FALSE;
  PRINTDLG& pd = pInfo->m_pPD->m_pd;
  std::unique_ptr<BYTE[]> names, mode;
  DWORD nNames, nMode;
  CopyDeviceBlocks(pDevice, pd.hDevNames, pd.hDevMode, names, nNames, mode, nMode);
  // The device is written only when the blocks from the dialog differ from its own.
  if (!pDevice->CompareDeviceInfo(names.get(), nNames, mode.get(), nMode))
    pDevice->SetDeviceInfo(names.get(), nNames, mode.get(), nMode);
  return TRUE;
}

void EnablePrintDevice() {
  // An implementation already installed stays, so a second call changes nothing.
  if (!GXGetDataImps().pPrintDeviceImp) GXInstallPrintDeviceImp(new CGXPrintDeviceImp);
}
