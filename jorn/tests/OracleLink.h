// Test doubles for Jorn's model: a link that hands every command, as the
// command block the client library would send, to the development server's
// hardware model; a host that records messages and answers questions from a
// script; and the comparison of Jorn's model with the hardware model.
#pragma once

#include <platform/tempdir.h>
#include <devserver/Hardware.h>
#include <jorn/JornModel.h>
#include <quilclient/ServerLayout.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace quilex::jorn::testing {

namespace server = quilex::server;

using quilex::MakeTempFolder;

// Lets a test drive a JornModel and then ask whether the hardware model ended up in the same
// state. Commands are packed into zeroed blocks and applied to hw at once, while the queries
// answer from plain fields that a test can set. Agrees then walks references, channels and routing
// and reports the first difference, and Sound asks the model to check its own rules.
class OracleLink : public JornLink {
 public:
  devserver::Hardware hw;
  int spikeChannels = 64;
  std::array<int, 4> boardCodes{3, 0, 0, 0};
  int klassor = 0;
  // SetActiveChannel sends its command to hw but leaves this field alone, so GetActiveChannel
  // answers 1 until a test writes it.
  int active = 1;

  void SendSerialCommand(const char* text) override {
    uint8_t block[server::kCommandBytes] = {};
    int32_t cmd = server::kCmdSerial;
    std::memcpy(block, &cmd, 4);
    // strncpy adds no terminator to a text of 255 bytes or more; the zeroed block supplies it,
    // which needs kCommandBytes to be at least 260.
    std::strncpy(reinterpret_cast<char*>(block + 4), text, 255);
    hw.Apply(server::kCommandCopyData, block, sizeof block);
    // Keeps the whole text, even where the block holds only its first 255 bytes.
    serial.push_back(text);
  }
  void OON_Ex(int board, int channel, int output) override { Words({server::kCmdOONEx, board, channel, output}); }
  void OOF_Ex(int board, int output) override { Words({server::kCmdOOFEx, board, output}); }
  void SetActiveChannel(int channel) override { Words({server::kCmdActiveChannel, 1000, channel}); }
  int GetActiveChannel() override { return active; }
  void GetChannelInfo(int* a, int*, int*) override { *a = spikeChannels; }
  void GetOUTInfoEx(int* a, int* b, int* c, int* d) override {
    *a = boardCodes[0], *b = boardCodes[1], *c = boardCodes[2], *d = boardCodes[3];
  }
  int IsKlassorRunning() override { return klassor; }

  std::vector<std::string> serial;

 private:
  // A list of n words fills the first 4n bytes, so the three of OOF_Ex take 12 and the rest stays
  // zero. The list must fit in kCommandBytes.
  void Words(std::initializer_list<int32_t> w) {
    uint8_t block[server::kCommandBytes] = {};
    std::memcpy(block, w.begin(), w.size() * 4);
    hw.Apply(server::kCommandCopyData, block, sizeof block);
  }
};

class ScriptHost : public JornHost {
 public:
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  bool answer = true;
  bool modified = false;
  int paused = 0;
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool AskYesNo(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
  // Adds up the requested time instead of sleeping, so tests do not wait.
  void Pause(int ms) override { paused += ms; }
  void SetModified(bool m) override { modified = m; }
};

// Jorn's model against what the hardware holds: every reference's source,
// every channel's reference, every output's channel, nothing more routed,
// and no protocol breach.
inline ::testing::AssertionResult Agrees(const JornModel& m, const devserver::HardwareState& hw) {
  // Checked first, since a breach counts even when the final state matches.
  if (!hw.breaches.empty()) return ::testing::AssertionFailure() << "breach: " << hw.breaches.front();
  for (int b = 0; b < m.config.NumWQA; ++b) {
    const auto& box = hw.boxes[size_t(b)];
    for (int r = 0; r < kReferences; ++r) {
      // The model counts from 0 with -1 for none, the hardware from 1 with 0 for none; adding 1
      // maps both.
      const int want = m.reference(b, r).source + 1;  // 0 for none
      if (box.source[size_t(r + 1)] != want)
        return ::testing::AssertionFailure() << "box " << b << " REF" << r + 1 << " source: hardware "
                                             << box.source[size_t(r + 1)] << ", model " << want;
    }
    for (int c = 0; c < m.config.wqa[size_t(b)].NumChans; ++c) {
      const ChannelRecord& ch = m.channel(b, c);
      const int got = box.referencedTo[size_t(c + 1)];
      // A source or an unreferenced channel may hold 0 or 8 in the hardware; a member must hold
      // its own REF number.
      const bool ok = (!ch.isSource && ch.reference >= 0) ? got == ch.reference + 1 : (got == 0 || got == 8);
      if (!ok)
        return ::testing::AssertionFailure() << "box " << b << " channel " << c << ": hardware reference " << got
                                             << ", model " << ch.reference << (ch.isSource ? " (source)" : "");
    }
  }
  // Keys are board and output counted from 1: bank 1, slot 0 is board 3, and BNC1 is output 17.
  // The sum bank * 2 + slot keeps boards apart only with at most two slots per bank.
  std::map<std::pair<int, int>, int> want;
  for (int bank = 0; bank < kBanks; ++bank)
    for (int slot = 0; slot < kBoardSlots; ++slot) {
      for (int o = 0; o < kOuts; ++o)
        if (m.boards.outTable[bank][slot][o] >= 0)
          want[{bank * 2 + slot + 1, o + 1}] = m.boards.outTable[bank][slot][o];
      for (int i = 0; i < kBncs; ++i)
        if (m.boards.bncTable[bank][slot][i] >= 0)
          want[{bank * 2 + slot + 1, i + 17}] = m.boards.bncTable[bank][slot][i];
    }
  if (want != hw.routing) {
    auto out = ::testing::AssertionFailure() << "routing differs; hardware:";
    for (auto& [k, v] : hw.routing) out << " (" << k.first << "," << k.second << ")=" << v;
    out << "; model:";
    for (auto& [k, v] : want) out << " (" << k.first << "," << k.second << ")=" << v;
    return out;
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Sound(const JornModel& m) {
  std::string why;
  if (m.CheckInvariants(&why)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

}  // namespace quilex::jorn::testing
