// Drawing layer: structures, constants and the flat drawing functions.
//
// Device contexts draw with Cairo on an image surface (a window's surface or a
// memory bitmap) or on the pages of a PDF printer context; Pango lays out text.
// The rules each call follows are written down in platform/gdi/RULES.md.
#pragma once

#include <platform/types.h>

// ---- structures ------------------------------------------------------------------
#define LF_FACESIZE 32

// Fixed-size record with the face name stored inline, so a plain copy carries the whole font
// description and owns nothing. lfFaceName has LF_FACESIZE bytes including the terminator, which
// leaves 31 for the name. A zero-filled record is a meaningful request: it reads as FW_DONTCARE,
// ANSI_CHARSET (not DEFAULT_CHARSET, which is 1), DEFAULT_QUALITY and DEFAULT_PITCH.
struct LOGFONT {
  // By the Win32 convention a negative value asks for a character height and a positive one for a
  // cell height that includes internal leading. A point size becomes -(points * LOGPIXELSY / 72):
  // 9 points at 96 dots per inch gives -12.
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONT* LPLOGFONT;
typedef LOGFONT* PLOGFONT;
// An alias, not a second struct, so both spellings are one type to the compiler and two overloads
// differing only in them would clash.
typedef LOGFONT LOGFONTA;

// The window-frame sizes and fonts of SystemParametersInfo(SPI_GETNONCLIENTMETRICS)
// (the user layer answers it; the fonts are those the frames, menus and
// status bars draw with).
struct NONCLIENTMETRICS {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  // The fonts are embedded descriptions, not HFONT handles. A caller creates its own font from one
  // with CreateFontIndirect and owns the result.
  LOGFONT lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONT lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONT lfMenuFont;
  LOGFONT lfStatusFont;
  LOGFONT lfMessageFont;
};
typedef NONCLIENTMETRICS* LPNONCLIENTMETRICS;
typedef NONCLIENTMETRICS NONCLIENTMETRICSA;

struct LOGPEN {
  UINT lopnStyle;
  // A POINT although a pen has a single width: the width is in x, and y carries no meaning in the
  // Win32 layout.
  POINT lopnWidth;
  COLORREF lopnColor;
};
typedef LOGPEN* LPLOGPEN;

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Pointer-sized because its meaning depends on lbStyle: an HS_ value for BS_HATCHED, but a
  // bitmap handle or a pointer to a packed DIB for the pattern styles. Narrowing it to 32 bits
  // would cut those off on a 64-bit build.
  ULONG_PTR lbHatch;
};
typedef LOGBRUSH* LPLOGBRUSH;

struct EXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  ULONG_PTR elpHatch;
  DWORD elpNumEntries;
  // First element of a variable-length tail whose real length is elpNumEntries. A record with 4
  // dash entries needs room for 3 more DWORDs than sizeof(EXTLOGPEN), so copying by sizeof alone
  // keeps only the first entry.
  DWORD elpStyleEntry[1];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // Bytes from one row to the next, padding included. Step between rows with this value and not
  // with bmWidth * bmBitsPixel / 8, which leaves the padding out.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
typedef BITMAP* LPBITMAP;
typedef BITMAP* PBITMAP;

#pragma pack(push, 2)
// Maps the first 14 bytes of a .bmp file directly, hence the 2-byte packing around it. With
// natural alignment bfSize would move from offset 2 to 4 and the struct would grow to 16 bytes, so
// every field after bfType would be read from the wrong place. The pop afterwards gives the later
// structs their normal alignment back.
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14, "file header is 14 bytes");

// Describes the pixels of a device-independent bitmap. In that format each uncompressed row is
// padded to a multiple of 4 bytes: ((biWidth * biBitCount + 31) / 32) * 4. Ten pixels at 24 bits
// are 240 bits, so (240 + 31) / 32 = 8 and the row takes 32 bytes, not 30.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // The sign gives the row order: positive means the first row in memory is the bottom of the
  // image, negative means it is the top. Take the absolute value before computing sizes.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // Zero does not mean an empty table: for depths up to 8 bits it stands for the full table, 1 <<
  // biBitCount entries, so 256 at 8 bits.
  DWORD biClrUsed;
  DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
typedef BITMAPINFOHEADER* PBITMAPINFOHEADER;
// Nine 4-byte fields and two 2-byte ones. The check catches a LONG that is 8 bytes wide, as the
// native long is on 64-bit Linux, before such a header is read from or written to a file.
static_assert(sizeof(BITMAPINFOHEADER) == 40, "info header is 40 bytes");

// Blue comes first here, while PALETTEENTRY starts with red. Copy between the two field by field,
// since a raw byte copy swaps red and blue.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

// Header followed by a colour table of which only the first entry is declared. An 8-bit image with
// a full table needs 40 + 256 * 4 = 1064 bytes, so allocate by the entry count and not by
// sizeof(BITMAPINFO). With BI_BITFIELDS the same space starts with three DWORD channel masks.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;
typedef BITMAPINFO* PBITMAPINFO;

// Begins with a BITMAP, so code that needs only the size, stride and bits can read the front of
// this record as a plain BITMAP.
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};

// The vertical fields overlap: tmHeight is tmAscent + tmDescent, tmInternalLeading is already
// inside tmHeight, and tmExternalLeading is outside it. With ascent 13, descent 3 and external
// leading 1, the height is 16 and lines are spaced 17 apart.
struct TEXTMETRIC {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  CHAR tmFirstChar;
  CHAR tmLastChar;
  CHAR tmDefaultChar;
  CHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRIC* LPTEXTMETRIC;
typedef TEXTMETRIC TEXTMETRICA;

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

// palPalEntry is a variable-length tail counted by palNumEntries. A 256-colour palette needs
// sizeof(LOGPALETTE) plus 255 further entries.
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;

// Holds pointers only, so the caller's strings must stay alive while the record is in use.
struct DOCINFO {
  int cbSize;
  LPCTSTR lpszDocName;
  LPCTSTR lpszOutput;
  LPCTSTR lpszDatatype;
  DWORD fwType;
};
typedef DOCINFO* LPDOCINFO;
// By the Win32 contract the callback returns nonzero to let the print job go on and zero to cancel
// it.
typedef int(CALLBACK* ABORTPROC)(HDC, int);

struct DRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength;
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
};
typedef DRAWTEXTPARAMS* LPDRAWTEXTPARAMS;

struct RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
// Buffer stands for nCount RECTs laid directly after the header. Two rectangles need 32 + 2 * 16 =
// 64 bytes. Compute sizes from sizeof(RGNDATAHEADER) or the offset of Buffer, because
// sizeof(RGNDATA) also counts the one placeholder byte and its padding.
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};
typedef RGNDATA* LPRGNDATA;
#define RDH_RECTANGLES 1

// ---- stock objects ----------------------------------------------------------------
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// The numbering skips 9, so the stock indexes are not a dense range and a table or bounds check
// over them has to allow for the gap.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
// DC_BRUSH and DC_PEN have no colour of their own. It comes from the device context, through
// SetDCBrushColor and SetDCPenColor, so the same handle can paint differently in two contexts.
#define DC_BRUSH 18
#define DC_PEN 19

// Type codes start at 1, which leaves 0 free as the failure result of GetObjectType.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

// All bits set, not null, so a test such as `if (!old)` does not catch it. The step through
// LONG_PTR widens -1 to pointer size first, filling the upper half on 64-bit builds too.
#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)
#define GDI_ERROR 0xFFFFFFFFu

// ---- pens and brushes -----------------------------------------------------------------
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
// A pen style packs four fields into one DWORD: line style in bits 0-3, end cap in 8-11, join in
// 12-15 and type in 16-19. PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH is 0x00012201.
// Extract a field with its mask and compare for equality; PS_SOLID, PS_ENDCAP_ROUND, PS_JOIN_ROUND
// and PS_COSMETIC are 0, so a bit test can't find them.
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// ---- mixes and raster operations ---------------------------------------------------------
#define R2_BLACK 1
// Each code minus one is a 4-bit truth table, where the result for pen bit P and destination bit D
// is bit P * 2 + D. R2_COPYPEN gives 12 = 1100, set exactly where P is 1; R2_XORPEN gives 6 =
// 0110, set where P and D differ. Renumbering would break code that evaluates the mixes this way.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
// Upper bound for range checks; valid mixes run from 1 to 16, so 0 is outside.
#define R2_LAST 16

// Bits 16-23 are a truth table over pattern P, source S and destination D: the result is bit P * 4
// + S * 2 + D. SRCCOPY has 0xCC = 11001100, set at 2, 3, 6 and 7, exactly where S is 1. SRCAND has
// 0x88, set at 3 and 7, where S and D are both 1.
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
// 0xF0 depends on P alone, so PATCOPY works without a source, as do PATINVERT, DSTINVERT,
// BLACKNESS and WHITENESS. PATPAINT does not: in 0xFB bit 0 is set and bit 2 is clear, which
// differ only in S, so it needs a source bitmap.
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
// Builds the two-part operation of MaskBlt: `fore` applies where the mask is set, `back` where it
// is clear. The shift moves the truth table of `back` from bits 16-23 to 24-31 and the mask drops
// its other bits. MAKEROP4(SRCCOPY, PATCOPY) is 0xF0CC0020. `fore` is not masked, so its top byte
// must be 0.
#define MAKEROP4(fore, back) ((DWORD)((((back) << 8) & 0xFF000000u) | (fore)))

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// ---- modes -----------------------------------------------------------------------------------
#define TRANSPARENT 1
#define OPAQUE 2

#define ALTERNATE 1
#define WINDING 2

#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
// This mode and MM_ANISOTROPIC take their scale from the window and viewport extents; the modes
// before them have a fixed scale. Isotropic keeps both axes at the same scale, anisotropic lets
// them differ.
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

#define GM_COMPATIBLE 1
#define GM_ADVANCED 2

#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the TA_RIGHT bit, just as TA_BASELINE (24) contains TA_BOTTOM (8). `align & TA_RIGHT`
// is therefore also true for centred text: mask with TA_CENTER for the horizontal part or
// TA_BASELINE for the vertical part, then compare.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080

// ---- regions -------------------------------------------------------------------------------------
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
// Region calls return these as results. An empty region is NULLREGION (1), so a nonzero result
// means the call succeeded, not that there is area left to draw.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

// ---- device capabilities ---------------------------------------------------------------------------
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define BLTALIGNMENT 119

// Values for the TECHNOLOGY query. They share the DT_ prefix with the DrawText flags but not the
// meaning: DT_RASDISPLAY and DT_CENTER are both 1, and the compiler won't notice a mix-up.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

// Bits of the RASTERCAPS answer, to be tested with &, unlike the TECHNOLOGY values above, which
// are compared for equality.
#define RC_BITBLT 1
#define RC_BANDING 2
#define RC_SCALING 4
#define RC_BITMAP64 8
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// ---- bitmaps -------------------------------------------------------------------------------------------
#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
// The colour table then holds 16-bit palette indexes in place of RGBQUADs, so a 256-entry table
// takes 512 bytes instead of 1024. The `usage` argument must match the table, or the pixel data of
// a packed DIB is looked for at the wrong offset.
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04

// ---- fonts -------------------------------------------------------------------------------------------------
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8

#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define CLIP_LH_ANGLES 0x10

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5

#define DEFAULT_PITCH 0
// The pitch sits in the low bits and the FF_ family in the high four, so the two are combined with
// |: FIXED_PITCH | FF_MODERN is 0x31.
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// In tmPitchAndFamily this bit has the reverse of its name by the Win32 convention: set means
// variable pitch, clear means fixed. It also has the value of FIXED_PITCH, so don't carry the low
// bits of a TEXTMETRIC over into a LOGFONT.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// ---- DrawText ------------------------------------------------------------------------------------------------
#define DT_TOP 0x00000000
// DT_LEFT and DT_TOP are 0, the state in which no other alignment bit is set. They can't be tested
// for; check instead that DT_CENTER and DT_RIGHT, or DT_VCENTER and DT_BOTTOM, are absent.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// ---- edges and frame controls -----------------------------------------------------------------------------------
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
// An edge is two nested lines, one outer and one inner bit. Raised or sunken uses the same
// direction for both; etched and bump mix them, so EDGE_ETCHED is 0x0002 | 0x0004 = 0x0006 and
// EDGE_BUMP is 0x0001 | 0x0008 = 0x0009.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)

#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFC_POPUPMENU 5
// The low state values are reused by each control type: 0x0001 is a minimise button, a check mark,
// a down arrow or a radio image depending on the DFC_ type passed with it. Some are plain numbers
// and not bits: DFCS_CAPTIONRESTORE (3) equals MIN | MAX, so compare caption states for equality.
#define DFCS_CAPTIONCLOSE 0x0000
#define DFCS_CAPTIONMIN 0x0001
#define DFCS_CAPTIONMAX 0x0002
#define DFCS_CAPTIONRESTORE 0x0003
#define DFCS_CAPTIONHELP 0x0004
#define DFCS_MENUARROW 0x0000
#define DFCS_MENUCHECK 0x0001
#define DFCS_MENUBULLET 0x0002
#define DFCS_MENUARROWRIGHT 0x0004
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
#define DFCS_SCROLLSIZEGRIP 0x0008
#define DFCS_SCROLLSIZEGRIPRIGHT 0x0010
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIOIMAGE 0x0001
#define DFCS_BUTTONRADIOMASK 0x0002
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTON3STATE 0x0008
#define DFCS_BUTTONPUSH 0x0010
// From here up the values are independent bits added to any of the shapes above. DFCS_BUTTONCHECK
// is 0, so a ticked check box is DFCS_BUTTONCHECK | DFCS_CHECKED = 0x0400.
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_TRANSPARENT 0x0800
#define DFCS_HOT 0x1000
#define DFCS_ADJUSTRECT 0x2000
#define DFCS_FLAT 0x4000
#define DFCS_MONO 0x8000

// ---- printing
// ---------------------------------------------------------------------------------------------------------
#define SP_ERROR (-1)

// ---- objects
// -------------------------------------------------------------------------------------------------------------
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ obj);
int GetObject(HGDIOBJ obj, int size, LPVOID out);
DWORD GetObjectType(HGDIOBJ obj);
// Returns the object that was selected before. Callers keep it and select it back before deleting
// their own, so that a context is not left holding a deleted object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
// `styles` holds styleCount dash and gap lengths and goes with PS_USERSTYLE; the predefined line
// styles take a count of 0 and null.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
// Packed means that header, colour table and pixels are one contiguous block. The start of the
// pixels is not passed but follows from the header and `usage`.
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage);
HFONT CreateFontIndirect(const LOGFONT* lf);
// Takes the fourteen LOGFONT fields as arguments in the order the struct declares them. The DWORD
// ones correspond to BYTE fields there, so only values up to 255 survive.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCTSTR face);
HPALETTE CreatePalette(const LOGPALETTE* lp);
HPALETTE CreateHalftonePalette(HDC dc);
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL forceBackground);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY out);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in);
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color);
BOOL AnimatePalette(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in);
BOOL ResizePalette(HPALETTE pal, UINT count);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY out);
COLORREF GetNearestColor(HDC dc, COLORREF color);

// ---- bitmaps
// ---------------------------------------------------------------------------------------------------------------
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
// The address of the pixels comes back through `bits`. That memory belongs to the bitmap, so the
// pointer must not be used after the bitmap is deleted.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// `info` is not const, unlike in SetDIBits, because the call also writes to it. `start` and
// `lines` count rows in DIB order, so with a positive biHeight row 0 is the bottom of the image.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sx, int sy, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int swidth, int sheight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size);
BOOL SetBitmapDimensionEx(HBITMAP bitmap, int x, int y, LPSIZE old);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* out);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* in);
// By the GDI contract drawing may be batched. Call this before touching the pixels of a DIB
// section directly, or earlier drawing may not have reached them yet.
BOOL GdiFlush();

// ---- device contexts
// -----------------------------------------------------------------------------------------------------------
HDC CreateCompatibleDC(HDC dc);
HDC CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* devmode);
HDC CreateIC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* devmode);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
// `saved` is a number returned by SaveDC, or negative to count back from the newest state: -1
// undoes the latest save.
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);
BOOL CancelDC(HDC dc);

// Setters of this group hand back the previous value, so a caller can change a mode, draw and put
// the old one back without a separate query. Those with a two-part value, such as SetBrushOrgEx,
// return it through `old` instead.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
int SetArcDirection(HDC dc, int dir);
int GetArcDirection(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetBrushOrgEx(HDC dc, LPPOINT out);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);

// Choose the mode before the extents: in GDI a fixed-scale mode brings its own extents, and
// extents set earlier do not carry over.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT out);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC dc, LPPOINT out);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
// In MM_ISOTROPIC set this before the viewport extent, since the viewport is fitted to the
// window's proportions.
BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL GetWindowExtEx(HDC dc, LPSIZE out);
BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL GetViewportExtEx(HDC dc, LPSIZE out);
// Multiplies each extent by its numerator and then divides by its denominator: an extent of 200
// with xn 3 and xd 4 becomes 150. Neither denominator may be 0.
BOOL ScaleViewportExtEx(HDC dc, int xn, int xd, int yn, int yd, LPSIZE old);
BOOL ScaleWindowExtEx(HDC dc, int xn, int xd, int yn, int yd, LPSIZE old);
// Converts `count` points in place. Each axis follows (logical - window origin) * viewport extent
// / window extent + viewport origin. With window origin 10, extents 100 and 200 and viewport
// origin 5, logical 60 becomes 50 * 200 / 100 + 5 = 105.
BOOL LPtoDP(HDC dc, LPPOINT pts, int count);
BOOL DPtoLP(HDC dc, LPPOINT pts, int count);

// ---- clipping
// ---------------------------------------------------------------------------------------------------------------------
int SelectClipRgn(HDC dc, HRGN rgn);
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
// Copies the clip into a region the caller already owns. The result is not a region complexity
// code: by the Win32 convention 1 means copied, 0 means no clip is set and -1 means failure.
int GetClipRgn(HDC dc, HRGN rgn);
int GetClipBox(HDC dc, LPRECT out);
// Takes logical coordinates, while the regions given to SelectClipRgn and ExtSelectClipRgn are in
// device units. The two agree only while the mapping is the identity.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* r);
int SelectClipPath(HDC dc, int mode);

// ---- regions
// ------------------------------------------------------------------------------------------------------------------------
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* r);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
HRGN CreatePolygonRgn(const POINT* pts, int count, int mode);
// `pts` holds the corners of all polygons end to end and `counts` says how many belong to each:
// counts {3, 4} reads seven points, a triangle and then a quadrilateral.
HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int mode);
HRGN ExtCreateRegion(const void* xform, DWORD size, const RGNDATA* data);
// `dst` must already be a valid region, because its contents are replaced and no handle is
// created. RGN_COPY takes `a` and ignores `b`. RGN_DIFF is `a` minus `b`, so there the order
// matters.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int GetRgnBox(HRGN rgn, LPRECT out);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* r);
BOOL EqualRgn(HRGN a, HRGN b);
// Called in two steps: with `out` null it returns the bytes needed, then the caller allocates that
// much and calls again.
DWORD GetRegionData(HRGN rgn, DWORD size, LPRGNDATA out);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);
BOOL InvertRgn(HDC dc, HRGN rgn);
BOOL PaintRgn(HDC dc, HRGN rgn);

// ---- lines, shapes and paths
// ------------------------------------------------------------------------------------------------------------
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT out);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* pts, int count);
BOOL PolylineTo(HDC dc, const POINT* pts, DWORD count);
BOOL PolyPolyline(HDC dc, const POINT* pts, const DWORD* counts, DWORD polylines);
BOOL Polygon(HDC dc, const POINT* pts, int count);
BOOL PolyPolygon(HDC dc, const POINT* pts, const INT* counts, int polygons);
// Curves share their end points, so n curves take 3n + 1 points: 7 for two. PolyBezierTo starts at
// the current position and takes 3n, so 6 for the same two.
BOOL PolyBezier(HDC dc, const POINT* pts, DWORD count);
BOOL PolyBezierTo(HDC dc, const POINT* pts, DWORD count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int w, int h);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// (x1, y1) and (x2, y2) need not lie on the ellipse. Each defines a ray from its centre, and the
// arc runs between the points where the rays cross it, in the direction set by SetArcDirection.
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL ArcTo(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL AngleArc(HDC dc, int x, int y, DWORD r, FLOAT start, FLOAT sweep);
int FillRect(HDC dc, const RECT* r, HBRUSH brush);
int FrameRect(HDC dc, const RECT* r, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* r);
BOOL DrawFocusRect(HDC dc, const RECT* r);
// The rectangle is writable because BF_ADJUST shrinks it to the area inside the edge. Pass a copy
// if the original is still needed.
BOOL DrawEdge(HDC dc, LPRECT r, UINT edge, UINT flags);
BOOL DrawFrameControl(HDC dc, LPRECT r, UINT type, UINT state);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

// Opens the path bracket: drawing calls up to EndPath are recorded instead of painted. StrokePath,
// FillPath, PathToRegion and SelectClipPath need the closed path and use it up, so a path to be
// both filled and outlined goes through StrokeAndFillPath.
BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL AbortPath(HDC dc);
BOOL CloseFigure(HDC dc);
BOOL StrokePath(HDC dc);
BOOL FillPath(HDC dc);
BOOL StrokeAndFillPath(HDC dc);
BOOL FlattenPath(HDC dc);
HRGN PathToRegion(HDC dc);
int GetPath(HDC dc, LPPOINT pts, LPBYTE types, int count);

// ---- blits
// -------------------------------------------------------------------------------------------------------------------------------
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth, int sheight,
                DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// `rop` is a pair built with MAKEROP4. (mx, my) is the mask pixel that lines up with the upper
// left corner of the copied area.
BOOL MaskBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, HBITMAP mask, int mx, int my,
             DWORD rop);
// A symbol copied through its mask at many places, each after a line to it:
// for each place i in order, MoveToEx(dst, from[i]) and LineTo(dst, at[i])
// (no lines where `from` is null), then MaskBlt of the `box` around at[i]
// (box relative to the place) from (sx, sy) of src through mask from its
// corner, copying the source where the mask is set and keeping the
// destination elsewhere: the pixels and state of those calls, set up once.
BOOL MaskedStampRun(HDC dst, const POINT* at, const POINT* from, int count, const RECT* box, HDC src, int sx, int sy,
                    HBITMAP mask);

// Scrolls the pixels of `scroll` (whole DC when null) by (dx, dy) inside `clip`;
// the uncovered area is returned as a region (device units) and a rectangle (logical).
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect);

// ---- text
// ------------------------------------------------------------------------------------------------------------------------------------
BOOL TextOut(HDC dc, int x, int y, LPCTSTR text, int count);
// `dx`, when given, holds one advance per character and replaces the font's own spacing, so it
// needs at least `count` entries.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* r, LPCTSTR text, UINT count, const INT* dx);
LONG TabbedTextOut(HDC dc, int x, int y, LPCTSTR text, int count, int tabs, const INT* tabStops, int tabOrigin);
// Packs both sizes into one DWORD, height in the high word and width in the low: 0x00100050 is 16
// high and 80 wide.
DWORD GetTabbedTextExtent(HDC dc, LPCTSTR text, int count, int tabs, const INT* tabStops);
int DrawText(HDC dc, LPCTSTR text, int count, LPRECT r, UINT format);
// `text` is writable, unlike in DrawText, because DT_MODIFYSTRING lets the call store the
// shortened text back. Don't pass a string literal with that flag.
int DrawTextEx(HDC dc, LPTSTR text, int count, LPRECT r, UINT format, DRAWTEXTPARAMS* params);
BOOL GetTextExtentPoint32(HDC dc, LPCTSTR text, int count, LPSIZE out);
BOOL GetTextExtentPoint(HDC dc, LPCTSTR text, int count, LPSIZE out);
// `fit` receives how many characters stay within maxExtent. `dx` receives running widths from the
// start of the text, not single advances, and needs room for `count` entries.
BOOL GetTextExtentExPoint(HDC dc, LPCTSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE out);
BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC out);

// Font families: each installed family is reported once per call with the
// Western script (the layer's fonts are Unicode; charsets do not divide them).
#define LF_FULLFACESIZE 64
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
struct ENUMLOGFONT {
  LOGFONT elfLogFont;
  CHAR elfFullName[LF_FULLFACESIZE];
  CHAR elfStyle[LF_FACESIZE];
};
// Starts with the same members as ENUMLOGFONT, and both start with a LOGFONT. That is why a
// callback typed for const LOGFONT* can cast the pointer back to the larger record; keep
// elfLogFont first.
struct ENUMLOGFONTEX {
  LOGFONT elfLogFont;
  CHAR elfFullName[LF_FULLFACESIZE];
  CHAR elfStyle[LF_FACESIZE];
  CHAR elfScript[LF_FACESIZE];
};
// Derives from TEXTMETRIC so that the callback's const TEXTMETRIC* can be cast back to it.
// NEWTEXTMETRICEX holds this struct as its first member for the same reason.
struct NEWTEXTMETRIC : TEXTMETRIC {
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
struct NEWTEXTMETRICEX {
  NEWTEXTMETRIC ntmTm;
  DWORD ntmFontSig[6];
};
typedef int(CALLBACK* FONTENUMPROC)(const LOGFONT* lplf, const TEXTMETRIC* lptm, DWORD dwType, LPARAM lParam);
// Enumerates the families whose name matches lpLogfont->lfFaceName (all
// when it is empty) for lfCharSet DEFAULT_CHARSET or ANSI_CHARSET; the
// callback gets ENUMLOGFONTEX and NEWTEXTMETRICEX records and stops the walk
// by returning 0.  Returns the callback's last result (1 when none ran).
int EnumFontFamiliesEx(HDC hdc, LPLOGFONT lpLogfont, FONTENUMPROC lpProc, LPARAM lParam, DWORD dwFlags);
// The same with ENUMLOGFONT and NEWTEXTMETRIC; lpszFamily null = all families.
int EnumFontFamilies(HDC hdc, LPCSTR lpszFamily, FONTENUMPROC lpProc, LPARAM lParam);
// Macros, since a typedef can alias the A-suffixed structs but not a function.
#define EnumFontFamiliesExA EnumFontFamiliesEx
#define EnumFontFamiliesA EnumFontFamilies
// Both ends of the range are included, so `out` needs last - first + 1 entries: 26 for 'a' to 'z'.
BOOL GetCharWidth(HDC dc, UINT first, UINT last, LPINT out);
BOOL GetCharWidth32(HDC dc, UINT first, UINT last, LPINT out);
int GetTextFace(HDC dc, int count, LPTSTR out);

// ---- printing
// ----------------------------------------------------------------------------------------------------------------------------------
int StartDoc(HDC dc, const DOCINFO* di);
// Print calls nest: StartDoc, then StartPage, drawing and EndPage for each page, then EndDoc.
// AbortDoc takes the place of EndDoc when the job is dropped.
int EndDoc(HDC dc);
int StartPage(HDC dc);
int EndPage(HDC dc);
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);
