/*
 * Acts as the hardware behind the server's command window: it takes raw command blocks and turns
 * them into recorded state, words of the parameter mapping and effects for the caller to carry
 * out. Apply logs a block, checks its shape and dispatches on the first word; serial texts go on
 * to ApplySerial. Arguments that break a rule are often noted in the state's breaches, so a test
 * can read them afterwards. The log has a text form, written by FormatLogLine and read by
 * ParseCommandLog, and ReplayCommandLog feeds such a text through Apply to rebuild the state.
 */
#include <devserver/Hardware.h>

#include <cstdio>
#include <cstring>
#include <sstream>

namespace quilex::devserver {

using namespace server;

// The line holds dwData, the byte count and the bytes in hex: dwData 7 with bytes 1f a0 gives "7 2
// 1fa0". ParseCommandLog relies on the lower-case digits and on the single blank after the count.
std::string FormatLogLine(const LoggedBlock& b) {
  static const char* hex = "0123456789abcdef";
  std::string line = std::to_string(b.dwData) + " " + std::to_string(b.bytes.size()) + " ";
  line.reserve(line.size() + 2 * b.bytes.size());
  for (uint8_t v : b.bytes) {
    line += hex[v >> 4];
    line += hex[v & 15];
  }
  return line;
}

// Blocks are appended to the vector as lines are read, so after a failure it still holds those
// before the bad line. Empty lines are skipped but counted, which keeps the number in the message
// equal to the line's place in the text.
bool ParseCommandLog(const std::string& text, std::vector<LoggedBlock>& blocks, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    unsigned long long dwData = 0, size = 0;
    int consumed = 0;
    // The final %n gives the offset where the hex starts, 4 for "7 2 1fa0", and exactly two digits
    // per byte must follow. The size limit of 2^20 is tested before the size is doubled or used to
    // allocate.
    if (sscanf(line.c_str(), "%llu %llu %n", &dwData, &size, &consumed) != 2 || size > (1u << 20) ||
        line.size() - size_t(consumed) != 2 * size) {
      error = "bad command log line " + std::to_string(number);
      return false;
    }
    LoggedBlock b{uintptr_t(dwData), std::vector<uint8_t>(size_t(size))};
    for (size_t i = 0; i < size; ++i) {
      const int hi = nibble(line[size_t(consumed) + 2 * i]), lo = nibble(line[size_t(consumed) + 2 * i + 1]);
      if (hi < 0 || lo < 0) {
        error = "bad command log line " + std::to_string(number);
        return false;
      }
      b.bytes[i] = uint8_t(hi << 4 | lo);
    }
    blocks.push_back(std::move(b));
  }
  return true;
}

// The whole text is parsed before the first block is applied, so a malformed line leaves the
// hardware untouched.
bool ReplayCommandLog(const std::string& text, Hardware& hw, std::string& error) {
  std::vector<LoggedBlock> blocks;
  if (!ParseCommandLog(text, blocks, error)) return false;
  for (const LoggedBlock& b : blocks) hw.Apply(b.dwData, b.bytes.data(), b.bytes.size());
  return true;
}

namespace {
// A zero-terminated text of the block from byte `at`, never past its end.
std::string TextAt(const uint8_t* data, size_t size, size_t at, size_t maxChars) {
  std::string s;
  for (size_t i = at; i < size && s.size() < maxChars && data[i]; ++i) s += char(data[i]);
  return s;
}
}  // namespace

// Word 0 carries the channel; the remaining words stay 0.
std::array<int32_t, kActiveChannelNotificationWords> Hardware::ActiveChannelNotification() const {
  std::array<int32_t, kActiveChannelNotificationWords> n{};
  n[0] = m_state.activeChannel;
  return n;
}

// Applies one block and tells the caller through the returned effects what is left to do, such as
// announcing the active channel.
CommandEffects Hardware::Apply(uintptr_t dwData, const uint8_t* data, size_t size) {
  // Logged before the checks, so a replay also meets the ignored blocks and notes the same
  // breaches.
  m_log.push_back({dwData, std::vector<uint8_t>(data, data + size)});
  CommandEffects fx;
  if (dwData != kCommandCopyData || (size != size_t(kCommandBytes) && size != size_t(kLongCommandBytes))) {
    m_state.breaches.push_back("block of dwData " + std::to_string(dwData) + ", " + std::to_string(size) +
                               " bytes ignored");
    return fx;
  }
  // Zeroed first, so argument words that a shorter block does not carry read as 0.
  ServerCommandBlock block{};
  std::memcpy(&block, data, size);
  const int32_t* w = block.word;
  // Channels are numbered from 1, so channel 1 is spike[0]. Null, when there is no mapping or the
  // channel is out of range, makes the commands below do nothing.
  auto channelRecord = [&](int channel) -> SpikeChannelParameters* {
    return m_pars && channel >= 1 && channel <= kSpikeChannels ? &m_pars->spike[channel - 1] : nullptr;
  };
  switch (w[0]) {
    case kCmdRegister:
      // Keyed by the second argument, so registering the same key again replaces its entry, and
      // kCmdClose erases by that key.
      m_state.clients[w[2]] = w[1];
      fx.registered = true;
      break;
    case kCmdClose:
      m_state.clients.erase(w[2]);
      fx.unregistered = true;
      break;
    case kCmdStartData: m_state.pumping = true; break;
    case kCmdStopDataPump: m_state.pumping = false; break;
    case kCmdActiveChannel:
      // A channel out of range changes neither state nor mapping and raises no notification.
      if (w[2] < 1 || w[2] > kSpikeChannels) {
        m_state.breaches.push_back("active channel " + std::to_string(w[2]) + " out of range");
        break;
      }
      m_state.activeChannel = w[2];
      if (m_pars) m_pars->global[kWordActiveChannel] = w[2];
      fx.notifyActiveChannel = true;
      break;
    // The text starts right after the 4-byte command word; the names below start at byte 8, after
    // their channel word.
    case kCmdSerial: ApplySerial(TextAt(data, size, 4, 255)); break;
    case kCmdOONEx:
      // Also the MEA preamp monitor channel {channel, window}: told apart by
      // the arguments alone.
      if (w[1] >= 1 && w[1] <= 4 && w[3] >= 1 && w[3] <= 20) {
        // Boards 1 and 2 give bank 0, channels 1 to 64; boards 3 and 4 give bank 1, channels 65 to
        // 128. A channel outside the bank is noted, and the route is stored all the same.
        const int bank = (w[1] - 1) / 2;
        if (w[2] < bank * 64 + 1 || w[2] > bank * 64 + 64)
          m_state.breaches.push_back("channel " + std::to_string(w[2]) + " outside the bank of board " +
                                     std::to_string(w[1]));
        m_state.routing[{w[1], w[3]}] = w[2];
      } else {
        m_state.meaMonitorChannel = w[1];
      }
      break;
    case kCmdOOFEx:
      if (w[1] < 1 || w[1] > 4 || w[2] < 1 || w[2] > 20)
        m_state.breaches.push_back("OOF_Ex board " + std::to_string(w[1]) + " output " + std::to_string(w[2]));
      // Routes are stored only for boards 1 to 4 and outputs 1 to 20, so for arguments out of
      // range this erases nothing.
      m_state.routing.erase({w[1], w[2]});
      break;
    case kCmdThreshold:
      if (auto* c = channelRecord(w[1])) c->threshold = w[2];
      break;
    case kCmdGain:
      if (auto* c = channelRecord(w[1])) c->gain = w[2];
      break;
    case kCmdFilter:
      if (auto* c = channelRecord(w[1])) c->filter = w[2];
      break;
    case kCmdSortMethod:
      if (auto* c = channelRecord(w[1])) c->sortMethod = w[2];
      break;
    case kCmdNumUnits:
      if (auto* c = channelRecord(w[1])) c->numUnits = w[2];
      break;
    case kCmdNPointsSort:
      if (auto* c = channelRecord(w[1])) c->pointsForSorting = w[2];
      break;
    case kCmdName:
      if (auto* c = channelRecord(w[1])) {
        // Cleared first, or a shorter name would keep the tail of the longer one before it.
        std::memset(c->name, 0, sizeof c->name);
        const std::string t = TextAt(data, size, 8, kNameChars);
        std::memcpy(c->name, t.data(), t.size());
      }
      break;
    case kCmdEventName:
      if (m_pars && w[1] >= 1 && w[1] <= kEventChannels) {
        auto& e = m_pars->event[w[1] - 1];
        std::memset(e.name, 0, sizeof e.name);
        const std::string t = TextAt(data, size, 8, kNameChars);
        std::memcpy(e.name, t.data(), t.size());
      }
      break;
    case kCmdSlowChanName:
      // Slow channels count from 0, unlike spike and event channels, which count from 1.
      if (m_pars && w[1] >= 0 && w[1] < kSlowChannels) {
        auto& s = m_pars->slow[w[1]];
        std::memset(s.name, 0, sizeof s.name);
        const std::string t = TextAt(data, size, 8, kNameChars);
        std::memcpy(s.name, t.data(), t.size());
      }
      break;
    case kCmdSlowFreq:
      if (m_pars && w[1] > 0) m_pars->global[kWordSlowFrequency] = w[1];
      break;
    default:
      // Codes 0 to 64 without a case above are accepted silently.
      if (w[0] < 0 || w[0] > 64) m_state.breaches.push_back("unknown command " + std::to_string(w[0]));
      break;
  }
  return fx;
}

// The referencing texts of the WQA boxes: "#40/0" clears all boxes;
// "#0<box>40/<op>,<channel>[,<reference>]" with op 2 source, 3 not a
// source, 4 reference (8 none), 5 release.
void Hardware::ApplySerial(const std::string& text) {
  m_state.serialTexts.push_back(text);
  if (text == "#40/0") {
    m_state.boxes = {};
    return;
  }
  int box = 0, op = 0, channel = 0, ref = 0;
  // %1d takes a single digit, so the "40" after the box number is not read as part of it.
  // "#0240/2,17,1" gives box 2, op 2, channel 17, reference 1 and n = 4; without the reference n
  // is 3.
  const int n = sscanf(text.c_str(), "#0%1d40/%d,%d,%d", &box, &op, &channel, &ref);
  if (n < 3 || box < 1 || box > kBoxes || channel < 1 || channel > kBoxChannels) {
    m_state.breaches.push_back("serial text not understood: " + text);
    return;
  }
  WqaBox& b = m_state.boxes[size_t(box - 1)];
  switch (op) {
    case 2:
      // Leaving the switch by break reaches the breach at the end; the ops that succeed return
      // instead.
      if (n != 4 || ref < 1 || ref > kReferences) break;
      b.source[size_t(ref)] = channel;
      return;
    case 3:
      for (int r = 1; r <= kReferences; ++r)
        if (b.source[size_t(r)] == channel) b.source[size_t(r)] = 0;
      return;
    case 4:
      if (n != 4 || ref < 1 || ref > kNoReference) break;
      // Op 4 uses up the release, so each further change of the channel's reference needs its own
      // op 5 first. Without it the breach is noted but the reference still changes.
      if (!b.released[size_t(channel)]) m_state.breaches.push_back("\"/4\" without a preceding \"/5\": " + text);
      b.referencedTo[size_t(channel)] = ref;
      b.released[size_t(channel)] = false;
      return;
    case 5:
      b.released[size_t(channel)] = true;
      b.referencedTo[size_t(channel)] = kNoReference;
      return;
    default: break;
  }
  m_state.breaches.push_back("serial text not understood: " + text);
}

}  // namespace quilex::devserver
