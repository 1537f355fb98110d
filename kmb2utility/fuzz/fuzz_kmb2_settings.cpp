// Feeds arbitrary bytes as KMB2Utility.ini to the settings reader: it must
// end with two names (read or the defaults), never crash or read past the end.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "reportlog.h"
#include "swutilitysettings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/fuzz_kmb2_settings.XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) abort();
  quilex::kmb2::SetMessageBoxHandler([](quilex::kmb2::BoxKind, const CString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen("KMB2Utility.ini", "wb");
  if (!f) abort();
  fwrite(data, 1, size, f);
  fclose(f);
  CSwUtilitySettings settings;
  settings.LoadSettings();
  if (settings.m_strSFile.GetLength() > int(size) && settings.m_strSFile != "KMB1.01.s") abort();
  settings.SaveSettings();
  return 0;
}
