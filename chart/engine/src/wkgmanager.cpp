/*
 * Keeps chart data as a list of groups, themselves lists of data items, and computes ranges, sums
 * and averages over it. Access by number goes through GetGroup, which can append missing groups,
 * remembers the last position in a cursor and throws code 2 for a bad or hidden group. That cursor
 * points into the list, so deleting groups must reset it. The dynamic manager puts a single ring
 * item at the head of the groups it makes; its range and total rewind the ring first, because
 * reading a slot moves the read position.
 */
#include <chart/wkgmanager.h>

#include <chart/wkgexception.h>

#include <algorithm>

IMPLEMENT_SERIAL(WKGDataManager, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(WKGDynamicDataManager, WKGDataManager, VERSIONABLE_SCHEMA | 1)

namespace {
// Widens a range by an item's value, or by its own range's maximum then
// minimum (reading a ring's slot advances its read position).
void WidenByItem(CScale& out, WKGraphData* item, int useItemRanges) {
  if (useItemRanges) {
    CScale r;
    item->GetRange(&r);
    out.IncludeValue(r.m_dMax);
    out.IncludeValue(r.m_dMin);
  } else {
    out.IncludeValue(item->GetValue(0));
  }
}
}  // namespace

WKGDataManager::WKGDataManager() : m_groups(10) {
  // Clearing bits 0, 2 and 3 and setting bit 1 makes the low four bits exactly 2, whatever the
  // style held before.
  m_defaultStyle.m_nObjectStyle = (m_defaultStyle.m_nObjectStyle & ~0xDu) | 0x2u;
}

WKGDataManager::~WKGDataManager() {
  m_annotations.RemoveAll();
  DeleteGroups();
}

// The manager owns its groups. The cursor is reset along with them, or the next lookup would start
// from a freed list node.
void WKGDataManager::DeleteGroups() {
  while (!m_groups.IsEmpty()) delete m_groups.RemoveHead();
  ResetCursor();
}

void WKGDataManager::RemoveAll() {
  m_annotations.RemoveAll();
  DeleteGroups();
  ResetCursor();
}

// Both lookups ask for creation, so a group past the end is appended rather than refused.
void WKGDataManager::SetValue(int index, int group, double value, int useDefaultStyle) {
  WKGraphData* item = GetGroup(group, 1)->GetItem(index, 1);
  item->SetValue(value);
  if (useDefaultStyle) item->GetStyle()->CopyFrom(m_defaultStyle);
}

void WKGDataManager::SetDataAnnotation(int index, int group, const char* text) {
  GetOrCreateDataItem(index, group)->ReplaceAnnotation(text, 0, 1);
}

void WKGDataManager::SetGroupAnnotation(int group, const char* text, int clearFirst) {
  GetGroup(group, 1)->ReplaceAnnotation(text, clearFirst, 1);
}

// Throws code 2 for a negative number, for a group past the end when create is 0, and for a group
// whose style has option 0x00400000, even when create is set. The returned group stays owned by
// the list.
WKGraphDataList* WKGDataManager::GetGroup(int group, int create) {
  if (group < 0) ThrowGraphException(2);
  int count = (int)m_groups.GetCount();
  POSITION pos;
  if (group >= count) {
    if (!create) ThrowGraphException(2);
    // With 2 groups and group 4 asked for, the loop appends groups 2, 3 and 4. It runs at least
    // once here, so last is a real position when the cursor takes it.
    POSITION last = nullptr;
    while ((int)m_groups.GetCount() <= group) last = m_groups.AddTail((CObject*)NewGroup());
    m_posCursor = last;
    m_nCursorIndex = group;
    pos = last;
  } else {
    // The search gets the last found index and position, so stepping through neighbouring groups
    // need not start at the head.
    pos = WKGFindPosition(m_groups, group, m_nCursorIndex, m_posCursor);
  }
  auto* g = static_cast<WKGraphDataList*>(m_groups.GetAt(pos));
  if (g->GetStyle()->m_nOptions & 0x00400000u) ThrowGraphException(2);
  return g;
}

// Codes 2 and 3 are answered with the member m_dummy, shared by all such calls, so a caller cannot
// tell a missing item from a real one by a null pointer. Other codes are thrown again.
WKGraphData* WKGDataManager::GetDataItem(int index, int group) {
  try {
    return GetGroup(group, 0)->GetItem(index, 0);
  } catch (WKGraphException* e) {
    // The code is copied out first because Delete ends the exception object's life.
    int code = e->m_nCode;
    e->Delete();
    if (code == 2 || code == 3) return &m_dummy;
    ThrowGraphException(code);
  }
}

// Walks the list directly instead of through GetGroup, so groups that GetGroup would refuse as
// hidden count towards the range too. Without items the range stays as Reset left it.
CScale* WKGDataManager::GetValueRange(CScale* out, int useItemRanges) {
  if (!out) return out;
  out->Reset();
  for (POSITION pos = m_groups.GetHeadPosition(); pos;) {
    auto* g = static_cast<WKGraphDataList*>(m_groups.GetNext(pos));
    int n = g->GetCount();
    for (int i = 0; i < n; ++i) {
      WidenByItem(*out, g->GetItem(i, 0), useItemRanges);
    }
  }
  return out;
}

int WKGDataManager::GetMaxGroupSize() {
  int best = 0;
  for (POSITION pos = m_groups.GetHeadPosition(); pos;)
    best = std::max(best, static_cast<WKGraphDataList*>(m_groups.GetNext(pos))->GetCount());
  return best;
}

// Sums the non-null items of a block. A negative or too large lastGroup means the last group, and
// a firstGroup past the end gives 0.
double WKGDataManager::GetBlockSum(int firstGroup, int firstIndex, int lastGroup, int lastIndex) {
  int groups = GetGroupCount();
  if (firstGroup < 0) firstGroup = 0;
  if (firstGroup >= groups) return 0.0;
  if (lastGroup < 0 || lastGroup > groups - 1) lastGroup = groups - 1;
  if (firstIndex < 0) firstIndex = 0;
  double sum = 0.0;
  for (int gi = firstGroup; gi <= lastGroup; ++gi) {
    WKGraphDataList* g = GetGroup(gi, 1);
    int n = g->GetCount();
    // Groups may differ in length. For indexes 2 to 4, a group of 3 items adds only item 2, a
    // group of 2 adds nothing.
    if (firstIndex >= n) continue;
    int last = std::min(lastIndex, n - 1);
    for (int i = firstIndex; i <= last; ++i) {
      WKGraphData* item = g->GetItem(i, 1);
      if (!item->IsNull()) sum += item->GetValue(0);
    }
  }
  return sum;
}

// Averages the non-null items of a range clamped to the group; a negative lastIndex means the last
// item. A range holding nothing but null items gives 0 instead of dividing by zero.
double WKGDataManager::GetRangeAverage(int firstIndex, int lastIndex, int group) {
  if (group < 0 || group >= GetGroupCount()) return 0.0;
  WKGraphDataList* g = GetGroup(group, 1);
  int n = g->GetCount();
  if (firstIndex < 0) firstIndex = 0;
  if (firstIndex >= n) return 0.0;
  if (lastIndex < 0 || lastIndex > n - 1) lastIndex = n - 1;
  double sum = 0.0;
  int count = 0;
  auto add = [&](WKGraphData* item) {
    if (!item->IsNull()) {
      sum += item->GetValue(0);
      ++count;
    }
  };
  if (!g->IsDynamic()) {
    // One result is kept per group number and reused while list, clamped range and data revision
    // all match. The revision is read before the walk, so if it moves on meanwhile the stored
    // entry no longer matches at the next call.
    KeptAverage* kept = nullptr;
    uint64_t revision = WKGDataRevision();
    if (g->HoldsPlainItems()) {
      if (m_keptAverages.size() <= (size_t)group) m_keptAverages.resize((size_t)group + 1);
      kept = &m_keptAverages[(size_t)group];
      if (kept->list == g && kept->first == firstIndex && kept->last == lastIndex && kept->revision == revision)
        return kept->value;
    }
    // A stored list is walked once rather than looking every index up.
    POSITION pos = g->FindIndex(firstIndex);
    for (int i = firstIndex; i <= lastIndex && pos; ++i) add(static_cast<WKGraphData*>(g->GetNext(pos)));
    if (kept) *kept = KeptAverage{g, firstIndex, lastIndex, revision, count ? sum / count : 0.0};
  } else {
    for (int i = firstIndex; i <= lastIndex; ++i) add(g->GetItem(i, 1));
  }
  return count ? sum / count : 0.0;
}

// Null items count neither in the sum nor in the divisor: 4, null and 8 average to 6.
double WKGDataManager::GetGroupAverage(int group) {
  if (group < 0 || group >= GetGroupCount()) return 0.0;
  WKGraphDataList* g = GetGroup(group, 1);
  int n = g->GetCount();
  double sum = 0.0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    WKGraphData* item = g->GetItem(i, 1);
    if (!item->IsNull()) {
      sum += item->GetValue(0);
      ++count;
    }
  }
  return count ? sum / count : 0.0;
}

// An index beyond the longest group throws code 3. In a shorter group GetDataItem supplies the
// dummy item, whose value is added like the others.
double WKGDataManager::GetCrossGroupSum(int index, int firstGroup, int lastGroup) {
  if (index >= GetMaxGroupSize()) ThrowGraphException(3);
  int groups = GetGroupCount();
  if (firstGroup < 0) firstGroup = 0;
  if (firstGroup >= groups) return 0.0;
  if (lastGroup < 0 || lastGroup > groups - 1) lastGroup = groups - 1;
  // Zero for both bounds selects all groups, not group 0 alone. The test follows the clamping, so
  // -1 and 0 do the same.
  if (firstGroup == 0 && lastGroup == 0) lastGroup = groups - 1;
  double sum = 0.0;
  for (int gi = firstGroup; gi <= lastGroup; ++gi) sum += GetDataItem(index, gi)->GetValue(0);
  return sum;
}

double WKGDataManager::GetGrandTotal() {
  double sum = 0.0;
  int groups = GetGroupCount();
  for (int gi = 0; gi < groups; ++gi) {
    WKGraphDataList* g;
    try {
      g = GetGroup(gi, 1);
    } catch (WKGraphException* e) {
      e->Delete();  // a hidden group is absent
      continue;
    }
    int n = g->GetCount();
    for (int i = 0; i < n; ++i) {
      WKGraphData* item = g->GetItem(i, 1);
      if (!item->IsNull()) sum += item->GetValue(0);
    }
  }
  return sum;
}

// For any of the four bounds -1 means the start or end of the data. A null style changes nothing.
void WKGDataManager::SetStyleRange(int firstGroup, int lastGroup, int firstIndex, int lastIndex,
                                   const WKGraphStyle* style, int alsoGroups) {
  if (!style) return;
  int groups = GetGroupCount();
  if (lastGroup == -1) lastGroup = groups - 1;
  if (lastIndex == -1) lastIndex = GetMaxGroupSize() - 1;
  if (lastGroup > groups - 1) lastGroup = groups - 1;
  if (firstGroup == -1) firstGroup = 0;
  if (firstIndex == -1) firstIndex = 0;
  for (int gi = firstGroup; gi <= lastGroup; ++gi) {
    // The try block sits inside the loop, so a hidden group or missing item ends the work on that
    // group only. Codes other than 2 and 3 are reported, and the loop still goes on.
    try {
      WKGraphDataList* g = GetGroup(gi, 0);
      if (alsoGroups) g->GetStyle()->CopyFrom(*style);
      int last = std::min(lastIndex, g->GetCount() - 1);
      for (int i = firstIndex; i <= last; ++i) g->GetItem(i, 0)->GetStyle()->CopyFrom(*style);
    } catch (WKGraphException* e) {
      if (e->m_nCode != 2 && e->m_nCode != 3) ReportGraphException(e);
      e->Delete();
    }
  }
}

// Takes group before index, the reverse of GetDataItem. A group outside the list gives an empty
// text.
void WKGDataManager::GetDataAnnotation(CString& out, int group, int index, int code) {
  if (group >= 0 && group < GetGroupCount()) out = GetDataItem(index, group)->GetAnnotationText(code);
  else out.Empty();
}

void WKGDataManager::GetGroupAnnotation(CString& out, int group, int code) {
  // Emptied first, so the text is also empty when GetGroup throws for a hidden group.
  out.Empty();
  if (group < 0 || group >= GetGroupCount()) return;
  try {
    out = GetGroup(group, 0)->GetAnnotationText(code);
  } catch (WKGraphException* e) {
    e->Delete();
  }
}

// The stored order is annotations, group count, then the groups from head to tail; loading must
// read in the same order.
void WKGDataManager::Serialize(CArchive& ar) {
  m_annotations.Serialize(ar);
  if (ar.IsStoring()) {
    ar << (int)m_groups.GetCount();
    for (POSITION pos = m_groups.GetHeadPosition(); pos;) m_groups.GetNext(pos)->Serialize(ar);
    return;
  }
  int count;
  ar >> count;
  // Refuses a negative count, or one above the number of bytes left, before the present groups are
  // deleted.
  if (count < 0 || (ULONGLONG)count > ar.GetRemaining()) AfxThrowArchiveException(CArchiveException::endOfFile);
  DeleteGroups();
  for (int i = 0; i < count; ++i) {
    WKGraphDataList* g = NewGroup();
    // Until AddTail the new group belongs to no list, so it is deleted here when its reading
    // throws. Groups read earlier stay in the list.
    try {
      g->Serialize(ar);
    } catch (...) {
      delete g;
      throw;
    }
    m_groups.AddTail((CObject*)g);
  }
  ResetCursor();
}

// ---- dynamic manager -------------------------------------------------------------------

WKGraphDataList* WKGDynamicDataManager::NewGroup() {
  // Builds a group with exactly one ring at its head, which is where the range, size and total
  // functions below look for it.
  auto* g = new WKGraphDataList;
  g->SetDynamic(1);
  auto* item = new WKGraphDynamicData;
  item->SetHiLo(0);
  item->Allocate(500);
  item->SetGrowSize(100);
  item->SetWrap(0);
  item->m_bNull = 0;
  g->AddTail((CObject*)item);
  return g;
}

// Unlike the base version this throws code 1 when a group is empty or its head is no ring.
CScale* WKGDynamicDataManager::GetValueRange(CScale* out, int useItemRanges) {
  if (!out) return out;
  out->Reset();
  for (POSITION pos = m_groups.GetHeadPosition(); pos;) {
    auto* g = static_cast<WKGraphDataList*>(m_groups.GetNext(pos));
    if (!g->IsDynamic() || g->IsEmpty()) ThrowGraphException(1);
    auto* base = static_cast<WKGraphData*>(g->GetHead());
    if (!base->IsDynamic()) ThrowGraphException(1);
    auto* item = static_cast<WKGraphDynamicData*>(base);
    // Every WidenByItem call reads one slot and moves on, so n calls after this rewind visit the n
    // stored values once.
    item->ResetReadPosition();
    unsigned n = item->GetCount();
    for (unsigned i = 0; i < n; ++i) WidenByItem(*out, item, useItemRanges);
  }
  return out;
}

int WKGDynamicDataManager::GetMaxGroupSize() {
  int best = 0;
  for (POSITION pos = m_groups.GetHeadPosition(); pos;) {
    auto* g = static_cast<WKGraphDataList*>(m_groups.GetNext(pos));
    if (g->IsEmpty()) continue;
    auto* base = static_cast<WKGraphData*>(g->GetHead());
    // A ring is a single list item, so its own count is the group's size.
    int n = base->IsDynamic() ? (int)static_cast<WKGraphDynamicData*>(base)->GetCount() : g->GetItemCount();
    best = std::max(best, n);
  }
  return best;
}

double WKGDynamicDataManager::GetGroupTotal(int group) {
  if (group == -1) group = m_nCurrentGroup;
  // Tested before GetGroup, which would otherwise create a group merely to total it.
  if (GetGroupCount() == 0) return 0.0;
  WKGraphDataList* g = GetGroup(group, 1);
  if (g->IsEmpty()) return 0.0;
  auto* base = static_cast<WKGraphData*>(g->GetHead());
  if (!base->IsDynamic()) return 0.0;
  auto* item = static_cast<WKGraphDynamicData*>(base);
  item->ResetReadPosition();
  unsigned n = item->GetCount();
  double sum = 0.0;
  for (unsigned i = 0; i < n; ++i) sum += item->GetValue(0);
  return sum;
}

// Both checks throw code 6, so the cast below is reached only with a dynamic item. The three
// setters rely on this.
WKGraphDynamicData* WKGDynamicDataManager::RingOf(int index, int group) {
  WKGraphDataList* g = GetGroup(group, 1);
  if (g->IsEmpty()) ThrowGraphException(6);
  WKGraphData* item = g->GetItem(index, 1);
  if (!item->IsDynamic()) ThrowGraphException(6);
  return static_cast<WKGraphDynamicData*>(item);
}

void WKGDynamicDataManager::SetIntValue(int index, int group, int value) { RingOf(index, group)->SetIntValue(value); }

void WKGDynamicDataManager::SetByteValue(int index, int group, int value) { RingOf(index, group)->SetByteValue(value); }

void WKGDynamicDataManager::SetDynamicValue(int index, int group, double value) {
  RingOf(index, group)->SetValue(value);
}
