// Any bytes as a data mapping: the header check must refuse every ring that
// reaches outside the view, and reading an accepted ring stays inside it.
#include "RingReader.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  int32_t n, cursor;
  std::memcpy(&n, data, 4);
  std::memcpy(&cursor, data + 4, 4);
  data += 8;
  size -= 8;
  // The view as the mapping would hand it over: its own allocation, so that
  // the sanitizer sees every byte outside it.
  std::vector<uint8_t> view(data, data + size);
  quilex::server::DataMappingHeader h{};
  if (size >= sizeof h) std::memcpy(&h, view.data(), sizeof h);
  if (quilex::CheckDataHeader(h, view.size())) return 0;
  n = n < 0 ? n : n % 4096;
  const int32_t written = quilex::LiveRecordsWritten(view.data());
  // After a restart of the count, records before it are found by their stamps.
  const quilex::BeforeRestart before = written >= 0 && written < cursor
                                           ? quilex::RecordsBeforeRestart(view.data(), h, cursor, written, 0)
                                           : quilex::BeforeRestart{};
  const quilex::RingPlan plan = quilex::PlanRingRead(written, n, cursor, h.capacity, before);
  if (plan.badCount || plan.Delivered() == 0) return 0;
  if (plan.Delivered() > n || plan.first < 0 || plan.firstBefore < 0 || plan.count < 0 || plan.countBefore < 0)
    __builtin_trap();
  std::vector<LongWaveFormStructure> out(size_t(plan.Delivered()));
  uint8_t* o = reinterpret_cast<uint8_t*>(out.data());
  quilex::CopyRecords(view.data(), h, plan.firstBefore, plan.countBefore, o, sizeof(LongWaveFormStructure));
  quilex::CopyRecords(view.data(), h, plan.first, plan.count,
                      o + size_t(plan.countBefore) * sizeof(LongWaveFormStructure), sizeof(LongWaveFormStructure));
  std::vector<int16_t> t(size_t(plan.count)), c(size_t(plan.count)), u(size_t(plan.count));
  std::vector<int32_t> s(size_t(plan.count));
  quilex::CopyRecordArrays(view.data(), h, plan.first, plan.count, t.data(), c.data(), u.data(), s.data());
  return 0;
}
