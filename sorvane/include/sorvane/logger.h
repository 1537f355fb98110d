// The logger with its subscriber interface, and small helpers of the views.
#pragma once

#include <cstdint>
#include <ctime>
#include <list>
#include <mutex>
#include <string>

namespace quilex::sorvane {

class ZylLogSubscriber {
 public:
  virtual ~ZylLogSubscriber() = default;
  virtual void Write(int32_t level, const char* sourceFile, int32_t line, const std::tm& localTime,
                     const char* message) = 0;
};

class Logger {
 public:
  Logger();
  void SetEnabled(bool enabled) { m_bEnabled = enabled; }
  bool IsEnabled() const { return m_bEnabled; }
  void SetSource(const char* file, int32_t line);
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Subscribe(ZylLogSubscriber* subscriber);
  void Unsubscribe(ZylLogSubscriber* subscriber);

 private:
  std::recursive_mutex m_cs;
  bool m_bEnabled = true;
  int32_t m_iLevel = 1;
  std::string m_strSourceFile;
  int32_t m_iSourceLine = 0;
  std::list<ZylLogSubscriber*> m_subscribers;
};

extern Logger g_logger;

#define LOG_SOURCE() ::quilex::sorvane::g_logger.SetSource(__FILE__, __LINE__)

// Running statistics of the activity views with their rounded scale limits.
double NiceNumber(double x);

class RunningStats {
 public:
  void Reset();
  bool Add(double x);

  double m_dMin = 0;
  double m_dMax = 0;
  double m_dFactor = 3.0;
  int32_t m_nCount = 0;
  double m_dSum = 0;
  double m_dMean = 0;
};

// "µSecs", "mSecs", "Secs" for the document's time units 0, 1 and 2.
const char* TimeUnitName(int timeUnits);

}  // namespace quilex::sorvane
