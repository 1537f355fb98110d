/*
 * Turns the server's command line into ServerOptions. ParseOptions walks the arguments once,
 * checking each value against its own range as it is stored, and leaves the scenario as a whole to
 * Scenario::Check at the end. SplitOptionText yields the same kind of argument list from a single
 * text, so options from the environment can go through the same parser. Options are written over
 * what the structure already holds, so a later single value replaces an earlier one, while
 * injections and parameter words add up.
 */
#include <devserver/Options.h>

#include <platform/cnumber.h>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace quilex::devserver {

// The ranges and defaults quoted here are plain text. The bounds in ParseOptions and the initial
// values in Scenario and ServerOptions are what takes effect, so change them together.
const char* UsageText() {
  return "Usage: quil-devserver [options]\n"
         "Development acquisition server: publishes \"Handle\" and \"Path\", answers command blocks,\n"
         "writes \"Quilex.MMF\" and \"QuilexPars.MMF\" and sets \"QuilexServerEvent\" after each poll.\n"
         "\n"
         "  --seed N                  seed of the simulation (default 1)\n"
         "  --spike-channels N        spike channels, 1..128 (default 16)\n"
         "  --units N                 sorted units per channel, 1..4 (default 2)\n"
         "  --rate RECORDS_PER_SECOND records per second of all kinds (default 2000)\n"
         "  --record-size 16|128|256  bytes per record; 256 is long-wave mode with continuous blocks\n"
         "  --capacity SLOTS          slots of the data ring (default 65536)\n"
         "  --tick 25|40|50           time-stamp tick in microseconds (default 25)\n"
         "  --duration SECONDS        stop after this long (default: until stopped)\n"
         "  --step                    step mode: write one poll for each line read on standard input\n"
         "  --gate-events             also a gate-on event (channel 3) at each trigger and a gate-off\n"
         "                            event (channel 4) when the stimulus ends\n"
         "  --trial-ms MS             length of a trial: a strobe word (channel 257, the stimulus\n"
         "                            code) starts each one (default 1000)\n"
         "  --trigger-delay-ms MS     trigger event (channel 1) this long after the strobe word;\n"
         "                            shorter than the trial (default 10)\n"
         "  --stimulus-ms MS          tuned firing from the trigger on for this long, 0 for none;\n"
         "                            ends by the next trial (default 500)\n"
         "  --slow-channels N         continuous channels in long-wave mode, 0..256 (default 16)\n"
         "  --slow-frequency HZ       sampling rate of the continuous channels (default 1000)\n"
         "  --poll MS                 poll interval in milliseconds (default 10)\n"
         "  --version N               data header version (default 120; 110..119 serve 64 slow\n"
         "                            channels, below 110 serve 32)\n"
         "  --word INDEX=VALUE        set global word INDEX (0..84) of \"QuilexPars.MMF\", e.g.\n"
         "                            9=0 (Klassor not running), 18=1 (board codes), 22=2 (NI-DAQ cards)\n"
         "  --command-log FILE        append every command block received to FILE\n"
         "  --inject FAULT[@POLL]     torn, reset, negative, silence, vanish, bad-capacity,\n"
         "                            bad-record-size, bad-first-slot, bad-notifications\n"
         "                            (default poll 0)\n"
         "  --exit-with-parent        stop when the process that started the server ends\n"
         "  /Automation               accepted as the client library passes it\n"
         "  --help                    this text\n"
         "Extra options are also read from the environment variable QUILEX_DEVSERVER_OPTIONS.\n"
         "Stops cleanly on SIGINT or SIGTERM and then publishes \"Handle\" \"0\".\n";
}

// Splits at any white space and knows no quotes: "--command-log my file" becomes three arguments,
// so a path with a blank cannot be given this way. Empty text gives an empty list.
std::vector<std::string> SplitOptionText(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

namespace {
// Accepts a whole decimal number within lo to hi, both included. The value is written even when
// the result is false, so callers must test the result first.
bool ToInt(const std::string& s, long long lo, long long hi, long long& v) {
  // strtoll reads nothing from an empty string and leaves end at its terminator, which would
  // otherwise pass as 0.
  if (s.empty()) return false;
  // strtoll reports overflow only through errno and does not clear it on success, so an earlier
  // error would linger.
  errno = 0;
  char* end = nullptr;
  v = strtoll(s.c_str(), &end, 10);
  // Requiring the end of the string rejects trailing characters, as in "10ms".
  return errno == 0 && *end == 0 && v >= lo && v <= hi;
}
}  // namespace

// Stops at the first bad argument, and the options before it stay stored. `options` is not reset
// on entry, only `help` is, so the caller supplies the defaults.
bool ParseOptions(const std::vector<std::string>& args, ServerOptions& o, bool& help, std::string& error) {
  help = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like and moves i past it, so the loop does not
    // read it as an option. In "--seed --step" the value is "--step", which then fails as a
    // number.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // The field is assigned only after the range check, so a rejected number leaves it as it was.
    // The cast follows the field's type, which lets one lambda serve both the 64-bit seed and the
    // int fields; the bounds passed must fit that type.
    auto integer = [&](long long lo, long long hi, auto& field) {
      std::string v;
      long long n = 0;
      if (!value(v)) return false;
      if (!ToInt(v, lo, hi, n)) {
        error = a + ": \"" + v + "\" is not a number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
      }
      field = static_cast<std::remove_reference_t<decltype(field)>>(n);
      return true;
    };
    Scenario& s = o.scenario;
    if (a == "--help" || a == "-h") {
      help = true;
      // Returns at once: later arguments are not read and the scenario is not checked, so help
      // works even beside values that would be refused.
      return true;
    } else if (a == "/Automation") {
      o.automation = true;
    } else if (a == "--step") {
      o.step = true;
    } else if (a == "--gate-events") {
      o.scenario.gateEvents = true;
    } else if (a == "--exit-with-parent") {
      o.exitWithParent = true;
    } else if (a == "--seed") {
      if (!integer(0, INT64_MAX, s.seed)) return false;
    } else if (a == "--spike-channels") {
      if (!integer(1, 128, s.spikeChannels)) return false;
    } else if (a == "--units") {
      if (!integer(1, 4, s.unitsPerChannel)) return false;
    } else if (a == "--rate") {
      if (!integer(0, 10000000, s.rate)) return false;
    } else if (a == "--record-size") {
      // This is only the outer range: 100 passes here although the usage lists 16, 128 and 256.
      // The same holds for --tick, where 30 passes.
      if (!integer(16, 256, s.recordSize)) return false;
    } else if (a == "--capacity") {
      if (!integer(2, 16777216, s.capacity)) return false;
    } else if (a == "--tick") {
      if (!integer(25, 50, s.tick)) return false;
    } else if (a == "--slow-channels") {
      if (!integer(0, 256, s.slowChannels)) return false;
    } else if (a == "--slow-frequency") {
      if (!integer(1, 40000, s.slowFrequency)) return false;
    } else if (a == "--trial-ms") {
      if (!integer(1, kMaxTrialMs, s.trialMs)) return false;
    } else if (a == "--trigger-delay-ms") {
      // One less than the longest trial, since the trigger must come before the trial ends. The
      // actual trial length may still follow in a later argument, so it cannot be compared here.
      if (!integer(0, kMaxTrialMs - 1, s.triggerDelayMs)) return false;
    } else if (a == "--stimulus-ms") {
      if (!integer(0, kMaxTrialMs, s.stimulusMs)) return false;
    } else if (a == "--poll") {
      if (!integer(1, 1000, s.pollMs)) return false;
    } else if (a == "--version") {
      if (!integer(0, 100000, s.version)) return false;
    } else if (a == "--word") {
      std::string v;
      if (!value(v)) return false;
      const size_t eq = v.find('=');
      long long index = 0, word = 0;
      // Without "=" the first test ends the condition before eq is used to cut the string. "9=0"
      // gives index 9 and word 0; a negative word is allowed down to INT32_MIN.
      if (eq == std::string::npos || !ToInt(v.substr(0, eq), 0, server::kGlobalWords - 1, index) ||
          !ToInt(v.substr(eq + 1), INT32_MIN, INT32_MAX, word)) {
        error = "--word: \"" + v + "\" is not INDEX=VALUE with INDEX 0 to 84";
        return false;
      }
      o.words.emplace_back(int(index), int32_t(word));
    } else if (a == "--duration") {
      std::string v;
      if (!value(v)) return false;
      char* end = nullptr;
      o.durationSeconds = quilex::CStrtod(v.c_str(), &end);
      // Written as !(x > 0) so that a NaN is refused too, as each comparison with it is false. The
      // upper limit also keeps out infinity. A 0 is refused, so running until stopped is asked for
      // by leaving the option out.
      if (v.empty() || *end || !(o.durationSeconds > 0) || o.durationSeconds > 1e7) {
        error = "--duration: \"" + v + "\" is not a positive number of seconds";
        return false;
      }
    } else if (a == "--command-log") {
      if (!value(o.commandLog)) return false;
    } else if (a == "--inject") {
      std::string v;
      if (!value(v)) return false;
      const size_t at = v.find('@');
      // "torn@5" gives kind "torn" and poll 5. Without "@" the position is npos, substr takes the
      // whole text and the poll stays 0. "torn@" is an error, because the empty number fails in
      // ToInt.
      const std::string kind = v.substr(0, at);
      long long poll = 0;
      if (at != std::string::npos && !ToInt(v.substr(at + 1), 0, INT64_MAX, poll)) {
        error = "--inject: bad poll number in \"" + v + "\"";
        return false;
      }
      // A new Fault needs its name here to be selectable, and a mention in the usage text.
      static const std::pair<const char*, Fault> kinds[] = {{"torn", Fault::TornRecord},
                                                            {"reset", Fault::CounterReset},
                                                            {"negative", Fault::NegativeCounter},
                                                            {"silence", Fault::Silence},
                                                            {"vanish", Fault::VanishWindow},
                                                            {"bad-capacity", Fault::BadCapacity},
                                                            {"bad-record-size", Fault::BadRecordSize},
                                                            {"bad-first-slot", Fault::BadFirstSlot},
                                                            {"bad-notifications", Fault::BadNotifications}};
      bool found = false;
      for (auto& [name, fault] : kinds)
        if (kind == name) {
          o.injections.push_back({fault, poll});
          found = true;
        }
      if (!found) {
        error = "--inject: unknown fault \"" + kind + "\"";
        return false;
      }
    } else {
      error = "unknown option \"" + a + "\" (see --help)";
      return false;
    }
  }
  // Runs after the loop because rules that tie options together can be judged only when all are
  // read, whatever their order. An empty text means success.
  error = o.scenario.Check();
  return error.empty();
}

}  // namespace quilex::devserver
