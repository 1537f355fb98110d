// The common controls: image lists, the tab control ("SysTabControl32"),
// the tree view ("SysTreeView32"), the header control ("SysHeader32") and
// the list view ("SysListView32"), with their wrappers CImageList, CTabCtrl,
// CTreeCtrl, CHeaderCtrl and CListCtrl.  See platform/controls/RULES.md.
#pragma once

#include <platform/controls.h>
#include <platform/initcommon.h>

// ---- window classes ------------------------------------------------------------------
#define WC_TABCONTROL "SysTabControl32"
#define WC_TREEVIEW "SysTreeView32"
#define WC_HEADER "SysHeader32"
#define WC_LISTVIEW "SysListView32"

// ---- notifications of every common control (WM_NOTIFY codes) ---------------------------
#define NM_FIRST 0u
// Unsigned wrap-around gives 0xFFFFFFFF here and one less for each following code. The bar control
// header repeats these lines token for token, which is what lets both be included together.
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

// ---- image lists -------------------------------------------------------------------------
#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLORDDB 0x00FE
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
// The depths form a field and are not separate flags: 0x0018 has the bits of both ILC_COLOR16 and
// ILC_COLOR8. Compare the whole field.
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020

#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_MASK 0x0010
#define ILD_IMAGE 0x0020
#define ILD_BLEND25 0x0002
#define ILD_BLEND50 0x0004
// ILD_BLEND and ILD_SELECTED are one value, as are ILD_FOCUS and ILD_BLEND25, so drawing code
// cannot tell the names in a pair apart.
#define ILD_BLEND ILD_BLEND50
#define ILD_FOCUS ILD_BLEND25
#define ILD_SELECTED ILD_BLEND50

// The same value as CLR_DEFAULT, so a blend colour given under either name gets the same
// treatment.
#define CLR_HILIGHT CLR_DEFAULT

// HIMAGELIST is a handle kind of <platform/types.h>.

struct IMAGEINFO {
  // By the Win32 rule both bitmaps still belong to the image list; the caller must not delete
  // them.
  HBITMAP hbmImage;
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  // Where the requested image lies inside hbmImage, which may hold many images.
  RECT rcImage;
};

// cx, cy: the size of each image; cInitial images are reserved and the list
// grows by cGrow.  Only ILC_MASK matters (images are kept at full colour).
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL ImageList_Destroy(HIMAGELIST himl);
int ImageList_GetImageCount(HIMAGELIST himl);
BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount);
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
// A bitmap as many images as its width holds (a partial image at the right
// is dropped); returns the index of the first, -1 on failure.
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// Takes a colour in place of a mask bitmap: pixels equal to crMask become the transparent ones.
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask);
// Later images move down one place, so stored indexes go stale: after removing image 1 of four,
// the former image 2 answers to 1. To remove several, go from the highest index to the lowest.
BOOL ImageList_Remove(HIMAGELIST himl, int i);  // -1: all
#define ImageList_RemoveAll(himl) ImageList_Remove(himl, -1)
// Returns the previous colour, which lets a caller restore it afterwards.
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
COLORREF ImageList_GetBkColor(HIMAGELIST himl);
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
// In Win32 a zero dx and dy together ask for the full image size.
BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg,
                      UINT fStyle);
BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo);
// A bitmap resource cut into images of width cx; crMask (unless CLR_NONE)
// is the transparent colour.
HIMAGELIST ImageList_LoadImage(HINSTANCE hi, LPCTSTR lpbmp, int cx, int cGrow, COLORREF crMask, UINT uType,
                               UINT uFlags);
// Fixes the kind to IMAGE_BITMAP and the load flags to 0. The arguments are each used once, so
// expressions with side effects work as in a function call.
#define ImageList_LoadBitmap(hi, lpbmp, cx, cGrow, crMask) \
  ImageList_LoadImage(hi, lpbmp, cx, cGrow, crMask, IMAGE_BITMAP, 0)

// ---- tab control -----------------------------------------------------------------------
#define TCS_SCROLLOPPOSITE 0x0001
#define TCS_BOTTOM 0x0002
// The same bit as TCS_BOTTOM. TCS_VERTICAL decides which reading applies: without it the tabs go
// to the bottom, with it to the right.
#define TCS_RIGHT 0x0002
#define TCS_MULTISELECT 0x0004
#define TCS_FLATBUTTONS 0x0008
#define TCS_FORCEICONLEFT 0x0010
#define TCS_FORCELABELLEFT 0x0020
#define TCS_HOTTRACK 0x0040
#define TCS_VERTICAL 0x0080
// The TCS_ names with value 0 only document a default and cannot be tested with &; check that the
// opposite bit, here TCS_BUTTONS, is clear.
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_RIGHTJUSTIFY 0x0000
#define TCS_FIXEDWIDTH 0x0400
#define TCS_RAGGEDRIGHT 0x0800
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_OWNERDRAWFIXED 0x2000
#define TCS_TOOLTIPS 0x4000
#define TCS_FOCUSNEVER 0x8000

// Each control has its own block of 256 numbers: list view 0x1000, tree view 0x1100, header
// 0x1200, tab 0x1300. These messages therefore do not collide with one another, unlike ones
// counted from WM_USER.
#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEM (TCM_FIRST + 5)
#define TCM_SETITEM (TCM_FIRST + 6)
#define TCM_INSERTITEM (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)

// The mask bits say which TCITEM fields are valid on a set or wanted on a get. A field whose bit
// is missing is not part of the request, whatever it holds.
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010

#define TCIS_BUTTONPRESSED 0x0001
#define TCIS_HIGHLIGHTED 0x0002

#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

// Unsigned arithmetic wraps in a defined way: 0u - 550u is 0xFFFFFDDA with a 32-bit UINT, the type
// of the code in NMHDR, so no sign conversion is involved.
#define TCN_FIRST (0u - 550u)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Sent before the change, and in Win32 a handler that returns TRUE stops it. TCN_SELCHANGE follows
// once the new tab is current.
#define TCN_SELCHANGING (TCN_FIRST - 2)

struct TCITEM {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  // Read as a zero-terminated string when setting. When getting, it must point to a caller's
  // buffer and cchTextMax must give its size, terminator included.
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
typedef TCITEM* LPTCITEM;
typedef TCITEM TCITEMA;

// The caller fills in pt, in client coordinates; the hit test writes flags and returns the tab's
// index, or -1 for none.
struct TCHITTESTINFO {
  POINT pt;
  UINT flags;
};
typedef TCHITTESTINFO* LPTCHITTESTINFO;

struct NMTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};

// ---- tree view -------------------------------------------------------------------------
#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_RTLREADING 0x0040
#define TVS_NOTOOLTIPS 0x0080
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_INFOTIP 0x0800
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOSCROLL 0x2000
#define TVS_NONEVENHEIGHT 0x4000
#define TVS_NOHSCROLL 0x8000

struct _TREEITEM;
// A pointer to a type that is only declared here, so callers can store and compare items but not
// look inside, and the compiler rejects other kinds of handle.
typedef struct _TREEITEM* HTREEITEM;

// Pseudo-handles near the top of the address space. The low 32 bits of the four run from
// 0xFFFF0000 to 0xFFFF0003, and the cast to ULONG_PTR extends the sign on 64-bit builds. They are
// not pointers to items, so code must compare for them before following a handle.
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
// TVI_FIRST, TVI_LAST and TVI_SORT are meant for hInsertAfter, whereas TVI_ROOT names a parent.
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_EXPANDPARTIAL 0x0080
#define TVIS_OVERLAYMASK 0x0F00
// Bits 12 to 15 hold a state image number, counted from 1 because 0 means no image: number 2 is
// stored as 2 << 12 = 0x2000. TVIS_USERMASK covers the same bits.
#define TVIS_STATEIMAGEMASK 0xF000
#define TVIS_USERMASK 0xF000

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Equal to TVE_COLLAPSE | TVE_EXPAND, so mask the action with 3 and compare; testing single bits
// would take a toggle for a collapse.
#define TVE_TOGGLE 0x0003
// A modifier for TVE_COLLAPSE: in Win32 it also removes the child items, and handles to them are
// then invalid.
#define TVE_COLLAPSERESET 0x8000

// The TVGN_ values are consecutive codes, so pass one at a time and do not combine them.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
// The caret is the selected item. With TVM_GETNEXTITEM this code reads it and with TVM_SELECTITEM
// it sets it.
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

#define TVSIL_NORMAL 0
// The kinds are not consecutive: there is no 1 here, so do not loop over them or use them as a
// dense array index.
#define TVSIL_STATE 2

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
// Uses TVHT_ONITEMSTATEICON before its definition, which works because macros expand where they
// are used. The result is 0x0046, so hits on the indent, the button or the space right of the
// label do not count as on the item.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

#define TV_FIRST 0x1100
#define TVM_INSERTITEM (TV_FIRST + 0)
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEM (TV_FIRST + 12)
#define TVM_SETITEM (TV_FIRST + 13)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_SORTCHILDREN (TV_FIRST + 19)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SETITEMHEIGHT (TV_FIRST + 27)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28)

#define TVN_FIRST (0u - 400u)
#define TVN_SELCHANGING (TVN_FIRST - 1)
#define TVN_SELCHANGED (TVN_FIRST - 2)
// Comes before the children are shown or hidden, which makes it the place to add children on
// demand; TVN_ITEMEXPANDED comes afterwards.
#define TVN_ITEMEXPANDING (TVN_FIRST - 5)
#define TVN_ITEMEXPANDED (TVN_FIRST - 6)
// The last chance to free whatever the item's lParam points to.
#define TVN_DELETEITEM (TVN_FIRST - 9)
#define TVN_KEYDOWN (TVN_FIRST - 12)

struct TVITEM {
  UINT mask;
  // Names the item for TVM_GETITEM and TVM_SETITEM, so it has to be set before either call.
  HTREEITEM hItem;
  UINT state;
  // Limits which bits of state are touched. With a mask of TVIS_BOLD, a state of TVIS_BOLD turns
  // bold on and a state of 0 turns it off, and the other bits stay as they are.
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  // A nonzero count can be given before any child exists, so that the item shows a button and its
  // children can be added when it is first opened.
  int cChildren;
  LPARAM lParam;
};
typedef TVITEM* LPTVITEM;
typedef TVITEM TV_ITEM;

struct TVINSERTSTRUCT {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEM item;
};
typedef TVINSERTSTRUCT* LPTVINSERTSTRUCT;
typedef TVINSERTSTRUCT TV_INSERTSTRUCT;

struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};
typedef TVHITTESTINFO* LPTVHITTESTINFO;

struct NMTREEVIEW {
  NMHDR hdr;
  // For selection changes this is a TVC_ value, the cause; for expansion it is a TVE_ value. The
  // numbers overlap, so read it only after checking the code in hdr.
  UINT action;
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;
};
typedef NMTREEVIEW* LPNMTREEVIEW;
typedef NMTREEVIEW NM_TREEVIEW;

struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};

typedef int(CALLBACK* PFNTVCOMPARE)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
struct TVSORTCB {
  HTREEITEM hParent;
  PFNTVCOMPARE lpfnCompare;
  LPARAM lParam;
};

// ---- header control ----------------------------------------------------------------------
#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002
#define HDS_HOTTRACK 0x0004
#define HDS_HIDDEN 0x0008
#define HDS_DRAGDROP 0x0040
#define HDS_FULLDRAG 0x0080

#define HDI_WIDTH 0x0001
// One bit for one field: cxy is a width in a horizontal header, so both names select it.
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDI_BITMAP 0x0010
#define HDI_IMAGE 0x0020
#define HDI_ORDER 0x0080

#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
// HDF_LEFT is 0, so mask fmt with 3 and compare. A left-aligned text column is just HDF_STRING,
// 0x4000.
#define HDF_JUSTIFYMASK 0x0003
#define HDF_IMAGE 0x0800
#define HDF_BITMAP 0x2000
#define HDF_STRING 0x4000
#define HDF_OWNERDRAW 0x8000

#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEM (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEM (HDM_FIRST + 3)
#define HDM_SETITEM (HDM_FIRST + 4)
#define HDM_LAYOUT (HDM_FIRST + 5)
#define HDM_HITTEST (HDM_FIRST + 6)
#define HDM_GETITEMRECT (HDM_FIRST + 7)

#define HHT_NOWHERE 0x0001
#define HHT_ONHEADER 0x0002
#define HHT_ONDIVIDER 0x0004
#define HHT_ONDIVOPEN 0x0008
#define HHT_ABOVE 0x0100
#define HHT_BELOW 0x0200
#define HHT_TORIGHT 0x0400
#define HHT_TOLEFT 0x0800

#define HDN_FIRST (0u - 300u)
#define HDN_ITEMCHANGING (HDN_FIRST - 0)
#define HDN_ITEMCHANGED (HDN_FIRST - 1)
#define HDN_ITEMCLICK (HDN_FIRST - 2)
#define HDN_ITEMDBLCLICK (HDN_FIRST - 3)
#define HDN_DIVIDERDBLCLICK (HDN_FIRST - 5)
#define HDN_BEGINTRACK (HDN_FIRST - 6)
#define HDN_ENDTRACK (HDN_FIRST - 7)
// The numbers do not follow the order of events: a divider drag sends HDN_BEGINTRACK, then
// HDN_TRACK as it moves, then HDN_ENDTRACK.
#define HDN_TRACK (HDN_FIRST - 8)

struct HDITEM {
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  // The place on screen counted from the left. It can differ from the item's index once columns
  // have been reordered.
  int iOrder;
};
typedef HDITEM* LPHDITEM;
typedef HDITEM HD_ITEM;

// Both pointers refer to the caller's storage. On input prc is the area available to the header;
// on return pwpos says where to place the header and prc is reduced to what remains below it.
struct HDLAYOUT {
  RECT* prc;
  WINDOWPOS* pwpos;
};
typedef HDLAYOUT* LPHDLAYOUT;

struct HDHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
};
typedef HDHITTESTINFO* LPHDHITTESTINFO;

// iButton: 0 left, 1 right, 2 middle; pitem: the width (HDI_WIDTH) a divider
// drag proposes, or the change HDM_SETITEM brings.
struct NMHEADER {
  // Has to be the first member so that the NMHDR pointer delivered by WM_NOTIFY can be cast to the
  // whole structure, as with the other NM structures here.
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEM* pitem;
};
typedef NMHEADER* LPNMHEADER;
typedef NMHEADER HD_NOTIFY;

// ---- list view (report mode) -------------------------------------------------------------
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The view is a two-bit number. LVS_LIST is 3 and contains the LVS_REPORT bit, so compare (style &
// LVS_TYPEMASK) with LVS_REPORT and do not test that bit alone.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

#define LVM_FIRST 0x1000
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEM (LVM_FIRST + 5)
#define LVM_SETITEM (LVM_FIRST + 6)
#define LVM_INSERTITEM (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_GETCOLUMN (LVM_FIRST + 25)
#define LVM_SETCOLUMN (LVM_FIRST + 26)
#define LVM_INSERTCOLUMN (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXT (LVM_FIRST + 45)
#define LVM_SETITEMTEXT (LVM_FIRST + 46)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)

#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008

// Zero adds no condition, so each item qualifies. The state filters LVNI_FOCUSED and LVNI_SELECTED
// have the same values as the matching LVIS_ bits.
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003

#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
// Shares 0x0008 with LVHT_ONITEMSTATEICON, as in Win32, so flags & LVHT_ONITEM is nonzero for a
// point above the list too. Check iItem for -1 to tell the two apart.
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010
#define LVHT_TORIGHT 0x0020
#define LVHT_TOLEFT 0x0040

#define LVN_FIRST (0u - 100u)
// Sent before a change takes effect, and in Win32 a TRUE result refuses it. LVN_ITEMCHANGED
// reports the finished change.
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_KEYDOWN (LVN_FIRST - 55)

struct LVITEM {
  UINT mask;
  int iItem;
  // 0 is the item itself, the text of the first column; further columns start at 1.
  int iSubItem;
  UINT state;
  // On a set, says which bits of state to change; on a get, which bits are wanted.
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
typedef LVITEM* LPLVITEM;
typedef LVITEM LV_ITEM;

struct LVCOLUMN {
  // Selects fields by LVCF_ bits. They are numbered differently from the HDI_ bits of the header:
  // width is 0x0002 here and 0x0001 there.
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
};
typedef LVCOLUMN* LPLVCOLUMN;
typedef LVCOLUMN LV_COLUMN;

struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
};
typedef LVHITTESTINFO* LPLVHITTESTINFO;

// uChanged: LVIF_STATE for a change of state (uOldState -> uNewState).
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  // To see whether an item has just become selected, look at uNewState & ~uOldState &
  // LVIS_SELECTED. Going from 0x0001 to 0x0003 gives 0x0002, a new selection; from 0x0003 to
  // 0x0003 gives 0.
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
typedef NMLISTVIEW* LPNMLISTVIEW;
typedef NMLISTVIEW NM_LISTVIEW;

struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};

// ---- wrappers ----------------------------------------------------------------------------
class CImageList : public CObject {
  DECLARE_DYNAMIC(CImageList)

 public:
  CImageList();
  ~CImageList() override;
  HIMAGELIST m_hImageList;
  // Lets the wrapper be passed straight to the ImageList_ functions. The handle is only lent, and
  // the wrapper goes on holding it.
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }

  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask);
  // Attach and Detach hand a list over without copying it. After Detach the caller is responsible
  // for ImageList_Destroy.
  BOOL Attach(HIMAGELIST hImageList);
  HIMAGELIST Detach();
  BOOL DeleteImageList();
  // Follow the MFC rule for objects obtained from a handle: use the result at once and do not
  // store or delete it.
  static CImageList* PASCAL FromHandle(HIMAGELIST hImageList);

  int GetImageCount() const;
  BOOL SetImageCount(UINT uNewCount);
  COLORREF SetBkColor(COLORREF cr);
  COLORREF GetBkColor() const;
  BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const;
  int Add(CBitmap* pbmImage, CBitmap* pbmMask);
  // Chosen by the type of the second argument: a COLORREF names the transparent colour, while the
  // other overload takes a finished mask bitmap.
  int Add(CBitmap* pbmImage, COLORREF crMask);
  BOOL Remove(int nImage);
  BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
};

class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)

 public:
  CTabCtrl() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  CImageList* GetImageList() const;
  // Returns the list that was set before. In Win32 the tab control does not take ownership, so the
  // caller keeps the new list alive as long as the control uses it.
  CImageList* SetImageList(CImageList* pImageList);
  int GetItemCount() const;
  BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const;
  BOOL SetItem(int nItem, TCITEM* pTabCtrlItem);
  BOOL GetItemRect(int nItem, LPRECT lpRect) const;
  int GetCurSel() const;
  // Returns the previously selected index, -1 if there was none. Win32 sends no TCN_SELCHANGE for
  // a change made this way, so the caller must update its page itself.
  int SetCurSel(int nItem);
  int GetCurFocus() const;
  void SetCurFocus(int nItem);
  LONG InsertItem(int nItem, TCITEM* pTabCtrlItem);
  LONG InsertItem(int nItem, LPCTSTR lpszItem);
  LONG InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  // Rewrites lpRect in place. TRUE turns a display area into the window rectangle that surrounds
  // it, FALSE goes the other way and yields the area for the page.
  void AdjustRect(BOOL bLarger, LPRECT lpRect);
  int HitTest(TCHITTESTINFO* pHitTestInfo) const;
  int GetRowCount() const;
};

class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)

 public:
  CTreeCtrl() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct);
  // Only the arguments whose TVIF_ bit is in nMask are meaningful; the rest still need placeholder
  // values.
  HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                       LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
  // The defaults append at the top level. When two integers follow the text, even literal zeros,
  // the overload with image indexes is chosen, because int matches them better than a handle does.
  HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
  HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                       HTREEITEM hInsertAfter = TVI_LAST);
  // Takes the whole subtree along, so handles to descendants must not be used afterwards.
  BOOL DeleteItem(HTREEITEM hItem);
  BOOL DeleteAllItems();
  BOOL Expand(HTREEITEM hItem, UINT nCode);
  BOOL EnsureVisible(HTREEITEM hItem);
  HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const;
  BOOL SortChildren(HTREEITEM hItem);

  UINT GetCount() const;
  UINT GetIndent() const;
  void SetIndent(UINT nIndent);
  UINT GetVisibleCount() const;
  SHORT GetItemHeight() const;
  CImageList* GetImageList(int nImageList) const;
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);

  // The general form, with a TVGN_ code; the named getters below cover one relation each. A null
  // result means there is no such item, which ends a walk over siblings.
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
  HTREEITEM GetChildItem(HTREEITEM hItem) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const;
  HTREEITEM GetParentItem(HTREEITEM hItem) const;
  HTREEITEM GetFirstVisibleItem() const;
  HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const;
  HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const;
  HTREEITEM GetSelectedItem() const;
  HTREEITEM GetDropHilightItem() const;
  HTREEITEM GetRootItem() const;
  BOOL ItemHasChildren(HTREEITEM hItem) const;
  // What happens depends on nCode: TVGN_CARET selects, TVGN_DROPHILITE marks a drop target and
  // TVGN_FIRSTVISIBLE scrolls. The three methods below stand for these cases.
  BOOL Select(HTREEITEM hItem, UINT nCode);
  BOOL SelectItem(HTREEITEM hItem);
  BOOL SelectDropTarget(HTREEITEM hItem);
  BOOL SelectSetFirstVisible(HTREEITEM hItem);

  // Set hItem and mask first, and also pszText and cchTextMax if TVIF_TEXT is wanted.
  BOOL GetItem(TVITEM* pItem) const;
  BOOL SetItem(TVITEM* pItem);
  BOOL SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
               UINT nStateMask, LPARAM lParam);
  CString GetItemText(HTREEITEM hItem) const;
  BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
  BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
  BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
  UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
  BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
  DWORD_PTR GetItemData(HTREEITEM hItem) const;
  BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
  BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;

 private:
  // Mutable because GetImageList is const. There is a single wrapper for both kinds of list, so a
  // pointer obtained for TVSIL_NORMAL may refer to another list after a call for TVSIL_STATE.
  mutable CImageList m_imageListWrap;  // what GetImageList hands out for a list set by handle
};

class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)

 public:
  CHeaderCtrl() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetItemCount() const;
  int InsertItem(int nPos, HDITEM* phdi);
  BOOL DeleteItem(int nPos);
  BOOL GetItem(int nPos, HDITEM* pHeaderItem) const;
  BOOL SetItem(int nPos, HDITEM* pHeaderItem);
  BOOL Layout(HDLAYOUT* pHeaderLayout);
  int HitTest(HDHITTESTINFO* pHeaderHitTestInfo) const;
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
};

class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)

 public:
  CListCtrl() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetItemCount() const;
  int InsertColumn(int nCol, const LVCOLUMN* pColumn);
  // The -1 defaults stand for a width or subitem that was not given, since neither is a valid
  // value.
  int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
  BOOL DeleteColumn(int nCol);
  int GetColumnWidth(int nCol) const;
  BOOL SetColumnWidth(int nCol, int cx);
  CHeaderCtrl* GetHeaderCtrl() const;
  // Use the returned index and not the requested one: in a sorted list the item may land
  // elsewhere. -1 reports failure.
  int InsertItem(const LVITEM* pItem);
  int InsertItem(int nItem, LPCTSTR lpszItem);
  BOOL GetItem(LVITEM* pItem) const;
  BOOL SetItem(const LVITEM* pItem);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  CString GetItemText(int nItem, int nSubItem) const;
  // Writes to a caller's buffer of nLen characters, terminator included, so longer text is cut;
  // the CString overload needs no size.
  int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
  BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
  // The search starts after nItem, so pass -1 to begin at the top. Feeding each result back in
  // with LVNI_SELECTED visits the selected items one by one until -1 comes back.
  int GetNextItem(int nItem, int nFlags) const;
  UINT GetItemState(int nItem, UINT nMask) const;
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  UINT GetSelectedCount() const;
  DWORD_PTR GetItemData(int nItem) const;
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
  int HitTest(LVHITTESTINFO* pHitTestInfo) const;
  int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  BOOL EnsureVisible(int nItem, BOOL bPartialOK);
  int GetTopIndex() const;
  // Counts the rows that fit, not the rows present. With GetTopIndex at 10 and 20 rows per page
  // the visible items are 10 to 29, to be limited by GetItemCount.
  int GetCountPerPage() const;

 private:
  // Part of this object, so the pointer from GetHeaderCtrl must not be deleted and is invalid once
  // the CListCtrl is gone.
  mutable CHeaderCtrl m_headerWrap;  // what GetHeaderCtrl hands out
};
