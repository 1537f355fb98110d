// Feeds arbitrary bytes as KMB2Utility.ini to the settings reader: it must
// end with two names (read or the defaults), never crash or read past the end.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <kmb2utility/reportlog.h>
#include <platform/tempdir.h>
#include <kmb2utility/swutilitysettings.h>

namespace {
std::string g_dir;
void RemoveDir() {
  if (chdir("/") == 0) {
    std::string file = g_dir + "/KMB2Utility.ini";
    unlink(file.c_str());
    rmdir(g_dir.c_str());
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The settings file lives in the current directory: work in a folder of our own.
  g_dir = quilex::MakeTempFolder("fuzz_kmb2_settings");
  if (g_dir.empty() || chdir(g_dir.c_str()) != 0) abort();
  atexit(RemoveDir);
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
