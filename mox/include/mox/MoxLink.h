// What Mox asks of the acquisition server: the client-library calls it makes.
// The program uses QuilClientLink (the QZ_ functions); tests put an in-process
// simulation behind the same calls.
#pragma once

#include <quilclient/QuilClient.h>

#include <platform/types.h>

namespace quilex::mox {

// The server's data event, set once per poll after new records are written.
inline constexpr const char* kServerEventName = "QuilexServerEvent";

class ServerLink {
 public:
  virtual ~ServerLink() = default;
  virtual void InitClient(HWND window) = 0;  // QZ_InitClientEx3(0, 0, window); the result is not used
  virtual void CloseClient() = 0;
  virtual int IsKlassorRunning() = 0;
  virtual int GetTimeStampTick() = 0;
  virtual void GetNumNIDAQCards(int* cards) = 0;
  virtual int GetNIDAQNumChannels() = 0;
  virtual void GetSlowInfo256(int* rates, int* values, int* gains) = 0;  // int[4], int[256], int[256]
  virtual void GetNIDAQCardSlow4(int* slow) = 0;                         // int[4]
  virtual int GetPollingInterval() = 0;
  virtual void GetNumUnits(int* units) = 0;  // int[128]
  // On entry *n is the most records taken; on return the number copied.
  virtual void GetRecords(int* n, LongWaveFormStructure* records) = 0;
};

// The link through the client library.
class QuilClientLink : public ServerLink {
 public:
  void InitClient(HWND window) override;
  void CloseClient() override;
  int IsKlassorRunning() override;
  int GetTimeStampTick() override;
  void GetNumNIDAQCards(int* cards) override;
  int GetNIDAQNumChannels() override;
  void GetSlowInfo256(int* rates, int* values, int* gains) override;
  void GetNIDAQCardSlow4(int* slow) override;
  int GetPollingInterval() override;
  void GetNumUnits(int* units) override;
  void GetRecords(int* n, LongWaveFormStructure* records) override;
};

}  // namespace quilex::mox
