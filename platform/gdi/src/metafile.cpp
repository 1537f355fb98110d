// Metafiles: a DC on a Cairo recording surface; the recording is played back
// into any DC's Cairo context, so the drawing keeps its vector form.
#include <algorithm>
#include <map>
#include <mutex>

#include "gdi_internal.h"
#include <platform/metafile.h>

using namespace quilex::gdi;

// Turns drawing into replayable pictures. StartRecording makes a DC over a fresh recording surface
// and files a Pending entry under its handle; StopRecording takes that entry out, moves the
// surface into a registered MetaFile and deletes the DC. Plain and enhanced pictures share this
// path and differ by a flag and the object type, so each kind must be closed and played by its own
// calls. Play paints the finished picture through a translation and scale that its callers work
// out. The map of open recordings is shared and guarded by this mutex.
std::mutex& quilex::gdi::RecordingMutex() {
  static std::mutex m;
  return m;
}

namespace {

struct MetaFile : Object {
  explicit MetaFile(int type) : Object(type) {}
  ~MetaFile() override {
    if (recording) cairo_surface_destroy(recording);
  }
  cairo_surface_t* recording = nullptr;
  bool hasFrame = false;
  RECT frame{};  // 0.01 mm
  int dpiX = 96, dpiY = 96;
};

// What the create call knew and the closing call needs: it waits in the map while the DC records,
// then is copied into the MetaFile.
struct Pending {
  bool enhanced = false;
  bool hasFrame = false;
  RECT frame{};
  int dpiX = 96, dpiY = 96;
};

// The DCs that record, by handle.
std::map<HDC, Pending>& Recording() {
  static auto* m = new std::map<HDC, Pending>;
  return *m;
}
std::mutex& gMutex = RecordingMutex();

HDC StartRecording(const Pending& p) {
  // Null extents make the recording unbounded, so drawing outside the screen-sized DC area is not
  // cut off by the surface.
  cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  HDC h = quilex::CreateDCForSurface(rec, POINT{0, 0}, SIZE{ScreenWidth(), ScreenHeight()}, nullptr);
  cairo_surface_destroy(rec);  // the DC holds it
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lock(gMutex);
  Recording()[h] = p;
  return h;
}

MetaFile* StopRecording(HDC h, bool enhanced) {
  Pending p;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = Recording().find(h);
    // A mismatch of kind leaves the entry in place, so the other close call can still succeed; the
    // CMetaFileDC destructor relies on this.
    if (it == Recording().end() || it->second.enhanced != enhanced) return nullptr;
    p = it->second;
    Recording().erase(it);
  }
  DeviceContext* dc = DC(h);
  if (!dc) return nullptr;
  dc->Invalidate();  // ends the context that drew
  auto* mf = new MetaFile(enhanced ? OBJ_ENHMETAFILE : OBJ_METAFILE);
  // The picture takes its own reference before DeleteDC below, or the recording could go away with
  // the DC.
  mf->recording = cairo_surface_reference(dc->surface);
  mf->hasFrame = p.hasFrame;
  mf->frame = p.frame;
  mf->dpiX = p.dpiX;
  mf->dpiY = p.dpiY;
  DeleteDC(h);
  Register(mf);
  return mf;
}

// Plays the recording with its device point (0,0) at device (x, y), scaled.
BOOL Play(HDC hdc, MetaFile* mf, double x, double y, double sx, double sy) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !mf) return FALSE;
  cairo_t* cr = dc->Target();
  if (!cr) return FALSE;
  dc->BeginDraw();
  cairo_save(cr);
  // Translate comes before scale, so x and y stay in device units: with x = 10 and sx = 2,
  // recorded pixel 3 lands at 16.
  cairo_translate(cr, x, y);
  cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, mf->recording, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  dc->EndDraw();
  return TRUE;
}

}  // namespace

HDC CreateMetaFile(LPCTSTR) { return StartRecording(Pending{}); }

HMETAFILE CloseMetaFile(HDC hdc) { return reinterpret_cast<HMETAFILE>(H(StopRecording(hdc, false))); }

BOOL PlayMetaFile(HDC hdc, HMETAFILE hmf) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  // Recorded pixels are taken as logical units of the target: logical (0,0) gives the position and
  // the DC's mapping the scale.
  return Play(hdc, As<MetaFile>(hmf, OBJ_METAFILE), dc->DevX(0), dc->DevY(0), dc->ScaleX(), dc->ScaleY());
}

BOOL DeleteMetaFile(HMETAFILE hmf) {
  MetaFile* mf = As<MetaFile>(hmf, OBJ_METAFILE);
  if (!mf) return FALSE;
  Unregister(mf);
  delete mf;
  return TRUE;
}

HDC CreateEnhMetaFile(HDC hdcRef, LPCTSTR, const RECT* lprcBounds, LPCTSTR) {
  Pending p;
  p.enhanced = true;
  if (DeviceContext* ref = hdcRef ? DC(hdcRef) : nullptr) {
    p.dpiX = ref->dpiX;
    p.dpiY = ref->dpiY;
  }
  if (lprcBounds) {
    p.hasFrame = true;
    p.frame = *lprcBounds;
  }
  return StartRecording(p);
}

HENHMETAFILE CloseEnhMetaFile(HDC hdc) { return reinterpret_cast<HENHMETAFILE>(H(StopRecording(hdc, true))); }

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hemf, const RECT* lprc) {
  DeviceContext* dc = DC(hdc);
  MetaFile* mf = As<MetaFile>(hemf, OBJ_ENHMETAFILE);
  if (!dc || !mf || !lprc) return FALSE;
  // the picture's frame in recorded device pixels
  double fx, fy, fw, fh;
  if (mf->hasFrame) {
    // 2540 hundredths of a millimetre make an inch: a frame 1000 wide at 96 dpi is about 37.8
    // pixels.
    fx = mf->frame.left * mf->dpiX / 2540.0, fy = mf->frame.top * mf->dpiY / 2540.0;
    fw = (mf->frame.right - mf->frame.left) * mf->dpiX / 2540.0;
    fh = (mf->frame.bottom - mf->frame.top) * mf->dpiY / 2540.0;
  } else {
    cairo_recording_surface_ink_extents(mf->recording, &fx, &fy, &fw, &fh);
  }
  if (fw <= 0 || fh <= 0) return TRUE;  // nothing drawn
  IRect d = dc->DevRect(lprc->left, lprc->top, lprc->right, lprc->bottom);
  double sx = d.W() / fw, sy = d.H() / fh;
  // The scaled frame corner is subtracted so that it falls on the target corner: fx = 20, sx = 0.5
  // and x0 = 50 give 40, and 40 + 20 * 0.5 is 50 again.
  return Play(hdc, mf, d.x0 - fx * sx, d.y0 - fy * sy, sx, sy);
}

BOOL DeleteEnhMetaFile(HENHMETAFILE hemf) {
  MetaFile* mf = As<MetaFile>(hemf, OBJ_ENHMETAFILE);
  if (!mf) return FALSE;
  Unregister(mf);
  delete mf;
  return TRUE;
}

// ---- CMetaFileDC ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMetaFileDC, CDC)

CMetaFileDC::~CMetaFileDC() {
  if (!m_hDC) return;
  HDC h = Detach();
  // a recording never closed is thrown away
  if (HMETAFILE mf = CloseMetaFile(h)) DeleteMetaFile(mf);
  else if (HENHMETAFILE emf = CloseEnhMetaFile(h)) DeleteEnhMetaFile(emf);
  else ::DeleteDC(h);
}

BOOL CMetaFileDC::Create(LPCTSTR lpszFilename) { return !m_hDC && Attach(::CreateMetaFile(lpszFilename)); }

BOOL CMetaFileDC::CreateEnhanced(CDC* pDCRef, LPCTSTR lpszFileName, LPCRECT lpBounds, LPCTSTR lpszDescription) {
  return !m_hDC &&
         Attach(::CreateEnhMetaFile(pDCRef ? pDCRef->GetSafeHdc() : nullptr, lpszFileName, lpBounds, lpszDescription));
}

// Detaching empties the wrapper, so it can record again with Create.
HMETAFILE CMetaFileDC::Close() { return m_hDC ? ::CloseMetaFile(Detach()) : nullptr; }

HENHMETAFILE CMetaFileDC::CloseEnhanced() { return m_hDC ? ::CloseEnhMetaFile(Detach()) : nullptr; }
