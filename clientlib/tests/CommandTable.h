// Every command export with the block it must send, byte for byte.  Used by
// the in-process tests and by the live tests against the server's log.
#pragma once

#include <quilclient/QuilClient.h>
#include <quilclient/ServerLayout.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace cmdtable {

struct Case {
  // Identifies the case. The cut cases carry the limit they test in their names, such as
  // SetPCACutTo62.
  std::string name;
  // May run long after AllCommands has returned, so whatever it uses must be static or captured by
  // value.
  std::function<void()> call;
  std::vector<uint8_t> expected;  // the whole block as sent (260 or 1028 bytes)
};

// Expected block: words from word 0, then optionally a text at a byte offset
// or int16 values from byte 16.
inline std::vector<uint8_t> Block(std::vector<int32_t> words, size_t size = 260) {
  // The zero fill means a case also checks that the words it does not name go out as 0. The caller
  // must keep the list within the size: 65 words fill 260 bytes and 257 words fill 1028.
  std::vector<uint8_t> b(size, 0);
  std::memcpy(b.data(), words.data(), words.size() * 4);
  return b;
}
// Lays the text over a 260-byte block without its terminator, which the zero fill supplies. The
// offset follows the last word, 4 after one word and 8 after two, and offset plus text length must
// stay within 260.
inline std::vector<uint8_t> TextBlock(std::vector<int32_t> words, size_t at, const std::string& text) {
  auto b = Block(std::move(words));
  std::memcpy(b.data() + at, text.data(), text.size());
  return b;
}

// window: the client window value the client was opened with.
inline std::vector<Case> AllCommands(int32_t window) {
  using namespace quilex::server;
  std::vector<Case> t;
  auto add = [&](std::string name, std::function<void()> call, std::vector<uint8_t> expected) {
    t.push_back({std::move(name), std::move(call), std::move(expected)});
  };
  // Static, so the lambdas can name these arrays without a capture and still find them when they
  // run later. Another call refills them with the same values, so cases handed out earlier stay
  // valid.
  static const int four[4] = {11, -12, 13, 14};
  static int twenty[20], sixteen[16], sixtyFour[64], all256[256], pca[70];
  static int16_t points[130];
  for (int i = 0; i < 20; ++i) twenty[i] = 100 + i;
  for (int i = 0; i < 16; ++i) sixteen[i] = 200 + i;
  for (int i = 0; i < 64; ++i) sixtyFour[i] = -300 - i;
  // The values run up to 255007, past 16 bits, so a value narrowed on its way would show.
  for (int i = 0; i < 256; ++i) all256[i] = 1000 * i + 7;
  for (int i = 0; i < 70; ++i) pca[i] = 5000 + i;
  for (int i = 0; i < 130; ++i) points[i] = int16_t(-i * 3);
  // Longer than the 31 and 255 characters the cut cases expect. Both strings are locals, so the
  // lambdas that use them capture copies.
  const std::string longName(40, 'n');
  const std::string longText(300, 't');

  // The threshold goes out multiplied by 20.48, so that 100 would be 2048 and 50.0 is 1024.
  add(
      "SetThreshold50", [] { QZ_SetThreshold(5, 50.0); }, Block({2, 5, 1024}));
  // 33.3 * 20.48 is 681.98 and 681 is expected: the fraction is dropped, not rounded.
  add(
      "SetThreshold33.3", [] { QZ_SetThreshold(5, 33.3); }, Block({2, 5, 681}));
  // -10.0 * 20.48 is -204.8 and -204 is expected, so the cut is toward zero; rounding down would
  // give -205.
  add(
      "SetThresholdNegative", [] { QZ_SetThreshold(3, -10.0); }, Block({2, 3, -204}));
  // This value goes out unscaled, sign included.
  add(
      "SetThresholdAbsolute", [] { QZ_SetThresholdAbsolute(7, -900); }, Block({2, 7, -900}));
  add(
      "SetNPointsWave", [] { QZ_SetNPointsWave(48); }, Block({3, 48}));
  add(
      "SetNPrePointsWave", [] { QZ_SetNPrePointsWave(8); }, Block({4, 8}));
  add(
      "SetSortMethod", [] { QZ_SetSortMethod(9, 2); }, Block({5, 9, 2}));
  // Here the window value follows the command's own arguments. SetActiveChannel, SetTime0 and
  // StartRecordingEx carry it in word 1, ahead of them.
  add(
      "SetNumUnits", [] { QZ_SetNumUnits(9, 3); }, Block({6, 9, 3, window}));
  add(
      "SetBox", [] { QZ_SetBox(1, 2, 3, four); }, Block({7, 1, 2, 3, 11, -12, 13, 14}));
  {
    // Word 3 keeps the 130 asked for although only 122 points go out: 16 bytes of words plus 122 *
    // 2 bytes of points is 260, the whole block.
    auto b = Block({8, 4, 1, 130});
    std::memcpy(b.data() + 16, points, 122 * 2);
    add(
        "LoadTemplateCutTo122", [] { QZ_LoadTemplate(4, 1, 130, points); }, b);
    auto b3 = Block({8, 4, 2, 3});
    std::memcpy(b3.data() + 16, points, 3 * 2);
    add(
        "LoadTemplate3", [] { QZ_LoadTemplate(4, 2, 3, points); }, b3);
    // A negative count goes out as given, and the zero fill checks that no points follow it.
    add(
        "LoadTemplateNegative", [] { QZ_LoadTemplate(4, 2, -1, points); }, Block({8, 4, 2, -1}));
  }
  add(
      "LoadTemplFit", [] { QZ_LoadTemplFit(4, 1, 77); }, Block({9, 4, 1, 77}));
  add(
      "SetUnit", [] { QZ_SetUnit(6, 2); }, Block({10, 6, 2}));
  add(
      "SelectDSPOUT", [] { QZ_SelectDSPOUT(12); }, Block({11, 12}));
  add(
      "DeselectDSPOUT", [] { QZ_DeselectDSPOUT(12); }, Block({12, 12}));
  add(
      "SaveConfiguration", [] { QZ_SaveConfiguration("/data/rig.cfg"); }, TextBlock({14}, 4, "/data/rig.cfg"));
  // 255 characters from byte 4 end at byte 258, which leaves byte 259 as the closing zero.
  add(
      "SaveConfigurationCutTo255", [longText] { QZ_SaveConfiguration(longText.c_str()); },
      TextBlock({14}, 4, longText.substr(0, 255)));
  {
    // Three words and 62 values make 65, the full block. Unlike the template command, this one
    // sends no count, so the 70 asked for does not appear.
    std::vector<int32_t> w = {15, 3, 1};
    for (int i = 0; i < 62; ++i) w.push_back(pca[i]);
    add(
        "SetPCACutTo62", [] { QZ_SetPCA(3, 1, 70, pca); }, Block(w));
    add(
        "SetPCA2", [] { QZ_SetPCA(3, 1, 2, pca); }, Block({15, 3, 1, 5000, 5001}));
  }
  add(
      "SetValidPCA", [] { QZ_SetValidPCA(3, 1); }, Block({16, 3, 1}));
  add(
      "StartDataPump", [] { QZ_StartDataPump(); }, Block({17, window}));
  // Expects the same block as StartDataPump, so the two cannot be told apart by what is sent.
  add(
      "InitDataTransfer", [] { QZ_InitDataTransfer(); }, Block({17, window}));
  {
    std::vector<int32_t> w = {18, 21};
    for (int v : twenty) w.push_back(v);
    add(
        "SetMinMax", [] { QZ_SetMinMax(21, twenty); }, Block(w));
  }
  add(
      "SetGain", [] { QZ_SetGain(2, 5000); }, Block({19, 2, 5000, window}));
  add(
      "SetFilter", [] { QZ_SetFilter(2, 3); }, Block({20, 2, 3, window}));
  // 31 characters from byte 8 end at byte 38, and byte 39 must stay zero.
  add(
      "SetNameCutTo31", [longName] { QZ_SetName(17, longName.c_str()); },
      TextBlock({21, 17}, 8, longName.substr(0, 31)));
  add(
      "WFRateOn", [] { QZ_WFRateOn(); }, Block({22}));
  add(
      "WFRateOff", [] { QZ_WFRateOff(); }, Block({23}));
  add(
      "SetWFRateGlobal", [] { QZ_SetWFRateGlobal(100); }, Block({24, 100}));
  add(
      "SetWFRate", [] { QZ_SetWFRate(8, 50); }, Block({25, 8, 50}));
  add(
      "SetGainGlobal", [] { QZ_SetGainGlobal(4000); }, Block({26, 4000, window}));
  add(
      "SetFilterGlobal", [] { QZ_SetFilterGlobal(2); }, Block({27, 2, window}));
  add(
      "SetEventName", [] { QZ_SetEventName(3, "Stim on"); }, TextBlock({28, 3}, 8, "Stim on"));
  add(
      "SetNPointsSort", [] { QZ_SetNPointsSort(3, 24); }, Block({29, 3, 24}));
  add(
      "XON", [] { QZ_XON(1, 2); }, Block({30, 1, 2, window}));
  add(
      "XOF", [] { QZ_XOF(1); }, Block({31, 1, window}));
  add(
      "X64", [] { QZ_X64(); }, Block({32}));
  add(
      "OON", [] { QZ_OON(4, 5); }, Block({33, 4, 5}));
  add(
      "OOF", [] { QZ_OOF(4); }, Block({34, 4}));
  add(
      "SendSerialCommand", [] { QZ_SendSerialCommand("#0140/2,3,1"); }, TextBlock({35}, 4, "#0140/2,3,1"));
  add(
      "SetMode", [] { QZ_SetMode(2); }, Block({36, 2}));
  add(
      "StartRecording", [] { QZ_StartRecording(); }, Block({37, window}));
  add(
      "SetSlowFreq", [] { QZ_SetSlowFreq(1000); }, Block({38, 1000}));
  {
    std::vector<int32_t> w = {39};
    for (int v : sixteen) w.push_back(v);
    add(
        "SetSlowChannels", [] { QZ_SetSlowChannels(sixteen); }, Block(w));
    // Block has already copied w, so changing the command word here leaves the case added above as
    // it was.
    w[0] = 40;
    add(
        "SetSlowChanGains", [] { QZ_SetSlowChanGains(sixteen); }, Block(w));
  }
  add(
      "RestartDataAcq", [] { QZ_RestartDataAcq(); }, Block({41, window}));
  add(
      "StopDataPump", [] { QZ_StopDataPump(); }, Block({42}));
  add(
      "StopRecording", [] { QZ_StopRecording(); }, Block({44, window}));
  add(
      "SendUserEvent", [] { QZ_SendUserEvent(-7); }, Block({45, -7}));
  add(
      "SetActiveChannel", [] { QZ_SetActiveChannel(33); }, Block({46, window, 33}));
  add(
      "OOF_Ex", [] { QZ_OOF_Ex(2, 17); }, Block({47, 2, 17}));
  {
    std::vector<int32_t> w = {48};
    for (int v : sixtyFour) w.push_back(v);
    add(
        "SetSlowChannels64", [] { QZ_SetSlowChannels64(sixtyFour); }, Block(w));
    w[0] = 49;
    add(
        "SetSlowChanGains64", [] { QZ_SetSlowChanGains64(sixtyFour); }, Block(w));
  }
  // Channel 0 looks just like the zero fill; the text starting at byte 8 shows that its word is
  // still there.
  add(
      "SetSlowChanName", [] { QZ_SetSlowChanName(0, "LFP 1"); }, TextBlock({50, 0}, 8, "LFP 1"));
  add(
      "EnableExtLevelStartStop", [] { QZ_EnableExtLevelStartStop(1); }, Block({51, 1}));
  add(
      "SetThresholdEnabled", [] { QZ_SetThresholdEnabled(5, 0); }, Block({52, 5, 0}));
  {
    // The command word and 256 values take 257 words, or 1028 bytes. The size must be passed for
    // these three cases, because the copy would overrun the default 260.
    std::vector<int32_t> w = {53};
    for (int v : all256) w.push_back(v);
    add(
        "SetSlowChannels256", [] { QZ_SetSlowChannels256(all256); }, Block(w, 1028));
    w[0] = 54;
    add(
        "SetSlowChanGains256", [] { QZ_SetSlowChanGains256(all256); }, Block(w, 1028));
    w[0] = 56;
    add(
        "SetSlowChanPreampGains256", [] { QZ_SetSlowChanPreampGains256(all256); }, Block(w, 1028));
  }
  add(
      "SetNIDAQCardSlow4", [] { QZ_SetNIDAQCardSlow4(four); }, Block({55, 11, -12, 13, 14}));
  add(
      "OON_Ex", [] { QZ_OON_Ex(1, 33, 17); }, Block({57, 1, 33, 17}));
  add(
      "SetMEAPreampMonitorChan", [] { QZ_SetMEAPreampMonitorChan(9); }, Block({57, 9, window}));
  add(
      "SetMEAPreampNumDIChans", [] { QZ_SetMEAPreampNumDIChans(4); }, Block({58, 4, window}));
  // The word is widened without a sign: 65535 is expected, not -1.
  add(
      "SendUserEventWord", [] { QZ_SendUserEventWord(0xFFFF); }, Block({59, 65535}));
  add(
      "SetRecordingFileName", [] { QZ_SetRecordingFileName("run 1.qzd"); }, TextBlock({60, window}, 8, "run 1.qzd"));
  // Only the low byte of the last argument is kept: 0x1234 goes out as 0x34.
  add(
      "SetTime0", [] { QZ_SetTime0(99, 0x1234); }, Block({61, window, 99, 0x34}));
  // Bit 15 is set, yet the value must stay 32769 and not become -32767.
  add(
      "EmitTIMWord", [] { QZ_EmitTIMWord(0x8001); }, Block({62, 0x8001}));
  add(
      "StartRecordingEx", [] { QZ_StartRecordingEx(3); }, Block({63, window, 3}));
  // The first argument keeps its 16 bits, while the last is cut to its low byte, 0x1FF to 0xFF.
  add(
      "SendTimestampedUserEventWord", [] { QZ_SendTimestampedUserEventWord(0xABCD, 5, 0x1FF); },
      Block({64, 0xABCD, 5, 0xFF}));
  add(
      "SendCommandBareRegister", [] { QZ_SendCommand(1); }, Block({1}));
  {
    static int32_t raw[65];
    // The 65 words fill the block to its end and no two are alike (-1 up to 191), so a dropped or
    // shifted word shows.
    for (int i = 0; i < 65; ++i) raw[i] = i * 3 - 1;
    std::vector<int32_t> w(raw, raw + 65);
    add(
        "SendCommandBuffer", [] { QZ_SendCommandBuffer(raw); }, Block(w));
  }
  return t;
}

// Every query export with a result, and its result without a client and
// with a client that has no parameter view.
struct IntQuery {
  const char* name;
  int (*fn)();
  int noClient, noView;
};
// A row fits only a query that takes no arguments and returns int. The fallbacks are not uniform,
// so each is spelled out; IsNidaqServer is the one row whose two columns differ.
inline const IntQuery kIntQueries[] = {
    {"GetTimeStampTick", QZ_GetTimeStampTick, 0, 0},
    {"IsKlassorRunning", QZ_IsKlassorRunning, 0, 0},
    {"IsNodrixRunning", QZ_IsNodrixRunning, 0, 0},
    {"IsNIDAQEnabled", QZ_IsNIDAQEnabled, 0, 0},
    {"GetNIDAQNumChannels", QZ_GetNIDAQNumChannels, 0, 0},
    {"GetNIDAQBitsPerSample", QZ_GetNIDAQBitsPerSample, 0, 0},
    {"IsNIDAQmx", QZ_IsNIDAQmx, 0, 0},
    {"IsDSPProgramLoaded", QZ_IsDSPProgramLoaded, 0, 0},
    {"GetActiveChannel", QZ_GetActiveChannel, 0, 0},
    {"GetTIMClockFreq", QZ_GetTIMClockFreq, 40000, 40000},
    {"GetNIDAQBandwidth", QZ_GetNIDAQBandwidth, 1250000, 1250000},
    {"SWHStatus", QZ_SWHStatus, -1, -1},
    {"GetPollingInterval", QZ_GetPollingInterval, -1, -1},
    {"IsNidaqServer", QZ_IsNidaqServer, 0, -1},
    {"IsLongWaveMode", QZ_IsLongWaveMode, -1, -1},
};

}  // namespace cmdtable
