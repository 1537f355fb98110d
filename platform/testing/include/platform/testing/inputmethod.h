// The desktop's Japanese input method (ibus with its Anthy engine, typing
// hiragana from romaji) for one test's X display, as a Japanese user has it:
// ibus's daemon with its panel (the candidate window), on a message bus and
// with settings of their own, so that tests side by side never share one.
#pragma once

#include <sys/types.h>

#include <string>

namespace quilex::testing {

class JapaneseInputMethod {
 public:
  enum class Outcome {
    Running,  // the engine is set and the panel is up
    Missing,  // ibus, its Anthy engine or what they need is not installed
    Failed,   // installed, but it did not come up (the reason says why)
  };
  // Starts the message bus, ibus's daemon and panel for the display and sets
  // the Anthy engine, waiting (bounded) for each.  The test's own process
  // reaches ibus through IBUS_ADDRESS, which Start sets, with GTK_IM_MODULE.
  Outcome Start(const std::string& display);
  ~JapaneseInputMethod();
  // why Start did not give Running
  const std::string& Reason() const { return reason_; }
  // ibus's address (IBUS_ADDRESS's value)
  const std::string& Address() const { return address_; }
  // The candidate window ibus's panel shows (its place on the screen), when
  // it is shown.
  struct Area {
    int x = 0, y = 0, width = 0, height = 0;
  };
  bool CandidatesShown(Area* area) const;
  // Whether a program's input context has ibus's focus: keys typed before
  // that reach the program without ibus.
  bool ClientFocused() const;
  // what ibus's processes have said so far (for a failure's message)
  std::string Messages() const { return LogTail(); }

 private:
  void Stop();
  Outcome Fail(const std::string& why);
  std::string LogTail() const;
  pid_t bus_ = -1, daemon_ = -1;
  std::string folder_, display_, address_, reason_;
};

}  // namespace quilex::testing
