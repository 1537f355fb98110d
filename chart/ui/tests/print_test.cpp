// Chart printing: the page layouts of the two page-setup dialogs, the printed
// rectangle, tiling over pages (PDF read back with poppler's tools) and the
// chart restored afterwards; copying and saving pictures of the view.
#include "chart_ui_fixture.h"

#include <chart/wkgbackground.h>
#include <platform/clipboard.h>
#include <platform/commdlg.h>
#include <platform/combobox.h>
#include <platform/controls.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/printing.h>
#include <platform/msgbox.h>
#include <platform/testing/savefaults.h>
#include <toolkit/secimage.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace off = quilex::offscreen;
namespace qd = quilex::dialogs;
using Ev = off::Event;

namespace {

std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}
int PdfPages(const std::string& pdf) {
  std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
  size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The dark pixels' bounding box of a PDF page rendered at `dpi`.
struct Page {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool Dark(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const unsigned char* p = &rgb[(size_t)(y * w + x) * 3];
    return p[0] + p[1] + p[2] < 3 * 100;
  }
  RECT DarkBox() const {
    RECT r{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (Dark(x, y)) {
          r.left = std::min<long>(r.left, x);
          r.top = std::min<long>(r.top, y);
          r.right = std::max<long>(r.right, x + 1);
          r.bottom = std::max<long>(r.bottom, y + 1);
        }
    return r;
  }
};
Page RenderPage(const std::string& pdf, int page, int dpi, const std::string& dir) {
  std::string prefix = dir + "/page";
  Shell("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " + std::to_string(page) +
        " -singlefile '" + pdf + "' '" + prefix + "'");
  Page img;
  std::ifstream f(prefix + ".ppm", std::ios::binary);
  std::string magic;
  int maxval = 0;
  f >> magic >> img.w >> img.h >> maxval;
  f.get();
  if (magic != "P6") return Page{};
  img.rgb.resize((size_t)img.w * img.h * 3);
  f.read(reinterpret_cast<char*>(img.rgb.data()), (std::streamsize)img.rgb.size());
  return img;
}

// What the chart looked like while a page was drawn.
struct Printed {
  RECT fixed;
  int fixedFlag;
  unsigned align;
  int horzres, vertres, dpi;
};

}  // namespace

class ChartPrintTest : public ChartViewTest {
 protected:
  void SetUp() override {
    ChartViewTest::SetUp();
    // a black background over the whole chart shows the printed rectangle
    auto* bg = new WKGraphBackground;
    bg->m_style.m_nComponentStyle = 0x100;
    bg->m_style.m_crFill = RGB(0, 0, 0);
    bg->SetMeasurement(3);
    bg->SetRect(0, 0, 100, 100);
    chart_->AddComponent(bg);
    pdf_ = temp_dir() + "/chart.pdf";
  }
  // Prints through the view's print command into the PDF, recording the
  // chart's state at each page.
  std::vector<Printed> Print() {
    qd::CommonDialogHooks h;
    h.print = [](PRINTDLG&) { return TRUE; };
    std::string file = pdf_;
    h.file = [file](const qd::FileDialogRequest&) -> std::optional<qd::FileDialogChoice> {
      qd::FileDialogChoice c;
      c.paths.push_back(file);
      return c;
    };
    qd::ScopedCommonDialogHooks user(h);
    std::vector<Printed> printed;
    view_->m_onDraw = [&](CDC* dc) {
      if (dc->IsPrinting())
        printed.push_back(Printed{chart_->m_rcFixed, chart_->m_bFixedRect, chart_->m_nAlign, dc->GetDeviceCaps(HORZRES),
                                  dc->GetDeviceCaps(VERTRES), dc->GetDeviceCaps(LOGPIXELSX)});
    };
    ::remove(pdf_.c_str());
    frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    view_->m_onDraw = nullptr;
    return printed;
  }
  // Runs a view command that opens a dialog, with keys for the dialog.
  void CommandWithKeys(UINT id, std::vector<Ev> keys) {
    std::vector<Ev> s;
    s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { view_->SendMessage(WM_COMMAND, id); }});
    for (auto& k : keys) s.push_back(std::move(k));
    off::Play(std::move(s));
  }
  static std::vector<Ev> Keys(std::initializer_list<UINT> vks) {
    std::vector<Ev> s;
    for (UINT vk : vks) {
      s.push_back(Ev{Ev::KeyDown, 0, 0, off::Button::Left, vk, {}});
      s.push_back(Ev{Ev::KeyUp, 0, 0, off::Button::Left, vk, {}});
    }
    return s;
  }
  std::string pdf_;
};

TEST_F(ChartPrintTest, ConfirmedPrintSetupPrintsACentredFullPageWithQuarterInchMargins) {
  CommandWithKeys(ID_CHART_PRINT_SETUP, Keys({VK_RETURN}));
  EXPECT_EQ(view_->m_bPageLayout, 1);
  EXPECT_EQ(view_->m_nPageSize, 10);
  std::vector<Printed> printed = Print();
  ASSERT_EQ(printed.size(), 1u);
  ASSERT_EQ(PdfPages(pdf_), 1);
  const Printed& p = printed[0];
  const int q = p.dpi / 4;
  EXPECT_EQ(p.fixed.left, q);
  EXPECT_EQ(p.fixed.top, q);
  EXPECT_EQ(p.fixed.right, p.horzres - q);
  EXPECT_EQ(p.fixed.bottom, p.vertres - q);
  EXPECT_EQ(p.align, 0x22u);
  // the page shows the chart there (rendered at 30 dpi: 20 printer pixels a dot)
  Page page = RenderPage(pdf_, 1, 30, temp_dir());
  ASSERT_GT(page.w, 0);
  RECT box = page.DarkBox();
  const int f = p.dpi / 30;
  CSize paper(page.w * f, page.h * f);
  const int offx = (paper.cx - p.horzres) / 2, offy = (paper.cy - p.vertres) / 2;  // the printable area's offset
  EXPECT_NEAR(box.left * f, p.fixed.left + offx, 2 * f);
  EXPECT_NEAR(box.right * f, p.fixed.right + offx, 2 * f);
  EXPECT_NEAR(box.top * f, p.fixed.top + offy, 2 * f);
  EXPECT_NEAR(box.bottom * f, p.fixed.bottom + offy, 2 * f);
  // afterwards the chart has no fixed rectangle again
  EXPECT_EQ(chart_->m_bFixedRect, 0);
  EXPECT_EQ(chart_->m_nAlign, 0u);
}

TEST_F(ChartPrintTest, CustomSizeAndMarginsAndTilingOverPages) {
  view_->m_bPageLayout = 1;
  view_->m_nPageSize = 13;
  view_->m_nHorzAlign = view_->m_nVertAlign = 3;
  std::vector<Printed> printed = Print();
  ASSERT_EQ(printed.size(), 1u);
  ASSERT_EQ(printed[0].dpi, 600);
  EXPECT_EQ(printed[0].fixed.left, 600);
  EXPECT_EQ(printed[0].fixed.top, 600);
  EXPECT_EQ(printed[0].fixed.right, 4200);
  EXPECT_EQ(printed[0].fixed.bottom, 6000);
  EXPECT_EQ(PdfPages(pdf_), 1);
  // 10 by 14 inches does not fit: tiles across and down
  view_->m_dCustomWidth = 10.0;
  view_->m_dCustomHeight = 14.0;
  printed = Print();
  ASSERT_FALSE(printed.empty());
  const int W = printed[0].horzres, H = printed[0].vertres;
  const int across = (6600 + W - 1) / W, down = (9000 + H - 1) / H;
  ASSERT_GT(across, 1);
  EXPECT_EQ(view_->m_nPagesAcross, across);
  EXPECT_EQ(view_->m_nPagesDown, down);
  EXPECT_EQ((int)printed.size(), across * down);
  ASSERT_EQ(PdfPages(pdf_), across * down);
  // page 1: the chart starts an inch in; page 2, the tile to its right, is
  // covered from its left edge
  Page one = RenderPage(pdf_, 1, 30, temp_dir()), two = RenderPage(pdf_, 2, 30, temp_dir());
  RECT b1 = one.DarkBox(), b2 = two.DarkBox();
  const int offx = (one.w * 20 - W) / 2;
  EXPECT_NEAR(b1.left * 20, 600 + offx, 40);
  EXPECT_NEAR(b2.left * 20, offx, 40);
  EXPECT_NEAR(b2.top * 20, b1.top * 20, 40);
  // the chart is as it was
  EXPECT_EQ(chart_->m_bFixedRect, 0);
}

TEST_F(ChartPrintTest, PageSetupChoosesAFixedSizeOrSwitchesTheLayoutOff) {
  // "Use max size" on, "1024 X 768" (the fourth entry), top left
  std::vector<Ev> keys;
  CommandWithKeys(ID_CHART_PAGE_SETUP, [] {
    std::vector<Ev> s;
    s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [] {
                     HWND dlg = ::GetActiveWindow();
                     ::SendMessage(::GetDlgItem(dlg, IDC_WKG_USE_MAX), BM_CLICK, 0, 0);
                     EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg, IDC_WKG_SIZE_COMBO)));
                     ::SendMessage(::GetDlgItem(dlg, IDC_WKG_SIZE_COMBO), CB_SETCURSEL, 3, 0);
                     ::SendMessage(::GetDlgItem(dlg, IDC_WKG_RADIO1), BM_CLICK, 0, 0);
                     ::SendMessage(::GetDlgItem(dlg, IDC_WKG_HRADIO1), BM_CLICK, 0, 0);
                     ::SendMessage(dlg, WM_COMMAND, IDOK, 0);
                   }});
    return s;
  }());
  EXPECT_EQ(view_->m_bPageLayout, 1);
  EXPECT_EQ(view_->m_nPageSize, 3);
  EXPECT_EQ(view_->m_nVertAlign, 0);
  EXPECT_EQ(view_->m_nHorzAlign, 0);
  std::vector<Printed> printed = Print();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].fixed.right, 1024);
  EXPECT_EQ(printed[0].fixed.bottom, 768);
  EXPECT_EQ(printed[0].align, 0x11u);
  // cleared, the size list and alignments are disabled and printing ignores the layout
  CommandWithKeys(ID_CHART_PAGE_SETUP, [] {
    std::vector<Ev> s;
    s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [] {
                     HWND dlg = ::GetActiveWindow();
                     ::SendMessage(::GetDlgItem(dlg, IDC_WKG_USE_MAX), BM_CLICK, 0, 0);
                     EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg, IDC_WKG_SIZE_COMBO)));
                     EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg, IDC_WKG_RADIO2)));
                     ::SendMessage(dlg, WM_COMMAND, IDOK, 0);
                   }});
    return s;
  }());
  EXPECT_EQ(view_->m_bPageLayout, 0);
  printed = Print();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].fixedFlag, 0);
  // a stored size the list does not hold survives a confirmation without a choice
  view_->m_nPageSize = 12;
  CommandWithKeys(ID_CHART_PAGE_SETUP, Keys({VK_RETURN}));
  EXPECT_EQ(view_->m_nPageSize, 12);
}

TEST_F(ChartPrintTest, PrintSetupShowsCentimetresAndRefusesOutOfRangeMargins) {
  auto text = [](HWND dlg, int id) {
    char buf[64];
    ::GetDlgItemText(dlg, id, buf, sizeof buf);
    return std::string(buf);
  };
  view_->m_nHorzAlign = 3;
  CommandWithKeys(ID_CHART_PRINT_SETUP, [&] {
    std::vector<Ev> s;
    s.push_back(Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] {
                     HWND dlg = ::GetActiveWindow();
                     EXPECT_EQ(text(dlg, IDC_WKG_UNIT1), view_->m_bInches ? "in" : "cm");
                     ::SendMessage(::GetDlgItem(dlg, IDC_WKG_INCHES), BM_CLICK, 0, 0);
                     ::SendMessage(::GetDlgItem(dlg, IDC_WKG_CENTIMETERS), BM_CLICK, 0, 0);
                     EXPECT_EQ(text(dlg, IDC_WKG_HMARGIN), "2.54");
                     EXPECT_EQ(text(dlg, IDC_WKG_VMARGIN), "2.54");
                     EXPECT_EQ(text(dlg, IDC_WKG_CUSTOMWIDTH), "15.24");
                     EXPECT_EQ(text(dlg, IDC_WKG_CUSTOMHEIGHT), "22.86");
                     EXPECT_EQ(text(dlg, IDC_WKG_UNIT3), "cm");
                     EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg, IDC_WKG_HMARGIN)));
                     EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg, IDC_WKG_CUSTOMWIDTH)));
                     // 16 is refused: the dialog stays open
                     ::SetDlgItemText(dlg, IDC_WKG_HMARGIN, "16");
                     ::SendMessage(dlg, WM_COMMAND, IDOK, 0);
                     EXPECT_TRUE(::IsWindow(dlg) && ::IsWindowVisible(dlg));
                     ::SetDlgItemText(dlg, IDC_WKG_HMARGIN, "5.08");
                     ::SendMessage(dlg, WM_COMMAND, IDOK, 0);
                   }});
    return s;
  }());
  EXPECT_EQ(view_->m_bInches, 0);
  EXPECT_NEAR(view_->m_dHorzMargin, 2.0, 1e-9);
  EXPECT_NEAR(view_->m_dVertMargin, 1.0, 1e-9);
  EXPECT_NEAR(view_->m_dCustomWidth, 6.0, 1e-9);
}

// ---- pictures ----------------------------------------------------------------------------------

TEST_F(ChartPrintTest, CopiedPictureReachesAnotherProcessAtTheClientSize) {
  chart_->m_rcFixed = RECT{0, 0, 900, 700};
  chart_->m_bFixedRect = 1;
  CRect rc;
  view_->GetClientRect(&rc);
  view_->SendMessage(WM_COMMAND, ID_EDIT_COPY);
  EXPECT_EQ(chart_->m_rcFixed.right, 900);  // the fixed rectangle is the same afterwards
  EXPECT_EQ(chart_->m_bFixedRect, 1);
  const int w = rc.Width(), h = rc.Height();
  auto status = quilex::testing::RunInChild([w, h] {
    quilex::paint::Install();
    if (!OpenClipboard(nullptr)) return 1;
    HBITMAP got = (HBITMAP)GetClipboardData(CF_BITMAP);
    BITMAP info{};
    if (!got || !GetObject(got, sizeof info, &info)) return 2;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, got);
    COLORREF corner = GetPixel(dc, 2, 2);  // the black background
    SelectObject(dc, old);
    DeleteDC(dc);
    CloseClipboard();
    if (info.bmWidth != w || info.bmHeight != h) return 3;
    return corner == RGB(0, 0, 0) ? 0 : 4;
  });
  EXPECT_TRUE(status.ok()) << status.exit_code;
}

TEST_F(ChartPrintTest, SavedBmpAndJpegReadBackAtTheClientSize) {
  using velmora::foundation::SECDib;
  using velmora::foundation::SECJpeg;
  CRect rc;
  view_->GetClientRect(&rc);
  const std::string bmp = temp_dir() + "/chart.bmp", jpg = temp_dir() + "/chart.jpg";
  // through the commands: the save dialog names the file; a new file is fine
  qd::CommonDialogHooks h;
  std::string next = bmp;
  h.file = [&](const qd::FileDialogRequest&) -> std::optional<qd::FileDialogChoice> {
    if (next.empty()) return std::nullopt;
    qd::FileDialogChoice c;
    c.paths.push_back(next);
    return c;
  };
  {
    qd::ScopedCommonDialogHooks user(h);
    view_->SendMessage(WM_COMMAND, ID_CHART_SAVE_DIB);
    next = jpg;
    view_->SendMessage(WM_COMMAND, ID_CHART_SAVE_JPEG);
    next.clear();  // cancelled: nothing written
    view_->SendMessage(WM_COMMAND, ID_CHART_SAVE_JPEG);
  }
  SECDib dib;
  ASSERT_TRUE(dib.LoadImage(bmp.c_str()));
  EXPECT_EQ(dib.GetWidth(), rc.Width());
  EXPECT_EQ(dib.GetHeight(), rc.Height());
  SECJpeg jpeg;
  ASSERT_TRUE(jpeg.LoadImage(jpg.c_str()));
  EXPECT_EQ(jpeg.GetWidth(), rc.Width());
  EXPECT_EQ(jpeg.GetHeight(), rc.Height());
  // a file that cannot be created raises the file error, and nothing leaks
  bool raised = false;
  try {
    view_->SaveAsDib((temp_dir() + "/no/such/folder/x.bmp").c_str());
  } catch (CException* e) {
    raised = true;
    e->Delete();
  }
  EXPECT_TRUE(raised);
}

// A view collapsed to nothing has no picture to save: the save is told as a
// picture that could not be made, and no file is written, through the
// commands and through the calls alike.
TEST_F(ChartPrintTest, APictureOfAViewOfNoSizeIsToldAndWritesNothing) {
  view_->MoveWindow(0, 0, 0, 0);
  for (const bool jpeg : {false, true}) {
    const std::string path = temp_dir() + (jpeg ? "/none.jpg" : "/none.bmp");
    const char* told = jpeg ? "Can't create jpeg image." : "Create Image form bitmap failed.";
    qd::MessageBoxAnswerer boxes;
    EXPECT_EQ(jpeg ? view_->SaveAsJpeg(path.c_str()) : view_->SaveAsDib(path.c_str()), 0);
    qd::CommonDialogHooks h;
    h.file = [&](const qd::FileDialogRequest&) -> std::optional<qd::FileDialogChoice> {
      qd::FileDialogChoice c;
      c.paths.push_back(path);
      return c;
    };
    {
      qd::ScopedCommonDialogHooks user(h);
      view_->SendMessage(WM_COMMAND, jpeg ? ID_CHART_SAVE_JPEG : ID_CHART_SAVE_DIB);
    }
    ASSERT_EQ(boxes.Count(), 2u) << told;
    for (const auto& box : boxes.Log()) EXPECT_EQ(box.call.text, told);
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << path << " was written";
  }
}

// A picture that cannot be saved is told to the user with its cause (a file
// that cannot be made through the file error the command raises) and keeps
// the old file; the longest name is saved and reads back.
TEST_F(ChartPrintTest, AFailedPictureSaveIsToldAndKeepsTheFile) {
  using quilex::testing::SaveFault;
  for (const bool jpeg : {false, true}) {
    const std::string root = temp_dir() + (jpeg ? "/jpeg" : "/dib");
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    for (const auto& c : quilex::testing::MakeSaveCases(root, jpeg ? ".jpg" : ".bmp", "old")) {
      qd::MessageBoxAnswerer boxes;
      quilex::testing::RunSaveCase(c, [&] {
        try {
          if (jpeg) view_->SaveAsJpeg(c.path.c_str());
          else view_->SaveAsDib(c.path.c_str());
        } catch (CException* e) {
          e->ReportError();  // as the framework's message handling does
          e->Delete();
        }
        return true;
      });
      if (c.saves()) {
        EXPECT_EQ(boxes.Count(), 0u) << c.what;
        velmora::foundation::SECDib dib;
        velmora::foundation::SECJpeg jpg;
        EXPECT_TRUE(jpeg ? jpg.LoadImage(c.path.c_str()) : dib.LoadImage(c.path.c_str())) << c.what;
        continue;
      }
      ASSERT_EQ(boxes.Count(), 1u) << c.what << (jpeg ? " (jpeg)" : " (dib)");
      const std::string text = boxes.Last().call.text;
      EXPECT_NE(text.find(c.fault == SaveFault::FullDisk ? "The disk is full." : "was denied"), std::string::npos)
          << text;
    }
  }
}

// A picture aimed at a FIFO or a device is refused at once and told as
// such, not as a file handle that is invalid.
TEST_F(ChartPrintTest, APictureAimedAtAPipeOrADeviceSaysSo) {
  const std::string fifo = temp_dir() + "/picture.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& target : {fifo, std::string("/dev/null")}) {
    qd::MessageBoxAnswerer boxes;
    try {
      view_->SaveAsDib(target.c_str());
    } catch (CException* e) {
      e->ReportError();
      e->Delete();
    }
    ASSERT_EQ(boxes.Count(), 1u) << target;
    const std::string text = boxes.Last().call.text;
    EXPECT_NE(text.find("is a pipe or a device"), std::string::npos) << text;
    EXPECT_EQ(text.find("handle"), std::string::npos) << text;
  }
}

TEST_F(ChartPrintTest, PreviewShowsEachTileOfAChartOverPages) {
  view_->m_bPageLayout = 1;
  view_->m_nPageSize = 13;
  view_->m_nHorzAlign = view_->m_nVertAlign = 3;
  view_->m_dCustomWidth = 10.0;
  view_->m_dCustomHeight = 14.0;
  frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  Paint();
  auto* preview = dynamic_cast<CPreviewView*>(frame_->GetActiveView());
  ASSERT_NE(preview, nullptr);
  EXPECT_GT(view_->m_nPagesAcross, 1);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(frame_->m_hWnd, Ref("preview_page1"), {8, 40}));
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
  Paint();
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(frame_->m_hWnd, Ref("preview_page2"), {8, 40}));
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
  Paint();
  EXPECT_EQ(frame_->GetActiveView(), view_);
  EXPECT_EQ(chart_->m_bFixedRect, 0);  // the chart is as it was
}
