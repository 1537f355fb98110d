/*
 * Tests external memory in three ways: data lines at one fixed address, address lines at power of
 * 2 offsets, and the storage cells word by word. The tests in CMemTest reach the memory and the
 * user through Read, Write, Report and Progress, which CLinkMemTest carries out over the command
 * link and the log. The tests overwrite what the memory held. A user abort takes effect through
 * the result of Progress, since the tests ignore that of Report, and it ends a test as a failure.
 */
#include <kmb2utility/memtest.h>

#include <platform/clock.h>
#include <platform/debug.h>

#include <kmb2utility/daqcommandport.h>
#include <kmb2utility/reportlog.h>

namespace {
const char kCouldNotComplete[] = "Could not complete a write or read operation!\n";
const char kAborted[] = "Test aborted by user.";
const WORD kPattern = 0xAAAA;
const WORD kAntiPattern = 0x5555;

// Each of the three passes covers a third of the bar, with offsets 0, 33 and 66. For 65536 words,
// step 32768 in the second pass gives 3276800 / 196608 = 16, plus 33 = 49. Steps stay below the
// word count, so the bar stops at 99 at most.
UINT Percent(uint64_t step, uint64_t total3, UINT offset) { return UINT(step * 100 / total3) + offset; }
}  // namespace

CMemTest::CMemTest()
    : m_strDataBusInfo("Test is at fixed address with walking 1 data pattern where initial value is 0x0001 for data."),
      m_strAddressBusInfo("Test is with walking 1 address pattern where initial value is 0x00001 for address."),
      m_strDeviceInfo(
          "Test memory devices by writing data patterns into every memory location multiple times so rather lengthy "
          "test.") {}

// Returns 0 for success, otherwise the pattern that failed, which points at the data line: with
// bit 3 stuck low, 0x0008 reads back as 0 and 0x0008 is returned. Progress is not called, so an
// abort does not stop this test.
WORD CMemTest::DataBusTest(DWORD address) {
  // Shifting 0x8000 once more leaves 0 in a WORD, which ends the loop after 16 patterns.
  for (WORD pattern = 0x0001; pattern != 0; pattern = WORD(pattern << 1)) {
    DWORD a = address;
    WORD value = 0;
    bool failed = false;
    if (!Write(a, pattern) || !Read(a, value)) {
      m_strMessage = kCouldNotComplete;
      failed = true;
    } else if (value != pattern) {
      m_strMessage.Format("Wrote 0x%04X and read 0x%04X at fixed address 0x%04X.\n", pattern, value, address);
      failed = true;
    }
    if (failed) {
      m_strMessage = "Data Bus Failure: " + m_strMessage;
      Report(m_strMessage, TRUE);
      return pattern;
    }
  }
  return 0;
}

BOOL CMemTest::AddressBusTest(DWORD base, DWORD size) {
  // The size is in bytes, while addresses count 16-bit words.
  const DWORD words = size / 2;
  const uint64_t total3 = uint64_t(words) * 3;
  CString text;
  bool good = true, failed = false;
  WORD value = 0;
  // Every read and write must work: a link that stops answering must never
  // pass on values left over from earlier reads.
  auto fail = [&](LPCTSTR message) {
    m_strMessage = message;
    good = false;
    failed = true;
  };
  // A refusal from Progress clears good, which ends the running loop and skips the passes after
  // it.
  auto progress = [&](UINT percent) {
    good = Progress(percent) != FALSE;
    if (!good) m_strMessage = kAborted;
  };

  text.Format(
      "\tWriting 0x%04X to all power of 2 addresses within the range of 0x%05X to 0x%05X and checking with a "
      "read.\n",
      kPattern, base, base + words);
  Report(text, FALSE);
  // Offsets 1, 2, 4 and so on raise one address line at a time, provided that base has those bits
  // clear. This pass also lays down the background pattern on which the next two rely.
  for (DWORD offset = 1; offset < words && good; offset <<= 1) {
    DWORD a = base + offset;
    if (!Write(a, kPattern) || !Read(a, value)) {
      fail(kCouldNotComplete);
    } else if (value != kPattern) {
      text.Format(
          "ERROR: Wrote data = 0x%04X to address 0x%05X but read 0x%04X after initializing memory. Data write "
          "failed at that address. Is memory present?",
          kPattern, a, value);
      fail(text);
    } else {
      progress(Percent(offset, total3, 0));
    }
  }

  if (good) {
    DWORD a0 = base;
    if (!Write(a0, kAntiPattern)) fail(kCouldNotComplete);
  }
  if (good) {
    text.Format("\tNow writing 0x%04X to address 0x%05X and checking for 0x%04X at all other addresses.\n",
                kAntiPattern, base, kPattern);
    Report(text, FALSE);
    bool first = true;
    for (DWORD offset = 1; offset < words && good; offset <<= 1) {
      DWORD a = base + offset;
      if (!Read(a, value)) {
        fail(kCouldNotComplete);
      } else if (value != kPattern) {
        Report("\n", FALSE);
        text.Format(
            "ERROR: Expected data = 0x%04X but read 0x%04X from address 0x%05X where pattern 0x%04X was only "
            "written to 0x%05X.\n",
            kPattern, value, a, kAntiPattern, base);
        Report(text, TRUE);
        fail("Failure - Check for address bits stuck active high");
      } else {
        progress(Percent(offset, total3, 33));
        if (first) text.Format("\tCorrectly read 0x%04X from addresses 0x%05X", value, a);
        else text.Format(", 0x%05X", a);
        first = false;
        Report(text, FALSE);
      }
    }
  }

  if (good) {
    DWORD a0 = base;
    // Base has to match the background again, because the next pass takes 0x5555 at base as a sign
    // of a line stuck low.
    if (!Write(a0, kPattern)) fail(kCouldNotComplete);
  }
  if (good) {
    text.Format("\n\tNow writing 0x%04X to address 0x%05X\n", kPattern, base);
    Report(text, FALSE);
    for (DWORD t = 1; t < words && good; t <<= 1) {
      DWORD at = base + t;
      if (!Write(at, kAntiPattern) || !Read(at, value)) {
        fail(kCouldNotComplete);
        break;
      }
      quilex::DebugPrintf("Wrote 0x%x to address 0x%x \n", value, at);
      DWORD a0 = base;
      if (!Read(a0, value)) {
        fail(kCouldNotComplete);
        break;
      }
      if (value != kPattern) {
        text.Format(
            "\nExpected data = 0x%04X but read 0x%04X from address 0x%05X where pattern 0x%04X was just "
            "written to 0x%05X\n Check for address bits stuck low",
            kPattern, value, base, kAntiPattern, at);
        Report(text, TRUE);
        fail("Failure - Check for address bits stuck low");
        break;
      }
      text.Format("\tWrote 0x%04X to address 0x%05X and checked with a read.\n", kAntiPattern, at);
      Report(text, FALSE);

      bool first = true;
      for (DWORD o = 1; o < words && good; o <<= 1) {
        if (o == t) continue;
        DWORD a = base + o;
        if (!Read(a, value)) {
          fail(kCouldNotComplete);
          break;
        }
        quilex::DebugPrintf("Read 0x%x from address 0x%x \n", value, a);
        if (value != kPattern) {
          Report("\n", FALSE);
          text.Format(
              "Expected to read pattern 0x%04X but read 0x%04X from address 0x%05X.\n Pattern 0x%04X was "
              "written at time of error to all other power of 2 address offsets\n Check for address bits "
              "shorted",
              kPattern, value, a, kAntiPattern);
          Report(text, TRUE);
          fail("Failure - Check for address bits shorted ");
          break;
        }
        if (first) text.Format("\tCorrectly read 0x%04X from addresses 0x%05X", value, a);
        else text.Format(", 0x%05X", a);
        first = false;
        Report(text, FALSE);
      }
      if (good) {
        // The background must be restored before the next offset is tried, or this address would
        // look like a shorted line in the next round. It comes before progress, so an abort there
        // leaves the pattern restored too.
        if (!Write(at, kPattern)) {
          fail(kCouldNotComplete);
          break;
        }
        text.Format("\n\tWrote 0x%04X to address 0x%05X.\n", kPattern, at);
        Report(text, FALSE);
        progress(Percent(t, total3, 66));
      }
    }
  }

  if (!good) {
    m_strMessage = "Address Bus Failure: " + m_strMessage + "\n";
    Report(m_strMessage, TRUE);
    ErrorBox(m_strMessage);
  }
  (void)failed;
  return good;
}

// Makes three passes: write counting values, check them and store the complement, check the
// complement and store 0. Every bit of a word is thus read back at both levels, and a test that
// passes leaves the range zeroed.
BOOL CMemTest::DeviceTest(DWORD base, DWORD size) {
  const WORD n = WORD(size / 2);
  const uint64_t total3 = uint64_t(n) * 3;
  CString text;
  bool good = true;
  WORD value = 0;
  auto fail = [&](LPCTSTR message) {
    m_strMessage = message;
    good = false;
  };
  auto progress = [&](UINT percent) {
    good = Progress(percent) != FALSE;
    if (!good) m_strMessage = kAborted;
  };

  text.Format(
      "\tWriting incrementing data pattern starting with 0x%04X to address 0x%05X and ending with data pattern "
      "0x%04X to address 0x%05X\n",
      1, base, n, base + n - 1);
  Report(text, FALSE);
  // Word i gets i + 1, so neighbours differ and addresses that fall together show up. If offset 4
  // lands on offset 0, the 1 there becomes 5 and the second pass fails at its first read.
  WORD pattern = 1;
  for (DWORD i = 0; i < n && good; ++i, ++pattern) {
    DWORD a = base + i;
    if (!Write(a, pattern)) fail(kCouldNotComplete);
    else progress(Percent(i, total3, 0));
  }

  if (good) {
    text.Format(
        "\tAt each address location, checking for correct incrementing data then overwriting with its "
        "compliment from address 0x%05X to 0x%05X to create decrementing data pattern.\n ",
        base, base + n - 1);
    Report(text, FALSE);
    pattern = 1;
    for (DWORD i = 0; i < n && good; ++i, ++pattern) {
      DWORD a = base + i;
      if (!Read(a, value)) {
        fail(kCouldNotComplete);
        break;
      }
      if (value != pattern) {
        text.Format(
            "Expected to read pattern 0x%04X but read 0x%04X from address 0x%05X while reading incrementing "
            "pattern for address bus test. \n Any lower power of 2 address offsets have had their increasing "
            "values complimented.",
            pattern, value, a);
        fail(text);
      }
      // After a mismatch the complement is still written before the loop ends. Testing good after
      // the write keeps a failed write from replacing the mismatch message.
      if (!Write(a, WORD(~pattern)) && good) fail(kCouldNotComplete);
      if (good) progress(Percent(i, total3, 33));
    }
  }

  if (good) {
    text.Format(
        "\tChecking for correct decrementing data then overwriting with value of 0 at each address location "
        "going from 0x%05X to 0x%05X.\n",
        base, base + n - 1);
    Report(text, FALSE);
    pattern = 1;
    for (DWORD i = 0; i < n && good; ++i, ++pattern) {
      DWORD a = base + i;
      // The first word now holds 0xFFFE, the second 0xFFFD, and so on downwards.
      WORD complement = WORD(~pattern);
      if (!Read(a, value)) {
        fail(kCouldNotComplete);
      } else if (value != complement) {
        text.Format(
            "Expected to read pattern 0x%04X but read 0x%04X from address 0x%05X while reading decreasing "
            "pattern for address bus test. \n Any lower power of 2 address offsets have had their increasing "
            "values zeroed.",
            complement, value, a);
        fail(text);
      } else if (!Write(a, 0)) {
        fail(kCouldNotComplete);
      } else {
        progress(Percent(i, total3, 66));
      }
    }
  }

  // Sets the bar back on success and failure alike. The result is ignored, so an abort noticed
  // here no longer changes the outcome.
  Progress(0);
  if (!good) {
    m_strMessage = "Memory Device Failure: " + m_strMessage + "\n";
    Report(m_strMessage, TRUE);
    ErrorBox(m_strMessage);
  }
  return good;
}

// ============================================================================================
// Over the link
// ============================================================================================

BOOL CLinkMemTest::Read(DWORD& address, WORD& value) {
  if (!m_pLinkPort) return FALSE;
  // The address travels as two 16-bit halves: 0x12345 becomes 0x0001 and 0x2345.
  KMB2_OPERANDS operands{HIWORD(address), LOWORD(address), 0};
  if (!m_pLinkPort->RunMemoryCommand(1, operands)) return FALSE;
  const DWORD* data = nullptr;
  // A command that ran may still have brought no data. On failure value keeps its old content, so
  // callers must check the result before they use it.
  if (m_pLinkPort->GetReplyData(1, &data) < 1) return FALSE;
  value = LOWORD(data[0]);
  return TRUE;
}

// TRUE tells that the command ran, not that the memory kept the value; the tests find that out by
// reading back.
BOOL CLinkMemTest::Write(DWORD& address, WORD value) {
  if (!m_pLinkPort) return FALSE;
  KMB2_OPERANDS operands{HIWORD(address), LOWORD(address), value};
  return m_pLinkPort->RunMemoryCommand(2, operands);
}

BOOL CLinkMemTest::Report(LPCTSTR text, BOOL stamped) {
  if (m_pLinkLog) m_pLinkLog->Append(text, stamped);
  return !m_bAbortFlag;
}

BOOL CLinkMemTest::Progress(UINT percent) {
  // Repeated percentages are filtered, as the tests call this for each word. 0 is let through even
  // when repeated, so a reset of the bar reaches the callback.
  if (percent != m_nLastPercent || percent == 0) {
    if (m_onProgress) m_onProgress(percent);
    m_nLastPercent = percent;
  }
  // Messages are pumped before the flag is read, so an abort raised by one of them counts in this
  // very call.
  if (m_pLinkLog) m_pLinkLog->PumpMessages();
  return !m_bAbortFlag;
}
