// QuilClient: the client library through which client programs find or start
// the acquisition server, read its parameter and data mappings and send it
// commands.  Every function works on the process's one client object, opened
// by QZ_InitClient / QZ_InitClientEx2 / QZ_InitClientEx3 and deleted by
// QZ_CloseClient.  Every record, name and value is copied into buffers that
// the caller owns.
#pragma once

#include <platform/types.h>

#include <cstddef>
#include <cstdint>

#if defined(QUILCLIENT_BUILD)
#define QZ_API extern "C" __attribute__((visibility("default")))
#else
#define QZ_API extern "C"
#endif

#pragma pack(push, 1)

// The first 16 bytes of every record of the data ring.
struct TimeStampStructure {
  int8_t Type;  // 1 spike, 4 external event, 5 continuous block
  uint8_t Reserved1[2];
  uint8_t TimeStampHigh;  // upper 8 bits of the 40-bit time stamp
  uint32_t TimeStamp;     // lower 32 bits, in time-stamp ticks
  int16_t Channel;        // spike channel, or event channel number
  int16_t Unit;           // unit of a spike; the strobed value of a strobed event
  uint8_t Reserved2[3];
  uint8_t NumSamples;  // samples of a continuous block
};

// A record with the samples the server wrote, as 16-bit values from byte 16.
struct WaveFormStructure {
  TimeStampStructure Head;
  int16_t Samples[56];
};

struct LongWaveFormStructure {
  TimeStampStructure Head;
  int16_t Samples[120];
};

#pragma pack(pop)

static_assert(sizeof(TimeStampStructure) == 16);
static_assert(offsetof(TimeStampStructure, Type) == 0);
static_assert(offsetof(TimeStampStructure, TimeStampHigh) == 3);
static_assert(offsetof(TimeStampStructure, TimeStamp) == 4);
static_assert(offsetof(TimeStampStructure, Channel) == 8);
static_assert(offsetof(TimeStampStructure, Unit) == 10);
static_assert(offsetof(TimeStampStructure, NumSamples) == 15);
static_assert(sizeof(WaveFormStructure) == 128);
static_assert(offsetof(WaveFormStructure, Samples) == 16);
static_assert(sizeof(LongWaveFormStructure) == 256);
static_assert(offsetof(LongWaveFormStructure, Samples) == 16);

// ---- client lifetime ---------------------------------------------------------
QZ_API int QZ_InitClient(int clientType, int reserved);
QZ_API int QZ_InitClientEx2(int clientType, HWND clientWindow);
QZ_API int QZ_InitClientEx3(int clientType, int reserved, HWND clientWindow);
QZ_API void QZ_CloseClient();

// ---- data transfer (n: in, capacity of the buffers; out, records delivered) ---
QZ_API void QZ_GetTimeStampArrays(int* n, int16_t* type, int16_t* channel, int16_t* unit, int* timeStamp);
QZ_API void QZ_GetTimeStampStructures(int* n, TimeStampStructure* records);
QZ_API void QZ_GetTimeStampStructuresEx(int* n, TimeStampStructure* records, int* word14, int* word15);
QZ_API void QZ_GetWaveFormStructures(int* n, WaveFormStructure* records);
QZ_API void QZ_GetWaveFormStructuresEx(int* n, WaveFormStructure* records, int* extraCount, int* skipped);
QZ_API void QZ_GetWaveFormStructuresEx2(int* n, WaveFormStructure* records, int* extraCount, int* skipped, int* word14,
                                        int* word15);
QZ_API void QZ_GetLongWaveFormStructures(int* n, LongWaveFormStructure* records, int* extraCount, int* skipped);
QZ_API void QZ_GetLongWaveFormStructuresEx2(int* n, LongWaveFormStructure* records, int* extraCount, int* skipped,
                                            int* word14, int* word15);
QZ_API void QZ_InitDataTransfer();

// ---- parameter and status queries --------------------------------------------
QZ_API void QZ_GetGlobalPars(int* a, int* b, int* c, int* d);
QZ_API void QZ_GetGlobalParsEx(int* a, int* b, int* c, int* d, int* e);
QZ_API void QZ_GetChannelInfo(int* a, int* b, int* c);
QZ_API void QZ_GetNIDAQChannelBlocks(int* a, int* b, int* c, int* d);
QZ_API void QZ_GetOUTInfo(int* a, int* b);
QZ_API void QZ_GetOUTInfoEx(int* a, int* b, int* c, int* d);
QZ_API void QZ_GetNumNIDAQCards(int* count);
QZ_API void QZ_GetNIDAQCardSlow4(int* slow);  // int[4]
QZ_API void QZ_GetSIG(int* values);           // int[128] each
QZ_API void QZ_GetFilter(int* values);
QZ_API void QZ_GetGain(int* values);
QZ_API void QZ_GetMethod(int* values);
QZ_API void QZ_GetThreshold(int* values);
QZ_API void QZ_GetNumUnits(int* values);
QZ_API void QZ_GetNPointsSort(int* values);
QZ_API void QZ_GetName(int channel, char* name);                         // char[32], channel 1-based
QZ_API void QZ_GetEventName(int event, char* name);                      // char[32], event 1-based
QZ_API void QZ_GetSlowChanName(int slow, char* name);                    // char[32], slow channel 0-based
QZ_API void QZ_GetSlowInfo(int* frequency, int* values, int* gains);     // int[16]
QZ_API void QZ_GetSlowInfo64(int* frequency, int* values, int* gains);   // int[64]
QZ_API void QZ_GetSlowInfo256(int* cardRates, int* values, int* gains);  // int[4], int[256]
QZ_API int QZ_GetTimeStampTick();
QZ_API int QZ_IsKlassorRunning();
QZ_API int QZ_IsNodrixRunning();
QZ_API int QZ_IsNIDAQEnabled();
QZ_API int QZ_GetNIDAQNumChannels();
QZ_API int QZ_GetNIDAQBitsPerSample();
QZ_API int QZ_IsNIDAQmx();
QZ_API int QZ_IsDSPProgramLoaded();
QZ_API int QZ_GetActiveChannel();
QZ_API int QZ_GetTIMClockFreq();
QZ_API int QZ_GetNIDAQBandwidth();
QZ_API int QZ_SWHStatus();
QZ_API int QZ_GetPollingInterval();
QZ_API int QZ_IsNidaqServer();
QZ_API int QZ_IsLongWaveMode();

// ---- commands ----------------------------------------------------------------
QZ_API void QZ_SetThreshold(int channel, double percent);
QZ_API void QZ_SetThresholdAbsolute(int channel, int value);
QZ_API void QZ_SetNPointsWave(int n);
QZ_API void QZ_SetNPrePointsWave(int n);
QZ_API void QZ_SetSortMethod(int channel, int method);
QZ_API void QZ_SetNumUnits(int channel, int n);
QZ_API void QZ_SetBox(int channel, int unit, int box, const int* values);  // int[4]
QZ_API void QZ_SetUnit(int channel, int unit);
QZ_API void QZ_SelectDSPOUT(int channel);
QZ_API void QZ_DeselectDSPOUT(int channel);
QZ_API void QZ_LoadTemplate(int channel, int unit, int n, const int16_t* points);
QZ_API void QZ_LoadTemplFit(int channel, int unit, int fit);
QZ_API void QZ_SetPCA(int channel, int unit, int n, const int* values);
QZ_API void QZ_SetValidPCA(int channel, int value);
QZ_API void QZ_StartDataPump();
QZ_API void QZ_SetMinMax(int channel, const int* values);  // int[20]
QZ_API void QZ_SaveConfiguration(const char* fileName);
QZ_API void QZ_SetGain(int channel, int gain);
QZ_API void QZ_SetFilter(int channel, int filter);
QZ_API void QZ_SetGainGlobal(int gain);
QZ_API void QZ_SetFilterGlobal(int filter);
QZ_API void QZ_SetMEAPreampMonitorChan(int channel);
QZ_API void QZ_SetMEAPreampNumDIChans(int n);
QZ_API void QZ_SetName(int channel, const char* name);
QZ_API void QZ_WFRateOn();
QZ_API void QZ_WFRateOff();
QZ_API void QZ_SetWFRateGlobal(int rate);
QZ_API void QZ_SetWFRate(int channel, int rate);
QZ_API void QZ_SetEventName(int event, const char* name);
QZ_API void QZ_SetNPointsSort(int channel, int n);
QZ_API void QZ_XON(int a, int b);
QZ_API void QZ_XOF(int a);
QZ_API void QZ_X64();
QZ_API void QZ_OON(int a, int b);
QZ_API void QZ_OON_Ex(int board, int channel, int output);
QZ_API void QZ_OOF(int a);
QZ_API void QZ_OOF_Ex(int board, int output);
QZ_API void QZ_SendSerialCommand(const char* text);
QZ_API void QZ_SetMode(int mode);
QZ_API void QZ_StartRecording();
QZ_API void QZ_StartRecordingEx(int a);
QZ_API void QZ_SetRecordingFileName(const char* fileName);
QZ_API void QZ_SetTime0(int a, int b);
QZ_API void QZ_StopRecording();
QZ_API void QZ_SetSlowFreq(int frequency);
QZ_API void QZ_SetSlowChannels(const int* values);            // int[16]
QZ_API void QZ_SetSlowChanGains(const int* values);           // int[16]
QZ_API void QZ_SetSlowChannels64(const int* values);          // int[64]
QZ_API void QZ_SetSlowChanGains64(const int* values);         // int[64]
QZ_API void QZ_SetSlowChannels256(const int* values);         // int[256]
QZ_API void QZ_SetSlowChanGains256(const int* values);        // int[256]
QZ_API void QZ_SetSlowChanPreampGains256(const int* values);  // int[256]
QZ_API void QZ_SetNIDAQCardSlow4(const int* values);          // int[4]
QZ_API void QZ_RestartDataAcq();
QZ_API void QZ_StopDataPump();
QZ_API void QZ_SendUserEvent(int a);
QZ_API void QZ_SendUserEventWord(uint16_t word);
QZ_API void QZ_SetActiveChannel(int channel);
QZ_API void QZ_SetSlowChanName(int slow, const char* name);
QZ_API void QZ_EnableExtLevelStartStop(int flag);
QZ_API void QZ_SetThresholdEnabled(int channel, int flag);
QZ_API void QZ_EmitTIMWord(uint16_t word);
QZ_API void QZ_SendTimestampedUserEventWord(uint16_t word, int a, int b);
QZ_API int QZ_SendCommand(int mode);
QZ_API int QZ_SendCommandBuffer(const int* block);  // 65 int32 words

// ---- kept for their argument counts; they do nothing --------------------------
QZ_API void QZ_GetGlobalWFRate(int* rate);
QZ_API void QZ_GetValidPCA(int* valid);
QZ_API void QZ_GetWFRate(int* rates);
QZ_API void QZ_LoadConfiguration(const char* fileName);
QZ_API void QZ_GetBoxes(int channel, int* boxes);
QZ_API void QZ_GetMinMax(int channel, int* values);
QZ_API void QZ_GetTemplateFit(int channel, int* fit);
QZ_API void QZ_GetPC(int channel, int unit, int* values);
QZ_API void QZ_GetTemplate(int channel, int unit, int16_t* points);
