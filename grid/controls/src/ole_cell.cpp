// OLE-object cells: the stored bytes, the viewer that explains why an
// object cannot be shown here, and the cell.
#include <grid/gxcore.h>
#include <grid/gxstate.h>
#include <grid/gxuserattr.h>
#include <grid/ole_cell.h>
#include <platform/variant.h>

#include <cstring>

#include "hotspot_layout.h"

// Keeps embedded objects as byte blocks in a user attribute and shows the object's name in the
// cell. GXMakeOleObjectBytes writes such a block, and GXParseOleObjectBytes reads it back under
// bounds checks. A button click goes from OnClickedButton through GetViewer, which picks a viewer
// from the manager by the key in the cell's style, to OpenObject, which reads the block and
// reports why the object cannot be shown. That viewer stays the cell's active one until OnLeftCell
// closes it and drops its data.
IMPLEMENT_DYNAMIC(CGXOlePreview, CGXStatic)

namespace {

constexpr WORD kSignature = 0x1C15;
constexpr size_t kHeaderSize = 20;
// The 20 header bytes plus the four closing bytes. The subtractions of 4 in GXParseOleObjectBytes
// rely on this minimum so as not to wrap.
constexpr size_t kMinSize = 24;
// Counted without the terminating zero, while the lengths stored in the header include it.
constexpr size_t kMaxClassName = 127;
// the texts of messages 20134 and 20206
const char kBadDataText[] = "The object data cannot be read.";
const char kNoServerText[] = "Embedded objects cannot be shown or created on this system.";

// Reads low byte first whatever the processor's byte order: the bytes 15 1C give 0x1C15.
WORD Word(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }
void PutWord(std::vector<BYTE>& v, size_t at, WORD w) {
  v[at] = (BYTE)(w & 0xFF);
  v[at + 1] = (BYTE)(w >> 8);
}

// A zero-terminated text that lies wholly inside the block.
bool TerminatedText(const BYTE* pData, size_t nSize, size_t offset, size_t length, size_t maxChars, CString& out) {
  // The offset is tested before it is subtracted, so nSize - offset cannot wrap, and no sum of
  // offset and length is formed that could overflow.
  if (length == 0 || offset > nSize || length > nSize - offset || length - 1 > maxChars) return false;
  const BYTE* p = pData + offset;
  const void* zero = std::memchr(p, 0, length);
  // The first zero must be the last byte of the range. With length 4, "abc" and its zero pass,
  // while "ab" followed by two zeros fails because the zero is found at 2 instead of 3.
  if (!zero || (size_t)((const BYTE*)zero - p) != length - 1) return false;
  out = CString((const char*)p, (int)(length - 1));
  return true;
}

}  // namespace

BOOL GXParseOleObjectBytes(const BYTE* pData, size_t nSize, CGXOleObjectHeader& header) {
  if (!pData || nSize < kMinSize || Word(pData) != kSignature) return FALSE;
  size_t classLength = Word(pData + 10), classOffset = Word(pData + 14);
  // Filled apart from the caller's header and copied at the end, so a failed parse leaves the
  // caller's header as it was.
  CGXOleObjectHeader h;
  if (!TerminatedText(pData, nSize, classOffset, classLength, kMaxClassName, h.strClassName)) return FALSE;
  size_t classEnd = classOffset + classLength;
  // In a block of 40 bytes the class name may end at 36 at the latest, which leaves a stream of
  // length 0; an empty stream is accepted.
  if (classEnd > nSize - 4) return FALSE;  // no room for the closing bytes
  h.nStreamOffset = classEnd;
  h.nStreamLength = nSize - 4 - classEnd;
  // the name is only shown; an unreadable one stays empty
  size_t nameLength = Word(pData + 8), nameOffset = Word(pData + 12);
  if (!TerminatedText(pData, nSize, nameOffset, nameLength, 0xFFFF, h.strName)) h.strName.Empty();
  header = h;
  return TRUE;
}

// Lays out header, name, class name, stream and four closing bytes without gaps. For the name
// "Doc" and the class "Paint" the name starts at 20, the class at 24 and the stream at 30. Lengths
// and offsets are written as 16-bit words, so both texts must be short enough for them.
std::vector<BYTE> GXMakeOleObjectBytes(const CString& strName, const CString& strClassName,
                                       const std::vector<BYTE>& stream) {
  size_t nameLen = (size_t)strName.GetLength() + 1, classLen = (size_t)strClassName.GetLength() + 1;
  // Filled with zeros, so the header bytes not set below and the four closing bytes need no code
  // of their own.
  std::vector<BYTE> v(kHeaderSize + nameLen + classLen + stream.size() + 4, 0);
  PutWord(v, 0, kSignature);
  PutWord(v, 2, (WORD)kHeaderSize);
  v[4] = 2;  // object kind: embedded
  PutWord(v, 8, (WORD)nameLen);
  PutWord(v, 10, (WORD)classLen);
  PutWord(v, 12, (WORD)kHeaderSize);
  PutWord(v, 14, (WORD)(kHeaderSize + nameLen));
  PutWord(v, 16, 0xFFFF);
  PutWord(v, 18, 0xFFFF);
  // nameLen counts the terminating zero, so the copy brings it along; TerminatedText insists on it
  // when reading.
  std::memcpy(v.data() + kHeaderSize, (const char*)strName, nameLen);
  std::memcpy(v.data() + kHeaderSize + nameLen, (const char*)strClassName, classLen);
  if (!stream.empty()) std::memcpy(v.data() + kHeaderSize + nameLen + classLen, stream.data(), stream.size());
  return v;
}

// Copies the first dimension of a byte array. An empty array succeeds with no bytes, and on
// failure the caller's vector is left alone.
BOOL GXVariantBytes(const VARIANT* pVar, std::vector<BYTE>& bytes) {
  if (!pVar || pVar->vt != (VT_ARRAY | VT_UI1) || !pVar->parray) return FALSE;
  LONG lo = 0, hi = -1;
  if (FAILED(SafeArrayGetLBound(pVar->parray, 1, &lo)) || FAILED(SafeArrayGetUBound(pVar->parray, 1, &hi)))
    return FALSE;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(pVar->parray, &data))) return FALSE;
  // Both bounds are inclusive: 0 to 9 gives 10 bytes, and an upper bound below the lower one gives
  // none.
  size_t n = hi >= lo ? (size_t)(hi - lo + 1) : 0;
  bytes.assign((const BYTE*)data, (const BYTE*)data + n);
  SafeArrayUnaccessData(pVar->parray);
  return TRUE;
}

// ---- viewers ------------------------------------------------------------------------------------

void CGXOleViewer::NotifyModified() {
  if (!m_pControl) return;
  m_pControl->SetModify(TRUE);
}

void CGXGenericViewerImpl::ShowMessage(CGXGridCore* pGrid, const CString& text) {
  // Kept even when there is no grid to display it.
  m_strMessage = text;
  if (pGrid) {
    pGrid->SetWarningText(text);
    pGrid->DisplayWarningText();
  }
}

// Has three outcomes: TRUE with bytes, TRUE with none when the cell stores no object, and FALSE
// after a message when the stored value is no byte array. Data the viewer already holds goes
// before the style's.
BOOL CGXGenericViewerImpl::GetDataBytes(const CGXStyle* pStyle, CGXGridCore* pGrid, std::vector<BYTE>& bytes) {
  if (!m_data.empty()) {
    bytes = m_data;
    return TRUE;
  }
  bytes.clear();
  if (!pStyle || !pStyle->GetIncludeUserAttribute(GX_IDS_UA_OLEOBJECT)) return TRUE;
  auto* attr = dynamic_cast<const CGXOleVarUserAttribute*>(&pStyle->GetUserAttribute(GX_IDS_UA_OLEOBJECT));
  const VARIANT* var = attr ? attr->GetVariant() : nullptr;
  if (!var || var->vt == VT_EMPTY || var->vt == VT_NULL) return TRUE;
  if (!GXVariantBytes(var, bytes)) {
    ShowMessage(pGrid, CString(kBadDataText));
    return FALSE;
  }
  return TRUE;
}

BOOL CGXGenericViewerImpl::OpenObject(const CGXStyle* pStyle, CGXGridCore* pGrid, CGXControl* pControl, BOOL) {
  std::vector<BYTE> bytes;
  if (!GetDataBytes(pStyle, pGrid, bytes)) return FALSE;
  // Set before InsertNewObject so that a viewer can report changes to the cell, and cleared again
  // on the paths that open nothing.
  m_pControl = pControl;
  if (bytes.empty()) {
    BOOL ok = InsertNewObject(pGrid);
    if (!ok) m_pControl = nullptr;
    return ok;
  }
  CGXOleObjectHeader header;
  if (!GXParseOleObjectBytes(bytes.data(), bytes.size(), header)) {
    ShowMessage(pGrid, CString(kBadDataText));
    m_pControl = nullptr;
    return FALSE;
  }
  CString text(kNoServerText);
  // The class name stands in when the name is empty or could not be read.
  text += " (" + (header.strName.IsEmpty() ? header.strClassName : header.strName) + ")";
  ShowMessage(pGrid, text);
  m_pControl = nullptr;
  return FALSE;
}

BOOL CGXGenericViewerImpl::InsertNewObject(CGXGridCore* pGrid) {
  if (!pGrid) return FALSE;
  ShowMessage(pGrid, CString(kNoServerText));
  return FALSE;
}

CGXOleViewer* CGXViewerManager::GetNode(DWORD key) {
  auto& slot = m_viewers[key];
  // Created at the first request for a key and owned by the map, so callers must not delete the
  // pointer they get.
  if (!slot) slot = std::make_unique<CGXGenericViewerImpl>();
  return slot.get();
}

// ---- the cell -----------------------------------------------------------------------------------

CGXOlePreview::CGXOlePreview(CGXGridCore* pGrid)
    : CGXStatic(pGrid), m_pButton(new CGXHotSpotButton(this)), m_pViewerManager(std::make_unique<CGXViewerManager>()) {
  AddChild(m_pButton);
}

void CGXOlePreview::Init(DWORD nRow, DWORD nCol) {
  CGXStatic::Init(nRow, nCol);
  OnInitChildren(nRow, nCol, m_pGrid->CalcCellRectWithCovered(nRow, nCol));
  m_pButton->Refresh();
  Refresh();
}

void CGXOlePreview::OnInitChildren(DWORD, DWORD, const CRect& rect) { m_pButton->SetRect(GXHotSpotButtonRect(rect)); }

CRect CGXOlePreview::GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem, const CGXStyle* pStyle) {
  CRect r = CGXStatic::GetCellRect(nRow, nCol, rectItem, pStyle);
  // A cell narrower than the button gets an empty rectangle, not one whose right edge lies left of
  // its left edge.
  r.right = std::max(r.left, r.right - kGXHotSpotWidth);
  return r;
}

CSize CGXOlePreview::AddBorderSize(CSize size, const CGXStyle& style) {
  // The counterpart of GetCellRect: the width taken from the text there is added to the measured
  // size here.
  size.cx += kGXHotSpotWidth;
  return CGXStatic::AddBorderSize(size, style);
}

void CGXOlePreview::OnClickedButton(CGXChild* pChild) {
  CGXStatic::OnClickedButton(pChild);
  OnClickedButton();
}

CGXOlePreview::~CGXOlePreview() = default;

// A FALSE here makes GetViewer return null, and OnClickedButton then stops before it marks the
// cell active.
BOOL CGXOlePreview::IsBrowserGrid(CGXGridCore*) { return FALSE; }

// Looks at the type of the value and not at its bytes, so a damaged block still counts as data and
// Draw shows the error text for it.
BOOL CGXOlePreview::HasOleData(const CGXStyle& style) const {
  if (!style.GetIncludeUserAttribute(GX_IDS_UA_OLEOBJECT)) return FALSE;
  auto* attr = dynamic_cast<const CGXOleVarUserAttribute*>(&style.GetUserAttribute(GX_IDS_UA_OLEOBJECT));
  const VARIANT* var = attr ? attr->GetVariant() : nullptr;
  return var && var->vt == (VT_ARRAY | VT_UI1);
}

CGXOleViewer* CGXOlePreview::GetViewer() {
  if (!IsBrowserGrid(m_pGrid)) return nullptr;
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  // Cells that name no key share the viewer under this value.
  DWORD key = (DWORD)-1;
  if (style.GetIncludeUserAttribute(GX_IDS_UA_OLEVIEWERKEY) &&
      !style.GetUserAttribute(GX_IDS_UA_OLEVIEWERKEY).IsEmpty())
    key = (DWORD)style.GetUserAttribute(GX_IDS_UA_OLEVIEWERKEY).GetLongValue();
  return m_pViewerManager->GetViewer(key);
}

void CGXOlePreview::SetPopupFlag() {
  // There is room for one saved value, so each call needs its RestorePopupFlag before the next
  // one.
  m_bOldPopupFlag = GXGetAppData()->m_bPopupActive;
  GXGetAppData()->m_bPopupActive = TRUE;
}

void CGXOlePreview::RestorePopupFlag() {
  GXGetAppData()->m_bPopupActive = m_bOldPopupFlag;
  m_bOldPopupFlag = FALSE;
}

BOOL CGXOlePreview::OnClickedButton() {
  if (!OnStartEditing()) return FALSE;
  // An object that is already open is brought back instead of being read from the style again.
  if (m_pActiveViewer && m_pActiveViewer->HasObject()) return m_pActiveViewer->ReactivateObject();
  CGXOleViewer* viewer = GetViewer();
  if (!viewer) return FALSE;
  const CGXStyle& style = m_pGrid->LookupStyleRowCol(m_nRow, m_nCol);
  SetActive(TRUE);
  SetPopupFlag();
  viewer->OpenObject(&style, m_pGrid, this, TRUE);
  RestorePopupFlag();
  // Set whatever OpenObject returned, so OnLeftCell closes and clears this viewer in either case.
  m_pActiveViewer = viewer;
  return TRUE;
}

BOOL CGXOlePreview::OnLeftCell(DWORD nNewRow, DWORD nNewCol) {
  if (m_pActiveViewer) {
    m_pActiveViewer->CloseObject();
    m_pActiveViewer->ClearData();
  }
  m_pActiveViewer = nullptr;
  return CGXStatic::OnLeftCell(nNewRow, nNewCol);
}

void CGXOlePreview::Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
                         const CGXStyle* pStandardStyle) {
  // the object's name in place of its picture
  CGXStyle shown(style);
  // The text goes into a copy of the style, so drawing does not change the cell's value.
  if (HasOleData(style)) {
    auto* attr = dynamic_cast<const CGXOleVarUserAttribute*>(&style.GetUserAttribute(GX_IDS_UA_OLEOBJECT));
    std::vector<BYTE> bytes;
    CGXOleObjectHeader header;
    if (attr && GXVariantBytes(attr->GetVariant(), bytes) && GXParseOleObjectBytes(bytes.data(), bytes.size(), header))
      shown.SetValue(header.strName.IsEmpty() ? header.strClassName : header.strName);
    else shown.SetValue(CString(kBadDataText));
  }
  CGXStatic::Draw(pDC, rect, nRow, nCol, shown, pStandardStyle);
  DrawChildren(pDC, nRow, nCol, rect, style);
}
