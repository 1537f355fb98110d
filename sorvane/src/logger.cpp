/*
 * Passes formatted messages to a list of subscribers, and adds helpers for rounding, running
 * limits and time unit labels. SetSource stores the file and line that later Log calls hand on, so
 * it goes before Log; while logging is disabled it leaves the old values in place.
 */
#include <sorvane/logger.h>
#include <platform/cnumber.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace quilex::sorvane {

Logger g_logger;

Logger::Logger() = default;

void Logger::SetSource(const char* file, int32_t line) {
  std::lock_guard<std::recursive_mutex> lock(m_cs);
  if (!m_bEnabled) return;
  m_iSourceLine = line;
  m_strSourceFile = std::string(file ? file : "").substr(0, 511);
}

void Logger::Log(const char* format, ...) {
  std::lock_guard<std::recursive_mutex> lock(m_cs);
  if (!m_bEnabled || m_subscribers.empty()) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  quilex::CVsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (!text[0]) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  for (ZylLogSubscriber* s : m_subscribers) s->Write(m_iLevel, m_strSourceFile.c_str(), m_iSourceLine, local, text);
}

// The bare pointer is kept, so a subscriber has to be unsubscribed before it is destroyed.
void Logger::Subscribe(ZylLogSubscriber* subscriber) {
  std::lock_guard<std::recursive_mutex> lock(m_cs);
  m_subscribers.push_back(subscriber);
}

void Logger::Unsubscribe(ZylLogSubscriber* subscriber) {
  std::lock_guard<std::recursive_mutex> lock(m_cs);
  m_subscribers.remove(subscriber);
}

// Rounds away from zero using the largest step below |x|: 730 becomes 1000 (2 * 500), -12 becomes
// -20. Exact multiples move on too, 200 to 300.
double NiceNumber(double x) {
  static const double steps[] = {1000, 500, 100, 50, 10, 5, 1};
  double a = std::fabs(x);
  for (double s : steps)
    if (a > s) return (x < 0 ? -1 : 1) * (std::trunc(a / s) + 1) * s;
  return x;
}

void RunningStats::Reset() {
  m_dMin = m_dMax = 0;
  m_nCount = 0;
  m_dSum = m_dMean = 0;
  m_dFactor = 3.0;
}

bool RunningStats::Add(double x) {
  ++m_nCount;
  m_dSum += x;
  m_dMean = m_dSum / m_nCount;
  // Rounded limits leave headroom: 12 sets the maximum to 20, so a following 15 returns false.
  if (x < m_dMin) {
    m_dMin = NiceNumber(x);
    return true;
  }
  if (x > m_dMax) {
    m_dMax = NiceNumber(x);
    return true;
  }
  return false;
}

const char* TimeUnitName(int timeUnits) {
  switch (timeUnits) {
    case 0: return "\xC2\xB5Secs";
    case 1: return "mSecs";
    case 2: return "Secs";
    default: return "";
  }
}

}  // namespace quilex::sorvane
