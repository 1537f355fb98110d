#include <chart/wkgcomponent.h>
#include <chart/wkgimages.h>
#include <toolkit/secimage.h>

#include <memory>

using velmora::foundation::SECDib;
using velmora::foundation::SECImage;
using velmora::foundation::SECJpeg;

bool ReadChartImageFile(const CString& path, CBitmap& out) {
  SECDib dib;
  SECJpeg jpeg;
  SECImage* readers[] = {&dib, &jpeg};
  for (SECImage* image : readers) {
    try {
      if (!image->LoadImage(path)) continue;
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
