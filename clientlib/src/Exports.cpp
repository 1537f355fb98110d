// The QZ_ exports: each checks for the open client, then does its one thing.
#include "Client.h"

#include <cmath>
#include <cstring>

using namespace quilex::server;

namespace {

// Offers the client's functions as plain exported calls on the one client in g_pClient. Each call
// that needs a client leaves early with a fixed result when there is none, and most of the
// parameter queries do the same when the parameter view is missing. Data and parameter calls pass
// straight to the client's methods, while commands fill the client's shared block and send it at
// once. QZ_InitClientEx3 has to succeed before the others have anything to work on, and
// QZ_CloseClient ends that state.
int32_t Wnd(const CClient& c) { return int32_t(HwndToValue(c.m_hClientWnd)); }

// Reads without testing the view, so it may be used only after PARS_OR has checked it.
int32_t Word(const CClient& c, int index) { return c.GlobalWord(index); }

// percent x 2048 / 100, truncated toward zero; values beyond int32 saturate
// and NaN gives 0 instead of an undefined conversion.
int32_t ThresholdFromPercent(double percent) {
  // 50 percent gives 1024; -33 percent gives -675.84, which becomes -675.
  const double v = percent * 2048.0 / 100.0;
  // NaN fails both comparisons below and would reach the conversion, so it is caught first.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

}  // namespace

// Declares c in the calling function, so it can stand only once in a body and not as the branch of
// an unbraced if. An empty argument makes it a plain return for void exports.
#define CLIENT_OR(result)        \
  if (!g_pClient) return result; \
  CClient& c = *g_pClient

// ---- client lifetime -------------------------------------------------------------------
QZ_API int QZ_InitClientEx3(int clientType, int, HWND clientWindow) {
  // No status list is passed, so status texts are dropped and errors go to the debugger output.
  // The second argument is ignored.
  return StartClient(clientType, nullptr, clientWindow);
}
QZ_API int QZ_InitClient(int clientType, int reserved) { return QZ_InitClientEx3(clientType, reserved, nullptr); }
QZ_API int QZ_InitClientEx2(int clientType, HWND clientWindow) { return QZ_InitClientEx3(clientType, 0, clientWindow); }
// Calling this without a client does nothing, since deleting a null pointer has no effect. The
// pointer is cleared first, so the client cannot be reached while it closes.
QZ_API void QZ_CloseClient() {
  CClient* c = g_pClient;
  g_pClient = nullptr;
  delete c;
}

// ---- data transfer -----------------------------------------------------------------------
#define DATA_CLIENT() \
  if (!g_pClient) {   \
    if (n) *n = 0;    \
    return;           \
  }                   \
  CClient& c = *g_pClient

QZ_API void QZ_GetTimeStampArrays(int* n, int16_t* type, int16_t* channel, int16_t* unit, int* stamp) {
  // Without a client *n is set to 0, so the caller does not take the room it passed in for a
  // number of records. The macro relies on the parameter being called n.
  DATA_CLIENT();
  c.GetTimeStampArrays(n, type, channel, unit, stamp);
}
QZ_API void QZ_GetTimeStampStructures(int* n, TimeStampStructure* records) {
  DATA_CLIENT();
  c.GetTimeStampStructures(n, records);
}
QZ_API void QZ_GetTimeStampStructuresEx(int* n, TimeStampStructure* records, int* word14, int* word15) {
  // Without a client only *n changes; word14 and word15 keep what they held.
  DATA_CLIENT();
  c.GetTimeStampStructuresEx(n, records, word14, word15);
}
QZ_API void QZ_GetWaveFormStructures(int* n, WaveFormStructure* records) {
  DATA_CLIENT();
  c.GetWaveFormStructures(n, records);
}
QZ_API void QZ_GetWaveFormStructuresEx(int* n, WaveFormStructure* records, int* extra, int* skipped) {
  // If the ring is not open, extra and skipped are left unwritten, so their values count only
  // after a successful read.
  DATA_CLIENT();
  c.GetWaveFormStructuresEx(n, records, extra, skipped);
}
QZ_API void QZ_GetWaveFormStructuresEx2(int* n, WaveFormStructure* records, int* extra, int* skipped, int* word14,
                                        int* word15) {
  DATA_CLIENT();
  c.GetWaveFormStructuresEx2(n, records, extra, skipped, word14, word15);
}
QZ_API void QZ_GetLongWaveFormStructures(int* n, LongWaveFormStructure* records, int* extra, int* skipped) {
  DATA_CLIENT();
  c.GetLongWaveFormStructures(n, records, extra, skipped);
}
QZ_API void QZ_GetLongWaveFormStructuresEx2(int* n, LongWaveFormStructure* records, int* extra, int* skipped,
                                            int* word14, int* word15) {
  DATA_CLIENT();
  c.GetLongWaveFormStructuresEx2(n, records, extra, skipped, word14, word15);
}
QZ_API void QZ_InitDataTransfer() {
  // Should come before the first read when old records are unwanted, as it moves the cursor to the
  // present count.
  CLIENT_OR();
  c.InitDataTransfer();
}

// ---- parameter and status queries ---------------------------------------------------------
#define PARS_OR(noClient, noView) \
  CLIENT_OR(noClient);            \
  if (!c.HaveParameters()) return noView

// The value is evaluated only when the pointer is given. It expands to a bare if, so an else after
// it would attach to that if.
#define SET(p, v) \
  if (p) *(p) = (v)

QZ_API void QZ_GetGlobalPars(int* a, int* b, int* cc, int* d) {
  // Both arguments are empty, which gives plain returns. In those cases the outputs are not
  // touched, so a caller that wants a default has to set it beforehand.
  PARS_OR(, );
  SET(a, Word(c, 0));
  SET(b, Word(c, 6));
  SET(cc, Word(c, 7));
  SET(d, Word(c, 8));
}
// The same four words as QZ_GetGlobalPars, followed by word 16.
QZ_API void QZ_GetGlobalParsEx(int* a, int* b, int* cc, int* d, int* e) {
  PARS_OR(, );
  SET(a, Word(c, 0));
  SET(b, Word(c, 6));
  SET(cc, Word(c, 7));
  SET(d, Word(c, 8));
  SET(e, Word(c, 16));
}
QZ_API void QZ_GetChannelInfo(int* a, int* b, int* cc) {
  PARS_OR(, );
  SET(a, Word(c, 1));
  // Word 0 goes to the second output here, not the first as in QZ_GetGlobalPars.
  SET(b, Word(c, 0));
  SET(cc, Word(c, 2));
}
QZ_API void QZ_GetNIDAQChannelBlocks(int* a, int* b, int* cc, int* d) {
  PARS_OR(, );
  // The outputs do not follow the order of the words in the view: 32, 0, 31, then 3.
  SET(a, Word(c, 32));
  SET(b, Word(c, 0));
  SET(cc, Word(c, 31));
  SET(d, Word(c, 3));
}
QZ_API void QZ_GetOUTInfo(int* a, int* b) {
  PARS_OR(, );
  SET(a, Word(c, kWordOutBoard1));
  SET(b, Word(c, kWordOutBoard2));
}
QZ_API void QZ_GetOUTInfoEx(int* a, int* b, int* cc, int* d) {
  PARS_OR(, );
  SET(a, Word(c, kWordOutBoard1));
  SET(b, Word(c, kWordOutBoard2));
  SET(cc, Word(c, kWordOutBoard3));
  SET(d, Word(c, kWordOutBoard4));
}
QZ_API void QZ_GetNumNIDAQCards(int* count) {
  PARS_OR(, );
  SET(count, Word(c, kWordNIDAQCards));
}
QZ_API void QZ_GetNIDAQCardSlow4(int* slow) {
  PARS_OR(, );
  // When the enabling word is zero the array is left alone rather than cleared. Otherwise it must
  // have room for four entries.
  if (!slow || !Word(c, kWordNIDAQEnabled)) return;
  for (int i = 0; i < 4; ++i) slow[i] = Word(c, kWordCardSlow0 + i);
}

// Generates a getter for one field of all spike channels. The field must be 4 bytes wide, because
// GetChannelField copies exactly that much per record, and values needs kSpikeChannels entries.
#define CHANNEL_FIELD(name, field)                                      \
  QZ_API void name(int* values) {                                       \
    CLIENT_OR();                                                        \
    c.GetChannelField(offsetof(SpikeChannelParameters, field), values); \
  }
CHANNEL_FIELD(QZ_GetSIG, sig)
CHANNEL_FIELD(QZ_GetFilter, filter)
CHANNEL_FIELD(QZ_GetGain, gain)
CHANNEL_FIELD(QZ_GetMethod, sortMethod)
CHANNEL_FIELD(QZ_GetThreshold, threshold)
CHANNEL_FIELD(QZ_GetNumUnits, numUnits)
CHANNEL_FIELD(QZ_GetNPointsSort, pointsForSorting)

QZ_API void QZ_GetName(int channel, char* name) {
  // Without a client the name buffer is not written at all, whereas a number out of range with an
  // open view clears it.
  CLIENT_OR();
  c.GetName(channel, name);
}
QZ_API void QZ_GetEventName(int event, char* name) {
  CLIENT_OR();
  c.GetEventName(event, name);
}
QZ_API void QZ_GetSlowChanName(int slow, char* name) {
  CLIENT_OR();
  c.GetSlowChanName(slow, name);
}
QZ_API void QZ_GetSlowInfo(int* frequency, int* values, int* gains) {
  // Both arrays need 16 entries if given, and any of the three pointers may be null.
  CLIENT_OR();
  c.GetSlowInfo(frequency, values, gains);
}
QZ_API void QZ_GetSlowInfo64(int* frequency, int* values, int* gains) {
  // Both arrays need 64 entries, even for servers with only 32 slow channels.
  CLIENT_OR();
  c.GetSlowInfo64(frequency, values, gains);
}
QZ_API void QZ_GetSlowInfo256(int* cardRates, int* values, int* gains) {
  // cardRates takes four entries, one per card, and the other two arrays take 256 each.
  CLIENT_OR();
  c.GetSlowInfo256(cardRates, values, gains);
}

// Takes separate results for no client and for no parameter view, so a caller can tell the two
// apart where they differ.
#define WORD_QUERY(name, word, noClient, noView) \
  QZ_API int name() {                            \
    PARS_OR(noClient, noView);                   \
    return Word(c, word);                        \
  }
// Gives 0 while the NIDAQ word is zero, whatever the queried word holds, so 0 may also mean that
// there is no client or no view.
#define NIDAQ_QUERY(name, word)                            \
  QZ_API int name() {                                      \
    PARS_OR(0, 0);                                         \
    return Word(c, kWordNIDAQEnabled) ? Word(c, word) : 0; \
  }
// The two last arguments are the fallbacks. QZ_GetTIMClockFreq answers 40000 both without a client
// and without a view, while QZ_IsNidaqServer answers 0 in the first case and -1 in the second.
WORD_QUERY(QZ_GetTimeStampTick, kWordTimeStampTick, 0, 0)
WORD_QUERY(QZ_IsKlassorRunning, kWordKlassorRunning, 0, 0)
WORD_QUERY(QZ_IsNodrixRunning, kWordNodrixRunning, 0, 0)
WORD_QUERY(QZ_IsNIDAQEnabled, kWordNIDAQEnabled, 0, 0)
NIDAQ_QUERY(QZ_GetNIDAQNumChannels, kWordNIDAQChannels)
NIDAQ_QUERY(QZ_GetNIDAQBitsPerSample, kWordNIDAQBitsPerSample)
NIDAQ_QUERY(QZ_IsNIDAQmx, kWordNIDAQmx)
WORD_QUERY(QZ_IsDSPProgramLoaded, kWordDSPProgramLoaded, 0, 0)
WORD_QUERY(QZ_GetActiveChannel, kWordActiveChannel, 0, 0)
WORD_QUERY(QZ_GetTIMClockFreq, kWordTIMClockFreq, 40000, 40000)
WORD_QUERY(QZ_GetNIDAQBandwidth, kWordNIDAQBandwidth, 1250000, 1250000)
WORD_QUERY(QZ_SWHStatus, kWordSWHStatus, -1, -1)
WORD_QUERY(QZ_GetPollingInterval, kWordPollingInterval, -1, -1)
WORD_QUERY(QZ_IsNidaqServer, kWordNidaqServer, 0, -1)
QZ_API int QZ_IsLongWaveMode() {
  // The parameter view is demanded although the answer comes from the data header copied at open;
  // -1 therefore means unknown, not short records.
  PARS_OR(-1, -1);
  return c.m_header.recordSize == kLongWaveRecordSize ? 1 : 0;
}

// ---- commands -------------------------------------------------------------------------------
#define COMMAND(name, params, ...) \
  QZ_API void name params {        \
    CLIENT_OR();                   \
    c.Command(__VA_ARGS__);        \
  }

// The braced list fills the block from word 1 on: channel 3 at 50 percent sends the code, 3 and
// 1024. It is evaluated after c is declared, which is why Wnd(c) works inside it. The result of
// the send is dropped, so a failure shows only through ReportError. Arguments masked with 0xFF
// keep just their low byte, so 300 goes out as 44.
COMMAND(QZ_SetThreshold, (int channel, double percent), kCmdThreshold, {channel, ThresholdFromPercent(percent)})
COMMAND(QZ_SetThresholdAbsolute, (int channel, int value), kCmdThreshold, {channel, value})
COMMAND(QZ_SetNPointsWave, (int n), kCmdNPointsWave, {n})
COMMAND(QZ_SetNPrePointsWave, (int n), kCmdNPrePointsWave, {n})
COMMAND(QZ_SetSortMethod, (int channel, int method), kCmdSortMethod, {channel, method})
COMMAND(QZ_SetNumUnits, (int channel, int n), kCmdNumUnits, {channel, n, Wnd(c)})
COMMAND(QZ_SetBox, (int channel, int unit, int box, const int* v), kCmdBox,
        {channel, unit, box, v ? v[0] : 0, v ? v[1] : 0, v ? v[2] : 0, v ? v[3] : 0})
COMMAND(QZ_LoadTemplFit, (int channel, int unit, int fit), kCmdTemplFit, {channel, unit, fit})
COMMAND(QZ_SetUnit, (int channel, int unit), kCmdUnit, {channel, unit})
COMMAND(QZ_SelectDSPOUT, (int channel), kCmdSelectDSPOUT, {channel})
COMMAND(QZ_DeselectDSPOUT, (int channel), kCmdDeselectDSPOUT, {channel})
COMMAND(QZ_SetValidPCA, (int channel, int value), kCmdValidPCA, {channel, value})
COMMAND(QZ_StartDataPump, (), kCmdStartData, {Wnd(c)})
COMMAND(QZ_SetGain, (int channel, int gain), kCmdGain, {channel, gain, Wnd(c)})
COMMAND(QZ_SetFilter, (int channel, int filter), kCmdFilter, {channel, filter, Wnd(c)})
COMMAND(QZ_WFRateOn, (), kCmdWFRateOn, {})
COMMAND(QZ_WFRateOff, (), kCmdWFRateOff, {})
COMMAND(QZ_SetWFRateGlobal, (int rate), kCmdWFRateGlobal, {rate})
COMMAND(QZ_SetWFRate, (int channel, int rate), kCmdWFRate, {channel, rate})
COMMAND(QZ_SetGainGlobal, (int gain), kCmdGainGlobal, {gain, Wnd(c)})
COMMAND(QZ_SetFilterGlobal, (int filter), kCmdFilterGlobal, {filter, Wnd(c)})
COMMAND(QZ_SetNPointsSort, (int channel, int n), kCmdNPointsSort, {channel, n})
COMMAND(QZ_XON, (int a, int b), kCmdXON, {a, b, Wnd(c)})
COMMAND(QZ_XOF, (int a), kCmdXOF, {a, Wnd(c)})
COMMAND(QZ_X64, (), kCmdX64, {})
COMMAND(QZ_OON, (int a, int b), kCmdOON, {a, b})
COMMAND(QZ_OOF, (int a), kCmdOOF, {a})
COMMAND(QZ_SetMode, (int mode), kCmdMode, {mode})
COMMAND(QZ_StartRecording, (), kCmdStartRecording, {Wnd(c)})
COMMAND(QZ_SetSlowFreq, (int frequency), kCmdSlowFreq, {frequency})
COMMAND(QZ_RestartDataAcq, (), kCmdRestartDataAcq, {Wnd(c)})
COMMAND(QZ_StopDataPump, (), kCmdStopDataPump, {})
COMMAND(QZ_StopRecording, (), kCmdStopRecording, {Wnd(c)})
COMMAND(QZ_SendUserEvent, (int a), kCmdUserEvent, {a})
COMMAND(QZ_SetActiveChannel, (int channel), kCmdActiveChannel, {Wnd(c), channel})
COMMAND(QZ_OOF_Ex, (int board, int output), kCmdOOFEx, {board, output})
COMMAND(QZ_EnableExtLevelStartStop, (int flag), kCmdExtLevelStartStop, {flag})
COMMAND(QZ_SetThresholdEnabled, (int channel, int flag), kCmdThresholdEnabled, {channel, flag})
COMMAND(QZ_OON_Ex, (int board, int channel, int output), kCmdOONEx, {board, channel, output})
COMMAND(QZ_SetMEAPreampMonitorChan, (int channel), kCmdOONEx, {channel, Wnd(c)})
COMMAND(QZ_SetMEAPreampNumDIChans, (int n), kCmdMEAPreampNumDIChans, {n, Wnd(c)})
COMMAND(QZ_SendUserEventWord, (uint16_t word), kCmdUserEventWord, {int32_t(word)})
COMMAND(QZ_SetTime0, (int a, int b), kCmdTime0, {Wnd(c), a, b & 0xFF})
COMMAND(QZ_EmitTIMWord, (uint16_t word), kCmdEmitTIMWord, {int32_t(word)})
COMMAND(QZ_StartRecordingEx, (int a), kCmdStartRecordingEx, {Wnd(c), a})
COMMAND(QZ_SendTimestampedUserEventWord, (uint16_t word, int a, int b), kCmdTimestampedUserEventWord,
        {int32_t(word), a, b & 0xFF})

#define ARRAY_COMMAND(name, code, count) \
  QZ_API void name(const int* values) {  \
    CLIENT_OR();                         \
    c.CommandArray(code, values, count); \
  }
ARRAY_COMMAND(QZ_SetSlowChannels, kCmdSlowChannels, 16)
ARRAY_COMMAND(QZ_SetSlowChanGains, kCmdSlowChanGains, 16)
ARRAY_COMMAND(QZ_SetSlowChannels64, kCmdSlowChannels64, 64)
ARRAY_COMMAND(QZ_SetSlowChanGains64, kCmdSlowChanGains64, 64)
ARRAY_COMMAND(QZ_SetSlowChannels256, kCmdSlowChannels256, 256)
ARRAY_COMMAND(QZ_SetSlowChanGains256, kCmdSlowChanGains256, 256)
ARRAY_COMMAND(QZ_SetSlowChanPreampGains256, kCmdSlowChanPreampGains256, 256)
ARRAY_COMMAND(QZ_SetNIDAQCardSlow4, kCmdNIDAQCardSlow4, 4)

QZ_API void QZ_SetMinMax(int channel, const int* values) {
  CLIENT_OR();
  c.ClearBlock();
  c.m_command.word[0] = kCmdMinMax;
  c.m_command.word[1] = channel;
  // Reads 20 values from the caller, whatever the channel, into words 2 to 21. Without values
  // those words go out as zeros.
  if (values) std::memcpy(&c.m_command.word[2], values, 20 * 4);
  c.SendCommand(-1);
}

QZ_API void QZ_LoadTemplate(int channel, int unit, int n, const int16_t* points) {
  CLIENT_OR();
  // The points begin at byte 16, right behind the four header words set below.
  c.ClearBlock();
  c.m_command.word[0] = kCmdLoadTemplate;
  c.m_command.word[1] = channel;
  c.m_command.word[2] = unit;
  c.m_command.word[3] = n;
  const int room = (kCommandBytes - 16) / 2;  // 122 points
  // With n at 30, 30 points are taken; with n at 200, only the 122 that fit.
  const int take = points && n > 0 ? (n < room ? n : room) : 0;
  std::memcpy(c.m_command.Bytes() + 16, points, size_t(take) * 2);
  c.SendCommand(-1);
}

QZ_API void QZ_SetPCA(int channel, int unit, int n, const int* values) {
  CLIENT_OR();
  // Values that are not supplied go out as the zeros left by this clearing.
  c.ClearBlock();
  c.m_command.word[0] = kCmdPCA;
  c.m_command.word[1] = channel;
  c.m_command.word[2] = unit;
  const int room = kCommandWords - 3;  // 62 values
  // With n at 8, 8 values are taken, and with n at 100 only 62. The count itself is not part of
  // the block.
  const int take = values && n > 0 ? (n < room ? n : room) : 0;
  if (take) std::memcpy(&c.m_command.word[3], values, size_t(take) * 4);
  c.SendCommand(-1);
}

// The clearing has to come before PutText, which relies on it for the terminator. With offset 4
// and 255 characters the text ends at byte 258, leaving the last byte zero.
#define TEXT_COMMAND(name, code, byteOffset, maxChars) \
  QZ_API void name(const char* text) {                 \
    CLIENT_OR();                                       \
    c.ClearBlock();                                    \
    c.m_command.word[0] = code;                        \
    c.PutText(byteOffset, text, maxChars);             \
    c.SendCommand(-1);                                 \
  }
TEXT_COMMAND(QZ_SaveConfiguration, kCmdSaveConfiguration, 4, 255)
TEXT_COMMAND(QZ_SendSerialCommand, kCmdSerial, 4, 255)

#define NAME_COMMAND(name, code, maxChars)        \
  QZ_API void name(int index, const char* text) { \
    CLIENT_OR();                                  \
    c.ClearBlock();                               \
    c.m_command.word[0] = code;                   \
    c.m_command.word[1] = index;                  \
    c.PutText(8, text, maxChars);                 \
    c.SendCommand(-1);                            \
  }
NAME_COMMAND(QZ_SetName, kCmdName, kNameChars)
NAME_COMMAND(QZ_SetEventName, kCmdEventName, kNameChars)
NAME_COMMAND(QZ_SetSlowChanName, kCmdSlowChanName, kNameChars)

QZ_API void QZ_SetRecordingFileName(const char* fileName) {
  CLIENT_OR();
  c.ClearBlock();
  c.m_command.word[0] = kCmdRecordingFileName;
  c.m_command.word[1] = Wnd(c);
  // The text follows the code and the window word, so 251 characters and the terminator fill the
  // block exactly; a longer file name is cut.
  c.PutText(8, fileName, 251);
  c.SendCommand(-1);
}

// Mode 0 sends a keep-alive and mode 1 a bare register command. Any other mode sends again
// whatever the last builder left in the block. The returned 1 says only that a client exists, not
// that the message went out.
QZ_API int QZ_SendCommand(int mode) {
  CLIENT_OR(0);
  c.SendCommand(mode);
  return 1;
}

// Sends the caller's own block without touching m_command. The block must hold kCommandBytes
// bytes, as that many are always read.
QZ_API int QZ_SendCommandBuffer(const int* block) {
  CLIENT_OR(0);
  char error[64];
  // A missing block sends nothing and still returns 1. The error text is not passed on, so a
  // failed send leaves no trace.
  if (block) c.SendCopyData(block, kCommandBytes, error);
  return 1;
}

// ---- kept for their argument counts ------------------------------------------------------------
QZ_API void QZ_GetGlobalWFRate(int*) {}
// Like its neighbours it has an empty body: no client is needed, nothing is sent, and the caller's
// memory stays as it was.
QZ_API void QZ_GetValidPCA(int*) {}
QZ_API void QZ_GetWFRate(int*) {}
QZ_API void QZ_LoadConfiguration(const char*) {}
QZ_API void QZ_GetBoxes(int, int*) {}
QZ_API void QZ_GetMinMax(int, int*) {}
QZ_API void QZ_GetTemplateFit(int, int*) {}
QZ_API void QZ_GetPC(int, int, int*) {}
QZ_API void QZ_GetTemplate(int, int, int16_t*) {}
