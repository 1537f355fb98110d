// The *.jrn reader on arbitrary bytes: it either refuses the file or gives a
// set that applies to a model without breaking its invariants.
#include <jorn/JornFile.h>

#include <cstdint>
#include <cstdlib>

using namespace quilex::jorn;

namespace {
struct NullLink : JornLink {
  void SendSerialCommand(const char*) override {}
  void OON_Ex(int, int, int) override {}
  void OOF_Ex(int, int) override {}
  void SetActiveChannel(int) override {}
  int GetActiveChannel() override { return 1; }
  void GetChannelInfo(int* a, int*, int*) override { *a = 64; }
  void GetOUTInfoEx(int* a, int* b, int* c, int* d) override { *a = *b = *c = *d = 3; }
  int IsKlassorRunning() override { return 0; }
};
struct NullHost : JornHost {
  void ShowMessage(const std::string&) override {}
  bool AskYesNo(const std::string&) override { return true; }
  void Pause(int) override {}
  void SetModified(bool) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NullLink link;
  NullHost host;
  JornModel model(link, host);
  model.settings.trodality = size > 0 && (data[0] & 1) ? 4 : 1;
  model.StartUp();
  JrnRect rect;
  LoadJrn(
      model, std::string_view(reinterpret_cast<const char*>(data), size), [] { return BoxConfig{}; }, rect);
  if (!model.CheckInvariants()) abort();
  return 0;
}
