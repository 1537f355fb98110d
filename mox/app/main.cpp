// Mox, the triggered-average client.
#include <mox/MoxDlg.h>

#include <platform/backend.h>

MoxApp theApp;

int main(int argc, char* argv[]) {
  quilex::backend::Start();
  return AfxWinMain(argc, argv);
}
