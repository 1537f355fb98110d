// KMB2_Utility, the hardware-link test utility.
#include <platform/backend.h>

#include "kmb2_utility.h"

CKMB2_UtilityApp theApp;

int main(int argc, char* argv[]) {
  quilex::backend::Start();
  return AfxWinMain(argc, argv);
}
