// The text form of a compiled formula.  The text is built in a growing string
// and compiles back to the same nodes.
#include <platform/cnumber.h>
#include "gxinternal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// cond: inside the first branch of a conditional, where ":" ends the branch.
void Write(const GX_EXPRESSION* e, int idx, std::string& s, int depth, bool cond = false);

void WriteNumber(const GX_EXPR_NODE& n, std::string& s) {
  char buf[64];
  if (n.kind & GXN_HEX) {
    double d = n.number;
    int32_t v = (std::isfinite(d) && d > -2147483649.0 && d < 2147483648.0) ? int32_t(d) : 0;
    std::snprintf(buf, sizeof buf, "0x%X", unsigned(uint32_t(v)));
  } else if (std::isinf(n.number) && n.number > 0) {
    std::snprintf(buf, sizeof buf, "1e999");  // a literal too large for a double reads back as infinity
  } else {
    s += GXNumberText(n.number);
    return;
  }
  s += buf;
}

void WriteOperator(const GX_EXPRESSION* e, const GX_EXPR_NODE& n, std::string& s, int depth, bool cond) {
  switch (n.op) {
    case 2:
    case 3:
    case 10:
    case 14:
      s += GXOperatorName(n.op);
      Write(e, n.right, s, depth, cond);
      break;
    case 23: {
      Write(e, n.left, s, depth, cond);
      s += "?";
      if (n.right >= 0 && n.right < e->count) {
        const GX_EXPR_NODE& ext = e->nodes[n.right];
        // a branch that starts with "??" is set apart: "???" reads as "??" "?"
        const size_t branch = s.size();
        Write(e, ext.left, s, depth, true);
        if (s.size() > branch && s[branch] == '?') s = s.substr(0, branch) + " " + s.substr(branch);
        s += ":";
        Write(e, ext.right, s, depth, cond);
      }
      break;
    }
    case 24:
      // ":" rather than "..", since a name followed by ".." would read back as
      // one longer name; in the first branch of a conditional ":" ends the
      // branch, so there it is ".." set apart by blanks.
      Write(e, n.left, s, depth, cond);
      s += cond ? " .. " : ":";
      Write(e, n.right, s, depth, cond);
      break;
    case 25:
      Write(e, n.right, s, depth, cond);
      s += "%";
      break;
    case 26: s += "??"; break;
    default:
      Write(e, n.left, s, depth, cond);
      s += GXOperatorName(n.op);
      Write(e, n.right, s, depth, cond);
      break;
  }
}

void Write(const GX_EXPRESSION* e, int idx, std::string& s, int depth, bool cond) {
  if (idx < 0 || idx >= e->count || depth > GX_MAX_NODES) return;
  const GX_EXPR_NODE& n = e->nodes[idx];
  bool paren = (n.kind & GXN_PAREN) != 0;
  if (paren) {
    s += "(";
    cond = false;
  }
  switch (n.Kind()) {
    case GXN_OPERATOR: WriteOperator(e, n, s, depth + 1, cond); break;
    case GXN_NUMBER: WriteNumber(n, s); break;
    case GXN_STRING:
      s += "\"";
      s += GXEscapeText(n.text ? n.text : "", TRUE);
      s += "\"";
      break;
    case GXN_NAMED_CELL:
    case GXN_NAMED_RANGE:
      if (n.name) s += n.name->name;
      break;
    case GXN_RELATIVE:
      s += "#";
      if (n.colOffset >= 0) {
        s += "{";
        Write(e, n.colOffset, s, depth + 1);
        if (n.rowOffset >= 0) {
          s += ",";
          Write(e, n.rowOffset, s, depth + 1);
        }
        s += "}";
      }
      break;
    case GXN_CELL:
    case GXN_RANGE: {
      std::string r = GXFormatRange(n.ref);
      s += r.empty() ? "??" : r;
      break;
    }
    default: break;
  }
  if (paren) s += ")";
}

}  // namespace

std::string GXNumberText(double value) {
  char buf[64];
  for (int digits = 14; digits < 17; ++digits) {
    quilex::CSnprintf(buf, sizeof buf, "%.*g", digits, value);
    if (quilex::CStrtod(buf, nullptr) == value) return buf;
  }
  quilex::CSnprintf(buf, sizeof buf, "%.17g", value);
  return buf;
}

std::string GXShownNumberText(double value) { return quilex::CFormat("%.14g", value); }

std::string GXUnparse(int handle, const GX_EXPRESSION* e) {
  std::string s;
  if (!e || e->root < 0 || !e->nodes) return s;
  s += "=";
  Write(e, e->root, s, 0);
  if (e->constraint >= 0) {
    s += ";";
    Write(e, e->constraint, s, 0);
  }
  if (e->depList >= 0) {
    s += "\\";
    int i = e->depList;
    int guard = 0;
    while (i >= 0 && i < e->count && guard++ < GX_MAX_NODES) {
      const GX_EXPR_NODE& n = e->nodes[i];
      Write(e, i, s, 0);  // reference nodes: the right link only chains the list
      i = n.right;
      if (i >= 0) s += ",";
    }
  }
  if (e->comment) {
    s += "//";
    s += e->comment;
  }
  return s;
}

const char* GXUnparse(int handle, const GX_EXPRESSION* e, char (&buffer)[GX_MAX_TEXT + 1]) {
  const std::string s = GXUnparse(handle, e);
  const size_t n = std::min(s.size(), size_t(GX_MAX_TEXT));
  std::memcpy(buffer, s.data(), n);
  buffer[n] = 0;
  return buffer;
}
