// Data managers: a chart's groups, data-set texts, default data style and the
// dummy item handed out where no item exists.
#pragma once

#include <chart/wkgdata.h>

#include <cstdint>
#include <vector>

// Holds the chart's values as a list of groups, each a list of data items, and answers sums,
// averages and ranges over them. Writers and scrolling reach a group through GetGroup, which can
// create it on request, and readers go through GetDataItem. The streaming variant keeps this
// interface but replaces the group factory and the size and range queries, because its values sit
// inside one item per group.
class WKGDataManager : public CObject {
  DECLARE_SERIAL(WKGDataManager)
 public:
  WKGDataManager();
  ~WKGDataManager() override;
  void Serialize(CArchive& ar) override;

  virtual WKGraphDataList* NewGroup() { return new WKGraphDataList; }
  virtual void RemoveAll();
  // Index comes before group here and in GetValue and GetDataItem, but GetBlockSum, SetStyleRange
  // and GetDataAnnotation take the group first. All are plain ints, so a swapped call still
  // compiles.
  virtual void SetValue(int index, int group, double value, int useDefaultStyle);
  virtual void SetDataAnnotation(int index, int group, const char* text);
  virtual void SetGroupAnnotation(int group, const char* text, int clearFirst);
  virtual WKGraphDataList* GetGroup(int group, int create);
  virtual CScale* GetValueRange(CScale* out, int useItemRanges);
  virtual int GetMaxGroupSize();
  virtual int GetGroupCount() { return (int)m_groups.GetCount(); }
  virtual double GetBlockSum(int firstGroup, int firstIndex, int lastGroup, int lastIndex);
  virtual int GetGroupSize(int group, int create) { return GetGroup(group, create)->GetCount(); }
  virtual void SetDataSetAnnotation(const char* text, int code) { m_annotations.SetAnnotation(code, text); }
  virtual double GetRangeAverage(int firstIndex, int lastIndex, int group);
  virtual double GetGroupAverage(int group);
  virtual double GetCrossGroupSum(int index, int firstGroup, int lastGroup);
  virtual double GetGrandTotal();
  virtual double GetValue(int index, int group) { return GetDataItem(index, group)->GetValue(0); }
  virtual CObList* GetGroupList() { return &m_groups; }
  virtual POSITION GetFirstGroupPosition() { return m_groups.GetHeadPosition(); }
  // Advances pos, which must not be null on entry; with two groups it becomes null after the
  // second call. The cast relies on the list holding nothing but data lists.
  virtual WKGraphDataList* GetNextGroup(POSITION& pos) { return static_cast<WKGraphDataList*>(m_groups.GetNext(pos)); }
  virtual WKGraphAnnotationList* GetDataSetAnnotations() { return &m_annotations; }
  virtual void SetStyleRange(int firstGroup, int lastGroup, int firstIndex, int lastIndex, const WKGraphStyle* style,
                             int alsoGroups);
  virtual void ScrollGroup(int group, double value, int atStart) { GetGroup(group, 1)->ScrollValue(value, atStart); }
  // Passes 1 for create at both levels, so merely asking can add a group and an item.
  virtual WKGraphData* GetOrCreateDataItem(int index, int group) { return GetGroup(group, 1)->GetItem(index, 1); }
  virtual WKGraphData* GetDataItem(int index, int group);
  // Position and index describe one place and are cleared together; null marks that no place is
  // remembered.
  virtual void ResetCursor() {
    m_posCursor = nullptr;
    m_nCursorIndex = 0;
  }

  void SetDefaultStyle(WKGraphStyle style) { m_defaultStyle.CopyFrom(style); }
  void GetDataSetAnnotation(CString& out, int code) { out = m_annotations.GetAnnotationText(code); }
  void GetDataAnnotation(CString& out, int group, int index, int code);
  void GetGroupAnnotation(CString& out, int group, int code);
  // Deletes every group (not the data-set texts).
  void DeleteGroups();

  CObList m_groups;
  WKGraphAnnotationList m_annotations;
  WKGraphStyle m_defaultStyle;
  POSITION m_posCursor = nullptr;
  int m_nCursorIndex = 0;
  // One shared object inside the manager, so a caller must neither delete it nor keep it past the
  // manager's life.
  WKGraphDummyData m_dummy;
  int m_nCurrentGroup = 0;

 private:
  // The last range average of each group of plain stored items, kept while
  // WKGDataRevision() stays the same (displays ask for every group's at each
  // drawing, some twice).
  struct KeptAverage {
    // Null in a fresh record, so it matches no real group. A group's address can be reused after
    // deletion, which is why the revision has to match as well.
    const WKGraphDataList* list = nullptr;
    int first = 0, last = 0;
    uint64_t revision = 0;
    double value = 0.0;
  };
  std::vector<KeptAverage> m_keptAverages;
};

// Streaming data: each group is one dynamic item whose ring holds the series.
class WKGDynamicDataManager : public WKGDataManager {
  DECLARE_SERIAL(WKGDynamicDataManager)
 public:
  WKGraphDataList* NewGroup() override;
  CScale* GetValueRange(CScale* out, int useItemRanges) override;
  // Counting items would give 1 for a ring of 500 values, so the size needs its own answer here.
  int GetMaxGroupSize() override;
  virtual double GetGroupTotal(int group);
  virtual void SetIntValue(int index, int group, int value);
  virtual void SetByteValue(int index, int group, int value);
  virtual void SetDynamicValue(int index, int group, double value);

 private:
  WKGraphDynamicData* RingOf(int index, int group);
};
