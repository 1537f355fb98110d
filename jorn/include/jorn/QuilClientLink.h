// Jorn's commands and queries through the client library (libQuilClient.so).
#pragma once

#include <jorn/JornModel.h>

#include <platform/types.h>

namespace quilex::jorn {

class QuilClientLink : public JornLink {
 public:
  // QZ_InitClientEx3(0, 0, window); false when no client could be opened.
  bool Open(HWND window);
  void Close();
  void SendSerialCommand(const char* text) override;
  void OON_Ex(int board, int channel, int output) override;
  void OOF_Ex(int board, int output) override;
  void SetActiveChannel(int channel) override;
  int GetActiveChannel() override;
  void GetChannelInfo(int* a, int* b, int* c) override;
  void GetOUTInfoEx(int* a, int* b, int* c, int* d) override;
  int IsKlassorRunning() override;
};

}  // namespace quilex::jorn
