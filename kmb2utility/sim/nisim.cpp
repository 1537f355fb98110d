/*
 * Plays the I/O board and the link behind it as one state machine driven by DIG_Block_Check. Words
 * given to DIG_Block_Out reach the link once checks of group 1 have counted them down to zero;
 * LinkReceive gathers them into commands, LinkExecute carries these out, and Reply queues the
 * answer. Checks of group 2 then move due words into the caller's circular buffer. A group must be
 * configured and given its mode before a transfer, and input also needs DIG_DB_Config, or
 * kStatusSequence comes back. The faults in Config act at the steps along this path.
 */
#include "nisim.h"

#include <algorithm>
#include <cstring>

namespace quilex::nisim {

namespace {
// Tells how many words follow an opcode. With -1 LinkReceive drops the word, so idle words between
// commands do no harm.
int OperandCount(uint16_t opcode) {
  switch (opcode) {
    case 0xA0: return 2;  // scan start: boards - 1, modules - 1
    case 0xA2: return 0;  // reset
    case 0xA3: return 3;  // echo: address high, address low, data
    case 0xA5: return 0;  // module count
    case 0xA6: return 2;  // memory read: address high, address low
    case 0xA7: return 3;  // memory write: address high, address low, data
    case 0xA9: return 0;  // firmware version
    default: return -1;
  }
}
}  // namespace

Sim& Sim::Instance() {
  static Sim sim;
  return sim;
}

void Sim::Reset(uint32_t seed) {
  // Faults set through config() are lost here, so a test sets them after Reset.
  cfg_ = Config();
  ClearLog();
  mem_.assign(kMemoryWords, 0);
  // Seed 0 is replaced by 1, so both give the same memory contents.
  uint32_t x = seed ? seed : 1;
  for (auto& w : mem_) {  // contents after power-up are undefined
    // The product wraps modulo 2^32, and the upper half is used because the low bits of such a
    // generator repeat after short periods.
    x = x * 1664525u + 1013904223u;
    w = uint16_t(x >> 16);
  }
  powerUp_ = true;
  g1_ = g2_ = 0;
  device_ = 0;
  lineConfigured_ = false;
  infoSet_ = 0;
  dbConfigured_ = false;
  outWords_.clear();
  outRemaining_ = 0;
  inBuffer_ = nullptr;
  inWritten_ = inChecks_ = 0;
  pending_.clear();
  garbageQueued_ = false;
  cmd_.clear();
  operandsLeft_ = 0;
  commandCount_ = 0;
  scanning_ = false;
  scanCounter_ = 0;
}

// commandCount_ is not part of the log: deadAfterCommands goes on counting from the last Reset.
void Sim::ClearLog() {
  calls_.clear();
  handler_.clear();
  commands_.clear();
  counts_.clear();
}

// Also covers the calls that Log counts without keeping them in calls_.
int Sim::CountCalls(const std::string& name) const {
  auto it = counts_.find(name);
  return it == counts_.end() ? 0 : it->second;
}

// Hands the status back so that a driver function can log and return in one statement.
int16_t Sim::Log(const char* name, std::initializer_list<int64_t> args, int16_t status) {
  ++counts_[name];
  // The transfer calls run thousands of times per test; only count them.
  if (std::strcmp(name, "DIG_Block_Check") != 0 && std::strcmp(name, "NIDAQYield") != 0 &&
      std::strcmp(name, "DIG_Block_Out") != 0)
    calls_.push_back(Call{name, std::vector<int64_t>(args), status});
  return status;
}

// The range test must come first, as typeCode has only the indices 0 to 6.
bool Sim::DeviceOk(int16_t device) const { return device >= 1 && device <= 6 && cfg_.typeCode[device] != 0; }

// ---- driver functions ---------------------------------------------------------------------

int16_t Sim::Init_DA_Brds(int16_t device, int16_t* deviceCode) {
  if (!DeviceOk(device)) return Log("Init_DA_Brds", {device}, kStatusNoDevice);
  if (cfg_.initBoardsStatus) return Log("Init_DA_Brds", {device}, cfg_.initBoardsStatus);
  // Only the board side starts afresh. The DSP memory, a running scan and a half-received command
  // belong to the link and stay as they are.
  powerUp_ = true;
  g1_ = g2_ = 0;
  lineConfigured_ = false;
  infoSet_ = 0;
  dbConfigured_ = false;
  outWords_.clear();
  outRemaining_ = 0;
  inBuffer_ = nullptr;
  pending_.clear();
  if (deviceCode) *deviceCode = int16_t(cfg_.typeCode[device]);
  return Log("Init_DA_Brds", {device}, 0);
}

int16_t Sim::Get_DAQ_Device_Info(int16_t device, uint32_t infoType, uint32_t* value) {
  if (!DeviceOk(device)) return Log("Get_DAQ_Device_Info", {device, infoType}, kStatusNoDevice);
  if (infoType != 15300 || !value) return Log("Get_DAQ_Device_Info", {device, infoType}, kStatusBadArgument);
  *value = uint32_t(cfg_.typeCode[device]);
  return Log("Get_DAQ_Device_Info", {device, infoType}, 0);
}

int16_t Sim::Set_DAQ_Device_Info(int16_t device, uint32_t infoType, uint32_t value) {
  if (!DeviceOk(device)) return Log("Set_DAQ_Device_Info", {device, infoType, value}, kStatusNoDevice);
  if (cfg_.setInfoStatus) return Log("Set_DAQ_Device_Info", {device, infoType, value}, cfg_.setInfoStatus);
  ++infoSet_;
  return Log("Set_DAQ_Device_Info", {device, infoType, value}, 0);
}

int16_t Sim::DIG_Grp_Config(int16_t device, int16_t group, int16_t groupSize, int16_t port, int16_t direction) {
  std::initializer_list<int64_t> args = {device, group, groupSize, port, direction};
  if (!DeviceOk(device)) return Log("DIG_Grp_Config", args, kStatusNoDevice);
  if (group != 1 && group != 2) return Log("DIG_Grp_Config", args, kStatusBadArgument);
  // The reference picks the state of the group, so the code below serves both: 0 free, 1
  // configured, 2 mode set.
  int& g = group == 1 ? g1_ : g2_;
  // Release is handled before the injected status is looked at, so it works even when
  // grpConfigStatus makes configuring fail.
  if (groupSize == 0) {  // release the group
    g = 0;
    if (group == 2) {
      inBuffer_ = nullptr;
      dbConfigured_ = false;
    } else {
      outWords_.clear();
      outRemaining_ = 0;
    }
    return Log("DIG_Grp_Config", args, 0);
  }
  // Group 1 is accepted only as output at port 2, group 2 only as input at port 0, both with size
  // 2.
  bool ok =
      group == 1 ? (groupSize == 2 && port == 2 && direction == 1) : (groupSize == 2 && port == 0 && direction == 0);
  if (!ok) return Log("DIG_Grp_Config", args, kStatusBadArgument);
  if (cfg_.grpConfigStatus[group]) return Log("DIG_Grp_Config", args, cfg_.grpConfigStatus[group]);
  // Configuring again drops a mode set earlier, so DIG_Grp_Mode has to follow once more.
  g = 1;
  device_ = device;
  powerUp_ = false;
  return Log("DIG_Grp_Config", args, 0);
}

int16_t Sim::DIG_Grp_Mode(int16_t device, int16_t group, int16_t signal, int16_t edge, int16_t reqPolarity,
                          int16_t ackPolarity, int16_t settleTime) {
  std::initializer_list<int64_t> args = {device, group, signal, edge, reqPolarity, ackPolarity, settleTime};
  if (!DeviceOk(device)) return Log("DIG_Grp_Mode", args, kStatusNoDevice);
  if (group != 1 && group != 2) return Log("DIG_Grp_Mode", args, kStatusBadArgument);
  int& g = group == 1 ? g1_ : g2_;
  if (g == 0) return Log("DIG_Grp_Mode", args, kStatusSequence);
  if (cfg_.grpModeStatus[group]) return Log("DIG_Grp_Mode", args, cfg_.grpModeStatus[group]);
  g = 2;
  return Log("DIG_Grp_Mode", args, 0);
}

int16_t Sim::DIG_DB_Config(int16_t device, int16_t group, int16_t dbMode, int16_t oldDataStop,
                           int16_t partialTransfer) {
  std::initializer_list<int64_t> args = {device, group, dbMode, oldDataStop, partialTransfer};
  if (!DeviceOk(device)) return Log("DIG_DB_Config", args, kStatusNoDevice);
  if (group != 2 || g2_ == 0) return Log("DIG_DB_Config", args, kStatusSequence);
  if (cfg_.dbConfigStatus) return Log("DIG_DB_Config", args, cfg_.dbConfigStatus);
  dbConfigured_ = true;
  return Log("DIG_DB_Config", args, 0);
}

int16_t Sim::DIG_Block_In(int16_t device, int16_t group, int16_t* buffer, uint32_t count) {
  std::initializer_list<int64_t> args = {device, group, int64_t(count)};
  if (!DeviceOk(device)) return Log("DIG_Block_In", args, kStatusNoDevice);
  // Input needs the full order: DIG_Grp_Config, DIG_Grp_Mode and DIG_DB_Config, the last two in
  // either order.
  if (group != 2 || g2_ != 2 || !dbConfigured_) return Log("DIG_Block_In", args, kStatusSequence);
  if (!buffer || count != kInputWords) return Log("DIG_Block_In", args, kStatusBadArgument);
  if (cfg_.blockInStatus) return Log("DIG_Block_In", args, cfg_.blockInStatus);
  // The buffer stays the caller's; only the pointer is kept. Both counters restart, while words
  // still pending remain queued with the due checks they were given.
  inBuffer_ = buffer;
  inWritten_ = 0;
  inChecks_ = 0;
  // The flag lets the unsolicited words come once per Reset, even if the input group is started
  // again. They count up from 0x0BA0, which tells them apart in a test.
  if (cfg_.garbageWords > 0 && !garbageQueued_) {
    garbageQueued_ = true;
    for (int i = 0; i < cfg_.garbageWords; ++i)
      pending_.push_back(Pending{uint64_t(std::max(1, cfg_.garbageAtCheck)), uint16_t(0x0BA0 + i)});
  }
  return Log("DIG_Block_In", args, 0);
}

int16_t Sim::DIG_Block_Out(int16_t device, int16_t group, int16_t* buffer, uint32_t count) {
  std::initializer_list<int64_t> args = {device, group, int64_t(count)};
  if (!DeviceOk(device)) return Log("DIG_Block_Out", args, kStatusNoDevice);
  if (group != 1 || g1_ != 2) return Log("DIG_Block_Out", args, kStatusSequence);
  if (!buffer) return Log("DIG_Block_Out", args, kStatusBadArgument);
  if (cfg_.blockOutStatus) return Log("DIG_Block_Out", args, cfg_.blockOutStatus);
  // A copy is taken because the link receives the words only at a later check.
  outWords_.assign(reinterpret_cast<uint16_t*>(buffer), reinterpret_cast<uint16_t*>(buffer) + count);
  outRemaining_ = count;
  return Log("DIG_Block_Out", args, 0);
}

int16_t Sim::DIG_Block_Check(int16_t device, int16_t group, uint32_t* remaining) {
  std::initializer_list<int64_t> args = {device, group};
  if (!DeviceOk(device)) return Log("DIG_Block_Check", args, kStatusNoDevice);
  if (group == 1) {
    if (cfg_.outCheckStatus) return Log("DIG_Block_Check", args, cfg_.outCheckStatus);
    if (!cfg_.stalledOutput && outRemaining_ > 0) {
      // With 4 words and an outStep of 3 the first check leaves 1; the second takes min(3, 1) = 1
      // and reaches 0. The min keeps the unsigned count from wrapping.
      uint32_t step = cfg_.outStep ? cfg_.outStep : outRemaining_;
      outRemaining_ -= std::min(step, outRemaining_);
      if (outRemaining_ == 0) {
        std::vector<uint16_t> words;
        // The link sees nothing until the whole block is out, then gets it in one go. The swap
        // empties outWords_ at the same time.
        words.swap(outWords_);
        for (uint16_t w : words) LinkReceive(w);
      }
    }
    if (remaining) *remaining = outRemaining_;
    return Log("DIG_Block_Check", args, 0);
  }
  if (group != 2 || !inBuffer_) return Log("DIG_Block_Check", args, kStatusSequence);
  // Counted before delivery, so a word queued for inChecks_ + 1 shows at the very next check.
  ++inChecks_;
  // These words are due at once but join the end of the queue, so a delayed reply ahead of them
  // holds them back too.
  for (int i = 0; i < cfg_.garbagePerCheck; ++i) pending_.push_back(Pending{inChecks_, 0x0BEE});
  if (scanning_)
    for (int i = 0; i < cfg_.scanWordsPerCheck; ++i)
      pending_.push_back(Pending{inChecks_, uint16_t(0x5000 | (scanCounter_++ & 0x0FFF))});
  DeliverInput();
  // Counts down within one lap of the buffer: 3 words written give 10237, and after 10240 words
  // the modulo is 0 and the count is 10240 again.
  if (remaining) *remaining = kInputWords - uint32_t(inWritten_ % kInputWords);
  return Log("DIG_Block_Check", args, 0);
}

int16_t Sim::DIG_Block_Clear(int16_t device, int16_t group) {
  std::initializer_list<int64_t> args = {device, group};
  if (!DeviceOk(device)) return Log("DIG_Block_Clear", args, kStatusNoDevice);
  if (group == 1) {
    outWords_.clear();
    outRemaining_ = 0;
  } else if (group == 2) {
    // Only the buffer is dropped. Checks of group 2 now return kStatusSequence, but the mode and
    // DIG_DB_Config settings stay, so DIG_Block_In can start again directly.
    inBuffer_ = nullptr;
  }
  return Log("DIG_Block_Clear", args, 0);
}

int16_t Sim::DIG_In_Line(int16_t device, int16_t port, int16_t line, int16_t* state) {
  std::initializer_list<int64_t> args = {device, port, line};
  if (!DeviceOk(device)) return Log("DIG_In_Line", args, kStatusNoDevice);
  if (port != 4 || line != 0 || !state) return Log("DIG_In_Line", args, kStatusBadArgument);
  if (!lineConfigured_) return Log("DIG_In_Line", args, kStatusSequence);
  if (cfg_.inLineStatus) return Log("DIG_In_Line", args, cfg_.inLineStatus);
  *state = cfg_.fiveVolt ? 1 : 0;
  return Log("DIG_In_Line", args, 0);
}

int16_t Sim::DIG_Line_Config(int16_t device, int16_t port, int16_t line, int16_t direction) {
  std::initializer_list<int64_t> args = {device, port, line, direction};
  if (!DeviceOk(device)) return Log("DIG_Line_Config", args, kStatusNoDevice);
  if (port != 4 || line != 0 || direction != 0) return Log("DIG_Line_Config", args, kStatusBadArgument);
  if (cfg_.lineConfigStatus) return Log("DIG_Line_Config", args, cfg_.lineConfigStatus);
  lineConfigured_ = true;
  powerUp_ = false;
  return Log("DIG_Line_Config", args, 0);
}

int16_t Sim::NIDAQMakeBuffer(void* buffer, uint32_t count, int16_t type) {
  std::initializer_list<int64_t> args = {int64_t(count), type};
  if (!buffer || type != 2) return Log("NIDAQMakeBuffer", args, kStatusBadArgument);
  // The size alone tells the two buffers apart: 10240 words is the circular one, any other count
  // takes the command buffer's status.
  int16_t status = count == kInputWords ? cfg_.makeInputBufferStatus : cfg_.makeCommandBufferStatus;
  // Two bytes per word. On an injected failure the caller's buffer is left untouched.
  if (status == 0) std::memset(buffer, 0, size_t(count) * 2);
  return Log("NIDAQMakeBuffer", args, status);
}

int16_t Sim::NIDAQYield(int16_t mode) { return Log("NIDAQYield", {mode}, 0); }

int16_t Sim::NIDAQErrorHandler(int16_t status, const char* functionName, int16_t mode) {
  // Kept apart from calls_ because the function name is text and Call holds only integers. A null
  // name is stored as an empty string.
  handler_.emplace_back(status, functionName ? functionName : "");
  return Log("NIDAQErrorHandler", {status, mode}, 0);
}

// ---- input path --------------------------------------------------------------------------

void Sim::QueueInput(const std::vector<uint16_t>& words, int delayChecks) {
  // Without a delay the words show at the next check; with inChecks_ at 5 and a delay of 3 they
  // are due at check 9. Negative delays count as 0.
  uint64_t due = inChecks_ + 1 + uint64_t(std::max(0, delayChecks));
  for (uint16_t w : words) pending_.push_back(Pending{due, w});
}

void Sim::DeliverInput() {
  // The link is a serial line: a word never overtakes an earlier one.
  while (!pending_.empty() && pending_.front().dueCheck <= inChecks_) {
    // Word number 10240 lands at index 0 again, over the oldest one. inBuffer_ must be set, which
    // DIG_Block_Check tests before it calls this.
    inBuffer_[inWritten_ % kInputWords] = int16_t(pending_.front().word);
    ++inWritten_;
    pending_.pop_front();
  }
}

// ---- link ---------------------------------------------------------------------------------

uint16_t Sim::ModuleCount() const {
  // A negative override means none, so 0 can be reported as a false count. Otherwise every board
  // but the last counts 4 modules: 2 boards with 2 on the last give 4 * 1 + 2 = 6.
  if (cfg_.countOverride >= 0) return uint16_t(cfg_.countOverride);
  if (cfg_.dspBoards <= 0) return 0;
  return uint16_t(4 * (cfg_.dspBoards - 1) + cfg_.lastModules);
}

void Sim::LinkReceive(uint16_t word) {
  // Only executed commands count, so a value of 0 gives a link that is dead from the start.
  if (cfg_.deadAfterCommands >= 0 && commandCount_ >= cfg_.deadAfterCommands) return;
  // With no operands outstanding the word is taken as an opcode. Otherwise it is stored
  // unexamined, so a data word of 0xA2 inside a memory write does not reset the link.
  if (operandsLeft_ == 0) {
    int n = OperandCount(word);
    if (n < 0) return;  // idle words and unknown codes are skipped
    cmd_.assign(1, word);
    operandsLeft_ = n;
    if (n == 0) LinkExecute();
    return;
  }
  cmd_.push_back(word);
  if (--operandsLeft_ == 0) LinkExecute();
}

void Sim::Reply(uint16_t opcode, std::vector<uint16_t> words) {
  // The reply faults apply to the chosen opcode, or to all with 0; other replies go out unchanged
  // and without delay.
  if (cfg_.faultOpcode == 0 || cfg_.faultOpcode == opcode) {
    if (cfg_.noReply) return;
    words[0] = cfg_.marker;
    // Clears the top two bits: 0x8001 becomes 0x0001 and 0x4003 becomes 0x0003.
    if (cfg_.badStateWord && words.size() > 1) words[1] &= 0x3FFF;
    // The cut is limited to the reply's length, since the unsigned subtraction would otherwise
    // wrap to a huge size.
    words.resize(words.size() - std::min<size_t>(words.size(), size_t(std::max(0, cfg_.shortBy))));
    QueueInput(words, cfg_.replyDelay);
    return;
  }
  QueueInput(words, 0);
}

void Sim::LinkExecute() {
  std::vector<uint16_t> c = cmd_;
  commands_.push_back(c);
  ++commandCount_;
  const uint16_t op = c[0];
  // Joins the two address words: 0x0001 and 0x2000 give 0x12000. Only opcodes with at least two
  // operands may call it, as c is shorter for the others.
  auto address = [&] { return (uint32_t(c[1]) << 16) | c[2]; };
  switch (op) {
    case 0xA2:
      if (!cfg_.scanIgnoresReset) scanning_ = false;
      Reply(op, {0x7986, 0x8001, ModuleCount(), 0x0000, 0xFFFF, 0xFFFF});
      break;
    case 0xA5: Reply(op, {0x7986, 0x0001, ModuleCount(), 0x0000}); break;
    case 0xA9:
      // The two firmware kinds differ in length and state word, six words against four. Silent
      // matches neither branch and queues nothing.
      if (cfg_.firmware == Firmware::Current)
        Reply(op, {0x7986, 0x0006, cfg_.version[0], cfg_.version[1], cfg_.version[2], 0x0000});
      else if (cfg_.firmware == Firmware::Older) Reply(op, {0x7986, 0x0002, cfg_.version[0], cfg_.version[1]});
      break;
    case 0xA3: Reply(op, {0x7986, 0x0002, uint16_t(c[3] ^ cfg_.echoXor), 0x0000}); break;
    case 0xA6: Reply(op, {0x7986, 0x0002, ReadMem(address()), 0x0000}); break;
    case 0xA7:
      WriteMem(address(), c[3]);
      // Answers with the value received, not the one stored, so a memory fault shows only when the
      // cell is read back.
      Reply(op, {0x7986, 0x0002, c[3], 0x0000});
      break;
    case 0xA0:
      scanning_ = true;
      // The reply carries the first two scan values and the counter moves on by 2, so the words
      // added by later checks continue without a gap. Only 12 bits are shown: 0x5FFF is followed
      // by 0x5000.
      Reply(op, {0x7986, 0x4003, uint16_t(0x5000 | (scanCounter_ & 0x0FFF)),
                 uint16_t(0x5000 | ((scanCounter_ + 1) & 0x0FFF))});
      scanCounter_ += 2;
      break;
  }
}

// ---- DSP memory ------------------------------------------------------------------------------

uint32_t Sim::Physical(uint32_t a) const {
  // Faults apply in a fixed order: stuck high, stuck low, then shorted. A line named in both stuck
  // settings therefore reads low.
  if (cfg_.stuckHighAddressLine >= 0) a |= 1u << cfg_.stuckHighAddressLine;
  if (cfg_.stuckLowAddressLine >= 0) a &= ~(1u << cfg_.stuckLowAddressLine);
  if (cfg_.shortedAddressLines[0] >= 0 && cfg_.shortedAddressLines[1] >= 0) {
    uint32_t m = (1u << cfg_.shortedAddressLines[0]) | (1u << cfg_.shortedAddressLines[1]);
    if (a & m) a |= m;
  }
  return a;
}

bool Sim::Present(uint32_t a) const {
  if (a >= kMemoryWords) return false;
  // A board spans 0x8000 words, a module 0x2000. In the default rig 0xA000 is board 1, module 1
  // and present; 0xC000 is module 2 of the last board and absent.
  int board = int(a / 0x8000), module = int((a % 0x8000) / 0x2000);
  return board < cfg_.dspBoards && (board < cfg_.dspBoards - 1 || module < cfg_.lastModules);
}

uint16_t Sim::ReadMem(uint32_t address) const {
  uint32_t a = Physical(address);
  if (!Present(a)) return cfg_.absentValue;
  // Compared after Physical, so badCells names the cells actually reached, not the addresses sent.
  // The data line faults below do not touch this 0.
  if (std::find(cfg_.badCells.begin(), cfg_.badCells.end(), a) != cfg_.badCells.end()) return 0;
  uint16_t v = mem_[a];
  // Applied on reading as well as on writing, so power-up contents and values from SetMemory show
  // the fault too.
  if (cfg_.openDataLine >= 0) v &= uint16_t(~(1u << cfg_.openDataLine));
  if (cfg_.stuckHighDataLine >= 0) v |= uint16_t(1u << cfg_.stuckHighDataLine);
  return v;
}

void Sim::WriteMem(uint32_t address, uint16_t value) {
  uint32_t a = Physical(address);
  if (!Present(a)) return;
  if (cfg_.openDataLine >= 0) value &= uint16_t(~(1u << cfg_.openDataLine));
  if (cfg_.shortedDataLines[0] >= 0 && cfg_.shortedDataLines[1] >= 0) {
    uint16_t m = uint16_t((1u << cfg_.shortedDataLines[0]) | (1u << cfg_.shortedDataLines[1]));
    if (value & m) value |= m;
  }
  mem_[a] = value;
  if (cfg_.ghostWriteAddressLine >= 0 && (a & (1u << cfg_.ghostWriteAddressLine)))
    mem_[a & ~(1u << cfg_.ghostWriteAddressLine)] = value;
}

}  // namespace quilex::nisim
