// quil-devserver in step mode with the small rig Mox's live tests use.
#pragma once

#include "DevServerProcess.h"

#include <string>
#include <vector>

namespace quilex::mox::testing {

class DevServerProcess : public quilex::devserver::testing::DevServerProcess {
 public:
  // By default two continuous channels, one spike channel with one unit, a
  // trial each second, 20 ms polls; the command blocks go to `commandLog`.
  void Start(const std::string& commandLog,
             std::vector<std::string> rig = {"--record-size", "256", "--slow-channels", "2", "--spike-channels", "1",
                                             "--units", "1", "--rate", "60", "--poll", "20"}) {
    rig.push_back("--command-log");
    rig.push_back(commandLog);
    quilex::devserver::testing::DevServerProcess::Start(rig, true);
  }
};

}  // namespace quilex::mox::testing
