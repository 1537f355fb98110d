// Image lists: rows of equal-sized images with an optional transparency mask,
// drawn onto device contexts; CImageList wraps a handle.
#include <platform/commctrl.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

// Keeps each image list as a heap object whose address serves as the HIMAGELIST handle. Functions
// that read or change a list first pass the handle through Data, which looks it up among the live
// ones and makes a null or destroyed handle fail. Cut turns added bitmaps into 32-bit pixels with
// a transparency byte each, and ImageList_DrawEx builds a colour bitmap and a 1-bit mask from them
// for MaskBlt. CImageList adds ownership: Attach records the owner and the destructor destroys the
// list. g_lock guards the handle set and the wrapper maps, not the contents of a list.
struct ImageListData {
  int cx = 0, cy = 0;
  UINT flags = 0;
  int grow = 4;
  // With CLR_NONE there is no fill colour, and a list with ILC_MASK draws its clear pixels as
  // see-through even without ILD_TRANSPARENT.
  COLORREF bk = CLR_NONE;
  struct Image {
    std::vector<uint32_t> px;          // 0x00RRGGBB, row by row
    std::vector<uint8_t> transparent;  // 1: the background shows through
  };
  std::vector<Image> images;
};

namespace {

// Not recursive: code that holds it must not call Data, Attach, Detach or ImageList_Destroy, which
// take it themselves.
std::mutex g_lock;
// The set is never freed, so a static CImageList destroyed at exit can still look up its handle.
std::set<HIMAGELIST>& Live() {
  static auto* live = new std::set<HIMAGELIST>;
  return *live;
}
// The lock covers just the lookup. The pointer is used after it is released, so a list must not be
// destroyed while another call works on it.
ImageListData* Data(HIMAGELIST h) {
  std::lock_guard<std::mutex> guard(g_lock);
  return h && Live().count(h) ? reinterpret_cast<ImageListData*>(h) : nullptr;
}

// COLORREF keeps red in the low byte, the pixels here keep it in the third: RGB(255, 0, 0) is
// 0x0000FF and becomes 0xFF0000.
uint32_t FromColorref(COLORREF c) {
  return ((uint32_t)GetRValue(c) << 16) | ((uint32_t)GetGValue(c) << 8) | GetBValue(c);
}

// The pixels of any bitmap, top row first, as 0x00RRGGBB.
bool ReadPixels(HBITMAP bmp, int& w, int& h, std::vector<uint32_t>& out) {
  BITMAP bm{};
  if (!bmp || !GetObject(bmp, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  w = bm.bmWidth;
  h = bm.bmHeight;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A negative height asks for the top row first; a positive one would give the rows upside down.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  out.assign((size_t)w * (size_t)h, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  int lines = GetDIBits(dc, bmp, 0, (UINT)h, out.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  // Fewer lines than asked for count as a failure, so no half-read picture gets into a list.
  if (lines != h) return false;
  // The top byte of a 32-bit BI_RGB pixel has no defined value and would spoil the comparison with
  // the colour key.
  for (uint32_t& p : out) p &= 0x00FFFFFFu;
  return true;
}

// Cuts a picture (and an optional mask picture, white = transparent) into images.
std::vector<ImageListData::Image> Cut(const ImageListData& il, HBITMAP image, HBITMAP mask,
                                      const COLORREF* maskColour) {
  std::vector<ImageListData::Image> out;
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  // An empty result is how the callers learn of a failure.
  if (!ReadPixels(image, w, h, px) || il.cx <= 0 || il.cy <= 0) return out;
  std::vector<uint32_t> mpx;
  int mw = 0, mh = 0;
  bool haveMask = mask && ReadPixels(mask, mw, mh, mpx);
  const uint32_t key = maskColour ? FromColorref(*maskColour) : 0;
  // Columns left over at the right are dropped: a picture 50 wide cut at 16 gives 3 images and
  // loses 2 columns. One narrower than cx gives none.
  int n = w / il.cx;
  for (int k = 0; k < n; ++k) {
    ImageListData::Image img;
    // Rows that a picture lower than cy does not supply stay black and opaque.
    img.px.assign((size_t)il.cx * (size_t)il.cy, 0);
    img.transparent.assign((size_t)il.cx * (size_t)il.cy, 0);
    for (int y = 0; y < il.cy && y < h; ++y) {
      for (int x = 0; x < il.cx; ++x) {
        int sx = k * il.cx + x;
        uint32_t p = px[(size_t)y * (size_t)w + (size_t)sx];
        bool clear = false;
        // A colour key goes before a mask picture; CLR_NONE as the key makes no pixel clear.
        if (maskColour && *maskColour != CLR_NONE) clear = p == key;
        else if (haveMask && sx < mw && y < mh) clear = (mpx[(size_t)y * (size_t)mw + (size_t)sx] & 0xFFFFFF) != 0;
        size_t at = (size_t)y * (size_t)il.cx + (size_t)x;
        // Without ILC_MASK the list has no transparency, whatever the key or mask says.
        const bool masked = (il.flags & ILC_MASK) && clear;
        // A clear pixel loses its own colour here, so drawing with ILD_IMAGE shows the background
        // colour or black in its place, not the key colour.
        img.px[at] = masked ? 0 : p;
        img.transparent[at] = masked ? 1 : 0;
      }
    }
    out.push_back(std::move(img));
  }
  return out;
}

// Works on each colour channel alone: 0xFF mixed with 0x00 gives 255 * 2 / 4 = 127 for partsB 2
// and 255 * 3 / 4 = 191 for partsB 1.
uint32_t Mix(uint32_t a, uint32_t b, int partsB) {  // partsB of 4 from b
  auto ch = [&](int s) { return ((((a >> s) & 0xFF) * (4 - partsB) + ((b >> s) & 0xFF) * partsB) / 4) << s; };
  return ch(16) | ch(8) | ch(0);
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow) {
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return nullptr;
  auto* il = new ImageListData;
  il->cx = cx;
  il->cy = cy;
  il->flags = flags;
  il->grow = std::max(1, cGrow);
  // Just reserves room, the list starts empty. The clamp keeps a negative count from turning into
  // a huge size_t.
  il->images.reserve((size_t)std::clamp(cInitial, 0, 1024));
  std::lock_guard<std::mutex> guard(g_lock);
  HIMAGELIST h = reinterpret_cast<HIMAGELIST>(il);
  Live().insert(h);
  return h;
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // The erase decides who deletes: a second call with the same handle finds nothing and returns
    // FALSE.
    if (!himl || !Live().erase(himl)) return FALSE;
  }
  delete reinterpret_cast<ImageListData*>(himl);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST hList) {
  ImageListData* himl = Data(hList);
  return himl ? (int)himl->images.size() : 0;
}

// Growing adds opaque black images, shrinking drops them from the end.
BOOL ImageList_SetImageCount(HIMAGELIST hList, UINT uNewCount) {
  ImageListData* himl = Data(hList);
  if (!himl || uNewCount > 100000) return FALSE;
  ImageListData::Image blank;
  blank.px.assign((size_t)himl->cx * (size_t)himl->cy, 0);
  blank.transparent.assign(blank.px.size(), 0);
  himl->images.resize(uNewCount, blank);
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST hList, int* cx, int* cy) {
  ImageListData* himl = Data(hList);
  if (!himl || !cx || !cy) return FALSE;
  *cx = himl->cx;
  *cy = himl->cy;
  return TRUE;
}

// A wide bitmap can add several images; the result is the index of the first, or -1 when none
// could be cut.
int ImageList_Add(HIMAGELIST hList, HBITMAP hbmImage, HBITMAP hbmMask) {
  ImageListData* himl = Data(hList);
  if (!himl) return -1;
  auto imgs = Cut(*himl, hbmImage, hbmMask, nullptr);
  if (imgs.empty()) return -1;
  int first = (int)himl->images.size();
  for (auto& i : imgs) himl->images.push_back(std::move(i));
  return first;
}

int ImageList_AddMasked(HIMAGELIST hList, HBITMAP hbmImage, COLORREF crMask) {
  ImageListData* himl = Data(hList);
  if (!himl) return -1;
  auto imgs = Cut(*himl, hbmImage, nullptr, &crMask);
  if (imgs.empty()) return -1;
  int first = (int)himl->images.size();
  for (auto& i : imgs) himl->images.push_back(std::move(i));
  return first;
}

BOOL ImageList_Replace(HIMAGELIST hList, int i, HBITMAP hbmImage, HBITMAP hbmMask) {
  ImageListData* himl = Data(hList);
  if (!himl || i < 0 || i >= (int)himl->images.size()) return FALSE;
  auto imgs = Cut(*himl, hbmImage, hbmMask, nullptr);
  if (imgs.empty()) return FALSE;
  // Of a bitmap that holds several images just the first is used.
  himl->images[(size_t)i] = std::move(imgs[0]);
  return TRUE;
}

// An index of -1 empties the list. Otherwise the images after i move down by one, so indices kept
// by callers change.
BOOL ImageList_Remove(HIMAGELIST hList, int i) {
  ImageListData* himl = Data(hList);
  if (!himl) return FALSE;
  if (i == -1) {
    himl->images.clear();
    return TRUE;
  }
  if (i < 0 || i >= (int)himl->images.size()) return FALSE;
  himl->images.erase(himl->images.begin() + i);
  return TRUE;
}

// Returns the former colour; CLR_NONE can mean a bad handle or that no colour was set.
COLORREF ImageList_SetBkColor(HIMAGELIST hList, COLORREF clrBk) {
  ImageListData* himl = Data(hList);
  if (!himl) return CLR_NONE;
  COLORREF old = himl->bk;
  himl->bk = clrBk;
  return old;
}
COLORREF ImageList_GetBkColor(HIMAGELIST hList) {
  ImageListData* himl = Data(hList);
  return himl ? himl->bk : CLR_NONE;
}

BOOL ImageList_DrawEx(HIMAGELIST hList, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg,
                      UINT fStyle) {
  ImageListData* himl = Data(hList);
  if (!himl || !hdcDst || i < 0 || i >= (int)himl->images.size()) return FALSE;
  const auto& img = himl->images[(size_t)i];
  // A size of 0 or less means the whole image, and a larger one is cut to it, so the image is
  // never stretched.
  const int w = dx > 0 ? std::min(dx, himl->cx) : himl->cx;
  const int h = dy > 0 ? std::min(dy, himl->cy) : himl->cy;
  // CLR_DEFAULT takes the list's colour; CLR_NONE stays as it is and asks for see-through pixels.
  COLORREF bk = rgbBk == CLR_DEFAULT ? himl->bk : rgbBk;
  const bool masked = (himl->flags & ILC_MASK) != 0;
  const bool transparent = masked && !(fStyle & ILD_IMAGE) && ((fStyle & ILD_TRANSPARENT) || bk == CLR_NONE);
  const uint32_t fg = FromColorref(rgbFg == CLR_DEFAULT || rgbFg == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : rgbFg);
  // The value is the number of quarters Mix takes from the blend colour.
  const int blend = (fStyle & ILD_BLEND50) ? 2 : (fStyle & ILD_BLEND25) ? 1 : 0;

  // 32-bit rows (no padding needed) and a 1-bit mask, 1 = draw the pixel.
  std::vector<uint32_t> px((size_t)w * (size_t)h);
  // CreateBitmap expects rows of whole 16-bit words: a width of 17 needs (17 + 15) / 16 * 2 = 4
  // bytes.
  const int maskStride = ((w + 15) / 16) * 2;
  std::vector<uint8_t> mask((size_t)maskStride * (size_t)h, 0);
  for (int yy = 0; yy < h; ++yy) {
    for (int xx = 0; xx < w; ++xx) {
      // The stored image has rows of cx pixels, the output rows of w, which can be fewer; the two
      // need separate indices.
      size_t at = (size_t)yy * (size_t)himl->cx + (size_t)xx;
      bool clear = img.transparent[at] != 0;
      uint32_t p = img.px[at];
      // ILD_MASK draws the mask itself, white where clear and black elsewhere, and so draws every
      // pixel.
      if (fStyle & ILD_MASK) p = clear ? 0xFFFFFF : 0;
      else if (clear && !transparent) p = bk == CLR_NONE ? 0 : FromColorref(bk);
      else if (blend) p = Mix(p, fg, blend);
      px[(size_t)yy * (size_t)w + (size_t)xx] = p;
      // The leftmost pixel is the highest bit: xx = 10 sets 0x80 >> 2 = 0x20 in byte 1.
      if (!clear || !transparent || (fStyle & ILD_MASK))
        mask[(size_t)yy * (size_t)maskStride + (size_t)(xx / 8)] |= (uint8_t)(0x80 >> (xx % 8));
    }
  }
  HBITMAP bmp = CreateBitmap(w, h, 1, 32, px.data());
  HBITMAP mbmp = CreateBitmap(w, h, 1, 1, mask.data());
  HDC mem = CreateCompatibleDC(hdcDst);
  BOOL ok = FALSE;
  if (bmp && mbmp && mem) {
    HGDIOBJ old = SelectObject(mem, bmp);
    ok = MaskBlt(hdcDst, x, y, w, h, mem, 0, 0, mbmp, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029u));
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(mem, old);
  }
  if (mem) DeleteDC(mem);
  if (bmp) DeleteObject(bmp);
  if (mbmp) DeleteObject(mbmp);
  return ok;
}

BOOL ImageList_Draw(HIMAGELIST hList, int i, HDC hdcDst, int x, int y, UINT fStyle) {
  return ImageList_DrawEx(hList, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

BOOL ImageList_GetImageInfo(HIMAGELIST hList, int i, IMAGEINFO* info) {
  ImageListData* himl = Data(hList);
  if (!himl || !info || i < 0 || i >= (int)himl->images.size()) return FALSE;
  *info = IMAGEINFO{};
  // Places the images side by side in one row: image 2 of a list 16 wide spans 32 to 48. The
  // bitmap fields stay null, as the list keeps pixels and no bitmap.
  info->rcImage = RECT{i * himl->cx, 0, (i + 1) * himl->cx, himl->cy};
  return TRUE;
}

HIMAGELIST ImageList_LoadImage(HINSTANCE hi, LPCTSTR lpbmp, int cx, int cGrow, COLORREF crMask, UINT uType,
                               UINT uFlags) {
  (void)uFlags;
  if (uType != IMAGE_BITMAP) return nullptr;
  HBITMAP bmp = LoadBitmap(hi, lpbmp);
  if (!bmp) return nullptr;
  BITMAP bm{};
  GetObject(bmp, sizeof bm, &bm);
  HIMAGELIST il = nullptr;
  // The bitmap's height becomes the image height and its width sets the count; one narrower than
  // cx gives no list.
  if (cx > 0 && bm.bmWidth >= cx) {
    il = ImageList_Create(cx, bm.bmHeight, crMask != CLR_NONE ? ILC_MASK | ILC_COLOR : ILC_COLOR, bm.bmWidth / cx,
                          cGrow);
    // With crMask CLR_NONE this adds opaque images. A list that got none is destroyed, not
    // returned empty.
    if (il && ImageList_AddMasked(il, bmp, crMask) < 0) {
      ImageList_Destroy(il);
      il = nullptr;
    }
  }
  // The list holds copies of the pixels, so the bitmap is no longer needed.
  DeleteObject(bmp);
  return il;
}

// ---- CImageList ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CImageList, CObject)

namespace {
// Temporary wrappers handed out by FromHandle for lists no CImageList owns.
std::map<HIMAGELIST, CImageList*>& Permanent() {
  // The owners recorded by Attach, by handle; FromHandle looks here first.
  static auto* m = new std::map<HIMAGELIST, CImageList*>;
  return *m;
}
// Wrappers made by FromHandle. This map owns them until DeleteImageList on an owner of the list
// removes them.
std::map<HIMAGELIST, CImageList*>& Temporary() {
  static auto* m = new std::map<HIMAGELIST, CImageList*>;
  return *m;
}
}  // namespace

CImageList::CImageList() : m_hImageList(nullptr) {}
CImageList::~CImageList() { DeleteImageList(); }

// A null handle is refused, which lets the Create methods pass on a failed creation as FALSE.
BOOL CImageList::Attach(HIMAGELIST hImageList) {
  if (m_hImageList || !hImageList) return FALSE;
  m_hImageList = hImageList;
  std::lock_guard<std::mutex> guard(g_lock);
  Permanent()[hImageList] = this;
  return TRUE;
}
// Gives up the list without destroying it. The entry is erased just when it names this object, as
// another one may have attached the handle since.
HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  m_hImageList = nullptr;
  if (h) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Permanent().find(h);
    if (it != Permanent().end() && it->second == this) Permanent().erase(it);
  }
  return h;
}
BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // Detach takes g_lock itself, so it must run before the block below.
  HIMAGELIST h = Detach();
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Temporary().find(h);
    if (it != Temporary().end()) {
      // Cleared before the delete: the wrapper's destructor calls DeleteImageList, which would
      // otherwise try to take the lock held here.
      it->second->m_hImageList = nullptr;
      delete it->second;
      Temporary().erase(it);
    }
  }
  return ImageList_Destroy(h);
}
// Repeated calls for a handle give the same object. Callers must not delete it.
CImageList* PASCAL CImageList::FromHandle(HIMAGELIST h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> guard(g_lock);
  auto p = Permanent().find(h);
  if (p != Permanent().end()) return p->second;
  auto& t = Temporary()[h];
  if (!t) {
    t = new CImageList;
    // Set directly, because Attach would take the held lock again and record the wrapper as an
    // owner.
    t->m_hImageList = h;
  }
  return t;
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  return Create(MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask);
}
BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask) {
  return Attach(ImageList_LoadImage(AfxGetResourceHandle(), lpszBitmapID, cx, nGrow, crMask, IMAGE_BITMAP, 0));
}
int CImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
BOOL CImageList::SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }
COLORREF CImageList::SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
COLORREF CImageList::GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const {
  return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo);
}
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
  // A null image ends as -1 from ImageList_Add, while a null mask just means opaque images.
  return ImageList_Add(m_hImageList, pbmImage ? (HBITMAP)*pbmImage : nullptr, pbmMask ? (HBITMAP)*pbmMask : nullptr);
}
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  return ImageList_AddMasked(m_hImageList, pbmImage ? (HBITMAP)*pbmImage : nullptr, crMask);
}
BOOL CImageList::Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
  return ImageList_Replace(m_hImageList, nImage, pbmImage ? (HBITMAP)*pbmImage : nullptr,
                           pbmMask ? (HBITMAP)*pbmMask : nullptr);
}
BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
  return pDC && ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}
