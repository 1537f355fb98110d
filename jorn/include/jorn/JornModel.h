// The referencing model of Jorn: which channel of each WQA box drives each of
// its seven references, which channels are referenced to which reference, and
// which spike channels are routed to the OUT and BNC outputs of the output
// boards.  Every operation that changes the referencing or the routing sends
// the matching hardware command at once through a JornLink; the model is the
// program's only record of what the hardware was told.  UI thread only.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace quilex::jorn {

inline constexpr int kMaxBoxes = 4;
inline constexpr int kBoxChannels = 64;
inline constexpr int kReferences = 7;
inline constexpr int kBanks = 2;
inline constexpr int kBoardSlots = 2;
inline constexpr int kOuts = 16;
inline constexpr int kBncs = 4;

// What the program asks of the acquisition server (the client library in the
// program; a recorder or the development server's hardware model in tests).
class JornLink {
 public:
  virtual ~JornLink() = default;
  virtual void SendSerialCommand(const char* text) = 0;
  virtual void OON_Ex(int board, int channel, int output) = 0;
  virtual void OOF_Ex(int board, int output) = 0;
  virtual void SetActiveChannel(int channel) = 0;
  virtual int GetActiveChannel() = 0;
  virtual void GetChannelInfo(int* spikeChannels, int* b, int* c) = 0;
  virtual void GetOUTInfoEx(int* a, int* b, int* c, int* d) = 0;
  virtual int IsKlassorRunning() = 0;
};

// What the model asks of the user interface.
class JornHost {
 public:
  virtual ~JornHost() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& text) = 0;
  virtual void Pause(int milliseconds) = 0;
  virtual void SetModified(bool modified) = 0;
  virtual void Repaint() {}
};

struct WqaConfig {
  int NumChans = 64;
  int NumBoards = 4;
  int ChansPerBoards = 16;
  int NumSpikeChans = 64;
  int NumLFPChans = 0;
  bool operator==(const WqaConfig&) const = default;
};

struct BoxConfig {
  int NumWQA = 1;
  std::array<WqaConfig, kMaxBoxes> wqa{};
  bool operator==(const BoxConfig&) const = default;
};

// A box configuration the model can work with: 1..4 boxes, each of 16, 32, 48
// or 64 channels split into spike and FP channels by sixteens (a slot beyond
// the boxes in use may also have none).
bool IsValidWqa(const WqaConfig& w);
bool IsValidBoxConfig(const BoxConfig& c);

struct ChannelRecord {
  bool isSpike = true;
  bool isSource = false;
  int reference = -1;
  int outIndex = -1;
  int bncIndex = -1;
  int outBoard = -1;
  int bncBoard = -1;
  bool operator==(const ChannelRecord&) const = default;
};

struct ReferenceSlot {
  int type = -1;  // -1 unassigned, 1 spike reference, 2 FP reference
  int source = -1;
  int count = 0;
  std::array<int, kBoxChannels> members{};
};

struct OutputBoard {
  std::array<int, kBanks> boardsPerBank{};
  std::array<int, kBanks * kBoardSlots> bncCount{};
  std::array<int, kBanks * kBoardSlots> outCount{};
  int outTable[kBanks][kBoardSlots][kOuts];
  int bncTable[kBanks][kBoardSlots][kBncs];
  OutputBoard();
};

struct HitInfo {
  int kind = -1;  // 1 reference cell, 2 channel cell, 3 OUT cell, 4 BNC cell
  int box = -1;
  int bank = -1;
  int spike = -1;  // global spike number
  int item = -1;
  int board = -1;
};

// The working settings the model's grouping and monitor depend on.
struct WorkingSettings {
  int trodality = 1;  // 1, 2 or 4
  int spfpratio = 1;  // 1..4
  bool useBNC1monitor = true;
  bool trodalBNC = true;
};

// One text command for the WQA boxes, at most 127 characters, sent as one
// serial command.  Boxes and channels are given 0-based and written 1-based;
// references 0..6 are REF1..REF7, -1 none.
class ReferenceCommand {
 public:
  // "#40/0": clears all referencing in all boxes.
  static ReferenceCommand Reset();
  // The channel stops being a reference source.
  static ReferenceCommand StopSource(int box, int c);
  // The channel becomes the source of reference r.
  static ReferenceCommand Source(int box, int c, int r);
  // Releases the channel's referencing (always sent before Reference).
  static ReferenceCommand Release(int box, int c);
  // The channel is referenced to r, or to nothing when r is -1.
  static ReferenceCommand Reference(int box, int c, int r);
  const char* Text() const { return m_text; }
  void Send(JornLink& link) const { link.SendSerialCommand(m_text); }

 private:
  ReferenceCommand() = default;
  static ReferenceCommand Make(const char* format, int box, int c, int r);
  char m_text[128] = {};
};

// The BNC monitor: while it is on, the first BNCs of board 1 (bank 0, slot 0)
// follow the current spike channel of bank 0: BNC1 alone, or BNC1 to
// BNC<trodality> (the whole trode) with trodalBNC.
class BncMonitor {
 public:
  explicit BncMonitor(const WorkingSettings& s) : m_settings(s) {}
  bool IsOn() const { return m_settings.useBNC1monitor; }
  // Number of monitor BNCs (0 when the monitor is off).
  int Bncs() const;
  // The first channel routed when the monitor follows spike channel n: the
  // first of n's trode with trodalBNC, else n.
  int FirstChannel(int n) const;
  // Whether the server's active channel moves the monitor: only while it
  // drives BNC1 alone.
  bool FollowsActiveChannel() const;

 private:
  WorkingSettings m_settings;
};

class JornModel {
 public:
  JornModel(JornLink& link, JornHost& host);

  // ---- configuration and numbering ----
  BoxConfig config;
  WorkingSettings settings;
  OutputBoard boards;

  int NumWQA() const { return config.NumWQA; }
  // Global spike number (1-based) of channel c of box b; -1 for an FP channel.
  int SpikeNumber(int box, int c) const;
  // Global FP number (1-based) of channel c of box b; -1 for a spike channel.
  int FpNumber(int box, int c) const;
  static int BankOf(int spike) { return spike >= 1 ? (spike - 1) / 64 : -1; }
  // Global spike number -> (box, c); false (box 0, c 0) when beyond the boxes.
  bool SpikeToChannel(int n, int& box, int& c) const;
  // Global FP number -> (box, FP index counted from the box's first FP channel).
  bool FpToChannel(int n, int& box, int& fpIndex) const;
  int TotalSpikeChannels() const;
  int TotalFpChannels() const;
  bool IsBoardPresent(int bank, int slot) const { return slot < boards.boardsPerBank[size_t(bank)]; }
  static int HardwareBoard(int bank, int slot) { return bank * 2 + slot + 1; }
  // First channel index and size of c's spike trode / FP group.
  int TrodeStart(int c) const { return settings.trodality * (c / settings.trodality); }
  int FpGroupSize() const;
  int FpGroupStart(int box, int c) const;
  BncMonitor Monitor() const { return BncMonitor(settings); }
  // BNCs of board slot 0 of bank 0 that hand assignment may not take.
  bool IsReservedBnc(int bank, int slot, int bnc) const;

  const ChannelRecord& channel(int box, int c) const { return m_chan[size_t(box)][size_t(c)]; }
  const ReferenceSlot& reference(int box, int r) const { return m_ref[size_t(box)][size_t(r)]; }

  // ---- model operations ----
  // Every channel and reference cleared, every present board 4 BNCs and 16
  // OUTs with all outputs free.  Sends nothing.
  void ResetAll();
  // "#40/0" and its pause.
  void GlobalReset();
  // Global reset, then every referencing of the boxes in use cleared.
  void ResetReferencing();
  // Channel c becomes the source of reference r (a channel dropped on a
  // reference).  Refused with a message when c belongs to a reference, or when
  // r keeps members of the other kind.  True when it changed the model.
  bool SetReferenceSource(int box, int c, int r);
  // c referenced to r; nothing for a source.
  void ReferenceChannel(int box, int c, int r);
  // A picked reference p applied to channel c: c becomes p's source when p has
  // none, else every non-source channel of c's group is referenced to p.
  bool ApplyReferenceToChannel(int box, int p, int c);
  // c loses its reference; a source is refused with a message.
  bool UnreferenceChannel(int box, int c);
  void ClearReference(int box, int r);
  // Every member of r moves to p; r is cleared.  Refused (false) for another
  // kind or r == p or when r has no source.
  bool MergeReference(int box, int r, int p);

  // Routing of spike channel (box, c) to OUT o / BNC i of a board.  False
  // with its message when refused.
  bool ConnectOut(int bank, int slot, int o, int box, int c);
  bool ConnectBnc(int bank, int slot, int i, int box, int c);
  // The right-click release on an OUT or BNC cell.
  void DisconnectOut(int bank, int slot, int o);
  void DisconnectBnc(int bank, int slot, int i);
  // The context-menu commands on one spike channel.
  void DisconnectChannelOut(int box, int c);
  void DisconnectChannelBnc(int box, int c);

  // No question; used by start-up, New, Open and a configuration change.
  void AllOutsOff();
  void AllBncsOff();
  // The menu commands with their prompts (false when answered No).
  bool DisconnectAllBncs();
  bool DisconnectAllOuts();
  bool DisconnectAllRefs();
  bool DisconnectAll();
  void ReSendAll();

  // Changes the monitor choice or the trodality: the BNCs the monitor held are
  // switched off first, and hand-assigned BNCs the monitor now reserves too
  // (with a message that names them).
  void SetMonitor(bool use, bool trodal, int trodality);
  // The monitor following a click on spike channel n of bank 0.
  void RouteMonitorClick(int n);
  // The monitor following the server's active channel (start-up and the
  // notification): BNC1 alone, only when the monitor drives BNC1 alone.
  void RouteMonitorActive(int n);
  // A click on channel c of box b as the current channel: the active channel
  // sent to the server, the monitor following it.
  void SelectCurrentChannel(int box, int c);
  // The server's active-channel notification (eight int32 words).  False
  // when ignored (too short, or a channel outside the configured range).
  bool OnActiveChannelNotification(const void* data, size_t bytes);

  // The view's start-up from step 4 on, without windows: box configuration
  // check, board discovery, resets, current channel and monitor.  When no
  // client could be opened a warning is shown once and the program goes on.
  void StartUp(bool clientOpened = true);

  HitInfo current;        // the current channel
  int previousSpike = 1;  // the previous current spike channel
  int pickMode = -1;
  HitInfo picked;

  // Every invariant of the model; the first broken one in `why`.
  bool CheckInvariants(std::string* why = nullptr) const;

  JornLink& link() { return m_link; }
  JornHost& host() { return m_host; }

  // Applies a loaded referencing set's parts without checks (the file reader
  // has checked them); sends the commands as it goes.
  void LoadSource(int box, int c, int r, int type);
  void LoadMember(int box, int c, int r);
  void LoadOut(int bank, int slot, int o, int sig);
  void LoadBnc(int bank, int slot, int i, int sig);

 private:
  void SendReferenceSource(int box, int c, int r);  // r -1: none
  void SendReferencing(int box, int c, int r);      // r -1: none
  void Connect(int board, int channel, int output);
  void Disconnect(int board, int output);
  void RemoveMember(int box, int c, int r);
  void ReleaseSource(int box, int r);
  void EveryBncOff();
  void DropBncOwner(int bank, int slot, int i);
  void MonitorOff();
  void OutsOff(int boxes);  // the OUTs of every present board, the channels' entries of the first boxes
  void EveryRefOff();
  void Modified() { m_host.SetModified(true); }
  ChannelRecord& chan(int box, int c) { return m_chan[size_t(box)][size_t(c)]; }
  ReferenceSlot& ref(int box, int r) { return m_ref[size_t(box)][size_t(r)]; }

  JornLink& m_link;
  JornHost& m_host;
  std::array<std::array<ChannelRecord, kBoxChannels>, kMaxBoxes> m_chan{};
  std::array<std::array<ReferenceSlot, kReferences>, kMaxBoxes> m_ref{};
};

// The message that names hand assignments (BNC index, global spike number)
// of board 1 that the BNC monitor reserves at trodality `trodality`, ending
// with `what` ("disconnected", "left out of the file").
std::string ReservedBncsMessage(int trodality, const std::vector<std::pair<int, int>>& bncSig, const char* what);

}  // namespace quilex::jorn
