// A program's application object, of static duration as in every program,
// ending with the program.
#include <platform/framework.h>
#include <platform/printing.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

CWinApp g_theApp("Ending");

}  // namespace

// A program that chose a printer frees its device blocks as it ends: nothing
// is left for the leak checker (a child ends as a program does; the leak
// checker fails its exit when something is left).
TEST(ApplicationAtExit, FreesThePrintersDeviceBlocks) {
  const quilex::testing::ChildStatus ended = quilex::testing::RunInChild([] {
    g_theApp.UpdatePrinterSelection(FALSE);
    if (!g_theApp.m_hDevNames || !g_theApp.m_hDevMode) return 2;
    std::exit(0);
  });
  EXPECT_TRUE(ended.ok()) << ::testing::PrintToString(ended);
}
