// Binds the live data source to the client library's QZ_ functions.
#include <sorvane/data_source.h>

#include <quilclient/QuilClient.h>

namespace quilex::sorvane {

void BindQuilClient() {
  LiveClientCalls calls;
  calls.InitClientEx3 = [](int type, int reserved, void*) { return QZ_InitClientEx3(type, reserved, nullptr); };
  calls.GetGlobalPars = [](int* a, int* b, int* c, int* d) { QZ_GetGlobalPars(a, b, c, d); };
  calls.GetTimeStampTick = [] { return QZ_GetTimeStampTick(); };
  calls.GetName = [](int channel, char* name) { QZ_GetName(channel, name); };
  calls.GetEventName = [](int event, char* name) { QZ_GetEventName(event, name); };
  calls.GetWaveFormStructuresEx = [](int* n, void* records, int* extra, int* skipped) {
    QZ_GetWaveFormStructuresEx(n, static_cast<WaveFormStructure*>(records), extra, skipped);
  };
  calls.CloseClient = [] { QZ_CloseClient(); };
  SetLiveClientCalls(calls);
}

}  // namespace quilex::sorvane
