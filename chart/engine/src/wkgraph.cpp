// The chart object: members, forwarding to the data manager, components,
// finding, archives.
#include <chart/wkgraph.h>

#include <chart/wkgcomponent.h>
#include <chart/wkgcompound.h>
#include <chart/wkgexception.h>
#include <chart/wkgpolygon.h>
#include <platform/mbstring.h>
#include <platform/msgbox.h>

#include <cstring>
#include <string>
#include <string_view>
#include <typeinfo>

// The schema numbers go into archives with the class names. VERSIONABLE_SCHEMA lets objects stored
// under another number reach Serialize instead of being rejected by the archive.
IMPLEMENT_SERIAL(WKGraph, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKDynamicGraph, WKGraph, VERSIONABLE_SCHEMA | 0)

CObStack::~CObStack() {
  while (!IsEmpty()) delete RemoveHead();
}

// A chart starts with a plain WKGDataManager; WKDynamicGraph's constructor and SetDataManager can
// replace it later.
WKGraph::WKGraph() : m_components(10), m_hitAreas(256), m_penCache(10), m_fontCache(10), m_polygons(10) {
  // Clears bits 2 and 3 and sets bits 0 and 1; the other style bits keep their defaults.
  m_style.m_nObjectStyle = (m_style.m_nObjectStyle & ~0xCu) | 0x3u;
  m_pData = new WKGDataManager;
}

WKGraph::~WKGraph() {
  while (!m_polygons.IsEmpty()) delete m_polygons.RemoveHead();
  // A manager supplied from outside without ownership is left alone. The pointer is cleared before
  // the components go, so code that tests m_pData during their destruction finds null, not a
  // deleted object.
  if (m_bOwnsData) delete m_pData;
  m_pData = nullptr;
  while (!m_components.IsEmpty()) delete m_components.RemoveHead();
  DeleteHitAreas();
  // Has to follow DeleteHitAreas, which moves hit areas into this spare list instead of freeing
  // them.
  for (WKGraphFeedback* area : m_spareHitAreas) delete area;
  m_bmBuffer.DeleteObject();
  m_palette.DeleteObject();
  for (POSITION pos = m_penCache.GetStartPosition(); pos;) {
    CString key;
    void* pen = nullptr;
    m_penCache.GetNextAssoc(pos, key, pen);
    // The map stores pens as void pointers, so the cast must name the type that was put in. Both
    // the GDI object and its CPen wrapper are released.
    auto* p = static_cast<CPen*>(pen);
    p->DeleteObject();
    delete p;
  }
  m_penCache.RemoveAll();
  // Fonts are cached as bare handles, so there is no wrapper object to delete as there is for
  // pens.
  for (POSITION pos = m_fontCache.GetStartPosition(); pos;) {
    CString key;
    HFONT font = nullptr;
    m_fontCache.GetNextAssoc(pos, key, font);
    ::DeleteObject(font);
  }
  m_fontCache.RemoveAll();
}

// Empties the list but keeps the areas for reuse, which saves an allocation per area when they are
// recorded again.
void WKGraph::DeleteHitAreas() {
  while (!m_hitAreas.IsEmpty()) {
    CObject* area = m_hitAreas.RemoveHead();
    // Tests for the exact class, not a base class: an object of a derived class is deleted, since
    // the Assign calls on a spare know only WKGraphFeedback.
    if (area && typeid(*area) == typeid(WKGraphFeedback))
      m_spareHitAreas.push_back(static_cast<WKGraphFeedback*>(area));
    else delete area;
  }
}

// Hands ownership to the caller, which must put the area into m_hitAreas or delete it. Null means
// that no spare is left and a new area has to be allocated.
WKGraphFeedback* WKGraph::SpareHitArea() {
  if (m_spareHitAreas.empty()) return nullptr;
  WKGraphFeedback* area = m_spareHitAreas.back();
  m_spareHitAreas.pop_back();
  return area;
}

void WKGraph::ReportTemplateError(const char* line) {
  // A damaged line may be megabytes long: the box shows its start.
  WKGMessageBox(21601, MB_ICONWARNING, quilex::ShownStart(line ? line : "").c_str());
}

// The chart takes ownership and deletes the component with its list. The result is a position in
// m_components, or null for a null component.
POSITION WKGraph::AddComponent(WKGraphComponent* component) {
  if (!component) return nullptr;
  component->SetGraph(this);
  return m_components.AddTail(component);
}

void WKGraph::SetDefaultDataStyle(WKGraphStyle style) {
  if (m_pData) m_pData->SetDefaultStyle(style);
}

WKGraphStyle* WKGraph::GetDefaultDataStyle() { return m_pData ? &m_pData->m_defaultStyle : nullptr; }

// Searches again from the head after each deletion until no match is left, so duplicates of the
// name go as well.
void WKGraph::RemoveNamedComponents(const char* name) {
  for (;;) {
    WKGraphComponent* c = FindNamedComponent(name);
    if (!c) return;
    POSITION pos = m_components.Find(c);
    if (pos) m_components.RemoveAt(pos);
    delete c;
  }
}

BOOL WKGraph::IsReservedName(const char* name) {
  return name && (std::strcmp(name, WKG_TEMPORARY_TAG_OBJECT) == 0 || std::strcmp(name, WKG_TAG_BLOCK) == 0);
}

BOOL WKGraph::IsTemporaryComponent(const WKGraphComponent* c) { return c && IsReservedName(c->m_style.m_strName); }

// Returns the first match in list order, comparing case. Parts inside compound components are not
// searched, unlike in FindComponent.
WKGraphComponent* WKGraph::FindNamedComponent(const char* name) {
  CString text(name ? name : "");
  for (POSITION pos = m_components.GetHeadPosition(); pos;) {
    auto* c = static_cast<WKGraphComponent*>(m_components.GetNext(pos));
    if (c->m_style.m_strName == text) return c;
  }
  return nullptr;
}

void WKGraph::RemoveAllData() {
  if (m_pData) m_pData->RemoveAll();
}

void WKGraph::ResetDataCursor() {
  if (m_pData) m_pData->ResetCursor();
}

// Passing the current manager again changes only who owns it; that is why the pointers are
// compared before deleting. With owns set, the chart deletes the manager later. A null manager is
// accepted, and the data methods here test for it.
void WKGraph::SetDataManager(WKGDataManager* manager, int owns) {
  if (m_bOwnsData && m_pData != manager) delete m_pData;
  m_pData = manager;
  m_bOwnsData = owns;
  InvalidateComponents();
}

// Does nothing unless recording is on. A spare area is refilled if there is one, otherwise a new
// one is built, so AssignPoint and the constructor have to leave an area in the same state. The
// rectangle and polygon versions work the same way.
void WKGraph::AddHitPointEx(int x, int y, int group, int index, int tolerance) {
  if (!m_bRecordHitAreas) return;
  WKGraphFeedback* area = SpareHitArea();
  if (area) area->AssignPoint(x, y, tolerance, group, index);
  m_hitAreas.AddTail(area ? area : new WKGraphFeedback(x, y, tolerance, group, index, this));
}

void WKGraph::AddHitRect(int left, int top, int right, int bottom, int group, int index) {
  if (!m_bRecordHitAreas) return;
  // Orders the corners, so that a rectangle given as (10, 5) to (2, 9) is stored as left 2, top 5,
  // right 10, bottom 9.
  RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  WKGraphFeedback* area = SpareHitArea();
  if (area) area->AssignRect(r, group, index);
  m_hitAreas.AddTail(area ? area : new WKGraphFeedback(r, group, index, this));
}

void WKGraph::AddHitPolygon(const POINT* points, int count, int group, int index) {
  if (!m_bRecordHitAreas) return;
  WKGraphFeedback* area = SpareHitArea();
  if (area) area->AssignPolygon(points, count, group, index);
  m_hitAreas.AddTail(area ? area : new WKGraphFeedback(points, count, group, index, this));
}

// Walks the whole list without stopping at a hit, so where areas overlap the one recorded last
// wins.
WKGraphFeedback* WKGraph::HitTest(int x, int y) {
  WKGraphFeedback* found = nullptr;
  for (POSITION pos = m_hitAreas.GetHeadPosition(); pos;) {
    auto* f = static_cast<WKGraphFeedback*>(m_hitAreas.GetNext(pos));
    if (f->HitTest(x, y)) found = f;
  }
  return found;
}

// m_bRecalc doubles as a sign that the components are already marked: a run of changes walks the
// list once, and the walk happens again only after the flag has been cleared.
void WKGraph::InvalidateComponents() {
  if (m_bRecalc) return;
  m_bRecalc = 1;
  for (POSITION pos = m_components.GetHeadPosition(); pos;)
    static_cast<WKGraphComponent*>(m_components.GetNext(pos))->m_bDirty = 1;
}

void WKGraph::SetStyleRange(int firstGroup, int lastGroup, int firstIndex, int lastIndex, const WKGraphStyle* style,
                            int alsoGroups) {
  if (m_pData) m_pData->SetStyleRange(firstGroup, lastGroup, firstIndex, lastIndex, style, alsoGroups);
  InvalidateComponents();
}

// Takes n and typeId as FindComponent counts them and returns null when nothing matches. Only the
// component found is marked dirty; m_bRecalc stays as it is. The three setters that follow share
// this pattern.
WKGraphComponent* WKGraph::SetComponentFirstGroup(int n, int value, int typeId) {
  WKGraphComponent* c = FindComponent(n, typeId);
  if (c) {
    c->m_nFirstGroup = value;
    c->m_bDirty = 1;
  }
  return c;
}

WKGraphComponent* WKGraph::SetComponentLastGroup(int n, int value, int typeId) {
  WKGraphComponent* c = FindComponent(n, typeId);
  if (c) {
    c->m_nLastGroup = value;
    c->m_bDirty = 1;
  }
  return c;
}

WKGraphComponent* WKGraph::SetComponentFirstIndex(int n, int value, int typeId) {
  WKGraphComponent* c = FindComponent(n, typeId);
  if (c) {
    c->m_nFirstIndex = value;
    c->m_bDirty = 1;
  }
  return c;
}

WKGraphComponent* WKGraph::SetComponentLastIndex(int n, int value, int typeId) {
  WKGraphComponent* c = FindComponent(n, typeId);
  if (c) {
    c->m_nLastIndex = value;
    c->m_bDirty = 1;
  }
  return c;
}

void WKGraph::RemoveAllComponents() {
  while (!m_components.IsEmpty()) delete m_components.RemoveHead();
  // The position pointed into the emptied list. With it cleared, GetCurrentComponent throws
  // instead of following a stale position.
  m_posCurrent = nullptr;
}

// Records the kind and raises the flag before asking each component to invalidate its own area.
// The last argument is unused.
void WKGraph::InvalidateComponentAreas(CWnd* wnd, int kind, int) {
  m_nInvalidateKind = kind;
  m_bAreaInvalidated = 1;
  for (POSITION pos = m_components.GetHeadPosition(); pos;)
    static_cast<WKGraphComponent*>(m_components.GetNext(pos))->InvalidateArea(wnd);
}

// Empties the chart but keeps its data manager, style and spare hit areas. m_bDataReset stays set
// until SetValue clears it.
void WKGraph::ResetChart() {
  RemoveAllData();
  RemoveAllComponents();
  DeleteHitAreas();
  ResetDataCursor();
  m_bDataReset = 1;
}

// A group of -1 stands for the manager's current group. Null items are skipped, so values 2, null
// and 3 total 5. A missing manager, a group out of range or a failed lookup yields 0, which
// callers cannot tell from a real total of 0.
double WKGraph::GetGroupTotal(int group) {
  if (!m_pData) return 0.0;
  if (group == -1) group = m_pData->m_nCurrentGroup;
  int groups = m_pData->GetGroupCount();
  if (groups == 0 || group < 0 || group >= groups) return 0.0;
  WKGraphDataList* g;
  try {
    g = m_pData->GetGroup(group, 0);
  } catch (WKGraphException* e) {
    // The exception is thrown as a pointer, so the handler has to release it.
    e->Delete();
    return 0.0;
  }
  int n = g->GetCount();
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    WKGraphData* item = g->GetItem(i, 0);
    if (!item->IsNull()) sum += item->GetValue(0);
  }
  return sum;
}

// Returns out itself, so the call can be used inside an expression. Without a manager the text is
// emptied rather than left with its old content. The two annotation getters below behave alike.
CString* WKGraph::GetGroupAnnotation(CString* out, int group, int code) {
  if (!out) return out;
  if (m_pData) m_pData->GetGroupAnnotation(*out, group, code);
  else out->Empty();
  return out;
}

CString* WKGraph::GetDataAnnotation(CString* out, int group, int index, int code) {
  if (!out) return out;
  if (m_pData) m_pData->GetDataAnnotation(*out, group, index, code);
  else out->Empty();
  return out;
}

CString* WKGraph::GetDataSetAnnotation(CString* out, int code) {
  if (!out) return out;
  if (m_pData) m_pData->GetDataSetAnnotation(*out, code);
  else out->Empty();
  return out;
}

CScale* WKGraph::GetValueRange(CScale* out, int useItemRanges) {
  if (!out) return out;
  if (m_pData) return m_pData->GetValueRange(out, useItemRanges);
  out->Reset();
  return out;
}

// Finds the component with zero-based number n. With typeId -1 the top-level components are
// counted whatever their type. Otherwise only matches count: for types 5, 8, 5 without compounds,
// n = 1 and type 5 give the third component, while n = 1 and -1 give the second.
WKGraphComponent* WKGraph::FindComponent(int n, int typeId) {
  int counter = 0;
  for (POSITION pos = m_components.GetHeadPosition(); pos;) {
    auto* c = static_cast<WKGraphComponent*>(m_components.GetNext(pos));
    if (typeId == -1) {
      if (counter == n) return c;
      ++counter;
      continue;
    }
    if (c->m_nTypeId == typeId) {
      if (counter == n) return c;
      ++counter;
    }
    if (c->IsKindOf(RUNTIME_CLASS(WKGCompoundComponent))) {
      // The running count is passed along so that numbering carries on into the compound's parts.
      // A compound that matches is itself counted before its parts.
      WKGraphComponent* found = static_cast<WKGCompoundComponent*>(c)->FindPart(n, typeId, counter);
      if (found) return found;
    }
  }
  return nullptr;
}

POSITION WKGraph::GetFirstPositionOfType(int typeId) {
  if (typeId == -1) return m_components.GetHeadPosition();
  for (POSITION pos = m_components.GetHeadPosition(); pos;) {
    // GetNext moves pos past the component it returns, so the position of a match has to be saved
    // first. Passed to GetNextComponentOfType, it yields that same component.
    POSITION here = pos;
    auto* c = static_cast<WKGraphComponent*>(m_components.GetNext(pos));
    if (c->m_nTypeId == typeId) return here;
  }
  return nullptr;
}

// Leaves pos just after the component returned, ready for the next call. Null marks the end. Only
// top-level components are visited.
WKGraphComponent* WKGraph::GetNextComponentOfType(POSITION& pos, int typeId) {
  if (typeId == -1) return pos ? static_cast<WKGraphComponent*>(m_components.GetNext(pos)) : nullptr;
  while (pos) {
    auto* c = static_cast<WKGraphComponent*>(m_components.GetNext(pos));
    if (c->m_nTypeId == typeId) return c;
  }
  return nullptr;
}

void WKGraph::SetAnnotationCode(int code) {
  m_nAnnotationCode = code;
  InvalidateComponents();
}

// Clears the flag that ResetChart sets. Unlike the annotation setters, this method does not itself
// call InvalidateComponents. Note the argument order: index comes before group.
void WKGraph::SetValue(int index, int group, double value, int useDefaultStyle) {
  if (!m_pData) return;
  m_pData->SetValue(index, group, value, useDefaultStyle);
  m_bDataReset = 0;
}

void WKGraph::SetDataAnnotation(int index, int group, const char* text) {
  if (!m_pData) return;
  m_pData->SetDataAnnotation(index, group, text);
  InvalidateComponents();
}

void WKGraph::SetGroupAnnotation(int group, const char* text, int clearFirst) {
  if (!m_pData) return;
  m_pData->SetGroupAnnotation(group, text, clearFirst);
  InvalidateComponents();
}

WKGraphComponent* WKGraph::GetCurrentComponent() {
  if (!m_posCurrent) AfxThrowInvalidArgException();
  return static_cast<WKGraphComponent*>(m_components.GetAt(m_posCurrent));
}

void WKGraph::SerializeComponents(CArchive& ar) {
  if (ar.IsStoring()) {
    WKGSerializeOwnedList(ar, m_components, RUNTIME_CLASS(WKGraphComponent));
    return;
  }
  // Loading goes through a separate list, so an exception while reading leaves m_components as it
  // was. The components read are then appended to those already there, and each is tied to this
  // chart.
  CObList read(10);
  WKGSerializeOwnedList(ar, read, RUNTIME_CLASS(WKGraphComponent));
  while (!read.IsEmpty()) {
    auto* c = static_cast<WKGraphComponent*>(read.RemoveHead());
    m_components.AddTail(c);
    c->SetGraph(this);
  }
  m_bRecalc = 1;
}

// Archive order: annotations, two flags, current group, group count, the groups, then the
// annotation code. Storing and loading must keep to the same order and types.
void WKGraph::SerializeData(CArchive& ar) {
  if (!m_pData) {
    // A chart without a manager stores an empty data set and reads into a new one.
    m_pData = IsDynamic() ? new WKGDynamicDataManager : new WKGDataManager;
    m_bOwnsData = 1;
  }
  m_pData->m_annotations.Serialize(ar);
  if (ar.IsStoring()) {
    // The cast fixes the stored width of the count to the int that loading reads back.
    ar << m_bBuffered << m_bDataReset << m_pData->m_nCurrentGroup << (int)m_pData->m_groups.GetCount();
    for (POSITION pos = m_pData->m_groups.GetHeadPosition(); pos;) m_pData->m_groups.GetNext(pos)->Serialize(ar);
    ar << m_nAnnotationCode;
    return;
  }
  int buffered, reset, current, count;
  ar >> buffered >> reset >> current >> count;
  // A negative count, or one above the number of bytes left, cannot be genuine. It is refused
  // before DeleteGroups runs, so the existing groups survive.
  if (count < 0 || (ULONGLONG)count > ar.GetRemaining()) AfxThrowArchiveException(CArchiveException::endOfFile);
  m_bBuffered = buffered;
  m_bDataReset = reset;
  m_pData->m_nCurrentGroup = current;
  m_pData->DeleteGroups();
  for (int i = 0; i < count; ++i) {
    WKGraphDataList* g = m_pData->NewGroup();
    try {
      g->Serialize(ar);
    } catch (...) {
      // Until AddTail the new group belongs to no list, so it must be freed here before the
      // exception travels on. Groups read earlier stay with the manager.
      delete g;
      throw;
    }
    m_pData->m_groups.AddTail((CObject*)g);
  }
  m_pData->ResetCursor();
  ar >> m_nAnnotationCode;
  m_bRecalc = 1;
}

// The order of these three calls is the file format; changing it makes stored charts unreadable.
// Each call handles both storing and loading.
void WKGraph::Serialize(CArchive& ar) {
  SerializeComponents(ar);
  m_style.Serialize(ar);
  SerializeData(ar);
}

// ---- dynamic chart ---------------------------------------------------------------------

WKDynamicGraph::WKDynamicGraph() {
  if (m_bOwnsData) delete m_pData;
  m_pData = new WKGDynamicDataManager;
  m_bOwnsData = 1;
}

// Adds nothing of its own, so both chart classes share one archive layout.
void WKDynamicGraph::Serialize(CArchive& ar) { WKGraph::Serialize(ar); }

// SetDataManager can install any kind of manager, so the class is checked at run time. Null makes
// the typed setters below do nothing, without an error.
WKGDynamicDataManager* WKDynamicGraph::Dynamic() {
  return m_pData && m_pData->IsKindOf(RUNTIME_CLASS(WKGDynamicDataManager))
             ? static_cast<WKGDynamicDataManager*>(m_pData)
             : nullptr;
}

// Differs from SetDataAnnotation in leaving the components unmarked, which spares the walk over
// them when many texts are set.
void WKDynamicGraph::AddDataAnnotationNoUpdate(int index, int group, const char* text) {
  if (m_pData) m_pData->SetDataAnnotation(index, group, text);
}

void WKDynamicGraph::SetByteValue(int index, int group, int value) {
  if (auto* d = Dynamic()) d->SetByteValue(index, group, value);
}

void WKDynamicGraph::SetIntValue(int index, int group, int value) {
  if (auto* d = Dynamic()) d->SetIntValue(index, group, value);
}

void WKDynamicGraph::SetDynamicValue(int index, int group, double value) {
  if (auto* d = Dynamic()) d->SetDynamicValue(index, group, value);
}
