// The client object's own logic: the ring reader in its element forms, the
// parameter readers and the command block layout.  Reaching the server
// (registry, processes, mappings, messages) lives in ClientLink.cpp.
#include "Client.h"
#include "RingReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace quilex::server;

// Delivers ring records, reads parameters and builds command blocks for the process's one client.
// A data call plans its read from the server's live count and a copy of the cursor, copies up to
// two runs of records, then stores the cursor and notes the stamp before it. Parameter getters
// copy out of the parameter view, which must be open first. Commands are laid out in the shared
// m_command, so each builder clears it, fills it and sends it before another one starts.
CClient* g_pClient = nullptr;

CClient::CClient()
    : m_iErrorReports(0),
      m_hDataMapping(nullptr),
      m_hParsMapping(nullptr),
      m_hServer(nullptr),
      m_hStatusList(nullptr),
      m_hClientWnd(nullptr),
      m_command{},
      m_szDataMappingName{},
      m_szParsMappingName{},
      m_pDataView(nullptr),
      m_dataViewSize(0),
      m_pParsView(nullptr),
      m_parsViewSize(0),
      m_header{},
      m_iClientType(-1) {}

// ---- data ring ------------------------------------------------------------------------

// The stamp of the record before the cursor, taken while its slot still
// holds it: after a restart of the server's count it tells the records
// written before the restart from those of the ring's previous lap.
void CClient::NoteLastStamp() {
  const int32_t cursor = m_header.recordsWritten;
  m_iStampCursor = cursor;
  // Cursor 0 has no record before it, so -1 stands for no stamp.
  m_llLastStamp = cursor > 0 ? quilex::SlotStamp(quilex::RecordSlot(m_pDataView, m_header, cursor - 1)) : -1;
}

// Works on a copy of the cursor, so a caller that delivers nothing can drop the copy and leave the
// records for the next call.
bool CClient::PlanRead(int n, quilex::RingPlan& plan, int32_t& cursor) {
  const int32_t written = quilex::LiveRecordsWritten(m_pDataView);
  cursor = m_header.recordsWritten;
  quilex::BeforeRestart before;
  // A count below the cursor means the server began counting again: with cursor 500 and count 20,
  // records from before the restart may still be unread.
  if (written >= 0 && written < cursor) {
    // The noted stamp helps only if it was taken for this very cursor; otherwise before keeps its
    // default.
    if (m_iStampCursor == cursor)
      before = quilex::RecordsBeforeRestart(m_pDataView, m_header, cursor, written, m_llLastStamp);
  } else if (written >= 0 && m_iStampCursor != cursor) {
    NoteLastStamp();
  }
  plan = quilex::PlanRingRead(written, n, cursor, m_header.capacity, before);
  if (!plan.badCount) return true;
  char text[64];
  snprintf(text, sizeof text, "Incorrect WFNum: %d", written);
  ReportError(text);
  return false;
}

// On entry *n is the room in records, on return the number delivered. Element's size is the output
// step, which lets one body serve all the record structures.
template <class Element>
void CClient::ReadStructures(int* n, Element* records, int* extra, int* skipped) {
  if (!n) return;
  if (!m_pDataView) {
    *n = 0;
    return;
  }
  // Stored before planning, so the caller gets it even when the count is bad or there is no
  // buffer.
  if (extra) *extra = quilex::LiveExtraCount(m_pDataView);
  // The cursor moves only when records are delivered: without a buffer
  // nothing is taken, and the next call with one still gets them.
  quilex::RingPlan plan;
  int32_t cursor = 0;
  if (!PlanRead(*n, plan, cursor)) {
    *n = 0;
    return;
  }
  if (!records) {
    if (skipped) *skipped = 0;
    *n = 0;
    return;
  }
  m_header.recordsWritten = cursor;
  if (skipped) *skipped = plan.skipped;
  uint8_t* out = reinterpret_cast<uint8_t*>(records);
  // Records from before the restart go first to keep the order of writing. With 3 of them, the
  // second run starts at the fourth output element.
  if (plan.countBefore > 0) {
    quilex::CopyRecords(m_pDataView, m_header, plan.firstBefore, plan.countBefore, out, sizeof(Element));
    out += size_t(plan.countBefore) * sizeof(Element);
  }
  if (plan.count > 0) quilex::CopyRecords(m_pDataView, m_header, plan.first, plan.count, out, sizeof(Element));
  // Has to follow the new cursor value, because the stamp is read from the slot just before it.
  NoteLastStamp();
  *n = plan.Delivered();
}

// A missing parameter view is passed over without a report and leaves both outputs as they were.
// The words do not depend on how many records were read.
void CClient::StoreWords14And15(int* word14, int* word15) {
  if (!m_pParsView) return;
  if (word14) *word14 = GlobalWord(kWord14);
  if (word15) *word15 = GlobalWord(kWord15);
}

void CClient::GetTimeStampArrays(int* n, int16_t* type, int16_t* channel, int16_t* unit, int* stamp) {
  if (!n) return;
  if (!m_pDataView) {
    *n = 0;
    return;
  }
  quilex::RingPlan plan;
  int32_t cursor = 0;
  if (!PlanRead(*n, plan, cursor)) {
    *n = 0;
    return;
  }
  // All four arrays are needed; if one is missing, the cursor stays put and nothing is lost.
  if (!type || !channel || !unit || !stamp) {
    *n = 0;
    return;
  }
  m_header.recordsWritten = cursor;
  const int32_t b = plan.countBefore;
  quilex::CopyRecordArrays(m_pDataView, m_header, plan.firstBefore, b, type, channel, unit, stamp);
  // The arrays are indexed by record, so the second run is shifted by b entries in each of them.
  quilex::CopyRecordArrays(m_pDataView, m_header, plan.first, plan.count, type + b, channel + b, unit + b, stamp + b);
  NoteLastStamp();
  *n = plan.Delivered();
}

void CClient::GetTimeStampStructures(int* n, TimeStampStructure* records) {
  ReadStructures(n, records, nullptr, nullptr);
}

void CClient::GetTimeStampStructuresEx(int* n, TimeStampStructure* records, int* word14, int* word15) {
  ReadStructures(n, records, nullptr, nullptr);
  StoreWords14And15(word14, word15);
}

void CClient::GetWaveFormStructures(int* n, WaveFormStructure* records) {
  ReadStructures(n, records, nullptr, nullptr);
}

void CClient::GetWaveFormStructuresEx(int* n, WaveFormStructure* records, int* extra, int* skipped) {
  ReadStructures(n, records, extra, skipped);
}

void CClient::GetWaveFormStructuresEx2(int* n, WaveFormStructure* records, int* extra, int* skipped, int* word14,
                                       int* word15) {
  ReadStructures(n, records, extra, skipped);
  StoreWords14And15(word14, word15);
}

void CClient::GetLongWaveFormStructures(int* n, LongWaveFormStructure* records, int* extra, int* skipped) {
  ReadStructures(n, records, extra, skipped);
}

void CClient::GetLongWaveFormStructuresEx2(int* n, LongWaveFormStructure* records, int* extra, int* skipped,
                                           int* word14, int* word15) {
  ReadStructures(n, records, extra, skipped);
  StoreWords14And15(word14, word15);
}

void CClient::InitDataTransfer() {
  if (m_pDataView) {
    const int32_t written = quilex::LiveRecordsWritten(m_pDataView);
    if (written >= 0) {
      // Moving the cursor to the live count drops everything written so far; the next read starts
      // with records that arrive after this call.
      m_header.recordsWritten = written;
      NoteLastStamp();
    }
  }
  Command(kCmdStartData, {int32_t(HwndToValue(m_hClientWnd))});
}

// ---- parameters -------------------------------------------------------------------------

bool CClient::HaveParameters() {
  if (m_pParsView) return true;
  ReportError("Parameter buffer is not opened");
  return false;
}

// Does not test the view, so callers check it first. Index 8 reads bytes 32 to 35; memcpy avoids
// any alignment demand.
int32_t CClient::GlobalWord(int index) const {
  int32_t v;
  std::memcpy(&v, m_pParsView + 4 * size_t(index), 4);
  return v;
}

// Fills kSpikeChannels entries, one 4-byte field from each record. Entry 0 belongs to the record
// GetName calls channel 1.
void CClient::GetChannelField(size_t fieldOffset, int* values) {
  if (!HaveParameters() || !values) return;
  for (int c = 0; c < kSpikeChannels; ++c)
    std::memcpy(
        &values[c],
        m_pParsView + offsetof(ServerParameters, spike) + size_t(c) * sizeof(SpikeChannelParameters) + fieldOffset, 4);
}

// At most 31 characters, zero-padded, and always terminated at index 31.
void CClient::CopyName(const char* stored, size_t storedSize, char* name) {
  size_t i = 0;
  for (; i < size_t(kNameChars) && i < storedSize && stored[i]; ++i) name[i] = stored[i];
  // Writes up to index kNameChars, so name needs kNameChars + 1 bytes even for a short text.
  for (; i <= size_t(kNameChars); ++i) name[i] = 0;
}

void CClient::GetName(int channel, char* name) {
  if (!HaveParameters() || !name) return;
  // Channels count from 1. A stored size of 0 stops the copy at once, so a bad channel gives an
  // all-zero name.
  if (channel < 1 || channel > kSpikeChannels) return CopyName("", 0, name);
  // The name is read from the record's first bytes, so it has to remain the first member there.
  CopyName(reinterpret_cast<const char*>(m_pParsView + offsetof(ServerParameters, spike) +
                                         size_t(channel - 1) * sizeof(SpikeChannelParameters)),
           sizeof(SpikeChannelParameters::name), name);
}

void CClient::GetEventName(int event, char* name) {
  if (!HaveParameters() || !name) return;
  if (event < 1 || event > kEventChannels) return CopyName("", 0, name);
  CopyName(reinterpret_cast<const char*>(m_pParsView + offsetof(ServerParameters, event) +
                                         size_t(event - 1) * sizeof(EventChannelParameters)),
           sizeof(EventChannelParameters::name), name);
}

void CClient::GetSlowChanName(int slow, char* name) {
  if (!HaveParameters() || !name) return;
  // Slow channels count from 0, unlike spike and event channels.
  if (slow < 0 || slow >= kSlowChannels) return CopyName("", 0, name);
  CopyName(reinterpret_cast<const char*>(m_pParsView + offsetof(ServerParameters, slow) +
                                         size_t(slow) * sizeof(SlowChannelParameters)),
           sizeof(SlowChannelParameters::name), name);
}

namespace {
// value = enabled, gain = gain x preamp gain (when the preamp gain is at least 1)
void ReadSlow(const uint8_t* pars, int count, int total, int* values, int* gains) {
  for (int s = 0; s < total; ++s) {
    // Channels from count up to total keep these values: disabled, with gain 1.
    int value = 0, gain = 1;
    if (s < count) {
      SlowChannelParameters rec;
      std::memcpy(&rec, pars + offsetof(ServerParameters, slow) + size_t(s) * sizeof rec, sizeof rec);
      value = rec.enabled;
      // Gain 10 with preamp gain 50 gives 500; with preamp gain 0 it stays 10. The product is
      // formed in 64 bits so that it cannot overflow before it is narrowed.
      gain = rec.preampGain >= 1 ? int(int64_t(rec.gain) * rec.preampGain) : rec.gain;
    }
    if (values) values[s] = value;
    if (gains) gains[s] = gain;
  }
}
}  // namespace

void CClient::GetSlowInfo(int* frequency, int* values, int* gains) {
  if (!HaveParameters()) return;
  ReadSlow(m_pParsView, 16, 16, values, gains);
  if (frequency) *frequency = GlobalWord(kWordSlowFrequency);
}

void CClient::GetSlowInfo64(int* frequency, int* values, int* gains) {
  if (!HaveParameters()) return;
  // Below version 110 only 32 records are read, yet all 64 outputs are filled. The version is
  // known here because OpenMappings takes the data header before it opens the parameters.
  ReadSlow(m_pParsView, m_header.version >= 110 ? 64 : 32, 64, values, gains);
  if (frequency) *frequency = GlobalWord(kWordSlowFrequency);
}

void CClient::GetSlowInfo256(int* cardRates, int* values, int* gains) {
  if (!HaveParameters()) return;
  const int count = m_header.version >= 120 ? 256 : m_header.version >= 110 ? 64 : 32;
  ReadSlow(m_pParsView, count, 256, values, gains);
  if (cardRates) {
    // A card whose word is zero gets its rate from the tick: 25 gives 1000000 / 25 = 40000. The
    // test for a positive tick prevents a division by zero.
    const int32_t tick = GlobalWord(kWordTimeStampTick);
    for (int i = 0; i < 4; ++i)
      cardRates[i] = GlobalWord(kWordCardSlow0 + i) ? GlobalWord(kWordSlowFrequency) : tick > 0 ? 1000000 / tick : 0;
  }
}

// ---- command blocks ----------------------------------------------------------------------

void CClient::ClearBlock(int bytes) { std::memset(m_command.word, 0, std::min(size_t(bytes), sizeof m_command)); }

// A text from the given byte, cut to maxChars and to what the 260 bytes hold
// with their terminator.
void CClient::PutText(int byteOffset, const char* text, int maxChars) {
  if (!text) return;
  char* dst = m_command.Bytes() + byteOffset;
  // One byte is held back for the terminator: from offset 8 there is room for 260 - 8 - 1 = 251
  // characters.
  const int room = kCommandBytes - byteOffset - 1;
  const int limit = maxChars < room ? maxChars : room;
  // Writes no terminator itself; the zero comes from the ClearBlock that has to run before.
  for (int i = 0; i < limit && text[i]; ++i) dst[i] = text[i];
}

// The list is not checked against the block's size, so it must fit behind the code. Returns 1 when
// sent, 0 when not.
int CClient::Command(int32_t code, std::initializer_list<int32_t> words) {
  ClearBlock();
  m_command.word[0] = code;
  int i = 1;
  for (int32_t w : words) m_command.word[i++] = w;
  return SendCommand(-1);
}

int CClient::CommandArray(int32_t code, const int* values, int count) {
  // With 65 words in a short block, 64 values just fit behind the code; 256 values need the long
  // block.
  const bool longBlock = count > kCommandWords - 1;
  ClearBlock(longBlock ? kLongCommandBytes : kCommandBytes);
  m_command.word[0] = code;
  // Without values the cleared block still goes out, carrying zeros.
  if (values) std::memcpy(&m_command.word[1], values, size_t(count) * 4);
  return longBlock ? SendCommandSized(kLongCommandBytes) : SendCommand(-1);
}
