// What the server's commands set: registered clients, data pumping, the
// active channel, the referencing of the WQA boxes (from the serial texts),
// the routing of spike channels to OUT and BNC outputs, and the channel
// settings that live in the parameter mapping.  Also the log of every
// command block received, in order.
#pragma once

#include <quilclient/ServerLayout.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quilex::devserver {

struct LoggedBlock {
  uintptr_t dwData = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const LoggedBlock&) const = default;
};

// One line per block: "<dwData> <cbData> <hex bytes>".
std::string FormatLogLine(const LoggedBlock& b);
// Reads the lines back; false (with the line number in `error`) on a bad line.
bool ParseCommandLog(const std::string& text, std::vector<LoggedBlock>& blocks, std::string& error);

class Hardware;
// Applies every block of a command log text, in order, to `hw`: what the
// server's hardware holds after those commands.
bool ReplayCommandLog(const std::string& text, Hardware& hw, std::string& error);

inline constexpr int kBoxes = 4;
inline constexpr int kReferences = 7;
inline constexpr int kBoxChannels = 128;
inline constexpr int kNoReference = 8;

struct WqaBox {
  std::array<int, kReferences + 1> source{};         // reference 1..7 -> channel or 0
  std::array<int, kBoxChannels + 1> referencedTo{};  // channel -> reference 1..7, 8 none, 0 never set
  std::array<bool, kBoxChannels + 1> released{};     // "/5" seen and no "/4" since
  bool operator==(const WqaBox&) const = default;
};

struct HardwareState {
  std::map<int32_t, int32_t> clients;  // client window -> client type
  bool pumping = false;                // command 17 received
  int32_t activeChannel = 1;
  std::array<WqaBox, kBoxes> boxes{};
  std::map<std::pair<int, int>, int> routing;  // (board 1..4, output 1..20) -> channel
  int32_t meaMonitorChannel = 0;
  std::vector<std::string> serialTexts;
  std::vector<std::string> breaches;  // protocol faults seen in the commands
};

// What the server must do after a command.
struct CommandEffects {
  bool notifyActiveChannel = false;  // send dwData 4 to every registered window
  bool registered = false;
  bool unregistered = false;
};

class Hardware {
 public:
  // `pars` may be null (then the parameter mapping is not updated).
  explicit Hardware(server::ServerParameters* pars = nullptr) : m_pars(pars) {}

  // Handles one WM_COPYDATA block (any dwData and size; it is logged as it
  // came, and only well-formed command blocks change the state).
  CommandEffects Apply(uintptr_t dwData, const uint8_t* data, size_t size);

  const HardwareState& state() const { return m_state; }
  const std::vector<LoggedBlock>& log() const { return m_log; }
  // The notification payload for the active channel: eight int32, [0] the channel.
  std::array<int32_t, server::kActiveChannelNotificationWords> ActiveChannelNotification() const;

 private:
  void ApplySerial(const std::string& text);

  server::ServerParameters* m_pars;
  HardwareState m_state;
  std::vector<LoggedBlock> m_log;
};

}  // namespace quilex::devserver
