// Internal: objects shared by the processes of a session (named events and
// file mappings), each a POSIX shared-memory segment named after the session.
#pragma once

#include <platform/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "kernel.h"

namespace quilex::detail {

// A segment: one header page, then `size` bytes of data.  The header lists
// the processes that hold handles (or views); when the last one lets go, or
// has ended, the name is removed.
class Segment {
 public:
  enum Kind : uint32_t { kMapping = 1, kEvent = 2 };
  // Creates (create = true, size used) or opens the segment `name` of kind
  // `kind`.  *err: 0, ERROR_ALREADY_EXISTS (opened an existing one on create),
  // or the error.
  static std::shared_ptr<Segment> Open(const std::string& name, Kind kind, bool create, uint64_t size, DWORD* err);
  // An unnamed segment (memfd), private to the process and its views.
  static std::shared_ptr<Segment> Anonymous(uint64_t size, DWORD* err);
  ~Segment();
  uint64_t size() const { return size_; }
  int fd() const { return fd_; }
  // The data, mapped read-write (for the layer's own use: event words).
  void* data() const { return data_; }

 private:
  Segment() = default;
  std::string shm_name_;  // "" for an anonymous segment
  int fd_ = -1;
  uint64_t size_ = 0;
  void* header_ = nullptr;
  void* data_ = nullptr;
};

constexpr uint64_t kHeaderSize = 4096;

// The shm name of an object of the current session.
std::string SessionObjectName(char kind, const std::string& name);

std::shared_ptr<KObject> OpenNamedEvent(const std::string& name, bool create, bool manual, bool initial, DWORD* err);
// Sets or resets a named event; false when obj is not one.
bool SetNamedEvent(KObject* obj, bool on);

}  // namespace quilex::detail
