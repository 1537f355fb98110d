// Simulated digital I/O driver and KMB2 hardware link.
//
// The utility loads "nidaq32.dll" and "nidex32.dll" by name; on Linux those
// names lead to the small modules in this folder, which forward every driver
// function to the one simulator held by this library.  Tests link the library
// as well and steer the simulation through Sim::Instance(): the boards present,
// the link behind the board (DSP boards and modules, firmware, DSP memory) and
// the faults to inject.
//
// Timing is counted in checks of the input group: a reply queued by the link
// becomes visible in the circular buffer at a DIG_Block_Check of group 2, so
// the simulation does not depend on any clock.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#if defined(__GNUC__)
#define NISIM_API __attribute__((visibility("default")))
#else
#define NISIM_API
#endif

namespace quilex::nisim {

enum class Firmware { Current, Older, Silent };  // d0.d1.d2 / d0,d1 / no version reply

struct Config {
  // ---- NI boards, devices 1..6 (index 0 unused) -------------------------------
  int32_t typeCode[7] = {0, 211, 0, 0, 0, 0, 0};  // 0 = no board at that device number
  bool fiveVolt = true;                           // the link's +5 V on port 4, line 0

  // ---- configuration faults (status returned by that call; 0 = works) ---------
  int16_t lineConfigStatus = 0;
  int16_t inLineStatus = 0;
  int16_t makeCommandBufferStatus = 0;     // NIDAQMakeBuffer of the small command buffer
  int16_t makeInputBufferStatus = 0;       // NIDAQMakeBuffer of the circular buffer
  int16_t grpConfigStatus[3] = {0, 0, 0};  // per group
  int16_t grpModeStatus[3] = {0, 0, 0};
  int16_t setInfoStatus = 0;
  int16_t dbConfigStatus = 0;
  int16_t blockInStatus = 0;
  int16_t initBoardsStatus = 0;

  // ---- output group faults -------------------------------------------------------
  bool stalledOutput = false;  // the remaining count never moves
  int16_t blockOutStatus = 0;  // DIG_Block_Out fails with this
  int16_t outCheckStatus = 0;  // DIG_Block_Check of group 1 fails with this
  uint32_t outStep = 0;        // words sent per check; 0 = all at once

  // ---- input group ---------------------------------------------------------------
  int garbageWords = 0;     // unsolicited words once the input group runs ...
  int garbageAtCheck = 2;   // ... appearing at this check of group 2
  int garbagePerCheck = 0;  // words appearing at every check of group 2, forever

  // ---- link ------------------------------------------------------------------------
  int dspBoards = 2;       // 0..4
  int lastModules = 2;     // modules on the last board: 2 or 4
  int countOverride = -1;  // module count the link reports instead of the true one
  Firmware firmware = Firmware::Current;
  uint16_t version[3] = {1, 2, 10};
  int scanWordsPerCheck = 1;      // scan output per check of group 2 while scanning
  bool scanIgnoresReset = false;  // the scan goes on after a reset

  // ---- reply faults: for replies to faultOpcode (0 = every reply) --------------------
  uint16_t faultOpcode = 0;
  bool noReply = false;        // the link stays silent
  int shortBy = 0;             // the reply lacks its last words
  uint16_t marker = 0x7986;    // marker word sent
  bool badStateWord = false;   // second word carries the component without its state bits
  int replyDelay = 0;          // checks of group 2 before the reply shows
  int deadAfterCommands = -1;  // the link dies after this many commands (-1 never)
  uint16_t echoXor = 0;        // echo replies come back with these bits flipped

  // ---- DSP memory faults ----------------------------------------------------------------
  int openDataLine = -1;                  // this data bit always reads 0
  int stuckHighDataLine = -1;             // this data bit always reads 1
  int shortedDataLines[2] = {-1, -1};     // wired-OR of two data bits
  int stuckHighAddressLine = -1;          // this address bit is always 1
  int stuckLowAddressLine = -1;           // this address bit is always 0
  int ghostWriteAddressLine = -1;         // a write with this address bit set also lands where it is clear
  int shortedAddressLines[2] = {-1, -1};  // wired-OR of two address bits
  std::vector<uint32_t> badCells;         // cells that keep no data (read 0)
  uint16_t absentValue = 0xFFFF;          // what memory that is not present reads
};

struct Call {
  std::string name;
  std::vector<int64_t> args;
  int16_t status;
};

class NISIM_API Sim {
 public:
  static constexpr uint32_t kMemoryWords = 4 * 0x8000;
  static constexpr uint32_t kInputWords = 10240;

  static Sim& Instance();

  // Back to a healthy rig: one PCI-DIO-32HS as device 1, 2 DSP boards with 2
  // modules on the last, memory filled from the seed, nothing logged.
  void Reset(uint32_t seed = 1);
  Config& config() { return cfg_; }

  // ---- what happened ----------------------------------------------------------------------
  const std::vector<Call>& calls() const { return calls_; }
  int CountCalls(const std::string& name) const;
  // every NIDAQErrorHandler(status, name) the utility made
  const std::vector<std::pair<int16_t, std::string>>& errorHandlerCalls() const { return handler_; }
  const std::vector<std::vector<uint16_t>>& commands() const {
    return commands_;
  }  // words per command received by the link
  bool scanning() const { return scanning_; }
  bool powerUpState() const { return powerUp_; }
  int groupConfigured(int group) const { return group == 1 ? g1_ : g2_; }
  uint16_t Memory(uint32_t cell) const { return mem_[cell % kMemoryWords]; }
  void SetMemory(uint32_t cell, uint16_t value) { mem_[cell % kMemoryWords] = value; }
  void ClearLog();

  // Queue words from the link directly (unsolicited output).
  void QueueInput(const std::vector<uint16_t>& words, int delayChecks = 0);

  // ---- driver functions (the modules forward to these) -------------------------------------
  int16_t Init_DA_Brds(int16_t device, int16_t* deviceCode);
  int16_t Get_DAQ_Device_Info(int16_t device, uint32_t infoType, uint32_t* value);
  int16_t Set_DAQ_Device_Info(int16_t device, uint32_t infoType, uint32_t value);
  int16_t DIG_Grp_Config(int16_t device, int16_t group, int16_t groupSize, int16_t port, int16_t direction);
  int16_t DIG_Grp_Mode(int16_t device, int16_t group, int16_t signal, int16_t edge, int16_t reqPolarity,
                       int16_t ackPolarity, int16_t settleTime);
  int16_t DIG_Block_Out(int16_t device, int16_t group, int16_t* buffer, uint32_t count);
  int16_t DIG_Block_In(int16_t device, int16_t group, int16_t* buffer, uint32_t count);
  int16_t DIG_Block_Check(int16_t device, int16_t group, uint32_t* remaining);
  int16_t DIG_Block_Clear(int16_t device, int16_t group);
  int16_t DIG_DB_Config(int16_t device, int16_t group, int16_t dbMode, int16_t oldDataStop, int16_t partialTransfer);
  int16_t DIG_In_Line(int16_t device, int16_t port, int16_t line, int16_t* state);
  int16_t DIG_Line_Config(int16_t device, int16_t port, int16_t line, int16_t direction);
  int16_t NIDAQMakeBuffer(void* buffer, uint32_t count, int16_t type);
  int16_t NIDAQYield(int16_t mode);
  int16_t NIDAQErrorHandler(int16_t status, const char* functionName, int16_t mode);

  static constexpr int16_t kStatusNoDevice = -10401;
  static constexpr int16_t kStatusSequence = -10444;  // call out of order
  static constexpr int16_t kStatusBadArgument = -10003;

 private:
  Sim() { Reset(); }
  int16_t Log(const char* name, std::initializer_list<int64_t> args, int16_t status);
  bool DeviceOk(int16_t device) const;
  void LinkReceive(uint16_t word);
  void LinkExecute();
  void Reply(uint16_t opcode, std::vector<uint16_t> words);
  void DeliverInput();
  uint32_t Physical(uint32_t address) const;
  bool Present(uint32_t address) const;
  uint16_t ReadMem(uint32_t address) const;
  void WriteMem(uint32_t address, uint16_t value);
  uint16_t ModuleCount() const;

  Config cfg_;
  std::vector<Call> calls_;
  std::vector<std::pair<int16_t, std::string>> handler_;
  std::vector<std::vector<uint16_t>> commands_;
  std::map<std::string, int> counts_;
  std::vector<uint16_t> mem_;

  // board
  bool powerUp_ = true;
  int g1_ = 0, g2_ = 0;  // 0 free, 1 configured, 2 mode set
  int16_t device_ = 0;   // device the groups are configured on
  bool lineConfigured_ = false;
  int infoSet_ = 0;
  bool dbConfigured_ = false;
  // output
  std::vector<uint16_t> outWords_;
  uint32_t outRemaining_ = 0;
  // input
  int16_t* inBuffer_ = nullptr;
  uint64_t inWritten_ = 0;
  uint64_t inChecks_ = 0;
  struct Pending {
    uint64_t dueCheck;
    uint16_t word;
  };
  std::deque<Pending> pending_;
  bool garbageQueued_ = false;
  // link
  std::vector<uint16_t> cmd_;
  int operandsLeft_ = 0;
  int commandCount_ = 0;
  bool scanning_ = false;
  uint16_t scanCounter_ = 0;
};

}  // namespace quilex::nisim
