// The acquisition server's published interface, byte for byte: registry
// names, the two named mappings, the command block and the notification the
// server sends back.  Shared by the client library and the development server.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quilex::server {

// ---- names ---------------------------------------------------------------------
inline constexpr const char* kRegistryKey = "Software\\Quilex\\Server";  // under HKEY_CURRENT_USER
inline constexpr const char* kRegistrySection = "General";
inline constexpr const char* kHandleValue = "Handle";
inline constexpr const char* kPathValue = "Path";
inline constexpr const char* kDataMappingName = "Quilex.MMF";
inline constexpr const char* kParameterMappingName = "QuilexPars.MMF";
inline constexpr const char* kServerEventName = "QuilexServerEvent";
inline constexpr const char* kAutomationArgument = "/Automation";

// ---- data mapping "Quilex.MMF" ----------------------------------------------------
struct DataMappingHeader {
  int32_t version;          // 0
  int32_t reserved1;        // 4
  int32_t reserved2;        // 8
  int32_t recordSize;       // 12: bytes per slot
  int32_t capacity;         // 16: slots in the ring
  int32_t firstSlotOffset;  // 20: byte offset of slot 0
  int32_t size;             // 24
  int32_t recordsWritten;   // 28: completed records; record k is in slot k mod capacity
  int32_t reserved3;        // 32
  int32_t extraCount;       // 36
  int32_t reserved4[3];     // 40, 44, 48
};
static_assert(sizeof(DataMappingHeader) == 52);
static_assert(offsetof(DataMappingHeader, recordSize) == 12);
static_assert(offsetof(DataMappingHeader, capacity) == 16);
static_assert(offsetof(DataMappingHeader, firstSlotOffset) == 20);
static_assert(offsetof(DataMappingHeader, size) == 24);
static_assert(offsetof(DataMappingHeader, recordsWritten) == 28);
static_assert(offsetof(DataMappingHeader, extraCount) == 36);

inline constexpr int kRecordHeadSize = 16;  // a TimeStampStructure
inline constexpr int kRecordTypeSpike = 1;
inline constexpr int kRecordTypeEvent = 4;
inline constexpr int kRecordTypeContinuous = 5;
inline constexpr int kStrobeChannel = 257;
inline constexpr int kLongWaveRecordSize = 256;
inline constexpr int kMaxContinuousSamples = 120;

// ---- parameter mapping "QuilexPars.MMF" ---------------------------------------------
inline constexpr int kGlobalWords = 85;
inline constexpr int kSpikeChannels = 128;
inline constexpr int kEventChannels = 512;
inline constexpr int kSlowChannels = 256;
inline constexpr int kNameChars = 31;  // characters a name carries at most

struct SpikeChannelParameters {
  char name[72];       // 0
  int32_t sig;         // 72
  int32_t reserved1;   // 76
  int32_t gain;        // 80
  int32_t filter;      // 84
  int32_t threshold;   // 88
  int32_t sortMethod;  // 92
  int32_t numUnits;    // 96
  uint8_t reserved2[760 - 100];
  int32_t pointsForSorting;  // 760
  uint8_t reserved3[1020 - 764];
};
static_assert(sizeof(SpikeChannelParameters) == 1020);
static_assert(offsetof(SpikeChannelParameters, sig) == 72);
static_assert(offsetof(SpikeChannelParameters, gain) == 80);
static_assert(offsetof(SpikeChannelParameters, filter) == 84);
static_assert(offsetof(SpikeChannelParameters, threshold) == 88);
static_assert(offsetof(SpikeChannelParameters, sortMethod) == 92);
static_assert(offsetof(SpikeChannelParameters, numUnits) == 96);
static_assert(offsetof(SpikeChannelParameters, pointsForSorting) == 760);

struct EventChannelParameters {
  char name[64];
  uint8_t reserved[296 - 64];
};
static_assert(sizeof(EventChannelParameters) == 296);

struct SlowChannelParameters {
  char name[40];       // 0
  int32_t gain;        // 40
  int32_t enabled;     // 44
  int32_t preampGain;  // 48
  uint8_t reserved[296 - 52];
};
static_assert(sizeof(SlowChannelParameters) == 296);
static_assert(offsetof(SlowChannelParameters, gain) == 40);
static_assert(offsetof(SlowChannelParameters, enabled) == 44);
static_assert(offsetof(SlowChannelParameters, preampGain) == 48);

// Global words by index (byte offset = 4 x index).
enum GlobalWord : int {
  kWordSpikeChannels = 0,
  kWordHardwareSpikeChannels = 1,
  kWord2 = 2,
  kWord3 = 3,
  kWordTimeStampTick = 5,
  kWordPointsPerWave = 6,
  kWord7 = 7,
  kWord8 = 8,
  kWordKlassorRunning = 9,
  kWordNodrixRunning = 10,
  kWordNIDAQEnabled = 11,
  kWordSlowFrequency = 12,
  kWordDSPProgramLoaded = 13,
  kWord14 = 14,
  kWord15 = 15,
  kWord16 = 16,
  kWordActiveChannel = 17,
  kWordOutBoard1 = 18,
  kWordOutBoard2 = 19,
  kWordSWHStatus = 20,
  kWordPollingInterval = 21,
  kWordNIDAQCards = 22,
  kWordNIDAQChannels = 23,
  kWordCardSlow0 = 24,  // 24..27
  kWordTIMClockFreq = 28,
  kWordNIDAQBandwidth = 29,
  kWordNidaqServer = 30,
  kWord31 = 31,
  kWord32 = 32,
  kWordOutBoard3 = 33,
  kWordOutBoard4 = 34,
  kWordNIDAQBitsPerSample = 35,
  kWordNIDAQmx = 36,
};

struct ServerParameters {
  int32_t global[kGlobalWords];                  // 0..339
  SpikeChannelParameters spike[kSpikeChannels];  // 340
  EventChannelParameters event[kEventChannels];  // 130900
  SlowChannelParameters slow[kSlowChannels];     // 282452
};
static_assert(offsetof(ServerParameters, spike) == 340);
static_assert(offsetof(ServerParameters, event) == 130900);
static_assert(offsetof(ServerParameters, slow) == 282452);
static_assert(sizeof(ServerParameters) == 358228);
inline constexpr size_t kParameterMappingSize = sizeof(ServerParameters);

// ---- command block (WM_COPYDATA, dwData 1) ----------------------------------------------
inline constexpr uintptr_t kCommandCopyData = 1;
inline constexpr uintptr_t kActiveChannelCopyData = 4;  // server -> client, eight int32, [0] channel
inline constexpr int kCommandWords = 65;
inline constexpr int kCommandBytes = 260;
inline constexpr int kLongCommandWords = 257;
inline constexpr int kLongCommandBytes = 1028;
inline constexpr int kCommandAreaBytes = 1536;
inline constexpr int kActiveChannelNotificationWords = 8;

// One command to the server, at the start of the client's command area:
// little-endian int32 words, word 0 the command code and the words after it
// its arguments (from a given byte a text or 16-bit values instead, as each
// command has it).  The first kCommandBytes are sent, kLongCommandBytes for
// the long commands (53, 54 and 56).
struct ServerCommandBlock {
  int32_t word[kLongCommandWords];
  int32_t Code() const { return word[0]; }
  char* Bytes() { return reinterpret_cast<char*>(word); }
  const char* Bytes() const { return reinterpret_cast<const char*>(word); }
};
static_assert(sizeof(ServerCommandBlock) == kLongCommandBytes);
static_assert(sizeof(ServerCommandBlock) <= kCommandAreaBytes);

enum CommandCode : int32_t {
  kCmdKeepAlive = 0,
  kCmdRegister = 1,
  kCmdThreshold = 2,
  kCmdNPointsWave = 3,
  kCmdNPrePointsWave = 4,
  kCmdSortMethod = 5,
  kCmdNumUnits = 6,
  kCmdBox = 7,
  kCmdLoadTemplate = 8,
  kCmdTemplFit = 9,
  kCmdUnit = 10,
  kCmdSelectDSPOUT = 11,
  kCmdDeselectDSPOUT = 12,
  kCmdSaveConfiguration = 14,
  kCmdPCA = 15,
  kCmdValidPCA = 16,
  kCmdStartData = 17,
  kCmdMinMax = 18,
  kCmdGain = 19,
  kCmdFilter = 20,
  kCmdName = 21,
  kCmdWFRateOn = 22,
  kCmdWFRateOff = 23,
  kCmdWFRateGlobal = 24,
  kCmdWFRate = 25,
  kCmdGainGlobal = 26,
  kCmdFilterGlobal = 27,
  kCmdEventName = 28,
  kCmdNPointsSort = 29,
  kCmdXON = 30,
  kCmdXOF = 31,
  kCmdX64 = 32,
  kCmdOON = 33,
  kCmdOOF = 34,
  kCmdSerial = 35,
  kCmdMode = 36,
  kCmdStartRecording = 37,
  kCmdSlowFreq = 38,
  kCmdSlowChannels = 39,
  kCmdSlowChanGains = 40,
  kCmdRestartDataAcq = 41,
  kCmdStopDataPump = 42,
  kCmdClose = 43,
  kCmdStopRecording = 44,
  kCmdUserEvent = 45,
  kCmdActiveChannel = 46,
  kCmdOOFEx = 47,
  kCmdSlowChannels64 = 48,
  kCmdSlowChanGains64 = 49,
  kCmdSlowChanName = 50,
  kCmdExtLevelStartStop = 51,
  kCmdThresholdEnabled = 52,
  kCmdSlowChannels256 = 53,
  kCmdSlowChanGains256 = 54,
  kCmdNIDAQCardSlow4 = 55,
  kCmdSlowChanPreampGains256 = 56,
  kCmdOONEx = 57,  // also the MEA preamp monitor channel
  kCmdMEAPreampNumDIChans = 58,
  kCmdUserEventWord = 59,
  kCmdRecordingFileName = 60,
  kCmdTime0 = 61,
  kCmdEmitTIMWord = 62,
  kCmdStartRecordingEx = 63,
  kCmdTimestampedUserEventWord = 64,
};

}  // namespace quilex::server
