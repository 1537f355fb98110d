/*
 * Pins down what the system layer reports: one NT version in each form, the answer to working set
 * requests, the texts of system error codes, and the C run time's clock. The tests are independent
 * of each other. Where a call must fail, GetLastError is read straight after it, before another
 * call can replace it.
 */
#include <gtest/gtest.h>
#include <platform/crt.h>
#include <platform/sysinfo.h>
#include <platform/system.h>
#include <platform/datetime.h>
#include <platform/variant.h>

#include <string>

namespace {

// The version the programs branch on: NT, major version 4 or later.
TEST(Version, OneFixedNtVersionInEveryForm) {
  // The major version is in the lowest byte, the minor in the next and the build in the high word:
  // 5.0 build 2195 is 0x08930005.
  DWORD v = GetVersion();
  EXPECT_EQ(LOBYTE(LOWORD(v)), 5);
  EXPECT_EQ(HIBYTE(LOWORD(v)), 0);
  EXPECT_EQ(v & 0x80000000u, 0u);  // not the Windows 9x family
  EXPECT_EQ(HIWORD(v), 2195);

  OSVERSIONINFO vi{};
  // The caller states the structure's size before the call; the size tells the plain form from the
  // longer one with the service pack fields. 12 fits neither.
  vi.dwOSVersionInfoSize = sizeof vi;
  ASSERT_TRUE(GetVersionEx(&vi));
  EXPECT_EQ(vi.dwMajorVersion, 5u);
  EXPECT_EQ(vi.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
  EXPECT_STREQ(vi.szCSDVersion, "Service Pack 4");

  OSVERSIONINFOEX ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionEx(&ex));
  EXPECT_EQ(ex.dwBuildNumber, 2195u);
  EXPECT_EQ(ex.wServicePackMajor, 4);

  OSVERSIONINFO bad{};
  bad.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionEx(&bad));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
}

TEST(WorkingSet, TrimIsAcceptedBadSizesAreNot) {
  // Both sizes as -1 are the Win32 request to trim the working set, not a range; otherwise the
  // minimum may not exceed the maximum.
  EXPECT_TRUE(SetProcessWorkingSetSize(GetCurrentProcess(), (SIZE_T)-1, (SIZE_T)-1));
  EXPECT_TRUE(SetProcessWorkingSetSize(GetCurrentProcess(), 1 << 20, 4 << 20));
  EXPECT_FALSE(SetProcessWorkingSetSize(GetCurrentProcess(), 4 << 20, 1 << 20));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST(SystemMessages, TextsOfCodesAndNoneForUnknownCodes) {
  struct Case {
    DWORD code;
    const char* text;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
      {(DWORD)HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), "Access is denied.\r\n"},
      {(DWORD)E_OUTOFMEMORY, "Not enough storage is available to complete this operation.\r\n"},
      {(DWORD)E_FAIL, "Unspecified error\r\n"},
      {0x80040154, "Class not registered\r\n"},
  };
  for (const Case& c : cases) {
    LPSTR text = nullptr;
    // With ALLOCATE_BUFFER the buffer argument is the address of a pointer that receives the text,
    // hence the cast, and the caller frees it with LocalFree.
    DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, c.code,
                            LANG_SYSTEM_DEFAULT, (LPSTR)&text, 0, nullptr);
    ASSERT_NE(text, nullptr) << std::hex << c.code;
    EXPECT_EQ(n, strlen(c.text));
    EXPECT_STREQ(text, c.text);
    LocalFree(text);
  }
  char buf[8];
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x8BAD0001, 0, buf, sizeof buf, nullptr), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MR_MID_NOT_FOUND);
  // The text does not fit in 8 bytes, so the call returns 0 instead of a shortened text.
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, sizeof buf, nullptr), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
}

// The C run time's time reads the layer's clock.
TEST(Time64, FollowsTheSwitchableClock) {
  // The scope takes milliseconds while _time64 gives seconds, so advancing by 5000 adds 5.
  quilex::VirtualClockScope clock(1000000000000);  // 2001-09-09 01:46:40 UTC
  EXPECT_EQ(_time64(nullptr), 1000000000);
  quilex::AdvanceVirtualClock(5000);
  __time64_t now = _time64(nullptr);
  EXPECT_EQ(now, 1000000005);
  struct tm* t = _localtime64(&now);
  ASSERT_NE(t, nullptr);
  // tm_year counts from 1900, and in September no time zone can change the year.
  EXPECT_EQ(t->tm_year, 101);
}

}  // namespace
