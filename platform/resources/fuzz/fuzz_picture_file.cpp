// Picture files read from a name: the first byte chooses what the name is (a
// regular file holding the rest of the input, a FIFO no one writes to, an
// endless device, an empty device, a directory, a sparse file one byte past
// the bound); every kind either loads or fails at once, and nothing blocks or
// grows without bound.
#include <platform/gdi.h>
#include <platform/picturefile.h>
#include <platform/resources.h>
#include <platform/winuser.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const std::string& Scratch() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quilex_fuzz_picture_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return std::string(mkdtemp(buf.data()) ? buf.data() : "/tmp");
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string name;
  switch (data[0] % 6) {
    case 0: {
      name = Scratch() + "/picture";
      FILE* f = std::fopen(name.c_str(), "wb");
      if (!f) return 0;
      std::fwrite(data + 1, 1, size - 1, f);
      std::fclose(f);
      break;
    }
    case 1:
      name = Scratch() + "/fifo";
      if (mkfifo(name.c_str(), 0600) != 0 && access(name.c_str(), F_OK) != 0) return 0;
      break;
    case 2: name = "/dev/zero"; break;
    case 3: name = "/dev/null"; break;
    case 5: {
      name = Scratch() + "/past";
      FILE* f = std::fopen(name.c_str(), "wb");
      if (!f) return 0;
      const bool sized = ftruncate(fileno(f), (off_t)quilex::kMaxPictureFileBytes + 1) == 0;
      std::fclose(f);
      if (!sized) return 0;
      break;
    }
    default: name = Scratch(); break;
  }
  std::vector<unsigned char> bytes;
  quilex::ReadPictureFile(name.c_str(), bytes);
  if (bytes.size() > quilex::kMaxPictureFileBytes) std::abort();
  if (HANDLE bm = LoadImage(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION))
    DeleteObject(bm);
  if (HANDLE icon = LoadImage(nullptr, name.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE)) DestroyIcon((HICON)icon);
  return 0;
}
