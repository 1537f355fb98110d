// Jorn, the referencing program.
#include "Jorn.h"

#include <platform/backend.h>

CJornApp theApp;

int main(int argc, char* argv[]) {
  quilex::backend::Start();
  return AfxWinMain(argc, argv);
}
