/*
 * Keeps the referencing and routing state of the set and sends the matching commands to the
 * hardware through the link. The same fact is held from two sides, in the channel records and in
 * the reference slots or board tables, and the operations update both; CheckInvariants tests that
 * they agree. Channels are addressed by box and index, while the hardware routing and the tables
 * use a 1-based spike number that runs through all boxes. The box configuration and board counts
 * must be set before ResetAll, which derives the channel kinds and output counts from them.
 * Loading expects freshly cleared tables.
 */
#include <jorn/JornModel.h>
#include <platform/cnumber.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace quilex::jorn {

namespace {
constexpr int kBncOutputBase = 17;  // BNC i is output i + 17
}

// Counts of 0 pass, so an unused box is valid too. A box with 32 spike and 16 FP channels must
// give 48 channels and 3 boards of 16.
bool IsValidWqa(const WqaConfig& w) {
  auto sixteens = [](int v) { return v >= 0 && v <= 64 && v % 16 == 0; };
  return sixteens(w.NumSpikeChans) && sixteens(w.NumLFPChans) && w.NumChans == w.NumSpikeChans + w.NumLFPChans &&
         w.NumChans <= 64 && w.NumBoards == w.NumChans / 16 && w.ChansPerBoards == 16;
}

// The unused boxes are checked as well, but only the boxes in use must have channels.
bool IsValidBoxConfig(const BoxConfig& c) {
  if (c.NumWQA < 1 || c.NumWQA > kMaxBoxes) return false;
  for (int b = 0; b < kMaxBoxes; ++b)
    if (!IsValidWqa(c.wqa[size_t(b)]) || (b < c.NumWQA && c.wqa[size_t(b)].NumChans == 0)) return false;
  return true;
}

// In both tables -1 marks a free output; other entries hold spike numbers.
OutputBoard::OutputBoard() {
  for (auto& bank : outTable)
    for (auto& slot : bank) std::fill(std::begin(slot), std::end(slot), -1);
  for (auto& bank : bncTable)
    for (auto& slot : bank) std::fill(std::begin(slot), std::end(slot), -1);
}

JornModel::JornModel(JornLink& link, JornHost& host) : m_link(link), m_host(host) { ResetAll(); }

// ---- numbering ------------------------------------------------------------------

int JornModel::SpikeNumber(int box, int c) const {
  // Spike numbers start at 1 and continue from box to box: after a box with 32 spike channels,
  // channel 4 of the next one is 37. FP channels and positions out of range give -1, which callers
  // use to tell the kinds apart.
  if (box < 0 || box >= config.NumWQA || c < 0 || c >= config.wqa[size_t(box)].NumSpikeChans) return -1;
  int n = 0;
  for (int b = 0; b < box; ++b) n += config.wqa[size_t(b)].NumSpikeChans;
  return n + c + 1;
}

// FP channels are counted apart from spikes, also from 1. They follow the spike channels in a box,
// so with 32 spikes in box 0 its channel 33 is FP 2.
int JornModel::FpNumber(int box, int c) const {
  if (box < 0 || box >= config.NumWQA) return -1;
  const WqaConfig& w = config.wqa[size_t(box)];
  if (c < w.NumSpikeChans || c >= w.NumChans) return -1;
  int n = 0;
  for (int b = 0; b < box; ++b) n += config.wqa[size_t(b)].NumLFPChans;
  return n + (c - w.NumSpikeChans) + 1;
}

// The inverse of SpikeNumber. With 32 spikes in box 0, number 37 passes that box and gives box 1,
// channel 37 - 1 - 32 = 4. A number below 1 or beyond the last spike returns false and sets both
// results to 0.
bool JornModel::SpikeToChannel(int n, int& box, int& c) const {
  int total = 0;
  for (int b = 0; b < config.NumWQA && n >= 1; ++b) {
    const int k = config.wqa[size_t(b)].NumSpikeChans;
    if (total + k >= n) {
      box = b;
      c = n - 1 - total;
      return true;
    }
    total += k;
  }
  box = 0;
  c = 0;
  return false;
}

// Returns a position among the FP channels of the box; the box's spike count has to be added to
// get a channel index.
bool JornModel::FpToChannel(int n, int& box, int& fpIndex) const {
  int total = 0;
  for (int b = 0; b < config.NumWQA && n >= 1; ++b) {
    const int k = config.wqa[size_t(b)].NumLFPChans;
    if (total + k >= n) {
      box = b;
      fpIndex = n - 1 - total;
      return true;
    }
    total += k;
  }
  box = 0;
  fpIndex = 0;
  return false;
}

int JornModel::TotalSpikeChannels() const {
  int n = 0;
  for (int b = 0; b < config.NumWQA; ++b) n += config.wqa[size_t(b)].NumSpikeChans;
  return n;
}

int JornModel::TotalFpChannels() const {
  int n = 0;
  for (int b = 0; b < config.NumWQA; ++b) n += config.wqa[size_t(b)].NumLFPChans;
  return n;
}

// The number of FP channels that match one trode: 4 / 2 = 2, while 1 / 2 would round to 0 and is
// raised to 1 so that FpGroupStart can divide by it.
int JornModel::FpGroupSize() const { return std::max(1, settings.trodality / settings.spfpratio); }

// Expects an FP channel. With 32 spikes and a group of 2, channel 35 gives 32 + 2 * (3 / 2) = 34.
int JornModel::FpGroupStart(int box, int c) const {
  const int first = config.wqa[size_t(box)].NumSpikeChans, g = FpGroupSize();
  return first + g * ((c - first) / g);
}

// The number of BNCs the monitor drives: none when off, one for a single channel, or one for each
// channel of a trode.
int BncMonitor::Bncs() const {
  if (!m_settings.useBNC1monitor) return 0;
  return m_settings.trodalBNC ? m_settings.trodality : 1;
}

// In trode mode the click on any channel starts at its trode's first one: at trodality 4, channel
// 6 gives 4 * (5 / 4) + 1 = 5.
int BncMonitor::FirstChannel(int n) const {
  return m_settings.trodalBNC ? m_settings.trodality * ((n - 1) / m_settings.trodality) + 1 : n;
}

// A monitor showing a whole trode does not follow the active channel; it changes only on a click,
// through RouteMonitorClick.
bool BncMonitor::FollowsActiveChannel() const {
  return m_settings.useBNC1monitor && (!m_settings.trodalBNC || m_settings.trodality == 1);
}

// As many BNCs as the trodality are reserved on the first lower board, even while the monitor
// drives just one of them.
bool JornModel::IsReservedBnc(int bank, int slot, int bnc) const {
  return settings.useBNC1monitor && bank == 0 && slot == 0 && bnc < settings.trodality;
}

// ---- commands -------------------------------------------------------------------

// The texts take the box, the channel and the reference 1-based, in that
// order; a text that names fewer leaves the rest out.
ReferenceCommand ReferenceCommand::Make(const char* format, int box, int c, int r) {
  ReferenceCommand k;
  quilex::CSnprintf(k.m_text, sizeof k.m_text, format, box + 1, c + 1, r + 1);
  return k;
}

ReferenceCommand ReferenceCommand::Reset() { return Make("#40/0", 0, 0, 0); }
ReferenceCommand ReferenceCommand::StopSource(int box, int c) { return Make("#0%1d40/3,%d", box, c, 0); }
ReferenceCommand ReferenceCommand::Source(int box, int c, int r) { return Make("#0%1d40/2,%d,%d", box, c, r); }
ReferenceCommand ReferenceCommand::Release(int box, int c) { return Make("#0%1d40/5,%d", box, c, 0); }
// References are sent as r + 1, and a negative r sends the fixed 8 instead. Callers use r = -1 to
// take a channel off its reference.
ReferenceCommand ReferenceCommand::Reference(int box, int c, int r) {
  return r >= 0 ? Make("#0%1d40/4,%d,%d", box, c, r) : Make("#0%1d40/4,%d,8", box, c, 0);
}

// Stops the channel as a source first, then makes it the source of r; r = -1 only stops it.
// Changes no tables.
void JornModel::SendReferenceSource(int box, int c, int r) {
  ReferenceCommand::StopSource(box, c).Send(m_link);
  if (r >= 0) ReferenceCommand::Source(box, c, r).Send(m_link);
}

// The channel is released before it gets the new reference, or the value for no reference when r
// is -1. Changes no tables.
void JornModel::SendReferencing(int box, int c, int r) {
  ReferenceCommand::Release(box, c).Send(m_link);
  ReferenceCommand::Reference(box, c, r).Send(m_link);
}

// A -1 in any argument means there is nothing to route, and no command is sent. Outputs are
// counted from 1 here, OUTs first and BNCs from kBncOutputBase.
void JornModel::Connect(int board, int channel, int output) {
  if (board == -1 || channel == -1 || output == -1) return;
  m_link.OON_Ex(board, channel, output);
}

void JornModel::Disconnect(int board, int output) {
  if (board == -1) return;
  m_link.OOF_Ex(board, output);
}

// Resets only the referencing in the hardware; the tables stay, which is what lets ReSendAll
// rebuild it from them.
void JornModel::GlobalReset() {
  ReferenceCommand::Reset().Send(m_link);
  m_host.Pause(10);
}

// ---- operations -----------------------------------------------------------------

void JornModel::ResetAll() {
  // Clears tables only and sends nothing, so callers that need quiet hardware follow it with
  // GlobalReset, AllOutsOff and AllBncsOff. All boxes are covered, used or not, because the
  // configuration may just have changed.
  for (int b = 0; b < kMaxBoxes; ++b) {
    const WqaConfig& w = config.wqa[size_t(b)];
    for (int c = 0; c < kBoxChannels; ++c) {
      ChannelRecord& ch = chan(b, c);
      ch = ChannelRecord{};
      ch.isSpike = c < w.NumSpikeChans;
    }
    for (int r = 0; r < kReferences; ++r) {
      ref(b, r).type = -1;
      ref(b, r).source = -1;
      ref(b, r).count = 0;
    }
  }
  for (int bank = 0; bank < kBanks; ++bank)
    for (int slot = 0; slot < kBoardSlots; ++slot) {
      const size_t k = size_t(bank * 2 + slot);
      const bool present = IsBoardPresent(bank, slot);
      boards.bncCount[k] = present ? kBncs : 0;
      boards.outCount[k] = present ? kOuts : 0;
      std::fill(std::begin(boards.outTable[bank][slot]), std::end(boards.outTable[bank][slot]), -1);
      // The monitor's BNCs stay routed in the hardware (All BNCs off spares
      // them), so their entries stay as well.
      const int keep = bank == 0 && slot == 0 && present ? Monitor().Bncs() : 0;
      for (int i = keep; i < kBncs; ++i) boards.bncTable[bank][slot][i] = -1;
      for (int i = 0; i < keep; ++i) {
        int b, c;
        const int n = boards.bncTable[0][0][i];
        // A kept entry has to name a spike channel that still exists and lies in the lower bank.
        // Setting it to -1 makes the next AllBncsOff disconnect that BNC instead of sparing it.
        if (n >= 0 && (n > 64 || !SpikeToChannel(n, b, c))) boards.bncTable[0][0][i] = -1;
      }
    }
}

// Clears hardware and tables together, but leaves OUT and BNC routing alone. It does not mark the
// set as modified; EveryRefOff does.
void JornModel::ResetReferencing() {
  GlobalReset();
  for (int b = 0; b < config.NumWQA; ++b) {
    for (int c = 0; c < kBoxChannels; ++c) {
      chan(b, c).reference = -1;
      chan(b, c).isSource = false;
    }
    for (int r = 0; r < kReferences; ++r) {
      ref(b, r).type = -1;
      ref(b, r).source = -1;
      ref(b, r).count = 0;
    }
  }
}

// Closes the gap and keeps the order: removing 7 from 3, 7, 9 leaves 3, 9 with a count of 2. A
// channel that is not listed changes nothing. The channel's own record and the hardware are left
// to the caller.
void JornModel::RemoveMember(int box, int c, int r) {
  ReferenceSlot& slot = ref(box, r);
  auto end = slot.members.begin() + slot.count;
  auto it = std::find(slot.members.begin(), end, c);
  if (it == end) return;
  std::copy(it + 1, end, it);
  --slot.count;
}

// Clears the source on both sides in the tables only. The member list stays, so that
// SetReferenceSource can put a new source in front of it; callers that end the reference must
// empty the list themselves.
void JornModel::ReleaseSource(int box, int r) {
  ReferenceSlot& slot = ref(box, r);
  if (slot.source >= 0) {
    ChannelRecord& s = chan(box, slot.source);
    s.isSource = false;
    s.reference = -1;
  }
  slot.source = -1;
  slot.type = -1;
}

// Makes a channel the source of r, replacing an earlier source of the same kind while its members
// stay. A channel that already has a reference, as source or as member, is refused without a
// message. A source of the other kind can be replaced only when the reference has no members.
bool JornModel::SetReferenceSource(int box, int c, int r) {
  ChannelRecord& ch = chan(box, c);
  if (ch.reference >= 0) return false;
  ReferenceSlot& slot = ref(box, r);
  const int type = ch.isSpike ? 1 : 2;
  if (slot.source >= 0 && slot.count > 0 && slot.type != type) {
    // The members stay: a source of the other kind would leave them on a
    // reference of the wrong kind.
    m_host.ShowMessage(ch.isSpike ? "Can't assign a spike ref to an fp ref!"
                                  : "Can't assign an fp ref to a spike ref!");
    return false;
  }
  if (slot.source >= 0) {
    const int s = slot.source;
    // The hardware commands for the old source go out first, because ReleaseSource forgets which
    // channel it was.
    SendReferenceSource(box, s, -1);
    SendReferencing(box, s, -1);
    ReleaseSource(box, r);
  } else {
    slot.count = 0;
  }
  slot.source = c;
  slot.type = type;
  ch.isSource = true;
  ch.reference = r;
  SendReferenceSource(box, c, r);
  Modified();
  return true;
}

// Makes the channel a member of r. Sources, references without a source and references of the
// other kind are passed over silently, so a group can be sent through here channel by channel.
void JornModel::ReferenceChannel(int box, int c, int r) {
  ChannelRecord& ch = chan(box, c);
  const ReferenceSlot& target = ref(box, r);
  if (ch.isSource || target.source < 0 || target.type != (ch.isSpike ? 1 : 2)) return;
  SendReferencing(box, c, r);
  // Leaving the old list before joining the new one keeps a channel listed once, even when it is
  // applied to the reference it already has.
  if (ch.reference >= 0) RemoveMember(box, c, ch.reference);
  ch.reference = r;
  ReferenceSlot& slot = ref(box, r);
  slot.members[size_t(slot.count++)] = c;
  Modified();
}

// On a reference without a source the channel becomes that source; otherwise the whole trode or FP
// group around the channel joins as members. The kind checks come first and let an empty reference
// through, since its type is -1.
bool JornModel::ApplyReferenceToChannel(int box, int p, int c) {
  ChannelRecord& ch = chan(box, c);
  const ReferenceSlot& slot = ref(box, p);
  if (slot.type == 1 && !ch.isSpike) {
    m_host.ShowMessage("Can't assign a spike ref to an fp channel!");
    return false;
  }
  if (slot.type == 2 && ch.isSpike) {
    m_host.ShowMessage("Can't assign an fp ref to a spike channel!");
    return false;
  }
  if (slot.source < 0) return SetReferenceSource(box, c, p);
  if (ch.isSource) return false;
  const WqaConfig& w = config.wqa[size_t(box)];
  int first, size, end;
  if (ch.isSpike) {
    first = TrodeStart(c);
    size = settings.trodality;
    end = w.NumSpikeChans;
  } else {
    first = FpGroupStart(box, c);
    size = FpGroupSize();
    end = w.NumChans;
  }
  // The end test keeps a short last group from running on into the FP channels or past the box. If
  // the source lies in the group it is skipped, as it must not be a member too.
  for (int k = first; k < first + size && k < end; ++k)
    if (!chan(box, k).isSource) ReferenceChannel(box, k, p);
  m_host.Repaint();
  Modified();
  return true;
}

// Frees a single member. A source is refused, since its members would be left without one;
// ClearReference handles that case. A channel without a reference sends nothing but still returns
// true.
bool JornModel::UnreferenceChannel(int box, int c) {
  ChannelRecord& ch = chan(box, c);
  if (ch.isSource) {
    m_host.ShowMessage(
        "If you really want to clear this entire REF chan, right-click on the colored box in the REF row");
    return false;
  }
  if (ch.reference >= 0) {
    RemoveMember(box, c, ch.reference);
    ch.reference = -1;
    SendReferencing(box, c, -1);
  }
  Modified();
  return true;
}

// Frees the members while the list still names them, then stops the source and empties the list.
// The source is sent before ReleaseSource because that call sets it to -1.
void JornModel::ClearReference(int box, int r) {
  ReferenceSlot& slot = ref(box, r);
  for (int i = 0; i < slot.count; ++i) {
    const int m = slot.members[size_t(i)];
    SendReferencing(box, m, -1);
    chan(box, m).reference = -1;
  }
  if (slot.source >= 0) SendReferenceSource(box, slot.source, -1);
  ReleaseSource(box, r);
  slot.count = 0;
  Modified();
}

// Moves the members of r to p and ends r, whose source becomes free rather than a member of p.
// Both need a source of the same kind. Merging a reference with itself is refused: the loop would
// append to the list it is reading.
bool JornModel::MergeReference(int box, int r, int p) {
  ReferenceSlot& from = ref(box, r);
  ReferenceSlot& to = ref(box, p);
  if (r == p || from.source < 0 || to.source < 0 || from.type != to.type) return false;
  for (int i = 0; i < from.count; ++i) {
    const int m = from.members[size_t(i)];
    // No duplicate check is needed, as a channel is a member of one reference at most.
    to.members[size_t(to.count++)] = m;
    chan(box, m).reference = p;
    SendReferencing(box, m, p);
  }
  from.count = 0;
  SendReferenceSource(box, from.source, -1);
  ReleaseSource(box, r);
  Modified();
  return true;
}

// ---- routing --------------------------------------------------------------------

bool JornModel::ConnectOut(int bank, int slot, int o, int box, int c) {
  // The channel must be a spike, have no OUT yet and lie in the board's bank, numbers 1 to 64
  // being the lower one. An OUT in use is taken over from its present channel. Refusals happen
  // before any command is sent, so they leave hardware and tables as they were.
  ChannelRecord& ch = chan(box, c);
  if (!IsBoardPresent(bank, slot) || o < 0 || o >= boards.outCount[size_t(bank * 2 + slot)]) return false;
  if (ch.outIndex >= 0) return false;
  if (!ch.isSpike) {
    m_host.ShowMessage("Can't assign an OUT to an FP channel!");
    return false;
  }
  const int n = SpikeNumber(box, c);
  if (BankOf(n) != bank) {
    m_host.ShowMessage("OUTs can only be assigned to SIG channels within the same 64 channel bank!");
    return false;
  }
  const int board = HardwareBoard(bank, slot);
  Disconnect(board, o + 1);
  int& entry = boards.outTable[bank][slot][o];
  int ob, oc;
  // The entry still names the former channel here. Its record must be cleared before the entry is
  // overwritten, or two channels would claim the same OUT.
  if (entry >= 0 && SpikeToChannel(entry, ob, oc)) {
    chan(ob, oc).outIndex = -1;
    chan(ob, oc).outBoard = -1;
  }
  Connect(board, n, o + 1);
  ch.outIndex = o;
  ch.outBoard = slot;
  entry = n;
  Modified();
  return true;
}

// Works like ConnectOut, but also refuses the BNCs reserved for the monitor, without a message.
// BNC 0 is sent as output 17.
bool JornModel::ConnectBnc(int bank, int slot, int i, int box, int c) {
  ChannelRecord& ch = chan(box, c);
  if (!IsBoardPresent(bank, slot) || i < 0 || i >= boards.bncCount[size_t(bank * 2 + slot)]) return false;
  if (ch.bncIndex >= 0 || IsReservedBnc(bank, slot, i)) return false;
  if (!ch.isSpike) {
    m_host.ShowMessage("Can't assign a BNC to an FP channel!");
    return false;
  }
  const int n = SpikeNumber(box, c);
  if (BankOf(n) != bank) {
    m_host.ShowMessage("BNCs can only be assigned to SIG channels within the same 64 channel bank!");
    return false;
  }
  const int board = HardwareBoard(bank, slot);
  Disconnect(board, i + kBncOutputBase);
  int& entry = boards.bncTable[bank][slot][i];
  int ob, oc;
  if (entry >= 0 && SpikeToChannel(entry, ob, oc)) {
    chan(ob, oc).bncIndex = -1;
    chan(ob, oc).bncBoard = -1;
  }
  Connect(board, n, i + kBncOutputBase);
  ch.bncIndex = i;
  ch.bncBoard = slot;
  entry = n;
  Modified();
  return true;
}

// Sends the command even if the table shows the OUT as free, so the hardware is cleared in either
// case. The owner is found through the table and its record cleared with the entry.
void JornModel::DisconnectOut(int bank, int slot, int o) {
  if (!IsBoardPresent(bank, slot) || o < 0 || o >= kOuts) return;
  Disconnect(HardwareBoard(bank, slot), o + 1);
  int& entry = boards.outTable[bank][slot][o];
  int b, c;
  if (entry >= 0 && SpikeToChannel(entry, b, c)) {
    chan(b, c).outIndex = -1;
    chan(b, c).outBoard = -1;
  }
  entry = -1;
  Modified();
}

void JornModel::DisconnectBnc(int bank, int slot, int i) {
  if (!IsBoardPresent(bank, slot) || i < 0 || i >= kBncs) return;
  // The monitor's BNCs are left alone (on either board of the lower bank).
  if (settings.useBNC1monitor && bank == 0 && i < settings.trodality) return;
  Disconnect(HardwareBoard(bank, slot), i + kBncOutputBase);
  int& entry = boards.bncTable[bank][slot][i];
  int b, c;
  if (entry >= 0 && SpikeToChannel(entry, b, c)) {
    chan(b, c).bncIndex = -1;
    chan(b, c).bncBoard = -1;
  }
  entry = -1;
  Modified();
}

// Starts from the channel's side. FP channels and channels without an OUT are passed over.
void JornModel::DisconnectChannelOut(int box, int c) {
  ChannelRecord& ch = chan(box, c);
  const int n = SpikeNumber(box, c);
  if (n < 0 || ch.outIndex < 0) return;
  const int bank = BankOf(n);
  // Lower bank boards are 1 and 2, upper bank boards 3 and 4: slot 1 becomes board 2 for channel
  // 10 and board 4 for channel 70.
  Disconnect(ch.outBoard + (n <= 64 ? 1 : 3), ch.outIndex + 1);
  boards.outTable[bank][ch.outBoard][ch.outIndex] = -1;
  ch.outIndex = -1;
  ch.outBoard = -1;
  Modified();
}

void JornModel::DisconnectChannelBnc(int box, int c) {
  ChannelRecord& ch = chan(box, c);
  const int n = SpikeNumber(box, c);
  if (n < 0 || ch.bncIndex < 0) return;
  const int bank = BankOf(n);
  Disconnect(ch.bncBoard + (n <= 64 ? 1 : 3), ch.bncIndex + kBncOutputBase);
  boards.bncTable[bank][ch.bncBoard][ch.bncIndex] = -1;
  ch.bncIndex = -1;
  ch.bncBoard = -1;
  Modified();
}

// All OUTs off and Disconnect all OUTs send the same commands and leave the
// same tables; they differ in two things only.  All OUTs off (start-up, New,
// Open, a configuration change) ends a pending OUT pick and clears the OUT
// entries of all four boxes, since the box configuration may just have
// changed.  Disconnect all OUTs (the menu command, after its question) keeps
// any pick and clears the boxes in use.
void JornModel::AllOutsOff() {
  if (pickMode == 3) pickMode = -1;
  OutsOff(kMaxBoxes);
}

// Clears the table and disconnects every OUT of the boards present, then wipes the OUT fields in
// the given number of boxes. Whole boxes are wiped, so no owner has to be looked up.
void JornModel::OutsOff(int boxes) {
  for (int bank = 0; bank < kBanks; ++bank)
    for (int slot = 0; slot < boards.boardsPerBank[size_t(bank)]; ++slot)
      for (int o = 0; o < kOuts; ++o) {
        boards.outTable[bank][slot][o] = -1;
        Disconnect(HardwareBoard(bank, slot), o + 1);
      }
  for (int b = 0; b < boxes; ++b)
    for (ChannelRecord& ch : m_chan[size_t(b)]) {
      ch.outIndex = -1;
      ch.outBoard = -1;
    }
  Modified();
  m_host.Repaint();
}

// Used after a reset, this ends a pending BNC pick and spares the monitor's BNCs, unlike
// EveryBncOff. The records of all boxes can be cleared all the same, because monitor routing lives
// only in the table.
void JornModel::AllBncsOff() {
  if (pickMode == 4) pickMode = -1;
  for (int bank = 0; bank < kBanks; ++bank)
    for (int slot = 0; slot < boards.boardsPerBank[size_t(bank)]; ++slot) {
      const int spared = bank == 0 && slot == 0 ? Monitor().Bncs() : 0;
      for (int i = 0; i < kBncs; ++i) {
        // A monitor BNC is spared only while the model knows what it carries.
        if (i < spared && boards.bncTable[bank][slot][i] >= 0) continue;
        boards.bncTable[bank][slot][i] = -1;
        Disconnect(HardwareBoard(bank, slot), i + kBncOutputBase);
      }
    }
  for (auto& box : m_chan)
    for (ChannelRecord& ch : box) {
      ch.bncIndex = -1;
      ch.bncBoard = -1;
    }
  Modified();
  m_host.Repaint();
}

// Also disconnects the monitor's BNCs, which stay dark until the monitor is routed again by a
// click or a change of the active channel. A pending pick is kept.
void JornModel::EveryBncOff() {
  for (int bank = 0; bank < kBanks; ++bank)
    for (int slot = 0; slot < boards.boardsPerBank[size_t(bank)]; ++slot)
      for (int i = 0; i < kBncs; ++i) {
        Disconnect(HardwareBoard(bank, slot), i + kBncOutputBase);
        boards.bncTable[bank][slot][i] = -1;
      }
  for (int b = 0; b < config.NumWQA; ++b)
    for (ChannelRecord& ch : m_chan[size_t(b)]) {
      ch.bncIndex = -1;
      ch.bncBoard = -1;
    }
  m_host.Repaint();
  Modified();
}

void JornModel::EveryRefOff() {
  ResetReferencing();
  m_host.Pause(50);
  m_host.Repaint();
  Modified();
}

bool JornModel::DisconnectAllBncs() {
  if (!m_host.AskYesNo("Are you sure you want to disconnect all BNCs?")) return false;
  EveryBncOff();
  return true;
}

bool JornModel::DisconnectAllOuts() {
  if (!m_host.AskYesNo("Are you sure you want to disconnect all OUTs?")) return false;
  OutsOff(config.NumWQA);
  return true;
}

bool JornModel::DisconnectAllRefs() {
  if (!m_host.AskYesNo("Are you sure you want to reset all referencing?")) return false;
  EveryRefOff();
  return true;
}

// One question covers all three steps. It calls the working functions directly, since the other
// Disconnect commands would each ask again. Any answer but yes changes nothing.
bool JornModel::DisconnectAll() {
  if (!m_host.AskYesNo("Are you sure you want to reset all referencing and disconnect all BNCs and OUTs?"))
    return false;
  EveryBncOff();
  OutsOff(config.NumWQA);
  EveryRefOff();
  return true;
}

// Rebuilds the hardware state from the tables and changes none of them. Each source is sent before
// its members.
void JornModel::ReSendAll() {
  GlobalReset();
  for (int b = 0; b < config.NumWQA; ++b)
    for (int r = 0; r < kReferences; ++r) {
      const ReferenceSlot& slot = ref(b, r);
      if (slot.source < 0) continue;
      SendReferenceSource(b, slot.source, r);
      for (int i = 0; i < slot.count; ++i) SendReferencing(b, slot.members[size_t(i)], r);
    }
  for (int bank = 0; bank < kBanks; ++bank)
    for (int slot = 0; slot < boards.boardsPerBank[size_t(bank)]; ++slot)
      for (int o = 0; o < kOuts; ++o) {
        const int board = HardwareBoard(bank, slot);
        // Each output is disconnected first, so that one the table shows as free ends up off and
        // one in use carries only its own channel.
        Disconnect(board, o + 1);
        if (boards.outTable[bank][slot][o] >= 0) Connect(board, boards.outTable[bank][slot][o], o + 1);
      }
  for (int bank = 0; bank < kBanks; ++bank)
    for (int slot = 0; slot < boards.boardsPerBank[size_t(bank)]; ++slot)
      for (int i = 0; i < kBncs; ++i) {
        const int board = HardwareBoard(bank, slot);
        Disconnect(board, i + kBncOutputBase);
        if (boards.bncTable[bank][slot][i] >= 0) Connect(board, boards.bncTable[bank][slot][i], i + kBncOutputBase);
      }
}

// ---- monitor and current channel ------------------------------------------------

void JornModel::DropBncOwner(int bank, int slot, int i) {
  const int n = boards.bncTable[bank][slot][i];
  int b, c;
  // An entry made by the monitor is not written into the channel's record, and that channel may
  // own a different BNC by hand. Its record is therefore cleared only when it names exactly this
  // BNC. The table entry is left to the caller.
  if (n >= 0 && SpikeToChannel(n, b, c) && chan(b, c).bncIndex == i && chan(b, c).bncBoard == slot) {
    chan(b, c).bncIndex = -1;
    chan(b, c).bncBoard = -1;
  }
}

// Frees the BNCs that the present settings give the monitor, so it has to run before those
// settings change.
void JornModel::MonitorOff() {
  if (!IsBoardPresent(0, 0)) return;
  for (int j = 0; j < Monitor().Bncs(); ++j) {
    if (boards.bncTable[0][0][j] < 0) continue;
    DropBncOwner(0, 0, j);
    Disconnect(1, kBncOutputBase + j);
    boards.bncTable[0][0][j] = -1;
  }
}

// Switches the monitor settings and clears what no longer fits, but routes nothing itself; the
// next click or active channel does that. Unchanged settings return at once and leave the routing
// running.
void JornModel::SetMonitor(bool use, bool trodal, int trodality) {
  if (use == settings.useBNC1monitor && trodal == settings.trodalBNC && trodality == settings.trodality) return;
  MonitorOff();
  settings.useBNC1monitor = use;
  settings.trodalBNC = trodal;
  settings.trodality = trodality;
  // Hand-assigned BNCs that the monitor now reserves are taken back, and the
  // user is told which.
  std::vector<std::pair<int, int>> dropped;
  // MonitorOff has already cleared the monitor's own entries, so what is still found in the
  // reserved range was assigned by hand. The whole trodality is checked, to match IsReservedBnc.
  if (use && IsBoardPresent(0, 0))
    for (int j = 0; j < trodality && j < kBncs; ++j)
      if (boards.bncTable[0][0][j] >= 0) {
        dropped.emplace_back(j, boards.bncTable[0][0][j]);
        DropBncOwner(0, 0, j);
        Disconnect(1, kBncOutputBase + j);
        boards.bncTable[0][0][j] = -1;
      }
  if (!dropped.empty()) m_host.ShowMessage(ReservedBncsMessage(trodality, dropped, "disconnected"));
}

// The pairs hold a 0-based BNC and a spike number. With trodality 1, the pair 0 and 9 and the word
// disconnected, it ends in: reserves BNC1 of board 1: the assignment BNC1 = SIG9 was disconnected.
std::string ReservedBncsMessage(int trodality, const std::vector<std::pair<int, int>>& bncSig, const char* what) {
  std::string text = "The BNC monitor reserves BNC1";
  if (trodality > 1) text += " to BNC" + std::to_string(std::min(trodality, kBncs));
  text += bncSig.size() > 1 ? " of board 1: the assignments " : " of board 1: the assignment ";
  for (size_t k = 0; k < bncSig.size(); ++k) {
    // The last of several entries is joined by and, the earlier ones by commas: three entries read
    // as A, B and C.
    if (k > 0) text += k + 1 == bncSig.size() ? " and " : ", ";
    text += "BNC" + std::to_string(bncSig[k].first + 1) + " = SIG" + std::to_string(bncSig[k].second);
  }
  text += bncSig.size() > 1 ? " were " : " was ";
  return text + what + ".";
}

// Serves the lower bank only, as the monitor sits on its first board. All monitor BNCs are freed
// before the new channels are connected, so those a short trode does not reach stay off. At
// trodality 4 in trode mode, n = 6 puts channels 5 to 8 on outputs 17 to 20.
void JornModel::RouteMonitorClick(int n) {
  const BncMonitor monitor = Monitor();
  if (!monitor.IsOn() || n < 1 || n > 64 || n > TotalSpikeChannels() || !IsBoardPresent(0, 0)) return;
  const int m = monitor.Bncs();
  for (int j = 0; j < m; ++j) {
    DropBncOwner(0, 0, j);
    Disconnect(1, kBncOutputBase + j);
    boards.bncTable[0][0][j] = -1;
  }
  const int start = monitor.FirstChannel(n);
  for (int j = 0; j < m && start + j <= 64 && start + j <= TotalSpikeChannels(); ++j) {
    // Only the table is written, not the channel's BNC fields, which stay free for an assignment
    // by hand.
    boards.bncTable[0][0][j] = start + j;
    Connect(1, start + j, kBncOutputBase + j);
  }
}

// Moves the single monitor BNC to the active channel. Channels of the upper bank leave it on the
// channel it had.
void JornModel::RouteMonitorActive(int n) {
  if (!Monitor().FollowsActiveChannel()) return;
  if (n < 1 || n > 64 || n > TotalSpikeChannels() || !IsBoardPresent(0, 0)) return;
  DropBncOwner(0, 0, 0);
  boards.bncTable[0][0][0] = n;
  Disconnect(1, kBncOutputBase);
  Connect(1, n, kBncOutputBase);
}

// A spike channel also becomes the server's active channel and, in the lower bank, goes to the
// monitor. An FP channel does neither; the spike selected before it is remembered, and moving on
// to another FP channel keeps that memory.
void JornModel::SelectCurrentChannel(int box, int c) {
  const int n = SpikeNumber(box, c);
  if (n > 0) {
    m_link.SetActiveChannel(n);
  } else if (current.spike != -1) {
    previousSpike = current.spike;
  }
  current = HitInfo{2, box, n > 0 ? BankOf(n) : -1, n, c, -1};
  if (n > 0 && BankOf(n) == 0) RouteMonitorClick(n);
}

// Takes the spike number from the first four bytes, copied because the data may not be aligned.
// Unusable data or numbers return false and change nothing. The active channel is not sent back to
// the server, since the news came from there.
bool JornModel::OnActiveChannelNotification(const void* data, size_t bytes) {
  if (!data || bytes < sizeof(int32_t)) return false;
  int32_t n;
  std::memcpy(&n, data, sizeof n);
  int box, c;
  if (n < 1 || n > TotalSpikeChannels() || !SpikeToChannel(n, box, c)) return false;
  current = HitInfo{2, box, n > 64 ? 1 : 0, n, c, -1};
  RouteMonitorActive(n);
  m_host.Repaint();
  return true;
}

// The order matters: board counts are read before ResetAll, which fills in the output counts, and
// the hardware is cleared after it from those counts. A missing connection or a wrong channel
// count only shows a message, and start-up goes on.
void JornModel::StartUp(bool clientOpened) {
  if (!clientOpened)
    m_host.ShowMessage(
        "Jorn could not connect to the acquisition server: changes will not reach the hardware until it is "
        "restarted with the server running.");
  int serverSpikes = 0, b = 0, cc = 0;
  m_link.GetChannelInfo(&serverSpikes, &b, &cc);
  if (TotalSpikeChannels() != serverSpikes) {
    char text[160];
    snprintf(text, sizeof text, "Warning: Jorn is configured for %d spike channels, but ZAQ reports %d channels.",
             TotalSpikeChannels(), serverSpikes);
    m_host.ShowMessage(text);
  }
  int codes[4] = {0, 0, 0, 0};
  m_link.GetOUTInfoEx(&codes[0], &codes[1], &codes[2], &codes[3]);
  boards.boardsPerBank = {0, 0};
  // The first two codes belong to the lower bank, the last two to the upper: 1, 0, 2, 2 gives one
  // lower and two upper boards. Codes outside 1 to 3 are not counted.
  for (int k = 0; k < 4; ++k)
    if (codes[k] >= 1 && codes[k] <= 3) ++boards.boardsPerBank[size_t(k / 2)];
  if (boards.boardsPerBank[0] == 0 && boards.boardsPerBank[1] > 0)
    m_host.ShowMessage(
        "JORN does not support OUT boards in the upper bank only; please contact Quilex for more information.");
  ResetAll();
  GlobalReset();
  AllOutsOff();
  AllBncsOff();
  // Clearing the outputs has marked the set as modified, so the mark is removed after it.
  m_host.SetModified(false);
  const bool klassor = m_link.IsKlassorRunning() != 0;
  pickMode = -1;
  picked = HitInfo{};
  int n = 1;
  // A running Klassor keeps its active channel and the selection adopts it, or 1 if the number is
  // unusable here. Otherwise channel 1 is made active.
  if (klassor) {
    n = m_link.GetActiveChannel();
    int box, c;
    if (n < 1 || n > TotalSpikeChannels() || !SpikeToChannel(n, box, c)) n = 1;
  } else {
    m_link.SetActiveChannel(1);
  }
  int box = 0, c = 0;
  SpikeToChannel(n, box, c);
  current = HitInfo{2, box, n > 64 ? 1 : 0, n, c, -1};
  RouteMonitorActive(n);
  previousSpike = n;
}

// ---- loading --------------------------------------------------------------------

void JornModel::LoadSource(int box, int c, int r, int type) {
  // Sets the reference without the checks of SetReferenceSource. The member count goes to 0, so a
  // source must be loaded before its members.
  ReferenceSlot& slot = ref(box, r);
  slot.type = type;
  slot.source = c;
  slot.count = 0;
  chan(box, c).isSource = true;
  chan(box, c).reference = r;
  SendReferenceSource(box, c, r);
}

// Appends without looking for an earlier reference, so each channel may be loaded once only, into
// tables that were cleared.
void JornModel::LoadMember(int box, int c, int r) {
  ReferenceSlot& slot = ref(box, r);
  slot.members[size_t(slot.count++)] = c;
  chan(box, c).reference = r;
  SendReferencing(box, c, r);
}

// A number without a spike channel is skipped silently. Nothing is disconnected and no former
// owner is cleared, so the OUTs must be off beforehand.
void JornModel::LoadOut(int bank, int slot, int o, int sig) {
  int b, c;
  if (!SpikeToChannel(sig, b, c)) return;
  boards.outTable[bank][slot][o] = sig;
  chan(b, c).outIndex = o;
  chan(b, c).outBoard = slot;
  Connect(HardwareBoard(bank, slot), sig, o + 1);
}

// Follows the same rules as LoadOut, and writes the BNC into the channel's record like an
// assignment by hand.
void JornModel::LoadBnc(int bank, int slot, int i, int sig) {
  int b, c;
  if (!SpikeToChannel(sig, b, c)) return;
  boards.bncTable[bank][slot][i] = sig;
  chan(b, c).bncIndex = i;
  chan(b, c).bncBoard = slot;
  Connect(HardwareBoard(bank, slot), sig, i + kBncOutputBase);
}

// ---- invariants -----------------------------------------------------------------

bool JornModel::CheckInvariants(std::string* why) const {
  // Every broken rule ends the check here, so why describes the first one found; it is untouched
  // on success and may be null.
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  const auto name = [](int b, int c) { return "box " + std::to_string(b) + " channel " + std::to_string(c); };
  for (int b = 0; b < config.NumWQA; ++b) {
    const WqaConfig& w = config.wqa[size_t(b)];
    for (int c = 0; c < kBoxChannels; ++c) {
      const ChannelRecord& ch = channel(b, c);
      // Records exist for the full size of a box, and those past its channel count must stay
      // unused.
      if (c >= w.NumChans) {
        if (ch.reference != -1 || ch.isSource || ch.outIndex != -1 || ch.bncIndex != -1)
          return fail(name(b, c) + " beyond the box is in use");
        continue;
      }
      if (ch.isSpike != (c < w.NumSpikeChans)) return fail(name(b, c) + " has the wrong kind");
      if (ch.isSource) {
        if (ch.reference < 0 || reference(b, ch.reference).source != c)
          return fail(name(b, c) + " is a source its reference does not name");
      } else if (ch.reference >= 0) {
        const ReferenceSlot& r = reference(b, ch.reference);
        if (r.source < 0) return fail(name(b, c) + " is a member of a reference without a source");
        if (std::count(r.members.begin(), r.members.begin() + r.count, c) != 1)
          return fail(name(b, c) + " is not listed once among its reference's members");
        if (r.type != (ch.isSpike ? 1 : 2)) return fail(name(b, c) + " is a member of the wrong kind");
      }
      const int n = SpikeNumber(b, c);
      if (ch.outIndex >= 0 || ch.outBoard >= 0) {
        // The signs and the bank are tested before the table is indexed with them. This is the
        // check from channel to table; the loop over the boards further down checks the way back.
        if (n < 0 || ch.outIndex < 0 || ch.outBoard < 0 || BankOf(n) > 1 ||
            boards.outTable[BankOf(n)][ch.outBoard][ch.outIndex] != n)
          return fail(name(b, c) + " names an OUT that does not hold it");
      }
      if (ch.bncIndex >= 0 || ch.bncBoard >= 0) {
        if (n < 0 || ch.bncIndex < 0 || ch.bncBoard < 0 || BankOf(n) > 1 ||
            boards.bncTable[BankOf(n)][ch.bncBoard][ch.bncIndex] != n)
          return fail(name(b, c) + " names a BNC that does not hold it");
      }
    }
    for (int r = 0; r < kReferences; ++r) {
      const ReferenceSlot& slot = reference(b, r);
      if (slot.source < 0) {
        if (slot.type != -1) return fail("a reference without a source has a type");
        continue;
      }
      if (slot.source >= w.NumChans) return fail("a source beyond its box");
      const ChannelRecord& s = channel(b, slot.source);
      if (!s.isSource || s.reference != r) return fail("a reference's source is not marked as its source");
      if (slot.type != (s.isSpike ? 1 : 2)) return fail("a reference's type does not match its source");
      // The count is checked before it is used to walk the member list.
      if (slot.count < 0 || slot.count > kBoxChannels) return fail("a member count out of range");
      for (int i = 0; i < slot.count; ++i) {
        const int m = slot.members[size_t(i)];
        if (m < 0 || m >= w.NumChans || channel(b, m).isSource || channel(b, m).reference != r)
          return fail("a listed member is not referenced to its reference");
      }
    }
  }
  for (int bank = 0; bank < kBanks; ++bank)
    for (int slot = 0; slot < kBoardSlots; ++slot) {
      for (int o = 0; o < kOuts; ++o) {
        const int n = boards.outTable[bank][slot][o];
        if (n < 0) continue;
        int b, c;
        if (!IsBoardPresent(bank, slot) || BankOf(n) != bank || !SpikeToChannel(n, b, c) ||
            channel(b, c).outIndex != o || channel(b, c).outBoard != slot)
          return fail("OUT " + std::to_string(o) + " of bank " + std::to_string(bank) + " slot " +
                      std::to_string(slot) + " holds a channel that does not name it");
      }
      for (int i = 0; i < kBncs; ++i) {
        const int n = boards.bncTable[bank][slot][i];
        if (n < 0) continue;
        int b, c;
        if (!IsBoardPresent(bank, slot) || BankOf(n) != bank || !SpikeToChannel(n, b, c))
          return fail("a BNC holds a channel outside its bank");
        // A monitor entry needs a valid channel of its bank, but that channel does not name the
        // BNC, so the check of the way back is left out.
        if (bank == 0 && slot == 0 && IsReservedBnc(bank, slot, i)) continue;  // the monitor's
        if (channel(b, c).bncIndex != i || channel(b, c).bncBoard != slot)
          return fail("BNC " + std::to_string(i) + " holds a channel that does not name it");
      }
    }
  return true;
}

}  // namespace quilex::jorn
