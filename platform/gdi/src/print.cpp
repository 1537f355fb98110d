// Printer contexts: pages are PDF pages written with Cairo.
#include <atomic>
#include <cairo-pdf.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "gdi_internal.h"
#include "platform/namedfile.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUILEX_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILEX_LEAK_CHECKER 1
#endif
#endif
#ifdef QUILEX_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace quilex::gdi {

struct PrinterData {
  quilex::PrinterSettings settings;
  std::string output;                             // file of the document in progress
  std::unique_ptr<quilex::NamedFileWriter> file;  // that file, written whole while the document is
  bool inDoc = false, inPage = false, pageDrawn = false;
  int physW = 0, physH = 0, offX = 0, offY = 0;
  ABORTPROC abort = nullptr;
};

struct PrinterInfo {
  int physW, physH, offX, offY;
};
PrinterInfo PrinterGeometry(DeviceContext* dc) {
  PrinterData* p = dc->printer;
  return p ? PrinterInfo{p->physW, p->physH, p->offX, p->offY} : PrinterInfo{0, 0, 0, 0};
}

}  // namespace quilex::gdi

using namespace quilex::gdi;

HDC quilex::CreatePdfPrinterDC(const PrinterSettings& s) {
  if (s.dpi < 36 || s.dpi > 4800 || s.paperWidthMM <= 0 || s.paperHeightMM <= 0 || s.marginMM < 0 ||
      2 * s.marginMM >= s.paperWidthMM || 2 * s.marginMM >= s.paperHeightMM)
    return nullptr;
  DeviceContext* dc = new DeviceContext(DcKind::Printer);
  dc->printer = new PrinterData;
  dc->printer->settings = s;
  PrinterData* p = dc->printer;
  p->physW = (int)std::lround(s.paperWidthMM / 25.4 * s.dpi);
  p->physH = (int)std::lround(s.paperHeightMM / 25.4 * s.dpi);
  p->offX = p->offY = (int)std::lround(s.marginMM / 25.4 * s.dpi);
  dc->dpiX = dc->dpiY = s.dpi;
  dc->width = p->physW - 2 * p->offX;
  dc->height = p->physH - 2 * p->offY;
  dc->raster = false;
  dc->baseScale = 72.0 / s.dpi;
  dc->origin = {p->offX, p->offY};
  dc->isPrinting = true;
  InitState(dc);
  Register(dc);
  return reinterpret_cast<HDC>(H(dc));
}

namespace {
PrinterData* Printer(HDC hdc, DeviceContext** out = nullptr) {
  DeviceContext* dc = DC(hdc);
  if (out) *out = dc;
  return dc && dc->kind == DcKind::Printer ? dc->printer : nullptr;
}

// cairo up to 1.16.0 (Debian 12's libcairo2 1.16.0-7) loses the FDArray
// index it reads from a CID-keyed CFF font when it embeds a subset of the
// font in a document (cairo_cff_font_read_cid_fontdict returns without
// freeing it): 768 bytes per such font (Noto Sans CJK, Source Han) per
// document, freed by no call of its interface.  Under the leak checker, what
// such a cairo allocates while it writes a document's fonts is its own.
class CairoFontSubsetLeaks {
 public:
  CairoFontSubsetLeaks() {
#ifdef QUILEX_LEAK_CHECKER
    if (cairo_version() <= CAIRO_VERSION_ENCODE(1, 16, 0)) __lsan_disable(), disabled_ = true;
#endif
  }
  ~CairoFontSubsetLeaks() {
#ifdef QUILEX_LEAK_CHECKER
    if (disabled_) __lsan_enable();
#endif
  }
  CairoFontSubsetLeaks(const CairoFontSubsetLeaks&) = delete;
  CairoFontSubsetLeaks& operator=(const CairoFontSubsetLeaks&) = delete;

 private:
  [[maybe_unused]] bool disabled_ = false;
};

// Finishes the PDF surface, which writes the rest of the document; false
// when the surface or a write of it failed.
bool CloseSurface(DeviceContext* dc) {
  dc->Invalidate();
  bool ok = true;
  if (dc->surface) {
    const CairoFontSubsetLeaks cairos;
    cairo_surface_finish(dc->surface);
    ok = cairo_surface_status(dc->surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(dc->surface);
    dc->surface = nullptr;
  }
  return ok;
}

cairo_status_t WriteToFile(void* file, const unsigned char* data, unsigned int length) {
  return static_cast<quilex::NamedFileWriter*>(file)->Write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                          : CAIRO_STATUS_WRITE_ERROR;
}
}  // namespace

int StartDoc(HDC hdc, const DOCINFO* di) {
  DeviceContext* dc;
  PrinterData* p = Printer(hdc, &dc);
  if (!p || p->inDoc) return SP_ERROR;
  p->output = di && di->lpszOutput && *di->lpszOutput ? di->lpszOutput : p->settings.output;
  if (p->output.empty()) return SP_ERROR;
  double wpt = p->physW * 72.0 / dc->dpiX, hpt = p->physH * 72.0 / dc->dpiY;
  // The output is a file the user named, written whole when the document
  // ends: only a regular file is taken (a FIFO, a device or a folder is
  // refused), and a job that fails or is aborted leaves the old file as it was.
  auto file = std::make_unique<quilex::NamedFileWriter>();
  if (!file->Begin(p->output.c_str())) return SP_ERROR;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(WriteToFile, file.get(), wpt, hpt);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return SP_ERROR;
  }
  p->file = std::move(file);
  if (di && di->lpszDocName) cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, di->lpszDocName);
  dc->surface = s;
  dc->Invalidate();
  p->inDoc = true;
  p->inPage = false;
  static int job = 0;
  return ++job;
}

int StartPage(HDC hdc) {
  DeviceContext* dc;
  PrinterData* p = Printer(hdc, &dc);
  if (!p || !p->inDoc || p->inPage) return SP_ERROR;
  p->inPage = true;
  // every page starts with the default state, as a fresh printer page does
  dc->Invalidate();
  return 1;
}

int EndPage(HDC hdc) {
  DeviceContext* dc;
  PrinterData* p = Printer(hdc, &dc);
  if (!p || !p->inPage) return SP_ERROR;
  dc->Invalidate();
  cairo_surface_show_page(dc->surface);
  p->inPage = false;
  if (p->abort && !p->abort(hdc, 0)) {
    AbortDoc(hdc);
    return SP_ERROR;
  }
  return 1;
}

namespace {
std::atomic<void (*)(const std::string&)> g_documentDone{nullptr};
}
void quilex::SetDocumentDoneHook(void (*hook)(const std::string& pdfPath)) { g_documentDone = hook; }

int EndDoc(HDC hdc) {
  DeviceContext* dc;
  PrinterData* p = Printer(hdc, &dc);
  if (!p || !p->inDoc) return SP_ERROR;
  if (p->inPage) EndPage(hdc);
  const bool drawn = CloseSurface(dc);
  p->inDoc = false;
  // the file is there only when every byte of it was written: else the old
  // file stays, and errno tells why (the disk is full ...)
  const bool written = drawn && p->file && p->file->Commit();
  const int err = p->file && p->file->Error() ? p->file->Error() : EIO;
  p->file.reset();
  if (!written) {
    errno = err;
    return SP_ERROR;
  }
  if (auto hook = g_documentDone.load()) hook(p->output);
  return 1;
}

int AbortDoc(HDC hdc) {
  DeviceContext* dc;
  PrinterData* p = Printer(hdc, &dc);
  if (!p) return SP_ERROR;
  if (!p->inDoc) return 1;
  CloseSurface(dc);
  // An aborted job leaves no partial file, and the old file as it was.
  p->file.reset();
  p->inDoc = p->inPage = false;
  return 1;
}

int SetAbortProc(HDC hdc, ABORTPROC proc) {
  PrinterData* p = Printer(hdc);
  if (!p) return SP_ERROR;
  p->abort = proc;
  return 1;
}

namespace quilex::gdi {
// Destroyed with the DC, after its surface.
void FreePrinter(PrinterData* p) { delete p; }  // an unfinished job's file is abandoned
}  // namespace quilex::gdi

HDC CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void*) {
  if (driver && (std::strcmp(driver, "DISPLAY") == 0 || std::strcmp(driver, "display") == 0)) {
    // a screen information context: draws nowhere, reports the screen
    DeviceContext* dc = new DeviceContext(DcKind::Info);
    InitState(dc);
    dc->width = ScreenWidth();
    dc->height = ScreenHeight();
    Register(dc);
    return reinterpret_cast<HDC>(H(dc));
  }
  quilex::PrinterSettings s;
  if (output && *output) s.output = output;
  (void)device;
  return quilex::CreatePdfPrinterDC(s);
}

HDC CreateIC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* devmode) {
  return CreateDC(driver, device, output, devmode);
}
