#include <chart/wkgcomponent.h>
#include <chart/wkgimages.h>
#include <platform/file.h>
#include <platform/picturefile.h>
#include <toolkit/secimage.h>

#include <climits>
#include <memory>
#include <vector>

using velmora::foundation::SECDib;
using velmora::foundation::SECImage;
using velmora::foundation::SECJpeg;

bool ReadChartImageFile(const CString& path, CBitmap& out) {
  // The file is read once through the platform's picture reader, which
  // refuses at once whatever is not a regular file of a sane size; the
  // image classes then read it from memory.
  std::vector<unsigned char> bytes;
  if (!quilex::ReadPictureFile(path, bytes) || bytes.empty() || bytes.size() > UINT_MAX) return false;
  SECDib dib;
  SECJpeg jpeg;
  SECImage* readers[] = {&dib, &jpeg};
  for (SECImage* image : readers) {
    try {
      CMemFile file(bytes.data(), (UINT)bytes.size());
      if (!image->LoadImage(&file)) continue;
    } catch (CException* e) {
      e->Delete();
      continue;
    }
    HDC screen = ::GetDC(nullptr);
    std::unique_ptr<CBitmap> made(image->MakeBitmap(CDC::FromHandle(screen)));
    ::ReleaseDC(nullptr, screen);
    if (!made || !made->GetSafeHandle()) continue;
    out.Attach(made->Detach());
    return true;
  }
  return false;
}

void WKGUseToolkitImages() { WKGraphComponent::SetImageReader(ReadChartImageFile); }
