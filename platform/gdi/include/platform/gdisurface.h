// How the rest of the layer makes device contexts: on a surface it owns (a
// window's image, the screen), on PDF pages, and the few hooks the drawing
// layer takes from the window layer.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <platform/types.h>

typedef struct _cairo_surface cairo_surface_t;

namespace quilex {

// A device context that draws on `surface` (a Cairo image surface owned by the
// caller, e.g. a window's backing image; the DC holds a reference).
//  origin  - where the DC's device point (0,0) lies on the surface (client offset);
//  size    - the device extent (client or window size) in pixels;
//  visible - region in device coordinates outside which nothing is drawn
//            (nullptr: the whole extent).  The DC keeps a copy.
// Free with DeleteDC (or ReleaseDC in the window layer).
HDC CreateDCForSurface(cairo_surface_t* surface, POINT origin, SIZE size, HRGN visible);
// The same, with `prepare` run once before the DC first draws on or reads
// the surface's pixels (blits from or onto it, GetPixel, GetDCSurface ...).
// Measuring text, metrics, attributes and selection never run it, so a DC
// made only to measure never pays for making the surface's image (the screen).
HDC CreateDeferredDCForSurface(cairo_surface_t* surface, POINT origin, SIZE size, HRGN visible,
                               std::function<void()> prepare);
// The same for a surface that stands for pixels kept elsewhere (the screen
// over the windows): `sync` runs before each drawing on or read of the
// surface's pixels (never for measuring), `drawn` after each drawing with the
// rectangle of the surface that it may have changed (inside the clip).
HDC CreateSyncedDCForSurface(cairo_surface_t* surface, POINT origin, SIZE size, HRGN visible,
                             std::function<void()> sync, std::function<void(const RECT&)> drawn);
// Replaces the visible region (device coordinates; nullptr = whole extent).
BOOL SetDCVisibleRegion(HDC dc, HRGN visible);
// Marks a DC as printing (CDC::IsPrinting) - used by print preview.
void SetDCPrinting(HDC dc, bool printing);
// The surface a DC draws on (window surface, selected bitmap, PDF page); borrowed.
cairo_surface_t* GetDCSurface(HDC dc);
// The image surface of a bitmap (RGB24); borrowed.  Flushes a DIB section first.
cairo_surface_t* GetBitmapSurface(HBITMAP bitmap);
// The screen size that screen and window DCs report (HORZRES/VERTRES):
// the source's answer when one is set (the painting layer sets the window
// system's screen size, so both always agree), else the size set here.
void SetScreenSize(int width, int height);
void SetScreenSizeSource(SIZE (*source)());
// The screen's logical resolution, LOGPIXELSX/Y of every screen, window and
// memory DC made after it is set (the desktop's text size: 120 makes a
// 9-point font 15 pixels high).  96 until set; a value outside 48-960 is
// taken as 96.  A window image with a Cairo device scale (a dense screen)
// draws at that many pixels per device unit, its device units unchanged.
void SetScreenDpi(int dpi);
int GetScreenDpi();
// Writes any image surface as PNG; false on failure.
bool WriteSurfacePng(cairo_surface_t* surface, const std::string& path);

// Bitmaps from untrusted bytes (resources, clipboard, .bmp files).  Every size,
// count and offset is checked against `size`; bad data gives nullptr.
//  packed DIB: BITMAPINFOHEADER (or a V4/V5 header), colour table or masks, bits;
//  BMP file:   BITMAPFILEHEADER ("BM") followed by a packed DIB.
// A 1-bit DIB whose table is black and white gives a monochrome bitmap.
// `dibSection`: a DIB section in the data's own format (GetObject gives DIBSECTION).
HBITMAP CreateBitmapFromPackedDib(const void* data, size_t size, bool dibSection = false);
HBITMAP CreateBitmapFromBmpFile(const void* data, size_t size, bool dibSection = false);

// A printer context whose pages are PDF pages.
struct PrinterSettings {
  std::string output;         // PDF file; StartDoc's DOCINFO::lpszOutput overrides it
  int dpi = 600;              // device units per inch (LOGPIXELSX/Y)
  double paperWidthMM = 210;  // A4 portrait by default
  double paperHeightMM = 297;
  double marginMM = 0;  // unprintable margin (PHYSICALOFFSETX/Y)
};
HDC CreatePdfPrinterDC(const PrinterSettings& settings);
// Called with the PDF file of every printer document that EndDoc completes
// (a desktop backend sends the files it spooled to their printer).  One hook
// for the process; nullptr removes it.
void SetDocumentDoneHook(void (*hook)(const std::string& pdfPath));

// System colours for DrawEdge, DrawFrameControl and friends.  The drawing
// layer has the classic profile built in; the window layer plugs its own
// GetSysColor in here so that both always agree.
void SetSysColorSource(COLORREF (*source)(int index));
// The system colour the drawing layer uses (the plugged-in source, else the classic profile).
COLORREF SysColorForDrawing(int index);

// The installed face a LOGFONT face name maps to (see platform/gdi/RULES.md).
std::string SubstituteFace(const char* faceName, BYTE pitchAndFamily);

// How many bytes of text this thread has measured or laid out to draw so far
// (each run counted whole every time it is measured or drawn, whether its
// layout is made afresh or remembered): the difference over a call tells how
// much text the call worked through.
unsigned long long TextBytesLaidOut();
// The most bytes of text one layout of this thread has held (a run given
// to the shaper at once, to be measured or drawn) since the last call,
// which starts the count again.  A character longer than a kilobyte is
// measured in pieces, so that no layout holds more of it than a few
// kilobytes.
size_t TakeLongestTextLaidOut();

// Text extents and positions (GetTextExtentPoint32, GetTextExtentExPoint,
// GetTextCaretEdges, GetTextRanges) stop at this many logical units either
// way, however far the text reaches (a megabyte of wide glyphs in a huge
// font goes further): two of them add up within an int.
constexpr int kTextExtentMost = 1 << 30;

// Where one layout of text[0, count) in the DC's font (the one TextOut draws,
// right-to-left runs reordered, the paragraph's direction from its first
// letter) shows each character boundary b (0 to count), in logical units
// from the layout's left edge: `caret[b]` where a caret at b stands (the
// edge of the character before b when that one is written the paragraph's
// way, else the edge of the character after it; at the ends, the
// paragraph's start and end), `other[b]` the boundary's other edge (the same
// place unless the direction changes at b).  Inside a cluster a boundary
// that is no cursor position takes the place of the one before it; bytes
// inside a character take the values of the boundary before them.  Each
// array gets count + 1 entries (either may be null).  `lead` and `trail`
// (also count + 1 entries, may be null) receive the leading and the
// trailing edge of the character that starts at b (on the right of a
// right-to-left one, its leading edge is right of its trailing edge; at
// count, the caret's place): a click between them is on that character.
BOOL GetTextCaretEdges(HDC dc, const char* text, int count, int* caret, int* other, int* lead = nullptr,
                       int* trail = nullptr);
// The character boundary of text[0, count) a click at x (logical units from
// the layout's left edge) lands on, given the edges GetTextCaretEdges gave
// for that text: on a character's glyph the boundary on the side of the half
// clicked (the character's start at its leading edge, whichever way it is
// written), else the boundary with an edge nearest to x, the first of
// equals.  Boundaries are caret positions (IsCaretPos: never inside a
// character as the user sees it).  `lead` and `trail` may be null (then
// only the nearest edge counts); `*dist` (may be null) receives the distance
// of the edge found, 0 on a glyph.
int TextPosAtX(const char* text, int count, const int* caret, const int* other, const int* lead, const int* trail,
               long x, long* dist = nullptr);
// Caret positions: the boundaries of the characters a user sees as one (a
// letter with its marks, an emoji sequence with its joiners and skin tone,
// a flag's two halves, a Hangul syllable of jamo, "\r\n"), which are the
// cursor positions of the layout that draws the text.  Every control puts
// its caret, its clicks, its key steps, the ends of its selections and its
// cuts on them.  Bytes of no valid character count a character each.  Each
// answer looks at the characters near `pos` only (a character longer than
// 1 KB, a letter with hundreds of marks, is parted between its code points
// about every kilobyte), so it costs the same in a 1 MB line as in a word,
// and in a character of a megabyte as in a letter.
bool IsCaretPos(const char* text, size_t count, size_t pos);
// Whether caret position pos only parts a character longer than 1 KB (one
// of the places IsCaretPos gives inside such a character about every
// kilobyte), not two characters.
bool IsLongCharacterPart(const char* text, size_t count, size_t pos);
// The first such place in (from, to], or SIZE_MAX when there is none.
// The code points between are read, not laid out: only a stretch of 1 KB
// of code points that may belong to one character is looked at further.
size_t FirstLongCharacterPart(const char* text, size_t count, size_t from, size_t to);
// Where the character that such a place parts ends: the first caret
// position after pos that parts no character.  The code points of the
// character are read, not laid out (marks, joiners, emoji after a joiner,
// Hangul jamo go on the character before them); a layout of a few hundred
// bytes is asked only where that does not tell (each answer lays out a
// few kilobytes at most, whatever the character's length).
size_t LongCharacterEnd(const char* text, size_t count, size_t pos);
// How many bytes of text this thread has looked through for caret
// positions and line breaks so far (IsCaretPos and the calls below,
// IsLineBreakPos and its kin): the difference over a call tells how much
// text the call searched.
unsigned long long TextBytesSearched();
// The first caret position after pos (count at the end).
size_t NextCaretPos(const char* text, size_t count, size_t pos);
// The last caret position before pos (0 at the start).
size_t PrevCaretPos(const char* text, size_t count, size_t pos);
// pos when it is a caret position, else the one before (or after) it.
size_t CaretPosAtOrBefore(const char* text, size_t count, size_t pos);
size_t CaretPosAtOrAfter(const char* text, size_t count, size_t pos);
// Where Backspace at caret position pos deletes back to: the caret position
// before it, or, where the layout lets Backspace take a mark alone (Thai,
// Indic, Hebrew points: scripts whose marks are typed one by one), only the
// last code point before pos.
size_t BackspaceFrom(const char* text, size_t count, size_t pos);

// The stretches (left, right; logical units from the layout's left edge, left
// to right) the bytes [from, to) of text[0, count) cover in the same layout.
std::vector<std::pair<int, int>> GetTextRanges(HDC dc, const char* text, int count, int from, int to);

}  // namespace quilex
