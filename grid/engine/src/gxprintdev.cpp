// The print device's printer.
#include <grid/gxprintdev.h>
#include <platform/framework.h>
#include <platform/globalmem.h>
#include <platform/printing.h>

#include <cstring>
#include <vector>

BOOL CGXPrintDeviceImp::CheckDeviceBlocks(const BYTE* pNames, DWORD nNames, const BYTE* pMode, DWORD nMode) {
  if (nNames > kMaxBlock || nMode > kMaxBlock) return FALSE;
  if (nMode) {
    if (!pMode || nMode < offsetof(DEVMODE, dmFields)) return FALSE;
    DEVMODE dm{};
    std::memcpy(&dm, pMode, std::min<size_t>(nMode, sizeof dm));
    if ((DWORD)dm.dmSize + dm.dmDriverExtra > nMode || dm.dmSize < offsetof(DEVMODE, dmFields)) return FALSE;
  }
  if (nNames) {
    if (!pNames || nNames < sizeof(DEVNAMES)) return FALSE;
    DEVNAMES dn{};
    std::memcpy(&dn, pNames, sizeof dn);
    for (WORD off : {dn.wDriverOffset, dn.wDeviceOffset, dn.wOutputOffset}) {
      if (off < sizeof(DEVNAMES) || off >= nNames) return FALSE;
      if (!std::memchr(pNames + off, 0, nNames - off)) return FALSE;
    }
  }
  return TRUE;
}

void CGXPrintDeviceImp::NeedDeviceHandles(CGXPrintDevice* pDevice) {
  if (pDevice->GetNamesHandle() || pDevice->GetModeHandle()) return;
  CWinApp* app = AfxGetApp();
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  if (app && app->GetPrinterDeviceDefaults(&pd)) pDevice->SetDeviceHandles(pd.hDevNames, pd.hDevMode);
}

HDC CGXPrintDeviceImp::CreatePrinterDC(CGXPrintDevice* pDevice) {
  std::vector<BYTE> names, mode;
  pDevice->GetDeviceInfo(names, mode);
  if (names.empty() || !CheckDeviceBlocks(names.data(), (DWORD)names.size(), mode.data(), (DWORD)mode.size()))
    return nullptr;
  return ::AfxCreateDC(pDevice->GetNamesHandle(), pDevice->GetModeHandle());
}

void CGXPrintDeviceImp::DeletePrinterDC(CGXPrintDevice*, HDC hdc) {
  if (hdc) ::DeleteDC(hdc);
}
