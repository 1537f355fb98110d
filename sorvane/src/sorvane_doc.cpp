/*
 * Events, units and responses are held as lists of pointers beside the settings, and are loaded
 * from and saved to XML. A load fills a separate document, checks and repairs it, and swaps it in
 * only when that succeeds. Each list has its own recursive lock; deleting single definitions,
 * sorting the events and taking over a load also run through the engine's RunWithRoadHeld when
 * there is an engine. A definition's position in its list and its ordinal are separate numbers:
 * deletions close the gap in the ordinals of units and responses. Hints posted after a change tell
 * the engine which views to update.
 */
#include <sorvane/sorvane_doc.h>

#include <sorvane/sorvane_engine.h>
#include <sorvane/xml_archive.h>

#include <platform/namedfile.h>
#include <platform/shown.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <numeric>

namespace quilex::sorvane {

namespace {
// The definitions the searches by ordinal visited on this thread.
thread_local unsigned long long t_definitionsVisited = 0;
}  // namespace

// ---------------------------------------------------------------------------
// Definitions

const std::string& EventDef::DisplayName() {
  // The name is made on the first call and kept in m_strName, so it is stored with the event from
  // then on and does not follow a later change of m_value. Type 0 with value 3 gives "Event 3".
  // Responses are matched to events by this text on loading.
  if (m_strName.empty()) {
    const char* word = m_type == 0 ? "Event" : m_type == 1 ? "Strobe" : "";
    m_strName = std::string(word) + " " + std::to_string(m_value);
  }
  return m_strName;
}

const std::string& ResponseDef::Label() {
  // An empty label is filled once from the event's name. Serialize does not store the label, so it
  // is made again after a load.
  if (m_strLabel.empty()) m_strLabel = m_strEventDefName;
  return m_strLabel;
}

// The same calls serve loading and storing, since the archive takes each member by reference.
// GetNode and CloseNode must stay paired, or the values that follow would land in the wrong
// element.
void EventDef::Serialize(CXMLArchive& ar) {
  ar.GetNode(ClassName());
  ar.Value("m_type", m_type);
  ar.Value("m_value", m_value);
  ar.Value("m_unit", m_unit);
  ar.Value("m_strName", m_strName);
  ar.Value("m_iRangeMin", m_iRangeMin);
  ar.Value("m_iRangeMax", m_iRangeMax);
  ar.CloseNode();
}

void UnitDef::Serialize(CXMLArchive& ar) {
  ar.GetNode(ClassName());
  ar.Value("m_chan", m_chan);
  ar.Value("m_unit", m_unit);
  ar.Value("m_strName", m_strName);
  // A loaded ordinal is not relied on as it stands: ValidateLoaded renumbers the units when the
  // ordinals do not fit together.
  ar.Value("m_iOrdinal", m_iOrdinal);
  ar.CloseNode();
}

void ResponseDef::Serialize(CXMLArchive& ar) {
  ar.GetNode(ClassName());
  ar.Value("m_iOrdinal", m_iOrdinal);
  ar.Value("m_iMinBin", m_iMinBin);
  ar.Value("m_iMaxBin", m_iMaxBin);
  ar.Value("m_dRecalcInterval", m_dRecalcInterval);
  ar.Value("m_dCalcEpoch", m_dCalcEpoch);
  // The event is stored by its display name, because a pointer means nothing in a file. The
  // document's Serialize looks the event up again once the lists are loaded.
  ar.Value("m_strEventDefName", m_strEventDefName);
  ar.CloseNode();
}

template <class T>
void CArrayXML<T>::Serialize(CXMLArchive& ar) {
  // Storing writes the items in list order, which is also the order that a later load appends them
  // in.
  if (ar.IsStoring()) {
    for (T* item : *this) item->Serialize(ar);
    return;
  }
  CXMLArchiveNode* node = ar.CurrentNode();
  if (!node) return;
  int n = ar.ChildCount(node);
  for (int i = 0; i < n; ++i) {
    // Only the list's own class is made; other elements are skipped.
    if (ar.ChildName(node, i) == T::ClassName()) {
      // The list holds the new item as a bare pointer, so it lives until the document deletes it.
      // Loading appends and does not clear what the list held before.
      T* item = new T;
      item->Serialize(ar);
      this->push_back(item);
    }
    // The index moves on for skipped children as well as for loaded ones, keeping pace with i.
    ++node->m_iItemIndex;
  }
}

// The template's body is visible only in this source file, so the types it is used with are
// instantiated here. A list of another type needs its own line.
template class CArrayXML<EventDef>;
template class CArrayXML<UnitDef>;
template class CArrayXML<ResponseDef>;

// ---------------------------------------------------------------------------
// Document

SorvaneDocCore::SorvaneDocCore() { SetDefaults(); }

SorvaneDocCore::~SorvaneDocCore() {
  // The workers hold pointers to the definitions: they are stopped and the
  // rings emptied before anything is deleted.
  if (m_pEngine) m_pEngine->DocumentGoing(this);
  DeleteAllDefinitions();
}

void SorvaneDocCore::DeleteAllDefinitions() {
  // Events, then responses, then units is the order in which the saves and TakeOver take these
  // locks too. Taking them in another order on another thread could deadlock.
  std::lock_guard<std::recursive_mutex> e(m_csEvents);
  std::lock_guard<std::recursive_mutex> r(m_csResponses);
  std::lock_guard<std::recursive_mutex> u(m_csUnits);
  // Responses go before the events that they point to.
  m_varDefs.DeleteAll();
  m_eventDefs.DeleteAll();
  m_unitDefs.DeleteAll();
}

void SorvaneDocCore::SetDefaults() {
// The settings lists name each setting once, with its kind, member and default. They are expanded
// here for the defaults, in Serialize for the file and in CopySettingsFrom for the copy, so a
// setting added to a list reaches the three together.
#define SORVANE_SETTING_DEFAULT(kind, member, value) member = value;
  SORVANE_SETTINGS_BEFORE_LISTS(SORVANE_SETTING_DEFAULT)
  SORVANE_SETTINGS_AFTER_LISTS(SORVANE_SETTING_DEFAULT)
#undef SORVANE_SETTING_DEFAULT
  m_crActivityText = RGB(0, 255, 0);
  m_crActivityBackground = RGB(0, 0, 0);
  m_crGridPen = RGB(160, 160, 164);
  m_crGridHighlightPen = RGB(255, 0, 255);
}

namespace {

// The codecs of the settings' kinds; a colour is stored as a signed 32-bit number.
void SerializeSettingInt(CXMLArchive& ar, const char* name, int& v) { ar.Value(name, v); }
void SerializeSettingDouble(CXMLArchive& ar, const char* name, double& v) { ar.Value(name, v); }
void SerializeSettingBool(CXMLArchive& ar, const char* name, bool& v) { ar.Value(name, v); }
void SerializeSettingUInt(CXMLArchive& ar, const char* name, uint32_t& v) { ar.Value(name, v); }
void SerializeSettingColor(CXMLArchive& ar, const char* name, COLORREF& c) {
  // The colour passes through a signed local in both directions. When storing, the last line puts
  // the same value back, as the two casts undo each other.
  int32_t i = static_cast<int32_t>(c);
  ar.Value(name, i);
  c = static_cast<COLORREF>(i);
}

}  // namespace

// Storing needs the caller to hold the three list locks, as both save methods do. Loading is done
// into a document that no other thread knows yet.
void SorvaneDocCore::Serialize(CXMLArchive& ar) {
// The kind is pasted onto the function's name, so Int calls SerializeSettingInt. The member's own
// name becomes the name in the file, which means that renaming a member changes the file format.
#define SORVANE_SETTING_VALUE(kind, member, value) SerializeSetting##kind(ar, #member, member);
  ar.GetNode("CSorvaneDoc");
  SORVANE_SETTINGS_BEFORE_LISTS(SORVANE_SETTING_VALUE)
  ar.GetNode("m_eventDefs");
  m_eventDefs.Serialize(ar);
  ar.CloseNode();
  ar.GetNode("m_unitDefs");
  m_unitDefs.Serialize(ar);
  ar.CloseNode();
  ar.GetNode("m_varDefs");
  m_varDefs.Serialize(ar);
  ar.CloseNode();
  SORVANE_SETTINGS_AFTER_LISTS(SORVANE_SETTING_VALUE)
  ar.CloseNode();
#undef SORVANE_SETTING_VALUE

  // This waits until the lists are complete, because a response can name any event. The first
  // event with the name is taken; a name that no event has leaves a null pointer, and
  // ValidateLoaded then drops the response.
  if (ar.IsLoading()) {
    std::lock_guard<std::recursive_mutex> lock(m_csResponses);
    for (ResponseDef* r : m_varDefs) r->m_pEventDef = FindEventByDisplayName(r->m_strEventDefName);
  }
}

namespace {
constexpr size_t kMaxListItems = 100000;
}

// Bad binning, modes, intervals, buffer sizes and list lengths are refused with a message. Smaller
// mismatches are repaired in place: the waiting time, the background event, the unit ordinals and
// the set of responses. It must run after Serialize, which links the responses to their events.
bool SorvaneDocCore::ValidateLoaded(std::string& error) {
  std::string why;
  if (!BinningAcceptable(m_timeUnits, m_NHistoBins, m_iPreEventTime, m_iPostEventTime, &why)) {
    error = why;
    return false;
  }
  if (m_TCLimitMode < 0 || m_TCLimitMode > 2) {
    error = "m_TCLimitMode must be 0, 1 or 2";
    return false;
  }
  if (m_TCBackgrounding < 0 || m_TCBackgrounding > 2) {
    error = "m_TCBackgrounding must be 0, 1 or 2";
    return false;
  }
  if (m_dStatRecalculationInterval < 0 || m_dStatCalcEpoch < 0) {
    error = "the recalculation interval and the epoch cannot be negative";
    return false;
  }
  // The members are passed through their own setter, so a file and the user interface are held to
  // the same limits.
  if (!SetBufferSizes(m_uiSourceBufferSize, m_uiHistoBufferSize, m_uiResponseBufferSize, &why)) {
    error = why;
    return false;
  }
  // The limit comes before the sizes are cast to int and before the matching of responses, whose
  // cost grows with events times responses.
  if (m_eventDefs.size() > kMaxListItems || m_unitDefs.size() > kMaxListItems || m_varDefs.size() > kMaxListItems) {
    error = "the file holds more definitions than Sorvane can keep";
    return false;
  }
  // A waiting time of 0 becomes 1, and 900 becomes 600.
  if (m_uiSecsToWait < 1 || m_uiSecsToWait > 600) m_uiSecsToWait = std::clamp<uint32_t>(m_uiSecsToWait, 1, 600);
  int nEvents = static_cast<int>(m_eventDefs.size());
  // With 3 events, -1 to 2 are kept and anything else becomes -1, so the index cannot point past
  // the list.
  if (m_iBkgVar < -1 || m_iBkgVar >= nEvents) m_iBkgVar = -1;

  // Unit ordinals must be a permutation of 0..n-1; otherwise number them in list order.
  std::vector<bool> seen(m_unitDefs.size(), false);
  bool permutation = true;
  for (UnitDef* u : m_unitDefs) {
    // The range is tested before the ordinal is used as an index. As there are as many ordinals as
    // places, n values in range without a repeat must fill every place. Ordinals 0, 2, 2 fail at
    // the third unit, and the units are then numbered 0, 1, 2.
    if (u->m_iOrdinal < 0 || u->m_iOrdinal >= static_cast<int>(seen.size()) || seen[u->m_iOrdinal]) {
      permutation = false;
      break;
    }
    seen[u->m_iOrdinal] = true;
  }
  if (!permutation)
    for (size_t k = 0; k < m_unitDefs.size(); ++k) m_unitDefs[k]->m_iOrdinal = static_cast<int>(k);

  // One response per event, in event order: keep the response that names
  // the event, make the missing ones from the default range.
  CArrayXML<ResponseDef> responses;
  for (int k = 0; k < nEvents; ++k) {
    EventDef* ev = m_eventDefs[k];
    ResponseDef* match = nullptr;
    for (ResponseDef*& r : m_varDefs) {
      if (r && r->m_pEventDef == ev) {
        match = r;
        // The taken entry is set to null so that the clean-up after the loop does not delete a
        // response that was kept. A second response for the same event stays in the old list and
        // is deleted there.
        r = nullptr;
        break;
      }
    }
    if (!match) {
      match = new ResponseDef;
      // A default first bin of -1 stands for the whole histogram: with 100 bins the range becomes
      // 0 to 99.
      match->m_iMinBin = m_iDefaultResponseRangeMinBin == -1 ? 0 : m_iDefaultResponseRangeMinBin;
      match->m_iMaxBin = m_iDefaultResponseRangeMinBin == -1 ? m_NHistoBins - 1 : m_iDefaultResponseRangeMaxBin;
      match->m_pEventDef = ev;
      match->m_strEventDefName = ev->DisplayName();
      match->m_dRecalcInterval = m_dStatRecalculationInterval;
      match->m_dCalcEpoch = m_dStatCalcEpoch;
    }
    // The ordinal, the position in the list and the event's index are now the same number, which
    // AlphabetizeEvents builds on when it moves responses along with events.
    match->m_iOrdinal = k;
    if (!std::isfinite(match->m_dRecalcInterval) || match->m_dRecalcInterval < 0)
      match->m_dRecalcInterval = m_dStatRecalculationInterval;
    if (!std::isfinite(match->m_dCalcEpoch) || match->m_dCalcEpoch < 0) match->m_dCalcEpoch = m_dStatCalcEpoch;
    responses.push_back(match);
  }
  for (ResponseDef* r : m_varDefs) delete r;  // responses of no event
  m_varDefs.clear();
  // Only the pointers are copied, through the base class. Clearing the local list afterwards
  // leaves m_varDefs as the one list that holds them.
  static_cast<std::vector<ResponseDef*>&>(m_varDefs) = responses;
  responses.clear();
  return true;
}

void SorvaneDocCore::CopySettingsFrom(const SorvaneDocCore& o) {
  // Every stored setting; not the lists, the locks or the colours never stored.
#define SORVANE_SETTING_COPY(kind, member, value) member = o.member;
  SORVANE_SETTINGS_BEFORE_LISTS(SORVANE_SETTING_COPY)
  SORVANE_SETTINGS_AFTER_LISTS(SORVANE_SETTING_COPY)
#undef SORVANE_SETTING_COPY
}

// The old definitions are deleted and the loaded lists swapped in as one step while the engine
// holds its workers off. Events and responses move together, so the pointers from responses to
// events stay valid. The loaded document must have passed its checks already.
void SorvaneDocCore::TakeOver(SorvaneDocCore& loaded) {
  auto swapIn = [&] {
    DeleteAllDefinitions();
    std::lock_guard<std::recursive_mutex> e(m_csEvents);
    std::lock_guard<std::recursive_mutex> r(m_csResponses);
    std::lock_guard<std::recursive_mutex> u(m_csUnits);
    CopySettingsFrom(loaded);
    m_eventDefs.swap(loaded.m_eventDefs);
    m_unitDefs.swap(loaded.m_unitDefs);
    m_varDefs.swap(loaded.m_varDefs);
  };
  if (m_pEngine) m_pEngine->RunWithRoadHeld(this, swapIn);
  else swapIn();
}

// Only the document passed in is filled, so a failure leaves this one as it was. The checks go
// from the outside in: the XML must parse, the root element must be there, the values must be
// readable, and only then are their ranges judged.
bool SorvaneDocCore::ReadConfigurationText(const std::string& text, SorvaneDocCore& loaded, std::string& error) const {
  CXMLArchive ar(CXMLArchive::load);
  std::string why;
  if (!ar.LoadMemory(text.data(), text.size(), why)) {
    error = "Failed to open document: " + why + ".";
    return false;
  }
  loaded.Serialize(ar);
  if (!ar.FoundRoot()) {
    error = "Failed to open document: it is not a Sorvane configuration file (no CSorvaneDoc element).";
    return false;
  }
  if (!ar.BadValues().empty()) {
    // Only the first bad value is named, even if there are several.
    error = "Failed to open document: bad value " + ar.BadValues().front() + ".";
    return false;
  }
  // A connected source's time base is known: the binning must fit it too.
  if (!loaded.ValidateLoaded(why) ||
      (m_pEngine && !loaded.BinningFitsTimeBase(m_pEngine->m_dTicksPerSecond.load(), &why))) {
    error = "Failed to open document: " + why + ".";
    return false;
  }
  return true;
}

// Nothing in this document changes until the whole text has been accepted. The modified flag is
// then cleared, since the document equals what was loaded.
bool SorvaneDocCore::LoadConfigurationText(const std::string& text, std::string& error) {
  SorvaneDocCore loaded;
  if (!ReadConfigurationText(text, loaded, error)) return false;
  TakeOver(loaded);
  m_bModified = false;
  PostHint(14);
  return true;
}

namespace {
bool ReadConfigurationFile(const std::string& path, std::string& text, std::string& error) {
  if (quilex::ReadNamedFile(path.c_str(), text)) return true;
  // The cause the user can act on: the file's permissions, its name, its
  // kind (a name too long for the box shown by its start and its end).
  const int err = errno;
  // errno is copied before this call, because library functions used while building the name may
  // change it.
  const std::string name = quilex::ShownPath(path);
  if (err == EFBIG) error = "Failed to open document: " + name + " is too large.";
  else if (err == EIO) error = "Failed to open document: cannot read " + name + ".";
  else if (err == EACCES || err == EPERM) error = "Failed to open document: " + name + ": access denied.";
  else if (err == ENOENT || err == ENOTDIR) error = "Failed to open document: " + name + " does not exist.";
  else if (err == EISDIR) error = "Failed to open document: " + name + " is a folder.";
  else if (err == ENODEV || err == ENXIO) error = "Failed to open document: " + name + " is no regular file.";
  else error = "Failed to open document: cannot open " + name + ".";
  return false;
}
}  // namespace

bool SorvaneDocCore::LoadConfiguration(const std::string& path, std::string& error) {
  std::string text;
  // The text is parsed only if the file could be read; error holds the message of the step that
  // failed.
  return ReadConfigurationFile(path, text, error) && LoadConfigurationText(text, error);
}

// The file goes through the same checks as in a load, but the result is thrown away. The text is
// handed back, so a caller can pass exactly what was checked to LoadConfigurationText without
// reading the file again.
bool SorvaneDocCore::CheckConfiguration(const std::string& path, std::string& text, std::string& error) const {
  SorvaneDocCore loaded;
  return ReadConfigurationFile(path, text, error) && ReadConfigurationText(text, loaded, error);
}

// The modified flag is left alone, as producing the text does not put it in a file.
std::string SorvaneDocCore::SaveConfigurationText() {
  CXMLArchive ar(CXMLArchive::store);
  {
    std::lock_guard<std::recursive_mutex> e(m_csEvents);
    std::lock_guard<std::recursive_mutex> r(m_csResponses);
    std::lock_guard<std::recursive_mutex> u(m_csUnits);
    Serialize(ar);
  }
  return ar.SaveToString();
}

bool SorvaneDocCore::SaveConfiguration(const std::string& path, std::string& error) {
  CXMLArchive ar(CXMLArchive::store);
  {
    std::lock_guard<std::recursive_mutex> e(m_csEvents);
    std::lock_guard<std::recursive_mutex> r(m_csResponses);
    std::lock_guard<std::recursive_mutex> u(m_csUnits);
    Serialize(ar);
  }
  std::string why;
  // The file is written after the list locks are released, so a slow disk does not hold up threads
  // that need the definitions.
  if (!ar.SaveFile(path, why)) {
    error = "Failed to save document: " + why + ".";
    return false;  // the modified flag stays as it was
  }
  m_bModified = false;
  return true;
}

// ---------------------------------------------------------------------------
// Setters

bool SorvaneDocCore::BinningAcceptable(int timeUnits, int bins, int pre, int post, std::string* why) {
  // The first problem found is the one reported. The reason is optional, and a null pointer for it
  // is accepted.
  const char* problem = nullptr;
  if (timeUnits < 0 || timeUnits > 2) problem = "the time unit must be microseconds, milliseconds or seconds";
  else if (bins < 1 || bins > kMaxHistoBins) problem = "the number of bins must be between 1 and 10000";
  else if (pre >= post) problem = "the pre-event time must be earlier than the post-event time";
  if (problem && why) *why = problem;
  return problem == nullptr;
}

bool SorvaneDocCore::SetBinning(int timeUnits, int bins, double pre, double post, std::string* why) {
  // The bound of 2e9 lies below the largest 32-bit value, 2147483647, so the casts below are well
  // defined; NaN and infinity are turned away here as well.
  if (!std::isfinite(pre) || !std::isfinite(post) || std::fabs(pre) > 2e9 || std::fabs(post) > 2e9) {
    if (why) *why = "the pre- and post-event times must be whole numbers";
    return false;
  }
  // Casting cuts off fractions towards zero. Times of 0.2 and 0.9 both become 0 and are then
  // refused, because the first must be earlier than the second.
  int iPre = static_cast<int>(pre);
  int iPost = static_cast<int>(post);
  if (!BinningAcceptable(timeUnits, bins, iPre, iPost, why)) return false;
  if (m_pEngine && !BinningFitsTicks(timeUnits, iPre, iPost, m_pEngine->m_dTicksPerSecond.load(), why)) return false;
  // The values are captured by copy, so the change does not depend on this call's locals when the
  // engine runs it.
  auto apply = [this, timeUnits, bins, iPre, iPost] {
    m_timeUnits = timeUnits;
    m_NHistoBins = bins;
    m_iPreEventTime = iPre;
    m_iPostEventTime = iPost;
  };
  if (m_pEngine) m_pEngine->StartResetThread(apply);  // applied while the builder and calculator stand
  else apply();
  return true;
}

void SorvaneDocCore::SetStatOptions(int limitMode, double recalcInterval, double epoch) {
  {
    // The calculator holds the response lock for its whole step: the
    // settings it reads are written under that lock.
    std::lock_guard<std::recursive_mutex> lock(m_csResponses);
    m_TCLimitMode = limitMode;
    m_dStatRecalculationInterval = recalcInterval;
    m_dStatCalcEpoch = epoch;
    // Responses that exist already take the new values too, replacing what they had of their own.
    for (ResponseDef* r : m_varDefs) {
      r->m_dRecalcInterval = recalcInterval;
      r->m_dCalcEpoch = epoch;
    }
  }
  // The request is made once the response lock is released, so the engine is not called with it
  // held.
  if (m_pEngine) m_pEngine->RequestResponseReshape();
}

void SorvaneDocCore::SetDefaultResponseRange(int firstBin, int lastBin) {
  {
    // The range is written to the existing responses as well as to the defaults, which AddEvent
    // uses for later ones. One lock covers both, so a response added meanwhile cannot miss the
    // change.
    std::lock_guard<std::recursive_mutex> lock(m_csResponses);
    m_iDefaultResponseRangeMinBin = firstBin;
    m_iDefaultResponseRangeMaxBin = lastBin;
    for (ResponseDef* r : m_varDefs) {
      r->m_iMinBin = firstBin;
      r->m_iMaxBin = lastBin;
    }
  }
  if (m_pEngine) m_pEngine->RequestResponseReshape();
}

void SorvaneDocCore::SetBkgResponseRange(int firstBin, int lastBin) {
  std::lock_guard<std::recursive_mutex> lock(m_csResponses);
  m_iBkgResponseRangeMinBin = firstBin;
  m_iBkgResponseRangeMaxBin = lastBin;
}

void SorvaneDocCore::SetCalculationOptions(int yAxis, int errBars, int backgrounding, int bkgVar) {
  // The four options change under one lock, so a reader that holds it cannot see the new
  // background mode with the old background event.
  std::lock_guard<std::recursive_mutex> lock(m_csResponses);
  m_TCYAxis = yAxis;
  m_TCErrBars = errBars;
  m_TCBackgrounding = backgrounding;
  m_iBkgVar = bkgVar;
}

bool SorvaneDocCore::SetBufferSizes(uint32_t source, uint32_t histo, uint32_t response, std::string* why) {
  // All three sizes are checked before any is stored, so a refusal leaves the old sizes in place.
  if (source < kMinBufferSize || source > kMaxSourceBufferSize || histo < kMinBufferSize ||
      histo > kMaxHistoBufferSize || response < kMinBufferSize || response > kMaxResponseBufferSize) {
    if (why)
      *why =
          "the buffer sizes must be between 2 and 50000000 (source), 10000000 (histograms) and 1000000 (responses) "
          "records";
    return false;
  }
  m_uiSourceBufferSize = source;
  m_uiHistoBufferSize = histo;
  m_uiResponseBufferSize = response;
  // The sizes are stored even when a source is open, and true is returned; the message tells the
  // user that they take effect only after a restart.
  if (m_pEngine && m_pEngine->IsSourceOpen())
    m_pEngine->ShowMessage(
        "The new buffer sizes cannot be applied while Sorvane is running.\n"
        "Please save the new settings in a .sva, restart, and reload the .sva file.");
  return true;
}

void SorvaneDocCore::SetAutoAddEvents(bool flag) {
  {
    std::lock_guard<std::recursive_mutex> lock(m_csEvents);  // the builder reads it under this lock
    // An unchanged flag returns early, so no view update is posted for it.
    if (m_bAutoAddEvents == flag) return;
    m_bAutoAddEvents = flag;
  }
  PostHint(11);
}

void SorvaneDocCore::SetAutoAddUnits(bool flag) {
  {
    std::lock_guard<std::recursive_mutex> lock(m_csUnits);  // the builder reads it under this lock
    if (m_bAutoAddUnits == flag) return;
    m_bAutoAddUnits = flag;
  }
  PostHint(11);
}

void SorvaneDocCore::SetAutoAddLimits(uint32_t maxToAutoAdd, bool autoReorderUnits) {
  // Both locks are held while the pair is written, so a reader that holds either one sees two
  // values that belong together.
  std::lock_guard<std::recursive_mutex> events(m_csEvents);
  std::lock_guard<std::recursive_mutex> units(m_csUnits);
  m_uiMaxToAutoAdd = maxToAutoAdd;
  m_bAutoReOrderUnits = autoReorderUnits;
}

namespace {

double UnitSeconds(int timeUnits) {
  switch (timeUnits) {
    case 0: return 0.000001;
    case 1: return 0.001;
    case 2: return 1.0;
    // An unknown unit gives 0 seconds, which turns any time into 0 ticks.
    default: return 0.0;
  }
}

// Ticks of a time, rounded half up and held within 32 bits (never wrapped).
int32_t SaturatingTicks(double ticks) {
  // NaN compares unequal to itself. It has to be caught first, as it would pass both limit tests
  // and reach a cast that is undefined for it.
  if (!(ticks == ticks)) return 0;
  double t = SorvaneEngine::RoundHalfUp(ticks);
  if (t >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (t <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(t);
}

}  // namespace

double SorvaneDocCore::TimeUnitSeconds() const { return UnitSeconds(m_timeUnits); }

// The ends are rounded to ticks as doubles, so their difference cannot overflow. At 40000 ticks
// per second, -100 to 500 ms gives -4000 and 20000, which fits. A post-event time of 60000 s would
// need 2400000000 ticks and is refused. At 1000 ticks per second, 0 to 100 microseconds rounds to
// 0 at both ends and is refused as too short.
bool SorvaneDocCore::BinningFitsTicks(int timeUnits, int pre, int post, double ticksPerSecond, std::string* why) {
  if (!(ticksPerSecond > 0)) return true;  // no time base yet: checked when a source connects
  const double preTicks = SorvaneEngine::RoundHalfUp(ticksPerSecond * (pre * UnitSeconds(timeUnits)));
  const double postTicks = SorvaneEngine::RoundHalfUp(ticksPerSecond * (post * UnitSeconds(timeUnits)));
  const char* problem = nullptr;
  if (preTicks < INT32_MIN || preTicks > INT32_MAX || postTicks < INT32_MIN || postTicks > INT32_MAX ||
      postTicks - preTicks > INT32_MAX)
    problem = "the pre- and post-event times are too long for the data source's time base";
  else if (postTicks - preTicks < 1)
    problem = "the pre- and post-event times must be at least one tick of the data source apart";
  if (problem && why) *why = problem;
  return problem == nullptr;
}

bool SorvaneDocCore::BinningFitsTimeBase(double ticksPerSecond, std::string* why) const {
  return BinningFitsTicks(m_timeUnits, m_iPreEventTime, m_iPostEventTime, ticksPerSecond, why);
}

int32_t SorvaneDocCore::PreEventTicks() const {
  // Without an engine there is no time base, and the result is 0.
  return m_pEngine ? SaturatingTicks(m_pEngine->m_dTicksPerSecond.load() * (m_iPreEventTime * TimeUnitSeconds())) : 0;
}

int32_t SorvaneDocCore::PostEventTicks() const {
  return m_pEngine ? SaturatingTicks(m_pEngine->m_dTicksPerSecond.load() * (m_iPostEventTime * TimeUnitSeconds())) : 0;
}

int32_t SorvaneDocCore::WindowTicks() const {
  // The length is rounded once, from the unrounded difference, so it can differ from the
  // difference of the two rounded ends. At 1000 ticks per second, -1400 to 1400 microseconds gives
  // ends of -1 and 1 but a window of 3. Widening to double first keeps the subtraction from
  // overflowing.
  double seconds = (static_cast<double>(m_iPostEventTime) - m_iPreEventTime) * TimeUnitSeconds();
  return m_pEngine ? SaturatingTicks(m_pEngine->m_dTicksPerSecond.load() * seconds) : 0;
}

void SorvaneDocCore::PostHint(int hint) {
  if (m_pEngine) m_pEngine->PostViewUpdate(hint);
}

// ---------------------------------------------------------------------------
// Lists

int SorvaneDocCore::FindEvent(int type, int value, int unit) {
  // Type, value and unit together identify an event, and the name plays no part. The returned
  // position holds only until the list is next changed.
  std::lock_guard<std::recursive_mutex> lock(m_csEvents);
  for (size_t k = 0; k < m_eventDefs.size(); ++k) {
    const EventDef* e = m_eventDefs[k];
    if (e->m_type == type && e->m_value == value && e->m_unit == unit) return static_cast<int>(k);
  }
  return -1;
}

// Calling DisplayName fills in missing names along the way, so a search can change events. If
// names repeat, the first in the list is found.
EventDef* SorvaneDocCore::FindEventByDisplayName(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(m_csEvents);
  for (EventDef* e : m_eventDefs)
    if (e->DisplayName() == text) return e;
  return nullptr;
}

EventDef* SorvaneDocCore::GetEventDef(int index) {
  std::lock_guard<std::recursive_mutex> lock(m_csEvents);
  // The pointer outlives the lock and is good only until the event is deleted.
  return index >= 0 && index < static_cast<int>(m_eventDefs.size()) ? m_eventDefs[index] : nullptr;
}

int SorvaneDocCore::GetEventCount() {
  std::lock_guard<std::recursive_mutex> lock(m_csEvents);
  return static_cast<int>(m_eventDefs.size());
}

// The document takes over the event and gives it a response with the default range. Duplicates are
// not looked for here; AddEventsWithDialog calls FindEvent first.
int SorvaneDocCore::AddEvent(EventDef* event) {
  int index;
  {
    std::lock_guard<std::recursive_mutex> lock(m_csEvents);
    // The default range and the statistics options are written under the
    // response lock (from the user interface while the builder adds events).
    std::lock_guard<std::recursive_mutex> responses(m_csResponses);
    m_eventDefs.push_back(event);
    index = static_cast<int>(m_eventDefs.size()) - 1;
    auto* r = new ResponseDef;
    r->m_iMinBin = m_iDefaultResponseRangeMinBin == -1 ? 0 : m_iDefaultResponseRangeMinBin;
    r->m_iMaxBin = m_iDefaultResponseRangeMinBin == -1 ? m_NHistoBins - 1 : m_iDefaultResponseRangeMaxBin;
    r->m_iOrdinal = index;
    r->m_pEventDef = event;
    r->m_strEventDefName = event->DisplayName();
    r->m_dRecalcInterval = m_dStatRecalculationInterval;
    r->m_dCalcEpoch = m_dStatCalcEpoch;
    // AddResponse takes the response lock again, which works because the mutex is recursive.
    int ri = AddResponse(r);
    if (GetResponseDef(ri) != r) delete r;  // an equal response exists already
  }
  PostHint(4);
  return index;
}

int SorvaneDocCore::FindResponse(const ResponseDef* response) {
  std::lock_guard<std::recursive_mutex> lock(m_csResponses);
  for (size_t k = 0; k < m_varDefs.size(); ++k) {
    const ResponseDef* r = m_varDefs[k];
    // Two responses are equal if they cover the same bins of the same event; their ordinals,
    // labels and intervals are not compared.
    if (r == response || (r->m_iMinBin == response->m_iMinBin && r->m_iMaxBin == response->m_iMaxBin &&
                          r->m_pEventDef == response->m_pEventDef))
      return static_cast<int>(k);
  }
  return -1;
}

// An equal response gives back the position of the existing one. The return value does not tell
// the two cases apart, so AddEvent compares the pointer at that position with its own.
int SorvaneDocCore::AddResponse(ResponseDef* response) {
  int index;
  {
    std::lock_guard<std::recursive_mutex> lock(m_csResponses);
    index = FindResponse(response);
    if (index >= 0) return index;  // the caller still owns the response
    m_varDefs.push_back(response);
    index = static_cast<int>(m_varDefs.size()) - 1;
    // The new response gets the last ordinal, so a list numbered 0 to n-1 stays without gaps.
    response->m_iOrdinal = index;
  }
  PostHint(6);
  return index;
}

// An event is matched by type, value and unit, so a copy will do as the argument. The argument may
// also be the listed object itself, which is why it is not read again once the removal has run.
bool SorvaneDocCore::DeleteEvent(const EventDef* event) {
  int index = -1;
  {
    std::lock_guard<std::recursive_mutex> lock(m_csEvents);
    for (size_t k = 0; k < m_eventDefs.size(); ++k) {
      EventDef* e = m_eventDefs[k];
      if (e->m_type == event->m_type && e->m_value == event->m_value && e->m_unit == event->m_unit) {
        index = static_cast<int>(k);
        break;
      }
    }
    if (index < 0) return false;
  }
  EventDef* e = m_eventDefs[index];
  // The histograms are keyed by event index: the builder starts afresh
  // before the indices move, and nothing still points at the event.
  auto remove = [this, index, e] {
    std::lock_guard<std::recursive_mutex> lock(m_csEvents);
    // Only the last use removes the event; before that, just the count goes down. Either way the
    // method returns true.
    if (--e->m_nUseCount < 1) {
      std::lock_guard<std::recursive_mutex> rlock(m_csResponses);
      // Responses of the event stay in the list without an event, so code that follows m_pEventDef
      // has to allow for null.
      for (ResponseDef* r : m_varDefs)
        if (r->m_pEventDef == e) r->m_pEventDef = nullptr;
      m_eventDefs.erase(m_eventDefs.begin() + index);
      delete e;
    }
  };
  if (m_pEngine) m_pEngine->RunWithRoadHeld(this, remove);
  else remove();
  // Deleting the selected event moves the selection to the one before it; for position 0 that
  // gives -1.
  if (m_pEngine && index == m_pEngine->GetSelectedEvent()) m_pEngine->SetSelectedEvent(index - 1);
  PostHint(4);
  return true;
}

// The response is found by equality, so the argument may be a copy. It may also be the listed
// object, which is gone after the removal.
bool SorvaneDocCore::DeleteResponse(const ResponseDef* response) {
  int index;
  {
    std::lock_guard<std::recursive_mutex> lock(m_csResponses);
    index = FindResponse(response);
    if (index < 0) return false;
  }
  auto remove = [this, index] {
    std::lock_guard<std::recursive_mutex> lock(m_csResponses);
    ResponseDef* r = m_varDefs[index];
    if (--r->m_nUseCount < 1) {
      // The ordinal is kept in a local because the response is deleted before the others are
      // renumbered. Of the ordinals 0, 1, 2 and 3, deleting 1 turns 2 into 1 and 3 into 2.
      int ordinal = r->m_iOrdinal;
      m_varDefs.erase(m_varDefs.begin() + index);
      delete r;
      for (ResponseDef* o : m_varDefs)
        if (o->m_iOrdinal > ordinal) --o->m_iOrdinal;
    }
  };
  if (m_pEngine) m_pEngine->RunWithRoadHeld(this, remove);
  else remove();
  if (m_pEngine && index == m_pEngine->GetSelectedResponse()) m_pEngine->SetSelectedResponse(index - 1);
  PostHint(6);
  return true;
}

ResponseDef* SorvaneDocCore::GetResponseDef(int index) {
  std::lock_guard<std::recursive_mutex> lock(m_csResponses);
  return index >= 0 && index < static_cast<int>(m_varDefs.size()) ? m_varDefs[index] : nullptr;
}

int SorvaneDocCore::GetResponseCount() {
  std::lock_guard<std::recursive_mutex> lock(m_csResponses);
  return static_cast<int>(m_varDefs.size());
}

// The result is found by ordinal, and its position in the list comes back through the optional
// index. A miss returns null and sets the index to -1.
ResponseDef* SorvaneDocCore::ResponseByOrdinal(int ordinal, int* index) {
  std::lock_guard<std::recursive_mutex> lock(m_csResponses);
  if (index) *index = -1;
  if (ordinal < 0 || ordinal >= static_cast<int>(m_varDefs.size())) return nullptr;
  // The comma operator counts the visit before the ordinal is compared, so the definition that
  // matches is counted too.
  for (size_t k = 0; k < m_varDefs.size(); ++k)
    if (++t_definitionsVisited, m_varDefs[k]->m_iOrdinal == ordinal) {
      if (index) *index = static_cast<int>(k);
      return m_varDefs[k];
    }
  return nullptr;
}

namespace {
// The first position of each ordinal below the list's length: what a search
// by ordinal finds, for all of them at once.
template <class Def>
std::vector<int> PositionsByOrdinal(const std::vector<Def*>& defs) {
  std::vector<int> at(defs.size(), -1);
  // One pass over the list is counted as one visit for each definition, whereas a separate search
  // for each ordinal would add up to far more.
  t_definitionsVisited += defs.size();
  for (size_t k = 0; k < defs.size(); ++k) {
    const int ordinal = defs[k]->m_iOrdinal;
    // The first position wins, as in a search by ordinal. Ordinals 2, 0, 0 give positions 1, -1,
    // 0, where -1 marks an ordinal that no definition has. Ordinals outside the list's length are
    // passed over.
    if (ordinal >= 0 && static_cast<size_t>(ordinal) < at.size() && at[ordinal] < 0) at[ordinal] = static_cast<int>(k);
  }
  return at;
}
}  // namespace

// The count belongs to the calling thread and only grows, so the cost of an operation is the
// difference between two readings.
unsigned long long DefinitionsVisited() { return t_definitionsVisited; }

std::vector<int> SorvaneDocCore::ResponsePositionsByOrdinal() {
  std::lock_guard<std::recursive_mutex> lock(m_csResponses);
  return PositionsByOrdinal(m_varDefs);
}

std::vector<int> SorvaneDocCore::UnitPositionsByOrdinal() {
  std::lock_guard<std::recursive_mutex> lock(m_csUnits);
  return PositionsByOrdinal(m_unitDefs);
}

int SorvaneDocCore::FindUnit(int chan, int unit) {
  // The name is ignored here, whereas FindUnitByName, which DeleteUnit uses, requires it to match
  // as well.
  std::lock_guard<std::recursive_mutex> lock(m_csUnits);
  for (size_t k = 0; k < m_unitDefs.size(); ++k)
    if (m_unitDefs[k]->m_chan == chan && m_unitDefs[k]->m_unit == unit) return static_cast<int>(k);
  return -1;
}

int SorvaneDocCore::FindUnitByName(int chan, int unit, const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(m_csUnits);
  for (size_t k = 0; k < m_unitDefs.size(); ++k) {
    const UnitDef* u = m_unitDefs[k];
    if (u->m_chan == chan && u->m_unit == unit && u->m_strName == name) return static_cast<int>(k);
  }
  return -1;
}

UnitDef* SorvaneDocCore::GetUnitDef(int index) {
  std::lock_guard<std::recursive_mutex> lock(m_csUnits);
  return index >= 0 && index < static_cast<int>(m_unitDefs.size()) ? m_unitDefs[index] : nullptr;
}

int SorvaneDocCore::GetUnitCount() {
  std::lock_guard<std::recursive_mutex> lock(m_csUnits);
  return static_cast<int>(m_unitDefs.size());
}

int SorvaneDocCore::IndexOfUnit(const UnitDef* unit) {
  std::lock_guard<std::recursive_mutex> lock(m_csUnits);
  // The object itself is looked for, not an equal one, so a copy of a listed unit gives -1.
  for (size_t k = 0; k < m_unitDefs.size(); ++k)
    if (m_unitDefs[k] == unit) return static_cast<int>(k);
  return -1;
}

// The list takes over the unit, which gets the last ordinal. Whether the channel and unit are
// already defined is left to the caller to find out with FindUnit.
int SorvaneDocCore::AddUnit(UnitDef* unit) {
  int index;
  {
    std::lock_guard<std::recursive_mutex> lock(m_csUnits);
    m_unitDefs.push_back(unit);
    index = static_cast<int>(m_unitDefs.size()) - 1;
    unit->m_iOrdinal = index;
  }
  if (m_pEngine) m_pEngine->RequestResponseReshape();
  PostHint(5);
  return index;
}

bool SorvaneDocCore::DeleteUnit(const UnitDef* unit) {
  int index = FindUnitByName(unit->m_chan, unit->m_unit, unit->m_strName);
  if (index < 0) return false;
  auto remove = [this, index] {
    std::lock_guard<std::recursive_mutex> lock(m_csUnits);
    UnitDef* u = m_unitDefs[index];
    // As with events and responses, the unit goes away only with its last use. The ordinals above
    // it then move down by one to close the gap.
    if (--u->m_nUseCount < 1) {
      int ordinal = u->m_iOrdinal;
      m_unitDefs.erase(m_unitDefs.begin() + index);
      delete u;
      for (UnitDef* o : m_unitDefs)
        if (o->m_iOrdinal > ordinal) --o->m_iOrdinal;
    }
  };
  if (m_pEngine) m_pEngine->RunWithRoadHeld(this, remove);
  else remove();
  if (m_pEngine) {
    if (index == m_pEngine->GetSelectedUnit()) m_pEngine->SetSelectedUnit(index - 1);
    // The request comes after the removal, so the responses are reshaped for the new number of
    // units.
    m_pEngine->RequestResponseReshape();
  }
  PostHint(5);
  return true;
}

UnitDef* SorvaneDocCore::UnitByOrdinal(int ordinal, int* index) {
  std::lock_guard<std::recursive_mutex> lock(m_csUnits);
  if (index) *index = -1;
  if (ordinal < 0 || ordinal >= static_cast<int>(m_unitDefs.size())) return nullptr;
  for (size_t k = 0; k < m_unitDefs.size(); ++k)
    if (++t_definitionsVisited, m_unitDefs[k]->m_iOrdinal == ordinal) {
      if (index) *index = static_cast<int>(k);
      return m_unitDefs[k];
    }
  return nullptr;
}

// Only the ordinals change; the units keep their positions in the list, so indices held elsewhere
// stay valid.
void SorvaneDocCore::ReorderUnits() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_csUnits);
    std::vector<size_t> order(m_unitDefs.size());
    std::iota(order.begin(), order.end(), 0);
    // Channel 3 with unit 2 gives the key 30002. The order is by channel first as long as unit
    // numbers lie between 0 and 9999.
    auto key = [this](size_t k) { return static_cast<int64_t>(m_unitDefs[k]->m_chan) * 10000 + m_unitDefs[k]->m_unit; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    // For channel and unit pairs (2,0), (1,1) and (1,0) the keys are 20000, 10001 and 10000, so
    // the units get the ordinals 2, 1 and 0.
    for (size_t rank = 0; rank < order.size(); ++rank) m_unitDefs[order[rank]]->m_iOrdinal = static_cast<int>(rank);
  }
  PostHint(5);
}

// Events are ordered by value and then by unit, not by their names. Unlike ReorderUnits, this
// moves the list entries themselves, so event indices change and the sort runs while the engine
// holds its workers off.
void SorvaneDocCore::AlphabetizeEvents() {
  auto sort = [this] {
    std::lock_guard<std::recursive_mutex> e(m_csEvents);
    std::lock_guard<std::recursive_mutex> r(m_csResponses);
    size_t n = m_eventDefs.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    auto key = [this](size_t k) {
      return static_cast<int64_t>(m_eventDefs[k]->m_value) * 10000 + m_eventDefs[k]->m_unit;
    };
    // The type is not part of the key, and the stable sort leaves events with equal keys in their
    // earlier order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    std::vector<EventDef*> events(n);
    std::vector<ResponseDef*> responses;
    for (size_t k = 0; k < n; ++k) events[k] = m_eventDefs[order[k]];
    // Responses follow their events only when there is exactly one place for each, as the response
    // at position k is taken to belong to event k. With other counts they keep their order and
    // ordinals.
    if (m_varDefs.size() == n) {
      responses.resize(n);
      for (size_t k = 0; k < n; ++k) {
        responses[k] = m_varDefs[order[k]];
        responses[k]->m_iOrdinal = static_cast<int>(k);
      }
      static_cast<std::vector<ResponseDef*>&>(m_varDefs) = responses;
    }
    static_cast<std::vector<EventDef*>&>(m_eventDefs) = events;
  };
  if (m_pEngine) m_pEngine->RunWithRoadHeld(this, sort);
  else sort();
  PostHint(4);
  PostHint(6);
}

// ---------------------------------------------------------------------------
// Add loops

void SorvaneDocCore::ShowMessage(const std::string& text) {
  if (m_pEngine) m_pEngine->ShowMessage(text);
  else std::fprintf(stderr, "Sorvane: %s\n", text.c_str());
}

void SorvaneDocCore::AddEventsWithDialog() {
  if (!m_fnEventDialog) return;
  // The data outlives each round, so the dialog opens again with the previous entries and the next
  // number.
  EventDialogData data;
  for (;;) {
    data.addAnother = false;
    if (m_fnEventDialog(data) == kDialogCancel) return;
    // For kind 2 the channel serves as the event's value and the unit number is kept; other kinds
    // use the entered number and unit 0.
    bool unitFiring = data.kind == 2;
    int value = unitFiring ? data.channel : data.number;
    int unit = unitFiring ? data.unit : 0;
    if (FindEvent(data.kind, value, unit) >= 0) {
      ShowMessage("This Event is already defined.");
      return;
    }
    auto* event = new EventDef(data.kind, value, unit);
    // The name must be set before AddEvent, which copies the display name into the new response
    // and would otherwise fix a generated one.
    event->m_strName = data.name;
    int index = AddEvent(event);
    if (data.background) m_iBkgVar = index;
    ++data.number;
    if (!data.addAnother) return;
  }
}

void SorvaneDocCore::AddUnitsWithDialog() {
  if (!m_fnUnitDialog) return;
  UnitDialogData data;
  for (;;) {
    data.addAnother = false;
    // Any answer but OK ends the loop, and so does a unit that is already defined.
    if (m_fnUnitDialog(data) != kDialogOk) return;
    if (FindUnit(data.channel, data.unit) >= 0) {
      ShowMessage("This Unit is already defined.");
      return;
    }
    auto* unit = new UnitDef(data.channel, data.unit);
    AddUnit(unit);
    {
      // The unit is already in the list by now and other threads can reach it, so its name is
      // written under the lock.
      std::lock_guard<std::recursive_mutex> lock(m_csUnits);
      unit->m_strName = data.label;
    }
    if (m_bAutoReOrderUnits) ReorderUnits();
    ++data.unit;
    if (!data.addAnother) return;
  }
}

}  // namespace quilex::sorvane
