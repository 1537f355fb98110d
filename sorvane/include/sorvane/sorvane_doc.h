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
    int kind = 0;          // 0 individual, 1 strobed, 2 unit firing
    int number = 1;        // event channel or strobe value; raised by 1 after each addition
    int channel = 1;       // kind 2
    int unit = 1;          // kind 2
    std::string name;
    bool background = false;   // "Designate as Background Determining Event"
    bool addAnother = false;   // left with "Add Another..."
};
struct UnitDialogData {
    int channel = 1;
    int unit = 1;          // raised by 1 after each addition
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
    int GetBackgroundMaxBin() const { return m_iBkgResponseRangeMaxBin == -1 ? m_NHistoBins - 1 : m_iBkgResponseRangeMaxBin; }
    int GetDefaultResponseMaxBin() const
    {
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
    int FindUnit(int chan, int unit);
    int FindUnitByName(int chan, int unit, const std::string& name);
    UnitDef* GetUnitDef(int index);
    int GetUnitCount();
    int IndexOfUnit(const UnitDef* unit);
    int AddUnit(UnitDef* unit);
    bool DeleteUnit(const UnitDef* unit);
    UnitDef* UnitByOrdinal(int ordinal, int* index = nullptr);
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

    // ---- settings (element name = member name) ------------------------------
    int m_TCLimitMode;
    int m_TCBackgrounding;
    int m_TCYAxis;
    int m_TCErrBars;
    int m_timeUnits;
    int m_NHistoBins;
    int m_iPreEventTime;
    int m_iPostEventTime;
    double m_dStatRecalculationInterval;
    double m_dStatCalcEpoch;
    int m_iDefaultResponseRangeMinBin;
    int m_iDefaultResponseRangeMaxBin;
    bool m_bAutoAddUnits;
    bool m_bAutoAddEvents;
    bool m_bAutoReOrderUnits;
    int m_iBkgVar;
    int m_iBkgResponseRangeMinBin;
    int m_iBkgResponseRangeMaxBin;
    CArrayXML<EventDef> m_eventDefs;
    CArrayXML<UnitDef> m_unitDefs;
    CArrayXML<ResponseDef> m_varDefs;
    COLORREF m_crResponseRangeColor;
    COLORREF m_crBkgResponseRangeColor;
    bool m_bShowResponseWindow;
    bool m_bShowBkgResponseWindow;
    COLORREF m_barColorUnit;
    COLORREF m_barColorEvent;
    bool m_bShowRateUnit;
    bool m_bShowRateEvent;
    bool m_bLabelUnitsTCGrid;
    bool m_bAutoLayoutTCGrid;
    int m_iLayoutXTCGrid;
    int m_iLayoutYTCGrid;
    bool m_bRowMajorTCGrid;
    bool m_bSingleScaleTCGrid;
    COLORREF m_bkgColorTCGrid;
    COLORREF m_barColorTCGrid;
    COLORREF m_errorBarColorTCGrid;
    bool m_bShowErrorBarsTCGrid;
    bool m_bLabelUnitsPEHGrid;
    bool m_bAutoLayoutPEHGrid;
    int m_iLayoutXPEHGrid;
    int m_iLayoutYPEHGrid;
    bool m_bRowMajorPEHGrid;
    bool m_bSingleScalePEHGrid;
    COLORREF m_bkgColorPEHGrid;
    COLORREF m_barColorPEHGrid;
    bool m_bDrawTitleTC;
    COLORREF m_barColorTC;
    COLORREF m_lineColorTC;
    COLORREF m_bkColorTC;
    COLORREF m_bkColor2TC;
    bool m_bFadeBackgroundTC;
    bool m_b3DLookTC;
    int m_iLabelOrientTC;
    bool m_bShowErrorBarsTC;
    bool m_bDrawTitlePEH;
    COLORREF m_barColorPEH;
    COLORREF m_lineColorPEH;
    COLORREF m_bkColorPEH;
    COLORREF m_bkColor2PEH;
    bool m_bFadeBackgroundPEH;
    bool m_b3DLookPEH;
    int m_iLabelOrientPEH;
    uint32_t m_uiSourceBufferSize;
    uint32_t m_uiHistoBufferSize;
    uint32_t m_uiResponseBufferSize;
    uint32_t m_uiSecsToWait;
    uint32_t m_uiMaxToAutoAdd;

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
    void CopySettingsFrom(const SorvaneDocCore& other);
    void EventListChanged();

    SorvaneEngine* m_pEngine = nullptr;
};

}  // namespace quilex::sorvane
