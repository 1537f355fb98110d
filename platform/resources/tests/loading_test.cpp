// Resources of tests/fixtures/full.rc, compiled by quil-rc into this program,
// loaded back through the run-time calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <platform/gdi.h>
#include <platform/messages.h>
#include <platform/picturefile.h>
#include <platform/resources.h>
#include <platform/winuser.h>

#include "fixtures/resource.h"

namespace {

// Takes the type first, the reverse of FindResource's name and type. The string is built from the
// resource's size, so inner NULs are kept and no terminator is needed. "(missing)" keeps an absent
// resource apart from an empty one.
std::string Bytes(LPCTSTR type, LPCTSTR name) {
  HRSRC h = FindResource(AfxGetResourceHandle(), name, type);
  if (!h) return "(missing)";
  const char* p = static_cast<const char*>(LockResource(LoadResource(AfxGetResourceHandle(), h)));
  return std::string(p, SizeofResource(AfxGetResourceHandle(), h));
}

TEST(Resources, StringsLoadThroughCallsAndCString) {
  char buf[64];
  // The result counts the characters without the terminator: "Hello, world" is 12.
  EXPECT_EQ(LoadString(AfxGetInstanceHandle(), IDS_HELLO, buf, sizeof buf), 12);
  EXPECT_STREQ(buf, "Hello, world");
  EXPECT_EQ(LoadString(nullptr, BASE_ID, buf, sizeof buf), (int)std::strlen("Tab\there \"quoted\" AA"));
  EXPECT_STREQ(buf, "Tab\there \"quoted\" AA");
  // cut at a character boundary: "Grüße joined" with room for 4 bytes keeps "Gr"+"ü" whole or not at all
  EXPECT_EQ(LoadString(nullptr, IDS_LONG, buf, 4), 2);
  // Four bytes leave three for text beside the NUL. "Gr" takes two, and the two bytes of the next
  // letter would make four, so the copy ends there and the result is 2.
  EXPECT_STREQ(buf, "Gr");
  EXPECT_EQ(LoadString(nullptr, 4242, buf, sizeof buf), 0);
  // The buffer still held "Gr" from the call before, so the empty text shows that a missing id
  // clears it.
  EXPECT_STREQ(buf, "");

  CString s;
  EXPECT_TRUE(s.LoadString(IDS_PROMPT));
  EXPECT_EQ(s, "Open a file\nOpen");
  // An id made with MAKEINTRESOURCE makes the constructor load the string instead of reading the
  // pointer as text. The literal is split because the "e" would otherwise be read as a further hex
  // digit of \x9F.
  EXPECT_EQ(CString(MAKEINTRESOURCE(IDS_LONG)),
            "Gr\xC3\xBC\xC3\x9F"
            "e joined");
  EXPECT_FALSE(s.LoadString(4242));
  CString f;
  // The format text itself comes from the string table, by id; the arguments then fill its places.
  f.FormatMessage(61714, "1", "9");
  EXPECT_EQ(f, "Please enter an integer between 1 and 9.");
}

TEST(Resources, RawAndCustomTypesByIdAndName) {
  // The length 12 is given because of the inner NULs: a word 0x1234, a four-byte 5, "abc" with its
  // NUL, and a word 0xFFFF, all little-endian.
  EXPECT_EQ(Bytes(RT_RCDATA, MAKEINTRESOURCE(IDR_BLOB)), std::string("\x34\x12\x05\0\0\0abc\0\xFF\xFF", 12));
  EXPECT_EQ(Bytes("WIGETS", MAKEINTRESOURCE(1)), "3 0 0 1 0 0.5 1");  // a file, not NUL-terminated
  EXPECT_EQ(Bytes("wigets", "#1"), "3 0 0 1 0 0.5 1");                // names ignore case; "#n" is an id
  EXPECT_EQ(Bytes("GRAPHTYPE", "GRAPH_TYPES"), "/ chart types\r\n0x01 LINE Line chart");
  // The line end of the data comes back as it is, CR and LF both.
  EXPECT_EQ(Bytes("WKGRAPH_TEMPLATE", MAKEINTRESOURCE(300)), "//WKGraph template output system V1.0\r\n");
  // One record: control id 0x03EA, message 0x0403, the four-byte length 4, then "One" with its
  // NUL. A zero word ends the list, which makes 14 bytes.
  EXPECT_EQ(Bytes(RT_DLGINIT, MAKEINTRESOURCE(IDD_OPTIONS)), std::string("\xEA\x03\x03\x04\x04\0\0\0One\0\0\0", 14));
  // The id exists, but under another type: a lookup needs both to match.
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(IDR_BLOB), RT_BITMAP), nullptr);
  EXPECT_EQ(FindResource(nullptr, "NOSUCH", RT_RCDATA), nullptr);
  // Null passes through these calls, so a failed lookup ends in a null pointer or a size of 0.
  EXPECT_EQ(LockResource(nullptr), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

TEST(Resources, DialogTemplatesParseBackWithStylesAndControls) {
  quilex::DialogTemplate d;
  ASSERT_TRUE(quilex::LoadDialogTemplate(MAKEINTRESOURCE(IDD_ABOUT), d));
  EXPECT_FALSE(d.extended);
  // The whole style is compared, so a stray or lost bit fails too. DS_SETFONT is what announces
  // the point size and face name checked below.
  EXPECT_EQ(d.style, (DWORD)(0x80 /*DS_MODALFRAME*/ | WS_POPUP | WS_CAPTION | WS_SYSMENU | 0x40 /*DS_SETFONT*/));
  EXPECT_EQ(d.cx, 186);
  EXPECT_EQ(d.cy, 95);
  EXPECT_EQ(d.title, "About \"Sorvane\"");
  EXPECT_EQ(d.pointSize, 8);
  EXPECT_EQ(d.faceName, "MS Sans Serif");
  // An assertion and not an expectation, because the lines below index the items.
  ASSERT_EQ(d.items.size(), 6u);
  EXPECT_EQ(d.items[0].id, 1u);  // IDOK
  EXPECT_EQ(quilex::DialogItemClassName(d.items[0]), "Button");
  EXPECT_EQ(d.items[0].style, (DWORD)(WS_CHILD | WS_VISIBLE | WS_TABSTOP | 1 /*BS_DEFPUSHBUTTON*/));
  EXPECT_EQ(d.items[1].style, (DWORD)(WS_CHILD | WS_VISIBLE));  // NOT WS_TABSTOP
  EXPECT_EQ(d.items[2].id, 0xFFFFu);                            // IDC_STATIC in 16 bits
  // The text comes back as UTF-8: the accented letter, U+00E9, is the two bytes C3 A9.
  EXPECT_EQ(d.items[3].title.text, "Caf\xC3\xA9");
  EXPECT_EQ(d.items[3].style & 0xF, 2u);  // SS_RIGHT
  EXPECT_EQ(d.items[4].title.text, "Centred");
  EXPECT_EQ(d.items[4].style, (DWORD)(WS_CHILD | WS_VISIBLE | WS_GROUP | 1 | 0x80));
  EXPECT_TRUE(d.items[5].title.isOrdinal);  // ICON control names icon 201
  EXPECT_EQ(d.items[5].title.ordinal, IDI_TINY);
  EXPECT_EQ(d.items[5].style & 0x1F, 3u);  // SS_ICON

  quilex::DialogTemplate x;
  ASSERT_TRUE(quilex::LoadDialogTemplate(MAKEINTRESOURCE(IDD_OPTIONS), x));
  // The extended form is what carries the help ids, weight and italic flag checked below.
  EXPECT_TRUE(x.extended);
  EXPECT_EQ(x.helpId, 77u);
  EXPECT_EQ(x.exStyle, (DWORD)WS_EX_CONTEXTHELP);
  EXPECT_EQ(x.x, 10);
  EXPECT_EQ(x.y, 20);
  EXPECT_EQ(x.weight, 700);
  EXPECT_EQ(x.italic, 1);
  EXPECT_EQ(x.faceName, "Segoe UI");
  EXPECT_TRUE(x.menu.isOrdinal);
  EXPECT_EQ(x.menu.ordinal, IDR_CONTEXT);
  EXPECT_EQ(x.windowClass.text, "OptionsClass");
  ASSERT_EQ(x.items.size(), 12u);
  EXPECT_EQ(x.items[0].style, (DWORD)(WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x80 /*ES_AUTOHSCROLL*/));
  EXPECT_EQ(x.items[1].exStyle, (DWORD)WS_EX_CLIENTEDGE);
  EXPECT_EQ(x.items[1].helpId, 55u);
  EXPECT_EQ(quilex::DialogItemClassName(x.items[2]), "ComboBox");
  EXPECT_EQ(x.items[2].style & 0xF, 3u);  // CBS_DROPDOWNLIST
  EXPECT_EQ(quilex::DialogItemClassName(x.items[9]), "msctls_updown32");
  EXPECT_EQ(x.items[9].style, (DWORD)(WS_CHILD | WS_VISIBLE | 0x20 | 0x02));
  EXPECT_EQ(quilex::DialogItemClassName(x.items[10]), "Button");
  EXPECT_EQ(x.items[11].creationData, (std::vector<BYTE>{1, 0, 2, 0, 0, 0}));
  // the extended template keeps cx/cy at offsets 22 and 24, where readers look for them
  std::string raw = Bytes(RT_DIALOG, MAKEINTRESOURCE(IDD_OPTIONS));
  ASSERT_GT(raw.size(), 26u);
  // The casts matter where char is signed: 200 is 0xC8, which would widen to -56 without them.
  EXPECT_EQ((unsigned char)raw[22] | (unsigned char)raw[23] << 8, 200);
  EXPECT_EQ((unsigned char)raw[24] | (unsigned char)raw[25] << 8, 120);
}

TEST(Resources, MenusAcceleratorsAndToolbars) {
  quilex::MenuTemplate m;
  ASSERT_TRUE(quilex::LoadMenuTemplate(MAKEINTRESOURCE(IDR_MAINFRAME), m));
  ASSERT_EQ(m.items.size(), 3u);
  EXPECT_TRUE(m.items[0].popup);
  EXPECT_EQ(m.items[0].text, "&File");
  ASSERT_EQ(m.items[0].children.size(), 3u);
  EXPECT_EQ(m.items[0].children[0].text, "&Open...\tCtrl+O");
  EXPECT_EQ(m.items[0].children[0].id, 0xE101u);
  // A separator has no kind of its own in this form: it reads back as id 0 with an empty text.
  EXPECT_EQ(m.items[0].children[1].id, 0u);  // separator
  EXPECT_EQ(m.items[0].children[1].text, "");
  EXPECT_EQ(m.items[0].children[2].flags, 0x09u);  // GRAYED CHECKED
  // Masked, because other option bits may be set on the same item.
  EXPECT_EQ(m.items[1].flags & 0x4000u, 0x4000u);  // HELP
  // A pop-up inside a pop-up, read back as children of children.
  EXPECT_EQ(m.items[1].children[1].children[0].flags, 0x02u);
  EXPECT_EQ(m.items[2].flags, 0x20u);
  EXPECT_EQ(m.items[2].id, 0xE146u);

  quilex::MenuTemplate x;
  ASSERT_TRUE(quilex::LoadMenuTemplate(MAKEINTRESOURCE(IDR_CONTEXT), x));
  EXPECT_TRUE(x.extended);
  ASSERT_EQ(x.items.size(), 1u);
  EXPECT_EQ(x.items[0].helpId, 99u);
  ASSERT_EQ(x.items[0].children.size(), 3u);
  // The extended template keeps type and state in separate fields, so the radio mark 0x200 and the
  // check 0x8 are looked up apart. In the plain menu above, both kinds of bits share flags, as in
  // 0x09.
  EXPECT_EQ(x.items[0].children[0].flags, 0x200u);
  EXPECT_EQ(x.items[0].children[0].state, 0x8u);
  EXPECT_EQ(x.items[0].children[1].flags, 0x800u);
  EXPECT_EQ(x.items[0].children[2].text, "Stop");

  HACCEL a = LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
  ASSERT_NE(a, nullptr);
  ACCEL e[8];
  // With no buffer the call gives the number of entries; with room for 8 it copies, and reports,
  // the 5 there are.
  ASSERT_EQ(CopyAcceleratorTable(a, nullptr, 0), 5);
  ASSERT_EQ(CopyAcceleratorTable(a, e, 8), 5);
  EXPECT_EQ(e[0].fVirt, FVIRTKEY | FCONTROL | FNOINVERT);
  EXPECT_EQ(e[0].key, 'O');
  EXPECT_EQ(e[0].cmd, 0xE101);
  // Without FVIRTKEY the key is a character code, so "^C" is 67 - 64 = 3.
  EXPECT_EQ(e[1].fVirt, 0);
  EXPECT_EQ(e[1].key, 3);  // "^C"
  EXPECT_EQ(e[2].key, 'a');
  EXPECT_EQ(e[3].fVirt, FVIRTKEY | FSHIFT | FALT);
  EXPECT_EQ(e[3].key, VK_F5);
  EXPECT_EQ(e[4].fVirt, FVIRTKEY);  // the end mark is not an accelerator flag
  EXPECT_TRUE(DestroyAcceleratorTable(a));
  // The handle is dead after the first call; a second destroy is refused and frees nothing.
  EXPECT_FALSE(DestroyAcceleratorTable(a));

  quilex::ToolbarTemplate t;
  ASSERT_TRUE(quilex::LoadToolbarTemplate(MAKEINTRESOURCE(IDR_MAINFRAME), t));
  EXPECT_EQ(t.width, 16);
  EXPECT_EQ(t.height, 15);
  // The separator keeps its place as id 0, so positions in ids match the order in the script.
  EXPECT_EQ(t.ids, (std::vector<WORD>{0xE101, 0, ID_GO, ID_STOP}));
}

// A bitmap can be selected into one memory DC at a time, so it must not be selected elsewhere. The
// old object goes back in before the DC is deleted; that releases the bitmap, which the caller
// still owns and deletes.
COLORREF PixelOf(HBITMAP bm, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

TEST(Resources, BitmapsIconsAndCursors) {
  HBITMAP bm = LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_TINY));
  ASSERT_NE(bm, nullptr);
  BITMAP info{};
  ASSERT_TRUE(GetObject(bm, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(PixelOf(bm, 0, 1), RGB(255, 0, 0));  // bottom row of the file is the last row
  EXPECT_EQ(PixelOf(bm, 0, 0), RGB(255, 255, 255));
  DeleteObject(bm);
  CBitmap cb;
  EXPECT_TRUE(cb.LoadBitmap(IDR_MAINFRAME));
  EXPECT_FALSE(CBitmap().LoadBitmap(4242));
  EXPECT_FALSE(CBitmap().LoadOEMBitmap(IDB_TINY));  // OEM bitmaps are not the program's

  // LR_LOADMAP3DCOLORS turns the greys into the 3-D colours
  auto* mapped =
      (HBITMAP)LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_TINY), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS);
  ASSERT_NE(mapped, nullptr);
  // The expected colours are asked for at run time, because system colours are not fixed values.
  EXPECT_EQ(PixelOf(mapped, 3, 1), quilex::SysColorForDrawing(COLOR_3DSHADOW));
  EXPECT_EQ(PixelOf(mapped, 3, 0), quilex::SysColorForDrawing(COLOR_3DFACE));
  DeleteObject(mapped);
  // from a file
  std::string path = std::string(QUILEX_RC_FIXTURES) + "/tiny.bmp";
  auto* file = (HBITMAP)LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(PixelOf(file, 2, 1), RGB(0, 0, 255));
  DIBSECTION ds{};
  // GetObject fills a whole DIBSECTION for a DIB section alone; for another bitmap it would return
  // the smaller size of a BITMAP. The returned size is therefore the test of LR_CREATEDIBSECTION.
  EXPECT_EQ(GetObject(file, sizeof ds, &ds), (int)sizeof ds);  // a DIB section, as asked
  EXPECT_EQ(ds.dsBmih.biBitCount, 24);
  DeleteObject(file);
  EXPECT_EQ(LoadImage(nullptr, "/nonexistent.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);

  // an icon drawn keeps the background where its mask says so
  HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_TINY));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon, LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_TINY)));  // shared
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateBitmap(8, 8, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  RECT all{0, 0, 8, 8};
  HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
  // The target starts out green. After drawing, pixel (0,0) is the icon's red, while (3,3) must
  // still be this green because the mask leaves it alone.
  FillRect(dc, &all, green);
  EXPECT_TRUE(DrawIcon(dc, 0, 0, icon));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 128, 0));
  // The target has to leave the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(green);
  DeleteObject(target);
  DeleteDC(dc);
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(icon, &ii));
  EXPECT_TRUE(ii.fIcon);
  // GetIconInfo hands out copies of the colour and mask bitmaps, which the caller must delete.
  // That has to happen before ii is filled again for the cursor below, or the handles would be
  // lost.
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);

  HICON fromBmp = LoadIcon(AfxGetResourceHandle(), "namedicon");
  SIZE size{};
  ASSERT_TRUE(quilex::GetIconSize(fromBmp, &size));
  // The size comes from the picture itself, so an icon can be 4 by 2 and need not be square.
  EXPECT_EQ(size.cx, 4);
  EXPECT_EQ(size.cy, 2);

  HCURSOR cur = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_TINY));
  ASSERT_NE(cur, nullptr);
  ASSERT_TRUE(GetIconInfo(cur, &ii));
  EXPECT_FALSE(ii.fIcon);
  // The hot spot is stored in the cursor's own resource data and has to survive loading.
  EXPECT_EQ(ii.xHotspot, 1u);
  EXPECT_EQ(ii.yHotspot, 2u);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  // 32512 is the number behind IDC_ARROW. Stock cursors are asked for with a null instance; the
  // program's own need its handle.
  EXPECT_EQ(quilex::GetStockCursorId(arrow), 32512u);
  EXPECT_EQ(LoadCursor(nullptr, IDC_SIZEWE), LoadCursor(nullptr, IDC_SIZEWE));
  EXPECT_EQ(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(4242)), nullptr);
  // A copy is a handle of its own, unlike the shared one from LoadIcon, so it can be destroyed,
  // once.
  HICON copy = CopyIcon(icon);
  EXPECT_TRUE(DestroyIcon(copy));
  EXPECT_FALSE(DestroyIcon(copy));
}

// A picture name that is not a plain file of a sane size is refused at once by
// every loader: a FIFO no one writes to would block the reader, an endless
// device would grow it without end. Run in a child whose alarm ends a hang.
TEST(Resources, PictureFilesMustBeRegularFilesOfBoundedSize) {
  // A writable array, because mkdtemp puts the chosen name over the X's.
  char dir[] = "/tmp/quilex_pictures_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string fifo = std::string(dir) + "/fifo.bmp", big = std::string(dir) + "/big.bmp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // One byte above the limit, set as a length without writing data, so the test needs hardly any
  // disk space.
  ASSERT_EQ(ftruncate(fd, (off_t)quilex::kMaxPictureFileBytes + 1), 0);  // sparse
  close(fd);
  const std::string tiny = std::string(QUILEX_RC_FIXTURES) + "/tiny.bmp";
  const std::vector<std::string> refused = {fifo, "/dev/zero", std::string(dir), big, "/dev/null"};
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The default action of SIGALRM ends the child, so a loader that blocks turns into a failed
    // WIFEXITED below instead of hanging the whole run.
    alarm(20);
    int failed = 0;
    for (const std::string& name : refused) {
      // One bit for each loader: 1 for bitmaps, 2 for icons, 4 for ReadPictureFile. An exit status
      // of 5 would mean that the bitmap loader and the reader each let something through. The bits
      // gather over the names, so the status does not tell which file it was.
      if (HANDLE h = LoadImage(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))
        failed |= 1, DeleteObject(h);
      if (HANDLE h = LoadImage(nullptr, name.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE))
        failed |= 2, DestroyIcon((HICON)h);
      // Starts with three bytes so that a refusal must also be seen to empty the vector.
      std::vector<unsigned char> bytes{1, 2, 3};
      if (quilex::ReadPictureFile(name.c_str(), bytes) || !bytes.empty()) failed |= 4;
    }
    // _exit, not exit: the child must not run the parent's exit handlers or flush its copy of the
    // buffered test output.
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  // A child ended by a signal has no exit status; -1 stands in and cannot equal 0.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  std::vector<unsigned char> bytes;
  // The counterpart to the refusals: an ordinary small file is read whole.
  EXPECT_TRUE(quilex::ReadPictureFile(tiny.c_str(), bytes));
  struct stat st {};
  ASSERT_EQ(stat(tiny.c_str(), &st), 0);
  EXPECT_EQ(bytes.size(), (size_t)st.st_size);
  // rmdir needs an empty directory, so the files go first.
  unlink(fifo.c_str());
  unlink(big.c_str());
  rmdir(dir);
}

TEST(Resources, TemplateReadersRefuseCutAndInconsistentBytes) {
  std::string d = Bytes(RT_DIALOG, MAKEINTRESOURCE(IDD_OPTIONS));
  quilex::DialogTemplate t;
  // Each cut from 0 bytes to one short of the full size must be refused, so a reader may not
  // return success with the controls it has so far.
  for (size_t n = 0; n < d.size(); ++n) EXPECT_FALSE(quilex::ParseDialogTemplate(d.data(), n, t)) << n;
  std::string bad = d;
  // Bytes 16 and 17 of the extended header hold the number of controls; FF 7F is 32767. The reader
  // must run out of data and say so.
  bad[16] = (char)0xFF;  // a control count far beyond the block
  bad[17] = (char)0x7F;
  EXPECT_FALSE(quilex::ParseDialogTemplate(bad.data(), bad.size(), t));
  std::string m = Bytes(RT_MENU, MAKEINTRESOURCE(IDR_MAINFRAME));
  quilex::MenuTemplate mt;
  EXPECT_FALSE(quilex::ParseMenuTemplate(m.data(), 3, mt));
  EXPECT_TRUE(quilex::ParseMenuTemplate(m.data(), 4, mt));  // a header alone is an empty menu
  // Starts at 5 because 4 is the valid empty menu above. Each longer cut loses at least the end of
  // the last item.
  for (size_t n = 5; n < m.size(); ++n) EXPECT_FALSE(quilex::ParseMenuTemplate(m.data(), n, mt)) << n;
  std::string tb = Bytes(RT_TOOLBAR, MAKEINTRESOURCE(IDR_MAINFRAME));
  quilex::ToolbarTemplate tt;
  EXPECT_FALSE(quilex::ParseToolbarTemplate(tb.data(), tb.size() - 1, tt));
  // The first word is the version, 1 in a toolbar that loads. The block is otherwise whole, so the
  // refusal comes from the version alone.
  tb[0] = 2;
  EXPECT_FALSE(quilex::ParseToolbarTemplate(tb.data(), tb.size(), tt));
}

}  // namespace
