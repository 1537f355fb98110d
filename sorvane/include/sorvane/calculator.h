// The third worker of the data road: turns the accumulated peri-event
// histograms into tuning-curve statistics per response definition and unit.
#pragma once

#include <sorvane/quil_mon_thread.h>

#include <cstdint>
#include <vector>

namespace quilex::sorvane {

class SorvaneEngine;
class ResponseDef;
class UnitDef;
struct ResponseRecord;

class Calculator : public QuilMonThread {
 public:
  explicit Calculator(SorvaneEngine* engine);
  ~Calculator() override;

  bool Step() override;
  // One recalculation check without the closing sleep: returns the number
  // of records written for the non-background definitions, or -1 when
  // there is nothing to calculate with.
  int Recalculate();

  // Fills a record of the response ring whose header names its definition:
  // one mean, spread and count per unit of the document's unit list, as many
  // as the record holds.
  void Compute(ResponseRecord* record);

  ResponseRecord* m_pBackgroundRecord = nullptr;

 private:
  ResponseRecord* TakeRecord(const ResponseDef* definition, double now);

  SorvaneEngine* m_pEngine;
};

}  // namespace quilex::sorvane
