// OLE-object cells.  The object's bytes live in the cell's style (user
// attribute 52794, a byte-array variant): a header with the object's name
// and class, then the object in its stored stream form.  This system has no
// object servers: the cell keeps and shows the bytes as they are, checks
// their header, and its viewer tells the user that embedded objects cannot
// be opened or inserted here.  The control factory makes the cell only for
// record-browsing grids, and no grid of this system is one.
#pragma once

#include <grid/gxchild.h>
#include <grid/gxctrl.h>

#include <map>
#include <memory>
#include <vector>

class CGXGridCore;

constexpr WORD GX_IDS_UA_OLEOBJECT = 52794;     // the object's bytes
constexpr WORD GX_IDS_UA_OLEVIEWERKEY = 52801;  // which viewer works for the cell
constexpr WORD GX_IDS_OLE_BADDATA = 20134;      // "the object data cannot be read"
constexpr WORD GX_IDS_OLE_NOSERVER = 20206;     // "embedded objects cannot be shown"

// What the header of the stored bytes says.
struct CGXOleObjectHeader {
  CString strName;       // the object's short type name (may be empty when unreadable)
  CString strClassName;  // its programmatic class name
  size_t nStreamOffset = 0;
  size_t nStreamLength = 0;
};

// Reads the header of stored object bytes.  FALSE (and nothing filled in)
// unless: at least 24 bytes, the signature 0x1C15, a class name inside the
// block, zero-terminated and at most 127 characters, and a stream of zero or
// more bytes between it and the 4 closing bytes.
BOOL GXParseOleObjectBytes(const BYTE* pData, size_t nSize, CGXOleObjectHeader& header);
// The stored form of an object (for tests and conversions).
std::vector<BYTE> GXMakeOleObjectBytes(const CString& strName, const CString& strClassName,
                                       const std::vector<BYTE>& stream);
// The bytes of a byte-array variant; FALSE for any other variant.
BOOL GXVariantBytes(const VARIANT* pVar, std::vector<BYTE>& bytes);

// The viewer that works for an OLE-object cell.
class CGXOleViewer {
 public:
  virtual ~CGXOleViewer() = default;
  virtual BOOL OpenObject(const CGXStyle* pStyle, CGXGridCore* pGrid, CGXControl* pControl, BOOL bActivate) = 0;
  virtual BOOL ReactivateObject() = 0;
  virtual void CloseObject() { m_pControl = nullptr; }
  virtual void NotifyModified();
  virtual void ClearData() = 0;
  virtual BOOL CanPaste() = 0;
  virtual BOOL CanCopy() = 0;
  virtual BOOL CanCut() = 0;
  virtual BOOL HasObject() const { return FALSE; }

  CGXControl* m_pControl = nullptr;
};

// The one viewer: reads and checks the stored bytes and reports why the
// object cannot be shown.
class CGXGenericViewerImpl : public CGXOleViewer {
 public:
  enum eViewerFlags { allocFailed = 2, badHeader = 3, streamFailed = 4, noClientSite = 5, headerWriteFailed = 6 };
  BOOL OpenObject(const CGXStyle* pStyle, CGXGridCore* pGrid, CGXControl* pControl, BOOL bActivate) override;
  BOOL ReactivateObject() override { return FALSE; }
  void ClearData() override { m_data.clear(); }
  // No object clipboard on this system.
  BOOL CanPaste() override { return FALSE; }
  BOOL CanCopy() override { return FALSE; }
  BOOL CanCut() override { return FALSE; }
  virtual BOOL InsertNewObject(CGXGridCore* pGrid);
  // The bytes the viewer would load for the style; FALSE (and message
  // 20134) for a variant that is not a byte array.
  BOOL GetDataBytes(const CGXStyle* pStyle, CGXGridCore* pGrid, std::vector<BYTE>& bytes);
  // The last message shown to the user (empty when none).
  const CString& LastMessage() const { return m_strMessage; }

 protected:
  virtual void ShowMessage(CGXGridCore* pGrid, const CString& text);
  std::vector<BYTE> m_data;
  CString m_strMessage;
};

// One viewer per integer key, made on first use.
class CGXViewerManager {
 public:
  CGXOleViewer* GetViewer(DWORD key) { return GetNode(key); }
  virtual CGXOleViewer* GetNode(DWORD key);
  virtual ~CGXViewerManager() = default;
  size_t GetCount() const { return m_viewers.size(); }

 private:
  std::map<DWORD, std::unique_ptr<CGXOleViewer>> m_viewers;
};

class CGXOlePreview : public CGXStatic {
  DECLARE_DYNAMIC(CGXOlePreview)
 public:
  explicit CGXOlePreview(CGXGridCore* pGrid);
  ~CGXOlePreview() override;

  // The cell's style holds object bytes (a byte-array variant).
  virtual BOOL HasOleData(const CGXStyle& style) const;
  // The viewer for the bound cell: null unless the grid browses records.
  virtual CGXOleViewer* GetViewer();
  // A click on the cell's button: opens the object (here: says why not).
  virtual BOOL OnClickedButton();
  // the hot-spot button at the top right of the cell
  void OnClickedButton(CGXChild* pChild) override;
  void OnInitChildren(DWORD nRow, DWORD nCol, const CRect& rect) override;
  CRect GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem = nullptr, const CGXStyle* pStyle = nullptr) override;
  CSize AddBorderSize(CSize size, const CGXStyle& style) override;
  void Init(DWORD nRow, DWORD nCol) override;
  virtual void SetPopupFlag();
  virtual void RestorePopupFlag();

  void SetActive(BOOL b) override { m_bActive = b; }
  BOOL IsActive() const override { return m_bActive; }
  void SetCurrentText(const CString&) override {}
  BOOL SetControlText(DWORD, DWORD, const CString&, UINT = 0x02, const CGXStyle* = nullptr) override { return FALSE; }
  BOOL OnLeftCell(DWORD nNewRow, DWORD nNewCol) override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  // Grids that browse records say so here (none in this system).
  static BOOL IsBrowserGrid(CGXGridCore* pGrid);

  CGXOleViewer* m_pActiveViewer = nullptr;
  CGXHotSpotButton* m_pButton;  // owned with the children
  std::unique_ptr<CGXViewerManager> m_pViewerManager;
  BOOL m_bOldPopupFlag = FALSE;
};
