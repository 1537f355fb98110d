// Trigger events, sorted units and response windows of the document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quilex::sorvane {

class CXMLArchive;

class EventDef {
 public:
  EventDef() = default;
  EventDef(int type, int value, int unit) : m_type(type), m_value(value), m_unit(unit) {}
  virtual ~EventDef() = default;
  static const char* ClassName() { return "EventDef"; }
  virtual void Serialize(CXMLArchive& ar);

  // The name shown everywhere; an empty name is first made from the kind and value.
  const std::string& DisplayName();

  int m_type = 3;  // 0 individual, 1 strobed, 2 unit firing, 3 not yet set
  int m_value = 0;
  int m_unit = 0;
  std::string m_strName;
  int m_iRangeMin = 0;
  int m_iRangeMax = 0;
  int m_nUseCount = 0;
};

class UnitDef {
 public:
  UnitDef() = default;
  UnitDef(int chan, int unit) : m_chan(chan), m_unit(unit) {}
  virtual ~UnitDef() = default;
  static const char* ClassName() { return "UnitDef"; }
  virtual void Serialize(CXMLArchive& ar);

  int m_chan = 0;
  int m_unit = 0;
  std::string m_strName;
  int m_iOrdinal = -1;
  int m_nUseCount = 0;
};

class ResponseDef {
 public:
  ResponseDef() = default;
  virtual ~ResponseDef() = default;
  static const char* ClassName() { return "ResponseDef"; }
  virtual void Serialize(CXMLArchive& ar);

  const std::string& Label();

  EventDef* m_pEventDef = nullptr;
  std::string m_strEventDefName;
  int m_iOrdinal = 0;
  int m_iMinBin = -1;
  int m_iMaxBin = -1;
  double m_dRecalcInterval = -1.0;
  double m_dCalcEpoch = 30.0;
  double m_dLastCalcTime = 0.0;
  int m_nUseCount = 0;
  std::string m_strLabel;
};

// A list of owned definitions that serialises itself into the XML archive.
// Loading creates only the list's own element class; other elements are skipped.
template <class T>
class CArrayXML : public std::vector<T*> {
 public:
  void Serialize(CXMLArchive& ar);
  void DeleteAll() {
    for (T* p : *this) delete p;
    this->clear();
  }
};

}  // namespace quilex::sorvane
