// Delimited text import: tab/comma cells, CR/LF/'|' rows, header rows,
// numbers and dates, automatic names.
#include <platform/cnumber.h>
#include <chart/wkgraph.h>

#include <platform/datetime.h>

#include <cmath>
#include <cstdio>
#include <cstring>

int WKGraph::NextTextToken(const char* text, CString& token, int& position, double& value) {
  token.Empty();
  value = 0.0;
  if (!text) return 7;
  char c = text[position];
  if (c == '\0') return 7;
  if (c == '\t' || c == ',') {
    ++position;
    return 5;
  }
  if (c == '\r' || c == '\n' || c == '|') {
    ++position;
    if (text[position] == '\n') ++position;
    return 6;
  }
  int start = position;
  while (text[position] != '\0' && text[position] != '\t' && text[position] != '\n' && text[position] != '\r' &&
         text[position] != ',' && text[position] != '|')
    ++position;
  token = CString(text + start, position - start);
  if (text[position] == '\t' || text[position] == ',') ++position;

  // read as the double the data items hold: "123456789" is no 123456792
  double f = 0.0;
  int used = 0;
  const bool number = quilex::CSscanf(token, "%lg%n", &f, &used) == 1;
  // "inf", "nan" and overflowing numbers are text: non-finite values would
  // break every range computation.
  if (number && !std::isfinite(f)) return 0;
  // A token that is one number is that number.  A date or a time is read
  // whole ("05.04.2024" is no 5.04, "18:00" no 18); other text after a
  // number is its unit or a note ("5 mV").
  if (number && token.GetString()[used + std::strspn(token.GetString() + used, " \t")] == '\0') {
    value = f;
    return 1;
  }
  COleDateTime date;
  if (date.ParseDateTime(token, LOCALE_NOUSEROVERRIDE, LANG_USER_DEFAULT) && date.GetStatus() == COleDateTime::valid) {
    value = (double)date;
    return 1;
  }
  if (number) {
    value = f;
    return 1;
  }
  return 0;
}

void WKGraph::LoadDataFromText(const char* text) {
  if (!m_bDataReset) {
    // Only the data is replaced; the chart keeps its components.
    RemoveAllData();
    DeleteHitAreas();
    ResetDataCursor();
    m_bDataReset = 1;
  }
  if (!m_pData) return;
  int i = 0, r = 0, g = 0, state = 4;
  bool autoNames = false;
  CString token;
  int pos = 0;
  double value = 0.0;
  auto makeNull = [&](int index, int group) { GetOrCreateDataItem(index, group)->SetNull(1); };

  int kind = NextTextToken(text, token, pos, value);
  switch (kind) {
    case 1:
      state = 4;
      SetValue(0, 0, value, 0);
      i = 1;
      autoNames = true;
      break;
    case 5: state = 2; break;
    case 6:
    case 7:
      state = 4;
      GetDataItem(0, 0)->SetNull(1);
      r = 1;
      autoNames = true;
      break;
    default:
      state = 2;
      SetDataSetAnnotation(token, 1);
      break;
  }
  if (kind != 7) {
    for (;;) {
      kind = NextTextToken(text, token, pos, value);
      if (kind == 7) break;
      if (kind == 6) {
        i = 0;
        if (state == 2) {
          state = 3;
        } else {
          g += 1;
          r += 1;
          if (state == 1) state = 3;
        }
        continue;
      }
      switch (state) {
        case 1:
          if (kind == 1) {
            SetValue(i, r, value, 0);
          } else if (kind == 0) {
            makeNull(i, r);
          } else {
            SetValue(i, r, 0.0, 0);
            makeNull(i, r);
          }
          ++i;
          break;
        case 2:
          if (kind == 0) {
            SetDataAnnotation(i, r, token);
            makeNull(i, r);
          } else if (kind == 1) {
            SetDataAnnotation(i, r, token);
          }
          ++i;
          break;
        case 3:
          if (kind == 0 || kind == 1) SetGroupAnnotation(g, token, 1);
          state = 1;
          break;
        default:
          if (kind == 1) SetValue(i, r, value, 0);
          else makeNull(i, r);
          ++i;
          break;
      }
    }
  }
  m_bDataReset = 0;
  if (autoNames) {
    int groups = GetGroupCount();
    for (int gi = 0; gi < groups; ++gi) {
      CString name;
      name.Format("%d", gi);
      SetGroupAnnotation(gi, name, 1);
    }
    int items = GetMaxGroupSize();
    for (int ii = 0; ii < items; ++ii) {
      CString name;
      int n = ii;
      do {
        name += (char)('a' + n % 26);
        n /= 26;
      } while (n > 0);
      SetDataAnnotation(ii, 0, name);
    }
  }
}
