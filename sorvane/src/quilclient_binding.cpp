// Binds the live data source to the client library's QZ_ functions.
#include <sorvane/data_source.h>

#include <quilclient/QuilClient.h>
#include <quilclient/ServerLayout.h>

#include <platform/mapping.h>
#include <platform/sync.h>

#include <cstddef>
#include <cstring>

namespace quilex::sorvane {

// Wraps the client library's functions in lambdas and installs the table with the last call, once
// its entries are filled in.
void BindQuilClient() {
  LiveClientCalls calls;
  // The caller's third argument is dropped; the library gets a null pointer instead.
  calls.InitClientEx3 = [](int type, int reserved, void*) { return QZ_InitClientEx3(type, reserved, nullptr); };
  calls.GetGlobalPars = [](int* a, int* b, int* c, int* d) { QZ_GetGlobalPars(a, b, c, d); };
  calls.GetTimeStampTick = [] { return QZ_GetTimeStampTick(); };
  calls.GetName = [](int channel, char* name) { QZ_GetName(channel, name); };
  calls.GetEventName = [](int event, char* name) { QZ_GetEventName(event, name); };
  // The records arrive untyped, so the buffer passed in must really hold WaveFormStructure
  // entries.
  calls.GetWaveFormStructuresEx = [](int* n, void* records, int* extra, int* skipped) {
    QZ_GetWaveFormStructuresEx(n, static_cast<WaveFormStructure*>(records), extra, skipped);
  };
  calls.CloseClient = [] { QZ_CloseClient(); };
  // The slots of the server's data ring, from the header of its mapping.
  calls.GetRingCapacity = [] {
    using quilex::server::DataMappingHeader;
    // Stays 0 when the mapping cannot be opened or viewed, or the view is shorter than the header,
    // so 0 means the capacity is unknown.
    int32_t capacity = 0;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, quilex::server::kDataMappingName);
    if (!mapping) return 0;
    if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(DataMappingHeader))) {
      // The size is checked before the copy so that the read stays inside the view.
      if (quilex::ViewSize(view) >= sizeof(DataMappingHeader))
        std::memcpy(&capacity, static_cast<const uint8_t*>(view) + offsetof(DataMappingHeader, capacity), 4);
      UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return int(capacity);
  };
  SetLiveClientCalls(calls);
}

}  // namespace quilex::sorvane
