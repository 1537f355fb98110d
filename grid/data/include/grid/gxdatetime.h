// Date and time values: the date/time implementation the grid parses and
// formats dates and times through, with its two variants.
#pragma once

#include <platform/core.h>

#include <ctime>

// A timestamp record: month 0 means the record holds no date.
struct GX_TIMESTAMP {
  SHORT year = 0;
  WORD month = 0;
  WORD day = 0;
  WORD hour = 0;
  WORD minute = 0;
  WORD second = 0;
  DWORD fraction = 0;
};

// Date order codes
enum { GX_DMY = 0, GX_MDY = 1, GX_YMD = 2, GX_ORDER_UNKNOWN = 3 };

class CGXAbstractDateTimeImp {
 public:
  virtual ~CGXAbstractDateTimeImp() = default;
  virtual void UpdateSettings() = 0;
  virtual int GetDateOrder(BOOL bUpdate, int* pbFourDigitYear, char* pcDateSep) = 0;
  virtual char GetTimeSeparator(BOOL bUpdate) = 0;
  virtual BOOL ParseTimeStamp(GX_TIMESTAMP& ts, LPCTSTR pszText, int nDateOrder) = 0;
  virtual BOOL ParseDateTime(struct tm& t, LPCTSTR pszText, int nDateOrder) = 0;
  virtual void FormatTimeStamp(CString& strRet, const GX_TIMESTAMP& ts) = 0;
  virtual void FormatTime(CString& strRet, const CTime& t);
};

// Parses and formats by its own rules, from the locale's short date format
// and time separator.
class CGXNoOleDateTimeImp : public CGXAbstractDateTimeImp {
 public:
  void UpdateSettings() override;
  int GetDateOrder(BOOL bUpdate, int* pbFourDigitYear, char* pcDateSep) override;
  char GetTimeSeparator(BOOL bUpdate) override;
  BOOL ParseTimeStamp(GX_TIMESTAMP& ts, LPCTSTR pszText, int nDateOrder) override;
  BOOL ParseDateTime(struct tm& t, LPCTSTR pszText, int nDateOrder) override;
  void FormatTimeStamp(CString& strRet, const GX_TIMESTAMP& ts) override;

  // Where the locale texts come from: the short date format ("M/d/yyyy") and
  // the time separator (":").  Replaceable until the platform offers the
  // locale functions.
  static CString (*s_pfnShortDateFormat)();
  static CString (*s_pfnTimeSeparator)();
  static void ResetCaches();
};

// Hands parsing and timestamp formatting to COleDateTime.
class CGXOleDateTimeImp : public CGXAbstractDateTimeImp {
 public:
  void UpdateSettings() override {}
  int GetDateOrder(BOOL, int*, char*) override { return GX_ORDER_UNKNOWN; }
  char GetTimeSeparator(BOOL) override { return 0; }
  BOOL ParseTimeStamp(GX_TIMESTAMP& ts, LPCTSTR pszText, int nDateOrder) override;
  BOOL ParseDateTime(struct tm& t, LPCTSTR pszText, int nDateOrder) override;
  void FormatTimeStamp(CString& strRet, const GX_TIMESTAMP& ts) override;
};

// The installed implementation (application-wide; null until enabled).
CGXAbstractDateTimeImp* GXGetDateTimeImp();
// Installs the implementation unless one is installed; the library owns it.
void EnableNoOleDateTime();
void EnableOleDateTime();
void GXRemoveDateTimeImp();  // deletes the installed implementation

// Front ends with fixed answers when no implementation is installed.
int GetDateOrder(BOOL bUpdate, int* pbFourDigitYear, char* pcDateSep);
char GetTimeSeparator(BOOL bUpdate);
