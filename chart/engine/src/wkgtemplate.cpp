// Chart template text: the line reader, the keyword table, and the common,
// font and label parts of component lines in both directions.
#include <platform/cnumber.h>
#include <platform/mbstring.h>
#include <chart/wkgbackground.h>
#include <chart/wkgexception.h>
#include <chart/wkglabel.h>
#include <chart/wkglegend.h>
#include <chart/wkgraph.h>
#include <chart/wkgtemplate.h>
#include <chart/wkgtextpanel.h>
#include <chart/wkgwatcher.h>

#include <platform/file.h>
#include <platform/msgbox.h>
#include <platform/resources.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

const char* const kKeywords[] = {"surface",    "background", "title",     "legend",     "data",
                                 "rect",       "font",       "style",     "label",      "labelblock",
                                 "annotation", "endblock",   "textpanel", "datawatcher"};
enum Keyword {
  kSurface,
  kBackground,
  kTitle,
  kLegend,
  kData,
  kRect,
  kFont,
  kStyle,
  kLabel,
  kLabelBlock,
  kAnnotation,
  kEndBlock,
  kTextPanel,
  kDataWatcher
};

// Skips blanks (and the other white space a scanf directive skips).
const char* SkipSpace(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  return p;
}

bool ReadInt(const char*& p, int& out) {
  const char* q = SkipSpace(p);
  char* end = nullptr;
  long v = std::strtol(q, &end, 10);
  if (end == q) return false;
  out = (int)v;
  p = end;
  return true;
}

bool ReadFloat(const char*& p, double& out) {
  const char* q = SkipSpace(p);
  char* end = nullptr;
  double v = quilex::CStrtod(q, &end);
  if (end == q) return false;
  // read as a single-precision value: one beyond its range is its largest
  // (an infinity would not read back)
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) v = std::copysign((double)FLT_MAX, v);
  out = (double)(float)v;
  p = end;
  return true;
}

// Reads ' "name"': a face name, a resource image name or an image file's
// path, of any characters (UTF-8, blanks, parentheses) and any length the
// line holds, as the writer writes them (WKGTemplateQuotedName): two quotes
// in a row stand for one quote of the name, a single quote ends it.
bool ReadQuoted(const char*& p, CString& out) {
  const char* q = SkipSpace(p);
  if (*q != '"') return false;
  ++q;
  std::string name;
  for (;; ++q) {
    if (!*q) return false;
    if (*q == '"') {
      if (q[1] != '"') break;
      ++q;
    }
    name += *q;
  }
  out = CString(std::string_view(name));
  p = q + 1;
  return true;
}

// The whole degrees of a shade angle as the reader takes them back; an
// angle beyond the range of int is written by its remainder of a full turn
// (which shades the same), a non-finite one as 0.
int WholeDegrees(double angle) {
  if (angle > -2147483648.0 && angle < 2147483648.0) return (int)angle;
  return std::isfinite(angle) ? (int)std::fmod(angle, 360.0) : 0;
}

CString Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
CString Fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char small[1];
  va_list copy;
  va_copy(copy, args);
  const int n = quilex::CVsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  std::string out(n > 0 ? (size_t)n + 1 : 1, '\0');
  quilex::CVsnprintf(out.data(), out.size(), format, args);
  va_end(args);
  out.resize(n > 0 ? (size_t)n : 0);
  return CString(std::string_view(out));
}

}  // namespace

// ---- common part -----------------------------------------------------------------------

int WKGraphComponent::ReadComponentRecord(const char* text) {
  const char* p = text;
  double l, t, r, b;
  int measurement, border, fill, shadow;
  if (!ReadFloat(p, l) || !ReadFloat(p, t) || !ReadFloat(p, r) || !ReadFloat(p, b) || !ReadInt(p, measurement) ||
      !ReadInt(p, border) || !ReadInt(p, fill) || !ReadInt(p, shadow))
    ThrowGraphException(8);
  // Out-of-range kinds would spill into other style bits.
  if (border < 0 || border > 15 || fill < 0 || fill > 15 || shadow < 0 || shadow > 15) ThrowGraphException(8);
  if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(b)) ThrowGraphException(8);
  p = SkipSpace(p);
  int c[6] = {0, 0, 0, 0, 0, 0};
  int angle = 0, stretch = 0;
  CString image;
  switch (fill) {
    case 0:
    case 12: break;
    case 1:
      for (int i = 0; i < 3; ++i)
        if (!ReadInt(p, c[i])) ThrowGraphException(9);
      break;
    case 2:
    case 3:
      for (int i = 0; i < 6; ++i)
        if (!ReadInt(p, c[i])) ThrowGraphException(9);
      break;
    case 4: {
      for (int i = 0; i < 6; ++i)
        if (!ReadInt(p, c[i])) ThrowGraphException(9);
      double a;  // written as an integer; a fraction is read whole too
      if (!ReadFloat(p, a)) ThrowGraphException(9);
      angle = WholeDegrees(a);  // (any number, as the writer takes one)
      break;
    }
    case 5:
    case 6:
      if (!ReadQuoted(p, image) || !ReadInt(p, stretch)) ThrowGraphException(9);
      break;
    default: ThrowGraphException(9);
  }
  p = SkipSpace(p);
  SetRect(l, t, r, b);
  SetMeasurement(measurement);
  m_style.m_nComponentStyle = ((unsigned)fill << 8) | ((unsigned)shadow << 4) | (unsigned)border;
  SetFillColors(RGB(c[0] & 0xFF, c[1] & 0xFF, c[2] & 0xFF), RGB(c[3] & 0xFF, c[4] & 0xFF, c[5] & 0xFF));
  SetShadeAngle(angle);
  SetImageName(image);
  if (stretch) m_style.m_nComponentStyle |= 0x80000000u;
  return (int)(p - text);
}

void WKGraphComponent::WriteComponentRecord(WKGTemplateWriter* out) {
  if (!out) return;
  unsigned cs = m_style.m_nComponentStyle;
  int fill = (int)((cs >> 8) & 0xF);
  // a coordinate that is not a number is written as -1 (placed
  // automatically): the reader takes no other value back for it
  auto coordinate = [](double v) { return std::isfinite(v) ? v : -1.0; };
  out->WriteLine(Fmt("%g %g %g %g %d %d %d %d ", coordinate(m_rect.m_dLeft), coordinate(m_rect.m_dTop),
                     coordinate(m_rect.m_dRight), coordinate(m_rect.m_dBottom), m_rect.m_nMeasurement, (int)(cs & 0xF),
                     fill, (int)((cs >> 4) & 0xF)));
  COLORREF a = m_style.m_crFill, b = m_style.m_crFill2;
  switch (fill) {
    case 1: out->WriteLine(Fmt("%d %d %d ", GetRValue(a), GetGValue(a), GetBValue(a))); break;
    case 2:
    case 3:
      out->WriteLine(Fmt("%d %d %d %d %d %d ", GetRValue(a), GetGValue(a), GetBValue(a), GetRValue(b), GetGValue(b),
                         GetBValue(b)));
      break;
    case 4:
      out->WriteLine(Fmt("%d %d %d %d %d %d %d ", GetRValue(a), GetGValue(a), GetBValue(a), GetRValue(b), GetGValue(b),
                         GetBValue(b), WholeDegrees(m_style.m_dShadeAngle)));
      break;
    case 5:
    case 6:
      out->WriteLine(Fmt("\"%s\" %d ", WKGTemplateQuotedName(m_style.m_strImage).c_str(), (cs & 0x80000000u) ? 1 : 0));
      break;
    default: break;
  }
}

void WKGraphComponent::WriteTemplateLine(WKGTemplateWriter* out) {
  if (!out) return;
  WriteTemplateKeyword(out);
  WriteComponentRecord(out);
  WriteFontRecord(out);
  WriteClassRecord(out);
  out->WriteLine("\n");
}

void WKGraphBackground::WriteTemplateKeyword(WKGTemplateWriter* out) { out->WriteLine("background "); }

// ---- titles and labels -----------------------------------------------------------------

void WKGraphTitle::WriteTemplateKeyword(WKGTemplateWriter* out) { out->WriteLine("title "); }

void WKGraphTitle::WriteFontRecord(WKGTemplateWriter* out) {
  out->WriteLine(Fmt("%d %d %d \"%s\" %d %d %d ", GetRValue(m_crText), GetGValue(m_crText), GetBValue(m_crText),
                     WKGTemplateQuotedName(m_strFace).c_str(), m_nFontSize, (int)m_nFontStyle, m_nJustification));
}

int WKGraphTitle::ReadClassRecord(const char* text) {
  const char* p = text;
  int r, g, b, size, style, just;
  CString face;
  if (!ReadInt(p, r) || !ReadInt(p, g) || !ReadInt(p, b) || !ReadQuoted(p, face) || !ReadInt(p, size) ||
      !ReadInt(p, style) || !ReadInt(p, just))
    ThrowGraphException(10);
  SetText("", just);
  SetTextColor(RGB(r & 0xFF, g & 0xFF, b & 0xFF));
  SetFont(size, (unsigned)style, face);
  return (int)(p - text);
}

void WKGraphLabel::WriteTemplateKeyword(WKGTemplateWriter* out) { out->WriteLine("label "); }

void WKGraphLabel::WriteClassRecord(WKGTemplateWriter* out) {
  out->WriteLine(Fmt(" %g %g %g %g %g %d %d\n", m_dAnchorX, m_dAnchorY, m_dDirX, m_dDirY, GetOrientation(),
                     (int)m_nAnchorKind, m_bMember));
  m_annotations.WriteTemplateLines(out);
}

int WKGraphLabel::ReadClassRecord(const char* text) {
  const char* p = text + WKGraphTitle::ReadClassRecord(text);
  double ax, ay, dx, dy, orient;
  int kind, member;
  const char* q = p;
  if (ReadFloat(q, ax) && ReadFloat(q, ay) && ReadFloat(q, dx) && ReadFloat(q, dy) && ReadFloat(q, orient) &&
      ReadInt(q, kind) && ReadInt(q, member)) {
    SetAnchor(ax, ay);
    m_dDirX = dx;
    m_dDirY = dy;
    SetOrientation(orient);
    m_nAnchorKind = (kind >= 0 && kind <= 8) ? (unsigned)kind : 1;
    m_bMember = member;
    p = q;
  }
  return (int)(p - text);
}

// ---- the chart's reader and writer -----------------------------------------------------

void WKGraph::LoadChartTemplate(const char* name) {
  if (!name) return;
  HRSRC res = ::FindResource(nullptr, name, "WKGRAPH_TEMPLATE");
  if (res) {
    HGLOBAL h = ::LoadResource(nullptr, res);
    const char* bytes = h ? static_cast<const char*>(::LockResource(h)) : nullptr;
    if (!bytes) {
      WKGMessageBox(21603, MB_OK);
      return;
    }
    LoadTemplateText(bytes, ::SizeofResource(nullptr, res));
    return;
  }
  CFile file;
  CFileException fe;
  std::string text;
  bool ok = file.Open(name, CFile::modeRead | CFile::shareDenyNone, &fe) != FALSE;
  if (ok) {
    try {
      ULONGLONG len = file.GetLength();
      if (len > kMaxTemplateBytes) {
        ok = false;
      } else {
        text.resize((size_t)len);
        if (len && file.Read(text.data(), (UINT)len) != (UINT)len) ok = false;
      }
    } catch (CFileException* e) {
      e->Delete();
      ok = false;
    }
  }
  if (!ok) {
    WKGMessageBox(21602, MB_ICONERROR);
    return;
  }
  LoadTemplateText(text.data(), text.size());
}

namespace {
// Builds the component of a keyword; classes of the displays, legends, text
// panels and data watchers are made by class name when linked in.
WKGraphComponent* BuildByName(const char* className) {
  CObject* ob = CRuntimeClass::CreateObject(className);
  if (ob && ob->IsKindOf(RUNTIME_CLASS(WKGraphComponent))) return static_cast<WKGraphComponent*>(ob);
  delete ob;
  return nullptr;
}
}  // namespace

void WKGraph::LoadTemplateText(const char* text, size_t length) {
  if (!text) return;
  size_t pos = 0;
  WKGraphLabelBlock* block = nullptr;
  WKGraphComponent* last = nullptr;
  int lastType = 0;
  std::string buffer;
  while (pos < length) {
    // a line is read whole, however long (names and paths of any length
    // read back as written)
    buffer.clear();
    bool cr = false;
    while (pos < length) {
      char c = text[pos++];
      if (c == '\r') {
        cr = true;
        break;
      }
      if (c == '\n') break;  // files written with LF line ends read too
      buffer += c == '\0' ? ' ' : c;
    }
    if (cr && pos < length && text[pos] == '\n') ++pos;
    const char* line = buffer.c_str();
    if (buffer.empty() || (line[0] == '/' && line[1] == '/')) continue;

    try {
      char word[32];
      const char* p = line;
      while (*p == ' ' || *p == '\t') ++p;
      int w = 0;
      while (p[w] && p[w] != ' ' && p[w] != '\t') ++w;
      if (w == 0 || w > 31) ThrowGraphException(13);
      std::memcpy(word, p, (size_t)w);
      word[w] = '\0';
      const char* rest = p + w;
      int key = -1;
      for (int i = 0; i < (int)(sizeof kKeywords / sizeof kKeywords[0]); ++i)
        if (std::strcmp(kKeywords[i], word) == 0) {
          key = i;
          break;
        }
      if (key < 0 || key == kRect || key == kFont || key == kStyle) ThrowGraphException(13);
      if (key == kSurface) continue;
      if (key == kEndBlock) {
        block = nullptr;
        continue;
      }
      if (key == kAnnotation) {
        if (lastType != WKG_TYPE_LABEL || !last) ThrowGraphException(13);
        const char* q = rest;
        int code;
        if (!ReadInt(q, code)) ThrowGraphException(13);
        // the one blank the writer puts after the code: a text's own
        // leading blanks stay
        if (*q == ' ' || *q == '\t') ++q;
        // Keep only what the written line "annotation <code> <text>" can
        // hold (whole characters), so that saving and reading again gives
        // the same text.
        const int room = 254 - (int)quilex::CFormat("annotation %d ", code).size();
        std::string text(q);
        text.resize(quilex::WholeCharsIn(text.data(), text.size(), (size_t)std::max(room, 0)));
        static_cast<WKGraphLabel*>(last)->SetAnnotation(code, text.c_str());
        continue;
      }
      if (key == kTextPanel || key == kDataWatcher) block = nullptr;
      std::unique_ptr<WKGraphComponent> built;
      switch (key) {
        case kBackground: built.reset(new WKGraphBackground); break;
        case kTitle: built.reset(new WKGraphTitle); break;
        case kLabel: built.reset(new WKGraphLabel); break;
        case kLabelBlock: built.reset(new WKGraphLabelBlock); break;
        case kLegend: built.reset(new WKGraphLegend); break;
        case kData: built.reset(BuildByName("WKGraphDisplay")); break;
        case kTextPanel: built.reset(new WKGTextPanel); break;
        case kDataWatcher: built.reset(new WKGDataWatcher); break;
        default: break;
      }
      if (!built) ThrowGraphException(13);
      int used = built->ReadComponentRecord(rest);
      built->ReadClassRecord(rest + used);
      built->ResetMargins();
      WKGraphComponent* c = built.release();
      if (key == kLabel && block) {
        auto* label = static_cast<WKGraphLabel*>(c);
        block->AddLabel(label, 0);
      } else {
        // No block to belong to (a block itself is never a member).
        if (key == kLabel || key == kLabelBlock) static_cast<WKGraphLabel*>(c)->m_bMember = 0;
        AddComponent(c);
      }
      last = c;
      lastType = (key == kLabel || key == kLabelBlock) ? WKG_TYPE_LABEL : c->m_nTypeId;
      if (key == kLabelBlock) block = static_cast<WKGraphLabelBlock*>(c);
    } catch (WKGraphException* e) {
      int code = e->m_nCode;
      if (code == 13) {
        e->Delete();
        OnUnrecognisedTemplateLine(line);
      } else {
        ReportGraphException(e);
        e->Delete();
        ReportTemplateError(line);
      }
      return;
    }
  }
}

CString WKGraph::SaveTemplateText() {
  WKGTemplateWriter out;
  out.WriteLine("//WKGraph template output system V1.0\n\n");
  for (POSITION pos = m_components.GetHeadPosition(); pos;) {
    auto* c = static_cast<WKGraphComponent*>(m_components.GetNext(pos));
    WKGTemplateWriter line;
    c->WriteTemplateKeyword(&line);
    if (line.GetText().IsEmpty()) continue;  // components without a keyword are not written
    c->WriteTemplateLine(&out);
  }
  out.WriteLine("// End of template\n\n");
  return out.GetText();
}
