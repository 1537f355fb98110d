// Sorvane, the tuning-curve program.
#include "MainFrm.h"
#include "SorvaneApp.h"

#include <platform/backend.h>

CSorvaneApp theApp;

int main(int argc, char* argv[]) {
  // SIGTERM and SIGINT end the program as its Exit command does (the
  // snapshot pictures of a headless run, when on, are taken first).
  CMainFrame::InstallEndSignals();
  quilex::backend::Start();
  return AfxWinMain(argc, argv);
}
