// The grid's own printer and the application's: a printer dialog opens on
// the grid's printer, and what the user picks becomes the grid's.
#include "fixture.h"

#include <grid/gxprintdev.h>
#include <platform/commdlg.h>
#include <platform/framework.h>
#include <platform/globalmem.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using PrintSetupTest = GridTest;

// A names block for a printer called `device`.
std::vector<BYTE> Names(const char* device) {
  std::vector<BYTE> b(sizeof(DEVNAMES) + 32, 0);
  DEVNAMES dn{};
  dn.wDriverOffset = sizeof(DEVNAMES);
  dn.wDeviceOffset = sizeof(DEVNAMES) + 8;
  dn.wOutputOffset = sizeof(DEVNAMES) + 30;
  std::memcpy(b.data(), &dn, sizeof dn);
  std::memcpy(b.data() + dn.wDriverOffset, "pdf", 3);
  std::strncpy((char*)b.data() + dn.wDeviceOffset, device, 20);
  return b;
}

TEST_F(PrintSetupTest, TheAppTakesTheGridsPrinterAndAPickedOneBecomesTheGrids) {
  CWinApp* app = new CWinApp("PrintSetup");
  CGXPrintDeviceImp* imp = CGXPrintDeviceImp::GetInstalled();
  ASSERT_NE(imp, nullptr) << "the library installs it";
  CGXPrintDevice device;
  std::vector<BYTE> names = Names("Grid printer");
  device.SetDeviceInfo(names.data(), (DWORD)names.size(), nullptr, 0);
  imp->SyncAppPrinter(&device);
  EXPECT_TRUE(device.CompareDeviceHandles(app->m_hDevNames, app->m_hDevMode));
  // a device without blocks against null handles is equal; against a block not
  CGXPrintDevice empty;
  EXPECT_TRUE(empty.CompareDeviceHandles(nullptr, nullptr));
  EXPECT_FALSE(empty.CompareDeviceHandles(app->m_hDevNames, nullptr));
  // a cancelled setup keeps the grid's printer; an accepted one takes the pick
  struct Scripted : CPrintDialog {
    explicit Scripted(INT_PTR answer, HGLOBAL pick) : CPrintDialog(TRUE), answer(answer), pick(pick) {}
    INT_PTR DoModal() override {
      if (pick) m_pd.hDevNames = pick;
      return answer;
    }
    INT_PTR answer;
    HGLOBAL pick;
  };
  std::vector<BYTE> other = Names("Other printer");
  HGLOBAL pick = ::GlobalAlloc(GMEM_MOVEABLE, other.size());
  std::memcpy(::GlobalLock(pick), other.data(), other.size());
  ::GlobalUnlock(pick);
  Scripted cancel(IDCANCEL, nullptr);
  EXPECT_EQ(imp->DoPrintSetup(&device, cancel), IDCANCEL);
  EXPECT_TRUE(device.CompareDeviceInfo(names.data(), (DWORD)names.size(), nullptr, 0));
  Scripted ok(IDOK, pick);
  EXPECT_EQ(imp->DoPrintSetup(&device, ok), IDOK);
  EXPECT_TRUE(device.CompareDeviceInfo(other.data(), (DWORD)other.size(), nullptr, 0));
  EXPECT_EQ(imp->DoPrintSetup(nullptr, ok), 0);
  delete app;
}

// The default printer (the application's) becomes a device's, its copy
// printing TrueType fonts as bitmaps; the blocks of two handles are copied
// out (nothing for a null handle).
TEST_F(PrintSetupTest, TheDefaultPrinterAndCopiesOfBlocks) {
  CWinApp* app = new CWinApp("PrintDefaults");
  CGXPrintDeviceImp* imp = CGXPrintDeviceImp::GetInstalled();
  ASSERT_NE(imp, nullptr);
  auto block = [](const void* p, size_t n) {
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(::GlobalLock(h), p, n);
    ::GlobalUnlock(h);
    return h;
  };
  std::vector<BYTE> names = Names("Default printer");
  DEVMODE dm{};
  dm.dmSize = sizeof dm;
  dm.dmTTOption = DMTT_DOWNLOAD;
  app->SelectPrinter(block(names.data(), names.size()), block(&dm, sizeof dm), TRUE);
  CGXPrintDevice device;
  imp->GetDefaultPrinter(&device);
  std::unique_ptr<BYTE[]> gotNames, gotMode;
  DWORD nNames, nMode;
  device.GetDeviceInfo(gotNames, nNames, gotMode, nMode);
  EXPECT_EQ(std::vector<BYTE>(gotNames.get(), gotNames.get() + nNames), names);
  ASSERT_GE(nMode, sizeof(DEVMODE));
  EXPECT_EQ(reinterpret_cast<const DEVMODE*>(gotMode.get())->dmTTOption, DMTT_BITMAP);
  std::unique_ptr<BYTE[]> appNames, appMode;
  imp->CopyDeviceBlocks(&device, app->m_hDevNames, app->m_hDevMode, appNames, nNames, appMode, nMode);
  EXPECT_EQ(std::vector<BYTE>(appNames.get(), appNames.get() + nNames), names);
  ASSERT_EQ(nMode, sizeof(DEVMODE));
  EXPECT_EQ(reinterpret_cast<const DEVMODE*>(appMode.get())->dmTTOption, DMTT_DOWNLOAD) << "the app's stays";
  imp->CopyDeviceBlocks(&device, nullptr, nullptr, appNames, nNames, appMode, nMode);
  EXPECT_TRUE(!appNames && !nNames && !appMode && !nMode);
  imp->GetDefaultPrinter(nullptr);
  delete app;
}

}  // namespace
