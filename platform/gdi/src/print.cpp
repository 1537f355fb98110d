// Printer contexts: pages are PDF pages written with Cairo.
#include <atomic>
#include <cairo-pdf.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "gdi_internal.h"
#include "platform/namedfile.h"

namespace quilex::gdi {

struct PrinterData {
  quilex::PrinterSettings settings;
  std::string output;    // file of the document in progress
  FILE* file = nullptr;  // that file, open while the document is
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

// Closes the PDF surface (writing the file) and the file.
void CloseSurface(DeviceContext* dc) {
  dc->Invalidate();
  if (dc->surface) {
    cairo_surface_finish(dc->surface);
    cairo_surface_destroy(dc->surface);
    dc->surface = nullptr;
  }
  if (dc->printer && dc->printer->file) {
    std::fclose(dc->printer->file);
    dc->printer->file = nullptr;
  }
}

cairo_status_t WriteToFile(void* file, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<FILE*>(file)) == length ? CAIRO_STATUS_SUCCESS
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
  // The output is a file the user named: never waited on, and only a regular
  // file is written (a FIFO, a device or a folder is refused).
  FILE* file = quilex::OpenNamedStream(p->output.c_str(), "wb");
  if (!file) return SP_ERROR;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(WriteToFile, file, wpt, hpt);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    std::fclose(file);
    return SP_ERROR;
  }
  p->file = file;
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
  CloseSurface(dc);
  p->inDoc = false;
  if (auto hook = g_documentDone.load()) hook(p->output);
  return 1;
}

int AbortDoc(HDC hdc) {
  DeviceContext* dc;
  PrinterData* p = Printer(hdc, &dc);
  if (!p) return SP_ERROR;
  if (!p->inDoc) return 1;
  CloseSurface(dc);
  // An aborted job leaves no partial file; a device, pipe or link named as the
  // output is not the job's file and stays.
  struct stat st;
  if (lstat(p->output.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(p->output.c_str());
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
void FreePrinter(PrinterData* p) {
  if (p->file) std::fclose(p->file);
  delete p;
}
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
