// quil-devserver: the development acquisition server as a program.
#include <devserver/Options.h>
#include <devserver/Server.h>

#include <signal.h>
#include <sys/prctl.h>

#include <atomic>
#include <cstdlib>
#include <iostream>

namespace {
std::atomic<bool> g_stop{false};
// Only stores to an atomic, as little else is allowed in a signal handler. The server's timer
// picks it up.
void OnSignal(int) { g_stop.store(true); }
}  // namespace

int main(int argc, char** argv) {
  using namespace quilex::devserver;
  std::vector<std::string> args(argv + 1, argv + argc);
  // Options from the environment are parsed after those of the command line.
  if (const char* extra = getenv("QUILEX_DEVSERVER_OPTIONS"))
    for (std::string& a : SplitOptionText(extra)) args.push_back(std::move(a));
  ServerOptions options;
  bool help = false;
  std::string error;
  if (!ParseOptions(args, options, help, error)) {
    std::cerr << "quil-devserver: " << error << "\n";
    return 2;
  }
  if (help) {
    std::cout << UsageText();
    return 0;
  }
  if (options.exitWithParent) prctl(PR_SET_PDEATHSIG, SIGTERM);

  // Installed before Start, so a signal during start-up is remembered and ends Run at its first
  // timer tick.
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  Server server(options);
  if (!server.Start(error)) {
    std::cerr << "quil-devserver: " << error << "\n";
    // Releases what the failed start made. The exit code is 1 here and 2 for bad options.
    server.Shutdown();
    return 1;
  }
  const int rc = server.Run(g_stop);
  server.Shutdown();
  return rc;
}
