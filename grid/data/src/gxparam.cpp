// The parameter object, the print device's settings, sort keys, hints and
// browse parameters; the registry of installed data implementations.
#include <grid/gxparam.h>

#include <cstring>
#include <memory>

// Keeps one shared table of pluggable implementations, and the parameter classes that call through
// it. Enable and Install functions fill the table's slots, while a separate list records which
// objects must be deleted and how. The parameter object forwards copying, serialization and
// covered cell pool creation to the matching slot, and skips the step when that slot is empty.
// Implementations should be in place before print devices and parameter objects are built, because
// both constructors read the table.
IMPLEMENT_SERIAL(CGXPrintDevice, CObject, 1)
IMPLEMENT_SERIAL(CGXGridParam, CObject, 1)
IMPLEMENT_SERIAL(CGXBrowseParam, CGXGridParam, 0)
IMPLEMENT_DYNAMIC(CGXSortInfoArray, CObject)
IMPLEMENT_DYNAMIC(CGXGridHint, CObject)

// ---------------------------------------------------------------------------
// Installed implementations

namespace {
// The deleter travels with the untyped pointer because deleting through void* would not run the
// right destructor.
struct OwnedImp {
  void* p;
  void (*pfnDelete)(void*);
};
// in the order of enabling; deleted newest first
std::vector<OwnedImp>& Owned() {
  static std::vector<OwnedImp> owned;
  return owned;
}
void (*g_pfnPoolsEnabler)() = nullptr;
}  // namespace

GX_DATA_IMPS& GXGetDataImps() {
  static GX_DATA_IMPS imps;
  return imps;
}

void GXOwnAppImp(void* pImp, void (*pfnDelete)(void*)) {
  if (pImp) Owned().push_back({pImp, pfnDelete});
}

// Deletes one implementation ahead of the general teardown. A pointer that is not in the list,
// null included, is ignored.
void GXDisownAppImp(void* pImp) {
  auto& owned = Owned();
  for (auto it = owned.begin(); it != owned.end(); ++it) {
    if (it->p != pImp) continue;
    // The entry is copied and erased before the deleter runs, since erase invalidates the iterator
    // and the list must no longer hold an object being destroyed.
    OwnedImp o = *it;
    owned.erase(it);
    o.pfnDelete(o.p);
    return;
  }
}

// defined with the implementations (gxdocserial.cpp, gxprofile.cpp)
CGXAbstractGridParamCopyOperatorImp* GXNewParamCopyOperatorImp();
CGXAbstractGridDocSerializeImp* GXNewDocSerializeImp();
CGXAbstractGridProfileImp* GXNewProfileImp();
CGXAbstractDataCopyMoveCellsImp* GXNewDataCopyMoveCellsImp();

void EnableGridParamCopyOperator() {
  if (!GXGetDataImps().pParamCopyImp) GXAdoptAppImp(GXGetDataImps().pParamCopyImp, GXNewParamCopyOperatorImp());
}
void EnableGridDocSerialize() {
  if (!GXGetDataImps().pDocSerializeImp) GXAdoptAppImp(GXGetDataImps().pDocSerializeImp, GXNewDocSerializeImp());
  EnableStyleSerialize();
  // Runs on each call, not just the first that fills the slot, so the registered function must
  // tolerate repetition. It has to be registered beforehand to take effect here.
  if (g_pfnPoolsEnabler) g_pfnPoolsEnabler();
}
void GXSetDocSerializePoolsEnabler(void (*pfn)()) { g_pfnPoolsEnabler = pfn; }
void EnableGridProfile() {
  if (!GXGetDataImps().pProfileImp) GXAdoptAppImp(GXGetDataImps().pProfileImp, GXNewProfileImp());
}
void EnableDataCopyMoveCells() {
  if (!GXGetDataImps().pDataCopyMoveCellsImp)
    GXAdoptAppImp(GXGetDataImps().pDataCopyMoveCellsImp, GXNewDataCopyMoveCellsImp());
}

// Unlike the Enable functions, which keep an implementation already present, this drops the
// current one and puts the new one in its place.
template <class T>
static void Install(T*& slot, T* imp) {
  GXDropAppImp(slot);
  GXAdoptAppImp(slot, imp);
}
void GXInstallPrintDeviceImp(CGXAbstractPrintDeviceImp* p) { Install(GXGetDataImps().pPrintDeviceImp, p); }
void GXInstallCoveredCellPoolImp(CGXAbstractCoveredCellPoolImp* p) { Install(GXGetDataImps().pCoveredCellPoolImp, p); }
void GXInstallSpanCellPoolImp(CGXAbstractSpanCellPoolImp* p) { Install(GXGetDataImps().pSpanCellPoolImp, p); }
void GXInstallDelayedRangePoolImp(CGXAbstractDelayedRangePoolImp* p) {
  Install(GXGetDataImps().pDelayedRangePoolImp, p);
}
void GXRemoveDataImps() {
  // The table is cleared first so that no slot points at an implementation while the deleters run.
  GXGetDataImps() = GX_DATA_IMPS{};
  auto& owned = Owned();
  while (!owned.empty()) {
    OwnedImp o = owned.back();
    // Popped before the call, so a deleter that touches the list finds it consistent and without
    // its own entry.
    owned.pop_back();
    o.pfnDelete(o.p);
  }
}

GX_GRID_DEFAULTS& GXGridDefaults() {
  static GX_GRID_DEFAULTS d;
  return d;
}

// ---------------------------------------------------------------------------
// CGXPrintDevice

namespace {
// Returns a new movable block that the caller must free, or null for empty input. Allocation
// failure throws.
HGLOBAL CopyBlock(const BYTE* p, DWORD n) {
  if (!p || !n) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  if (!h) AfxThrowMemoryException();
  memcpy(GlobalLock(h), p, n);
  GlobalUnlock(h);
  return h;
}
// A new array holding the block's contents (null and 0 for a null block).
void BlockBytes(HGLOBAL h, std::unique_ptr<BYTE[]>& p, DWORD& n) {
  p.reset();
  n = 0;
  const SIZE_T size = h ? GlobalSize(h) : 0;
  const void* src = size ? GlobalLock(h) : nullptr;
  if (!src) return;
  p.reset(new BYTE[size]);
  n = (DWORD)size;
  memcpy(p.get(), src, size);
  GlobalUnlock(h);
}
// A null block counts as zero bytes, so it equals an empty buffer; the n == 0 test keeps memcmp
// away from null pointers.
bool SameBytes(HGLOBAL h, const BYTE* p, DWORD n) {
  std::unique_ptr<BYTE[]> b;
  DWORD nb;
  BlockBytes(h, b, nb);
  return nb == n && (n == 0 || memcmp(b.get(), p, n) == 0);
}
}  // namespace

// The implementation is picked up once here, so installing another later affects only devices
// constructed afterwards.
CGXPrintDevice::CGXPrintDevice() : m_pImp(GXGetDataImps().pPrintDeviceImp) {}
CGXPrintDevice::~CGXPrintDevice() { DestroyDeviceHandles(); }

CGXPrintDevice& CGXPrintDevice::operator=(const CGXPrintDevice& other) {
  if (&other != this) SetDeviceHandles(other.m_hDevNames, other.m_hDevMode);
  return *this;
}

// Both copies are made before the old blocks are freed. Freeing them also drops the cached printer
// DC, which belonged to the previous settings.
void CGXPrintDevice::SetDeviceInfo(const BYTE* pNames, DWORD nNames, const BYTE* pMode, DWORD nMode) {
  HGLOBAL names = CopyBlock(pNames, nNames);
  HGLOBAL mode = CopyBlock(pMode, nMode);
  DestroyDeviceHandles();
  m_hDevNames = names;
  m_hDevMode = mode;
}

// Copies the contents and takes no ownership: the caller still has to free the handles it passed.
void CGXPrintDevice::SetDeviceHandles(HGLOBAL hNames, HGLOBAL hMode) {
  std::unique_ptr<BYTE[]> names, mode;
  DWORD nNames, nMode;
  CopyDeviceBlocks(hNames, hMode, names, nNames, mode, nMode);
  SetDeviceInfo(names.get(), nNames, mode.get(), nMode);
}

void CGXPrintDevice::DestroyDeviceHandles() {
  // The DC goes first, while the device handed to the implementation still has its blocks.
  ResetPrinterDC();
  if (m_hDevNames) GlobalFree(m_hDevNames);
  if (m_hDevMode) GlobalFree(m_hDevMode);
  m_hDevNames = m_hDevMode = nullptr;
}

void CGXPrintDevice::CopyDeviceBlocks(HGLOBAL hNames, HGLOBAL hMode, std::unique_ptr<BYTE[]>& pNames, DWORD& nNames,
                                      std::unique_ptr<BYTE[]>& pMode, DWORD& nMode) {
  BlockBytes(hNames, pNames, nNames);
  BlockBytes(hMode, pMode, nMode);
}

void CGXPrintDevice::GetDeviceInfo(std::unique_ptr<BYTE[]>& pNames, DWORD& nNames, std::unique_ptr<BYTE[]>& pMode,
                                   DWORD& nMode) const {
  CopyDeviceBlocks(m_hDevNames, m_hDevMode, pNames, nNames, pMode, nMode);
}

// Only the names block is tested, so a device holding names but no mode block is not filled in
// again.
void CGXPrintDevice::NeedDeviceHandles() {
  if (!m_hDevNames && m_pImp) m_pImp->NeedDeviceHandles(this);
}

// Creates the DC on first use and caches it until the settings change or ResetPrinterDC is called.
// Without an implementation the result is null.
HDC CGXPrintDevice::GetPrinterDC() {
  if (!m_hPrintDC && m_pImp) {
    NeedDeviceHandles();
    m_hPrintDC = m_pImp->CreatePrinterDC(this);
  }
  return m_hPrintDC;
}

void CGXPrintDevice::ResetPrinterDC() {
  if (m_hPrintDC && m_pImp) m_pImp->DeletePrinterDC(this, m_hPrintDC);
  m_hPrintDC = nullptr;
}

// The caller owns both returned blocks. A missing block comes back as null, and the previous
// values of the arguments are overwritten without being freed.
void CGXPrintDevice::CreateDeviceHandleCopies(HGLOBAL& hNames, HGLOBAL& hMode) const {
  std::unique_ptr<BYTE[]> names, mode;
  DWORD nNames, nMode;
  GetDeviceInfo(names, nNames, mode, nMode);
  hNames = CopyBlock(names.get(), nNames);
  hMode = CopyBlock(mode.get(), nMode);
}

BOOL CGXPrintDevice::CompareDeviceInfo(const BYTE* pNames, DWORD nNames, const BYTE* pMode, DWORD nMode) const {
  return SameBytes(m_hDevNames, pNames, nNames) && SameBytes(m_hDevMode, pMode, nMode);
}

BOOL CGXPrintDevice::CompareDeviceHandles(HGLOBAL hNames, HGLOBAL hMode) const {
  std::unique_ptr<BYTE[]> names, mode;
  DWORD nNames, nMode;
  CopyDeviceBlocks(hNames, hMode, names, nNames, mode, nMode);
  return CompareDeviceInfo(names.get(), nNames, mode.get(), nMode);
}

// Stored as a WORD schema, then for names and mode in turn a DWORD length followed by that many
// bytes. An absent block is written as length 0.
void CGXPrintDevice::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    std::unique_ptr<BYTE[]> names, mode;
    DWORD nNames, nMode;
    GetDeviceInfo(names, nNames, mode, nMode);
    ar << (WORD)1 << nNames;
    if (nNames) ar.Write(names.get(), nNames);
    ar << nMode;
    if (nMode) ar.Write(mode.get(), nMode);
    return;
  }
  WORD schema;
  ar >> schema;
  if (schema != 1) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
  auto readBlock = [&](std::vector<BYTE>& out) {
    DWORD n;
    ar >> n;
    // The length is checked against what is left in the archive before resizing, so a damaged
    // count cannot trigger a huge allocation.
    if (n > ar.GetRemaining()) AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    out.resize(n);
    if (n) ar.EnsureRead(out.data(), n);
  };
  std::vector<BYTE> names, mode;
  readBlock(names);
  readBlock(mode);
  // Applied only after both blocks were read, so an exception while reading leaves the current
  // settings untouched.
  SetDeviceInfo(names.data(), (DWORD)names.size(), mode.data(), (DWORD)mode.size());
}

// ---------------------------------------------------------------------------
// CGXGridParam

CGXGridParam::CGXGridParam()
    : m_bGridLinesBottomRight(GXGridDefaults().bGridLinesBottomRight),
      m_wGridLineStyle(GXGridDefaults().wGridLineStyle) {
  // The tables are sized while the maps are still empty, before the entries for index 0 go in.
  m_RowHeights.InitHashTable(1021);
  m_ColWidths.InitHashTable(257);
  m_RowHeights[0] = 1400;
  m_ColWidths[0] = 6000;
  CreateCoveredCellPool();
  HiddenBitsChanged();
}

// The counter is shared by all parameter objects, so a number drawn here differs from those drawn
// for other objects as well as from earlier ones for this object.
void CGXGridParam::HiddenBitsChanged() {
  static ULONGLONG last = 0;
  m_nHiddenGeneration = ++last;
}

CGXGridParam::~CGXGridParam() {
  DeleteAllListObjects(m_UndoList);
  DeleteAllListObjects(m_RedoList);
  for (CObject** pp : {&m_pCoveredCellPool, &m_pSpanFloatPool, &m_pDelayedFloatPool, &m_pSpanPrintFloatPool,
                       &m_pDelayedPrintFloatPool, &m_pHorzMergePool, &m_pVertMergePool, &m_pDelayedMergePool}) {
    delete *pp;
    *pp = nullptr;
  }
  DeleteAllObArrayItems(m_apObjects1);
  DeleteAllObArrayItems(m_apObjects2);
  // Passing null and FALSE makes Replace delete the object if it is owned or marked as copied, and
  // otherwise just forget it.
  SetStylesMap(nullptr, FALSE);
  SetProperties(nullptr, FALSE);
  SetData(nullptr, FALSE);
  SetPrintDevice(nullptr, FALSE);
  DeleteAllMapObjects(m_mapAttached);
}

void CGXGridParam::Serialize(CArchive& ar) {
  // With no implementation nothing is read or written, so the writing and reading sides must agree
  // on having one or the data that follows is misread.
  if (auto* imp = GXGetDataImps().pDocSerializeImp) imp->SerializeGridParam(this, ar);
}

CGXGridParam& CGXGridParam::operator=(const CGXGridParam& other) {
  if (auto* imp = GXGetDataImps().pParamCopyImp) imp->CopyGridParam(*this, other);
  return *this;
}

// Deletes the old object if it is owned or its copied bit is set, unless the same pointer is being
// set again. The bit is then cleared, and from there bMustDelete alone decides ownership.
template <class T>
static void Replace(T*& member, BOOL& owns, BYTE& copied, BYTE bit, T* p, BOOL bMustDelete) {
  if (member != p && (owns || (copied & bit))) delete member;
  copied &= (BYTE)~bit;
  member = p;
  owns = bMustDelete;
}

void CGXGridParam::SetProperties(CGXProperties* p, BOOL b) {
  Replace(m_pProperties, m_bOwnProperties, m_nCopiedSubObjects, copiedProperties, p, b);
}
void CGXGridParam::SetStylesMap(CGXStylesMap* p, BOOL b) {
  Replace(m_pStylesMap, m_bOwnStylesMap, m_nCopiedSubObjects, copiedStyles, p, b);
}
void CGXGridParam::SetData(CGXData* p, BOOL b) { Replace(m_pData, m_bOwnData, m_nCopiedSubObjects, copiedData, p, b); }
void CGXGridParam::SetPrintDevice(CGXPrintDevice* p, BOOL b) {
  Replace(m_pPD, m_bOwnPD, m_nCopiedSubObjects, copiedPrintDevice, p, b);
}

// Does nothing if a pool exists. An object built before the implementation was installed has none
// until this is called again.
void CGXGridParam::CreateCoveredCellPool() {
  if (m_pCoveredCellPool) return;
  if (auto* imp = GXGetDataImps().pCoveredCellPoolImp) m_pCoveredCellPool = imp->CreateCoveredCellPool();
}

void CGXGridParam::RebuildCoveredCellPool() {
  auto* imp = GXGetDataImps().pCoveredCellPoolImp;
  if (imp && m_pCoveredCellPool) imp->RebuildCoveredCellPool(m_pCoveredCellPool, m_CoveredCellsList);
}

void CGXGridParam::EmptyRedoList() { DeleteAllListObjects(m_RedoList); }
void CGXGridParam::EmptyUndoList() { DeleteAllListObjects(m_UndoList); }

// ---------------------------------------------------------------------------
// CGXSortInfoArray

void CGXSortInfoArray::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy) {
  if (nGrowBy != -1) m_nGrowBy = nGrowBy;
  if (nNewSize < 0) AfxThrowInvalidArgException();
  if (nNewSize == 0) {
    delete[] m_pData;
    m_pData = nullptr;
    m_nSize = m_nMaxSize = 0;
    return;
  }
  if (nNewSize > m_nMaxSize) {
    INT_PTR step = m_nGrowBy;
    // With no step set, growth is an eighth of the size, held between 4 and 1024. At size and
    // capacity 100, asking for 101 gives a step of 12 and a capacity of 112.
    if (step == 0) step = std::min<INT_PTR>(1024, std::max<INT_PTR>(4, m_nSize / 8));
    INT_PTR cap = std::max(nNewSize, m_nMaxSize + step);
    auto* fresh = new CGXSortInfo[(size_t)cap];
    // Elements are moved as raw bytes, so CGXSortInfo must stay trivially copyable.
    if (m_nSize) memcpy(static_cast<void*>(fresh), m_pData, sizeof(CGXSortInfo) * (size_t)m_nSize);
    delete[] m_pData;
    m_pData = fresh;
    m_nMaxSize = cap;
  }
  // Also clears values left behind by an earlier shrink, since those slots lie beyond m_nSize.
  for (INT_PTR i = m_nSize; i < nNewSize; ++i) m_pData[i] = CGXSortInfo{};
  m_nSize = nNewSize;
}

CGXSortInfo& CGXSortInfoArray::operator[](INT_PTR i) {
  if (i < 0 || i >= m_nSize) AfxThrowInvalidArgException();
  return m_pData[i];
}
const CGXSortInfo& CGXSortInfoArray::operator[](INT_PTR i) const {
  if (i < 0 || i >= m_nSize) AfxThrowInvalidArgException();
  return m_pData[i];
}

// ---------------------------------------------------------------------------
// CGXBrowseParam

CGXBrowseParam::CGXBrowseParam() = default;

CGXBrowseParam::~CGXBrowseParam() {
  if (m_pFields) {
    // The list holds raw pointers, so each field's object is deleted before the list itself.
    for (Field& f : *m_pFields) delete f.pObject;
    delete m_pFields;
  }
  delete m_pAttached;
  delete m_pStored;
}

// The pointers this class deletes in its destructor are not copied; sharing them would make two
// objects delete the same memory.
CGXBrowseParam& CGXBrowseParam::operator=(const CGXBrowseParam& other) {
  if (&other == this) return *this;
  CGXGridParam::operator=(other);
  for (int i = 0; i < 4; ++i) m_nSettings[i] = other.m_nSettings[i];
  m_nMax = other.m_nMax;
  return *this;
}

void CGXBrowseParam::Serialize(CArchive& ar) {
  CGXGridParam::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (WORD)2 << (BYTE)(m_bArchived ? 1 : 0);
    ar.WriteObject(m_pStored);
    return;
  }
  WORD schema;
  BYTE archived;
  ar >> schema;
  if (schema > 2) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
  ar >> archived;
  m_bArchived = archived != 0;
  // Data with a schema below 2 carries no stored object, so m_pStored keeps its present value.
  if (schema >= 2) {
    // The new object is read before the old one is deleted, so a failed read leaves m_pStored
    // valid.
    CObject* p = ar.ReadOwnedObject(nullptr);
    delete m_pStored;
    m_pStored = p;
  }
}
