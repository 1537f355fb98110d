// The document's settings and definition lists (the part of Sorvane's
// document that the data road and the configuration file use).
#pragma once

#include <sorvane/definitions.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <platform/types.h>

namespace quilex::sorvane {

class SorvaneEngine;
class CXMLArchive;

// What the event and unit dialogs (in add mode) hand back to the add loops.
struct EventDialogData {
  int kind = 0;     // 0 individual, 1 strobed, 2 unit firing
  int number = 1;   // event channel or strobe value; raised by 1 after each addition
  int channel = 1;  // kind 2
  int unit = 1;     // kind 2
  std::string name;
  bool background = false;  // "Designate as Background Determining Event"
  bool addAnother = false;  // left with "Add Another..."
};
struct UnitDialogData {
  int channel = 1;
  int unit = 1;  // raised by 1 after each addition
  std::string label;
  bool addAnother = false;
};
constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

// Limits that every binning and every loaded file must keep.
constexpr int kMaxHistoBins = 10000;
constexpr uint32_t kMinBufferSize = 2;
constexpr uint32_t kMaxSourceBufferSize = 50000000;
constexpr uint32_t kMaxHistoBufferSize = 10000000;
constexpr uint32_t kMaxResponseBufferSize = 1000000;

// The document's stored settings, each once: its kind (Int, Double, Bool,
// UInt, or Color: a COLORREF stored as a signed 32-bit number), its member,
// which is also its element in the configuration file, and its default.  The
// file holds them in this order: the first table, the three definition lists,
// then the second table.  The members, their defaults, the file and the copy
// of a loaded document are all made from these two tables.
#define SORVANE_SETTINGS_BEFORE_LISTS(X)       \
  X(Int, m_TCLimitMode, 1)                     \
  X(Int, m_TCBackgrounding, 0)                 \
  X(Int, m_TCYAxis, 0)                         \
  X(Int, m_TCErrBars, 0)                       \
  X(Int, m_timeUnits, 1)                       \
  X(Int, m_NHistoBins, 30)                     \
  X(Int, m_iPreEventTime, -50)                 \
  X(Int, m_iPostEventTime, 250)                \
  X(Double, m_dStatRecalculationInterval, 2.0) \
  X(Double, m_dStatCalcEpoch, 30.0)            \
  X(Int, m_iDefaultResponseRangeMinBin, 2)     \
  X(Int, m_iDefaultResponseRangeMaxBin, 7)     \
  X(Bool, m_bAutoAddUnits, true)               \
  X(Bool, m_bAutoAddEvents, false)             \
  X(Bool, m_bAutoReOrderUnits, true)           \
  X(Int, m_iBkgVar, -1)                        \
  X(Int, m_iBkgResponseRangeMinBin, 20)        \
  X(Int, m_iBkgResponseRangeMaxBin, 25)

#define SORVANE_SETTINGS_AFTER_LISTS(X)               \
  X(Color, m_crResponseRangeColor, RGB(255, 0, 0))    \
  X(Color, m_crBkgResponseRangeColor, RGB(0, 0, 255)) \
  X(Bool, m_bShowResponseWindow, true)                \
  X(Bool, m_bShowBkgResponseWindow, true)             \
  X(Color, m_barColorUnit, RGB(0, 0, 255))            \
  X(Color, m_barColorEvent, RGB(0, 0, 255))           \
  X(Bool, m_bShowRateUnit, false)                     \
  X(Bool, m_bShowRateEvent, false)                    \
  X(Bool, m_bLabelUnitsTCGrid, true)                  \
  X(Bool, m_bAutoLayoutTCGrid, true)                  \
  X(Int, m_iLayoutXTCGrid, 4)                         \
  X(Int, m_iLayoutYTCGrid, 4)                         \
  X(Bool, m_bRowMajorTCGrid, true)                    \
  X(Bool, m_bSingleScaleTCGrid, true)                 \
  X(Color, m_bkgColorTCGrid, RGB(0, 0, 0))            \
  X(Color, m_barColorTCGrid, RGB(0, 0, 255))          \
  X(Color, m_errorBarColorTCGrid, RGB(255, 255, 255)) \
  X(Bool, m_bShowErrorBarsTCGrid, true)               \
  X(Bool, m_bLabelUnitsPEHGrid, true)                 \
  X(Bool, m_bAutoLayoutPEHGrid, true)                 \
  X(Int, m_iLayoutXPEHGrid, 4)                        \
  X(Int, m_iLayoutYPEHGrid, 4)                        \
  X(Bool, m_bRowMajorPEHGrid, true)                   \
  X(Bool, m_bSingleScalePEHGrid, true)                \
  X(Color, m_bkgColorPEHGrid, RGB(0, 0, 0))           \
  X(Color, m_barColorPEHGrid, RGB(0, 255, 0))         \
  X(Bool, m_bDrawTitleTC, true)                       \
  X(Color, m_barColorTC, RGB(0, 0, 128))              \
  X(Color, m_lineColorTC, RGB(255, 255, 0))           \
  X(Color, m_bkColorTC, RGB(205, 205, 205))           \
  X(Color, m_bkColor2TC, RGB(0, 128, 255))            \
  X(Bool, m_bFadeBackgroundTC, true)                  \
  X(Bool, m_b3DLookTC, true)                          \
  X(Int, m_iLabelOrientTC, 0)                         \
  X(Bool, m_bShowErrorBarsTC, true)                   \
  X(Bool, m_bDrawTitlePEH, true)                      \
  X(Color, m_barColorPEH, RGB(0, 128, 0))             \
  X(Color, m_lineColorPEH, RGB(0, 0, 0))              \
  X(Color, m_bkColorPEH, RGB(205, 205, 205))          \
  X(Color, m_bkColor2PEH, RGB(128, 255, 0))           \
  X(Bool, m_bFadeBackgroundPEH, true)                 \
  X(Bool, m_b3DLookPEH, true)                         \
  X(Int, m_iLabelOrientPEH, 0)                        \
  X(UInt, m_uiSourceBufferSize, 100000)               \
  X(UInt, m_uiHistoBufferSize, 100000)                \
  X(UInt, m_uiResponseBufferSize, 10000)              \
  X(UInt, m_uiSecsToWait, 10)                         \
  X(UInt, m_uiMaxToAutoAdd, 20)

using SettingInt = int;
using SettingDouble = double;
using SettingBool = bool;
using SettingUInt = uint32_t;
using SettingColor = COLORREF;

// How many definitions the searches of the definition lists by ordinal have
// visited on this thread: what opening, filling and painting views cost in
// lookups (tests bound it).
unsigned long long DefinitionsVisited();

class SorvaneDocCore {
 public:
  SorvaneDocCore();
  virtual ~SorvaneDocCore();
  SorvaneDocCore(const SorvaneDocCore&) = delete;
  SorvaneDocCore& operator=(const SorvaneDocCore&) = delete;

  // The application part that owns the data road (may be none in tests).
  void AttachEngine(SorvaneEngine* engine) { m_pEngine = engine; }
  SorvaneEngine* Engine() const { return m_pEngine; }

  void SetDefaults();
  void DeleteAllDefinitions();

  // ---- configuration file ------------------------------------------------
  void Serialize(CXMLArchive& ar);
  // Loads the file into a fresh copy, checks it and only then takes it over:
  // a file that cannot be read or checked leaves this document as it was.
  bool LoadConfiguration(const std::string& path, std::string& error);
  bool LoadConfigurationText(const std::string& text, std::string& error);
  // Reads and checks a file as LoadConfiguration does (against this
  // document's time base) and leaves this document as it is; its text goes
  // to `text`, for LoadConfigurationText once the file is to be taken.
  bool CheckConfiguration(const std::string& path, std::string& text, std::string& error) const;
  bool SaveConfiguration(const std::string& path, std::string& error);
  std::string SaveConfigurationText();
  // Checks a loaded document; repairs what can be repaired (ordinals,
  // missing responses, background index) and refuses what cannot.
  bool ValidateLoaded(std::string& error);

  // ---- setters (UI thread) -----------------------------------------------
  static bool BinningAcceptable(int timeUnits, int bins, int pre, int post, std::string* why = nullptr);
  // In ticks of the given time base (none known yet, 0: nothing to check):
  // the window is at least one tick long and its ends and length fit 32 bits.
  static bool BinningFitsTicks(int timeUnits, int pre, int post, double ticksPerSecond, std::string* why = nullptr);
  bool BinningFitsTimeBase(double ticksPerSecond, std::string* why = nullptr) const;
  bool SetBinning(int timeUnits, int bins, double pre, double post, std::string* why = nullptr);
  void SetStatOptions(int limitMode, double recalcInterval, double epoch);
  void SetDefaultResponseRange(int firstBin, int lastBin);
  void SetBkgResponseRange(int firstBin, int lastBin);
  bool SetBufferSizes(uint32_t source, uint32_t histo, uint32_t response, std::string* why = nullptr);
  void SetAutoAddEvents(bool flag);
  void SetAutoAddUnits(bool flag);
  // Settings the workers read while they run are written under the lock
  // the worker holds while it reads them: the calculator's under the
  // response lock, the auto-add settings under the event and unit locks.
  void SetCalculationOptions(int yAxis, int errBars, int backgrounding, int bkgVar);
  void SetAutoAddLimits(uint32_t maxToAutoAdd, bool autoReorderUnits);

  // ---- derived values ----------------------------------------------------
  int GetBackgroundEvent() const { return m_TCBackgrounding == 1 ? m_iBkgVar : -1; }
  int GetBackgroundResponseIndex() const { return GetBackgroundEvent(); }
  int GetBackgroundMaxBin() const {
    return m_iBkgResponseRangeMaxBin == -1 ? m_NHistoBins - 1 : m_iBkgResponseRangeMaxBin;
  }
  int GetDefaultResponseMaxBin() const {
    return m_iDefaultResponseRangeMinBin == -1 ? m_NHistoBins - 1 : m_iDefaultResponseRangeMaxBin;
  }
  double TimeUnitSeconds() const;
  int32_t PreEventTicks() const;
  int32_t PostEventTicks() const;
  int32_t WindowTicks() const;

  // ---- definition lists (Part of the document; each under its lock) -------
  int FindEvent(int type, int value, int unit);
  EventDef* FindEventByDisplayName(const std::string& text);
  EventDef* GetEventDef(int index);
  int GetEventCount();
  int AddEvent(EventDef* event);
  int FindResponse(const ResponseDef* response);
  int AddResponse(ResponseDef* response);
  bool DeleteEvent(const EventDef* event);
  bool DeleteResponse(const ResponseDef* response);
  ResponseDef* GetResponseDef(int index);
  int GetResponseCount();
  ResponseDef* ResponseByOrdinal(int ordinal, int* index = nullptr);
  // For every ordinal 0..count-1 the list position ResponseByOrdinal gives
  // (-1 where none), found in one pass over the list.
  std::vector<int> ResponsePositionsByOrdinal();
  int FindUnit(int chan, int unit);
  int FindUnitByName(int chan, int unit, const std::string& name);
  UnitDef* GetUnitDef(int index);
  int GetUnitCount();
  int IndexOfUnit(const UnitDef* unit);
  int AddUnit(UnitDef* unit);
  bool DeleteUnit(const UnitDef* unit);
  UnitDef* UnitByOrdinal(int ordinal, int* index = nullptr);
  // For every ordinal 0..count-1 the list position UnitByOrdinal gives (-1
  // where none), found in one pass over the list.
  std::vector<int> UnitPositionsByOrdinal();
  void ReorderUnits();
  void AlphabetizeEvents();

  // The "Add Event(s)" and "Add Unit(s)" loops.  The dialogs run through
  // these seams (the windowed program shows CEventDlg / CUnitDlg); each
  // returns the dialog's end code.
  std::function<int(EventDialogData&)> m_fnEventDialog;
  std::function<int(UnitDialogData&)> m_fnUnitDialog;
  void AddEventsWithDialog();
  void AddUnitsWithDialog();
  void ShowMessage(const std::string& text);

  // Posts a view-update hint through the engine (nothing without one).
  void PostHint(int hint);

  // ---- settings (the tables above) ------------------------------------------
#define SORVANE_SETTING_MEMBER(kind, member, value) Setting##kind member;
  SORVANE_SETTINGS_BEFORE_LISTS(SORVANE_SETTING_MEMBER)
  SORVANE_SETTINGS_AFTER_LISTS(SORVANE_SETTING_MEMBER)
#undef SORVANE_SETTING_MEMBER
  CArrayXML<EventDef> m_eventDefs;
  CArrayXML<UnitDef> m_unitDefs;
  CArrayXML<ResponseDef> m_varDefs;

  // Display colours held but never stored.
  COLORREF m_crActivityText;
  COLORREF m_crActivityBackground;
  COLORREF m_crGridPen;
  COLORREF m_crGridHighlightPen;

  bool m_bModified = false;

  std::recursive_mutex m_csEvents;
  std::recursive_mutex m_csUnits;
  std::recursive_mutex m_csResponses;

 private:
  void TakeOver(SorvaneDocCore& loaded);
  // Reads configuration text into a fresh document and checks it.
  bool ReadConfigurationText(const std::string& text, SorvaneDocCore& loaded, std::string& error) const;
  void CopySettingsFrom(const SorvaneDocCore& other);
  void EventListChanged();

  SorvaneEngine* m_pEngine = nullptr;
};

}  // namespace quilex::sorvane
