// Command line of quil-devserver.
#pragma once

#include <devserver/Simulation.h>

#include <string>
#include <utility>
#include <vector>

namespace quilex::devserver {

enum class Fault {
  TornRecord,        // a record counted before its samples are written
  CounterReset,      // the records-written count starts again from 0
  NegativeCounter,   // the count word shows -1 for one poll
  Silence,           // no records and no event from then on
  VanishWindow,      // the command window goes away; data goes on
  BadCapacity,       // header: capacity 0
  BadRecordSize,     // header: record size 15
  BadFirstSlot,      // header: first slot beyond the mapping
  BadNotifications,  // registered windows get malformed active-channel notifications
};

struct Injection {
  Fault fault;
  int64_t atPoll;  // header faults apply from the start
};

struct ServerOptions {
  Scenario scenario;
  double durationSeconds = 0;  // 0: until stopped
  bool step = false;           // one poll per line on standard input
  bool automation = false;     // started by a client with "/Automation"
  bool exitWithParent = false;
  std::string commandLog;  // file that receives every command block, one line each
  std::vector<Injection> injections;
  std::vector<std::pair<int, int32_t>> words;  // global parameter words set after the defaults
};

// Parses the arguments (without the program name).  Returns false with a
// message in `error`; sets `help` for --help.
bool ParseOptions(const std::vector<std::string>& args, ServerOptions& options, bool& help, std::string& error);

// Splits the text of QUILEX_DEVSERVER_OPTIONS into arguments at blanks.
std::vector<std::string> SplitOptionText(const std::string& text);

const char* UsageText();

}  // namespace quilex::devserver
