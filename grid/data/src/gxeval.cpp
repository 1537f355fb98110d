// Formula evaluation: walks a compiled formula for a current cell, fetches
// referenced cells and applies the operators.  Errors abandon the whole
// evaluation at once and become its result.
#include <platform/cnumber.h>
#include "gxinternal.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Evaluates a compiled formula by recursion over its node array and stores the outcome in cells.
// Run sets up the context and calls Eval, which picks the work by node kind; Operator evaluates
// operand nodes through Eval again and converts them with Num, Int or Fetch. References stay
// unresolved until an operator needs the value, so that the range operator can still see them. An
// error is thrown as Raised from any depth and caught in Run, where it becomes the result. One
// static EvalState is shared by all evaluations, and Run saves and restores it around each one.
// GXStoreResult and GXCheckConstraint then apply the resolved value to the cell.
struct Raised {
  int code;
  int pos;
};

// The evaluation state: the error raised last and whether an evaluation runs.
struct EvalState {
  int code = 0, pos = 0;
  bool running = false;
};
EvalState& Evaluation() {
  static EvalState state;
  return state;
}

// Inside an evaluation (the only place it is called) GXRaise throws.
[[noreturn]] void Raise(int code, int pos = 0) {
  // GXRaise records the error and throws while an evaluation runs. The throw after it keeps the
  // promise of [[noreturn]] when none is running.
  GXRaise(code, pos);
  throw Raised{code, pos};
}

// What stays the same throughout one evaluation. Relative references are counted from row and col,
// and node operands are indexes into nodes.
struct Ctx {
  int handle;
  GX_SHEET* sheet;
  DWORD row, col;
  const GX_EXPR_NODE* nodes;
};

GX_VALUE Number(double d) {
  GX_VALUE v;
  v.type = GXV_NUMBER;
  v.number = d;
  return v;
}

GX_VALUE Text(std::string s) {
  GX_VALUE v;
  v.type = GXV_TEXT;
  v.text = std::move(s);
  return v;
}

GX_VALUE ErrorValue(int code, int pos = 0) {
  GX_VALUE v;
  v.type = GXV_ERROR;
  v.code = code;
  v.pos = pos;
  return v;
}

GX_VALUE Eval(Ctx& c, int idx);

// A cell reference becomes the cell's value; an error value is raised again.
GX_VALUE Fetch(Ctx& c, const GX_VALUE& v) {
  switch (v.type) {
    case GXV_NUMBER:
    case GXV_TEXT: return v;
    case GXV_ERROR: Raise(v.code, v.pos);
    case GXV_CELLREF: {
      GX_CELL* cell = GXFindCell(c.handle, GXRefTop(v.ref), GXRefLeft(v.ref));
      DWORD vt = cell ? cell->ValueType() : GX_VT_NONE;
      // A missing, placeholder or empty cell gives 0 if the sheet's blankZero is set. Otherwise
      // error 60 is returned and not raised, so the operator using it decides: ToNumber turns it
      // into 128, Compare into its own code, and as the final result it stays 60.
      if (!cell || cell->Kind() == GX_KIND_PLACEHOLDER || vt == GX_VT_NONE)
        return c.sheet->blankZero ? Number(0) : ErrorValue(60);
      switch (vt) {
        case GX_VT_NA: {
          GX_VALUE na;
          na.type = GXV_NA;
          return na;
        }
        // The formula gets the general code 133 for a referenced cell in error; that cell's own
        // code is not passed on.
        case GX_VT_ERROR: Raise(133);
        case GX_VT_NUMBER: return Number(cell->value.number);
        case GX_VT_LONGTEXT:
        case GX_VT_SHORTTEXT: return Text(cell->Text());
        default: return c.sheet->blankZero ? Number(0) : ErrorValue(60);
      }
    }
    default: return v;  // ranges and not-available values cannot be fetched
  }
}

double TextToNumber(Ctx& c, const GX_VALUE& v) {
  // Text is not parsed as a number: "12" raises 128 just like "abc". Only empty text counts, as 0,
  // and only with blankZero set.
  if (c.sheet->blankZero && v.text.empty()) return 0;
  Raise(128);
}

double ToNumber(Ctx& c, const GX_VALUE& v) {
  switch (v.type) {
    case GXV_NUMBER: return v.number;
    case GXV_TEXT: return TextToNumber(c, v);
    case GXV_CELLREF: {
      GX_VALUE f = Fetch(c, v);
      if (f.type == GXV_NUMBER) return f.number;
      if (f.type == GXV_TEXT) return TextToNumber(c, f);
      Raise(128);
    }
    case GXV_ERROR: Raise(v.code, v.pos);
    default: Raise(128);
  }
}

int32_t NumberToInteger(double d) {
  // The range covers signed and unsigned 32-bit values once the fraction is dropped. Written as a
  // negation, the test also rejects NaN, for which every comparison is false.
  if (!(d > -2147483649.0 && d < 4294967296.0)) Raise(136);
  int64_t i = int64_t(std::trunc(d));
  // Keeps the low 32 bits, so the upper half of the unsigned range turns negative: 4294967295
  // becomes -1 and 3000000000 becomes -1294967296.
  return int32_t(uint32_t(uint64_t(i)));
}

int32_t ToInteger(Ctx& c, const GX_VALUE& v) {
  switch (v.type) {
    case GXV_NUMBER: return NumberToInteger(v.number);
    case GXV_CELLREF: {
      GX_VALUE f = Fetch(c, v);
      if (f.type == GXV_NUMBER) return NumberToInteger(f.number);
      // A referenced cell with text, without a value or not available counts as 0 here, whereas
      // ToNumber raises an error. Text that comes directly from the formula goes to the default
      // case and raises 128.
      return 0;
    }
    case GXV_ERROR: Raise(v.code, v.pos);
    default: Raise(128);
  }
}

double Num(Ctx& c, int idx) { return ToNumber(c, Eval(c, idx)); }
int32_t Int(Ctx& c, int idx) { return ToInteger(c, Eval(c, idx)); }

std::string TrimTrailing(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || (s[n - 1] >= '\t' && s[n - 1] <= '\r'))) --n;
  return s.substr(0, n);
}

GX_VALUE Compare(Ctx& c, const GX_EXPR_NODE& n) {
  static const int kFetchError[6] = {94, 90, 93, 96, 92, 95};  // == != < > <= >=
  // Operators 17 to 22 map to 0 to 5 in the order of the table above; operator 19 is "<" with k =
  // 2 and error 93.
  int k = n.op - 17;
  GX_VALUE a = Fetch(c, Eval(c, n.left));
  GX_VALUE b = Fetch(c, Eval(c, n.right));
  auto ok = [](const GX_VALUE& v) { return v.type == GXV_NUMBER || v.type == GXV_TEXT; };
  if (!ok(a) || !ok(b)) Raise(kFetchError[k]);
  int cmp;  // sign of left - right
  if (a.type != b.type) {
    cmp = a.type == GXV_TEXT ? -1 : 1;  // every text is less than every number
    // The types differ, so equality is settled without looking at the values. The orderings go on
    // with cmp: the text "9" compared with 1 gives -1, so "<" holds.
    if (k == 0) return Number(0);
    if (k == 1) return Number(1);
  } else if (a.type == GXV_TEXT) {
    // Compares bytes, so case matters, while trailing blanks do not: "ab " equals "ab".
    cmp = std::strcmp(TrimTrailing(a.text).c_str(), TrimTrailing(b.text).c_str());
  } else {
    cmp = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    // cmp is 0 at this point for NaN, since both tests above fail, and without this return NaN
    // would count as equal to everything.
    if (std::isnan(a.number) || std::isnan(b.number)) {
      // unordered: only != holds
      return Number(k == 1 ? 1 : 0);
    }
  }
  bool r = false;
  switch (k) {
    case 0: r = cmp == 0; break;
    case 1: r = cmp != 0; break;
    case 2: r = cmp < 0; break;
    case 3: r = cmp > 0; break;
    case 4: r = cmp <= 0; break;
    case 5: r = cmp >= 0; break;
  }
  return Number(r ? 1 : 0);
}

GX_VALUE Operator(Ctx& c, const GX_EXPR_NODE& n) {
  switch (n.op) {
    case 0: {
      // The left operand is evaluated in a statement of its own because C++ leaves the order
      // within a + b open. If both operands fail, the left one's error is reported. The other
      // binary operators follow the same pattern.
      double a = Num(c, n.left);
      return Number(a + Num(c, n.right));
    }
    case 1: {
      double a = Num(c, n.left);
      return Number(a - Num(c, n.right));
    }
    case 2: return Number(Num(c, n.right));
    case 3: return Number(-Num(c, n.right));
    case 4: {
      double a = Num(c, n.left);
      return Number(a * Num(c, n.right));
    }
    case 5: {
      double a = Num(c, n.left);
      double b = Num(c, n.right);
      if (b == 0) Raise(70);
      return Number(a / b);
    }
    case 6: {
      double a = Num(c, n.left);
      double b = Num(c, n.right);
      // pow reports through errno but does not clear it, so an earlier failure would otherwise be
      // taken for this one.
      errno = 0;
      double r = std::pow(a, b);
      // The second test catches an infinite or NaN result from finite operands even where the
      // library leaves errno alone. Infinite operands may give an infinite result.
      if (errno != 0 || (!std::isfinite(r) && std::isfinite(a) && std::isfinite(b))) Raise(70);
      return Number(r);
    }
    case 7: {
      int32_t a = Int(c, n.left);
      int32_t b = Int(c, n.right);
      if (b == 0) Raise(122);
      if (b == -1) return Number(0);  // INT_MIN % -1 would trap
      // The remainder takes the sign of the left operand: -7 and 3 give -1.
      return Number(a % b);
    }
    case 8:
      // The right operand is not evaluated once the left one decides, so an error in it does not
      // show. Operator 9 does the same for a left operand other than 0.
      if (Num(c, n.left) == 0) return Number(0);
      return Number(Num(c, n.right) != 0 ? 1 : 0);
    case 9:
      if (Num(c, n.left) != 0) return Number(1);
      return Number(Num(c, n.right) != 0 ? 1 : 0);
    case 10: return Number(Num(c, n.right) == 0 ? 1 : 0);
    // Joins two texts or ands the bits of two numbers: "ab" and "c" give "abc", 12 and 6 give 4.
    // Mixed operands raise 140.
    case 11: {
      GX_VALUE a = Fetch(c, Eval(c, n.left));
      GX_VALUE b = Fetch(c, Eval(c, n.right));
      auto ok = [](const GX_VALUE& v) { return v.type == GXV_NUMBER || v.type == GXV_TEXT; };
      if (!ok(a) || !ok(b)) Raise(91);
      if (a.type != b.type) Raise(140);
      if (a.type == GXV_TEXT) {
        if (a.text.size() + b.text.size() > size_t(GX_MAX_TEXT)) Raise(150);
        return Text(a.text + b.text);
      }
      int32_t x = NumberToInteger(a.number);
      return Number(x & NumberToInteger(b.number));
    }
    case 12: {
      int32_t a = Int(c, n.left);
      return Number(a | Int(c, n.right));
    }
    case 13: {
      int32_t a = Int(c, n.left);
      return Number(a ^ Int(c, n.right));
    }
    case 14: return Number(~Int(c, n.right));
    case 15: {
      int32_t a = Int(c, n.left);
      int32_t b = Int(c, n.right);
      // Shifting the unsigned form avoids overflow of a signed value. The count is reduced to 0 to
      // 31, so 33 shifts by 1 and a negative count uses its low five bits.
      return Number(int32_t(uint32_t(a) << (uint32_t(b) & 31u)));
    }
    case 16: {
      int32_t a = Int(c, n.left);
      int32_t b = Int(c, n.right);
      return Number(a >> (uint32_t(b) & 31u));
    }
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22: return Compare(c, n);
    case 23: {
      // The right operand is a node that merely holds the two branches and is never evaluated
      // itself. Only the chosen branch runs, and its result is returned as it is, possibly still a
      // reference.
      const GX_EXPR_NODE& ext = c.nodes[n.right];
      return Num(c, n.left) != 0 ? Eval(c, ext.left) : Eval(c, ext.right);
    }
    case 24: {
      GX_VALUE a = Eval(c, n.left);
      GX_VALUE b = Eval(c, n.right);
      // The operands are not fetched, since the range is built from the references themselves; a
      // number or a range here raises 141.
      if (a.type != GXV_CELLREF || b.type != GXV_CELLREF) Raise(141);
      GX_RANGE_REF r;
      GXRefSetTop(r, GXRefTop(a.ref));
      GXRefSetLeft(r, GXRefLeft(a.ref));
      GXRefSetBottom(r, GXRefTop(b.ref));
      GXRefSetRight(r, GXRefLeft(b.ref));
      r.w3 |= a.ref.w3 & (GX_REF_ROW1ABS | GX_REF_COL1ABS);
      // The second operand's flags describe its own first corner, but that corner becomes the
      // range's second one, so they are moved to the matching bits.
      if (b.ref.w3 & GX_REF_ROW1ABS) r.w3 |= GX_REF_ROW2ABS;
      if (b.ref.w3 & GX_REF_COL1ABS) r.w3 |= GX_REF_COL2ABS;
      GXNormalizeRange(r);
      GX_VALUE v;
      v.type = GXV_RANGE;
      v.ref = r;
      return v;
    }
    case 25: return Number(Num(c, n.right) / 100);
    // Returned as a value, not raised: as the whole result it stays 89, and an operator that
    // converts it raises 89 again.
    case 26: return ErrorValue(89);
    default: Raise(278);
  }
}

// Adds an offset value to a coordinate, modulo 2^bits.
DWORD AddOffset(DWORD base, double offset, unsigned bits) {
  if (!std::isfinite(offset)) Raise(110);
  double m = double(1u << bits);
  // fmod keeps the offset's sign and makes it smaller than m, so adding m below prevents a
  // negative sum. With 24 bits, base 5 and offset -2 give (5 - 2 + 16777216) % 16777216 = 3.
  double t = std::fmod(std::trunc(offset), m);
  int64_t o = int64_t(t);
  return DWORD((int64_t(base) + o + int64_t(m)) % int64_t(m));
}

GX_VALUE Eval(Ctx& c, int idx) {
  // A negative index stands for an operand that isn't there.
  if (idx < 0) Raise(274);
  const GX_EXPR_NODE& n = c.nodes[idx];
  switch (n.Kind()) {
    case GXN_OPERATOR: return Operator(c, n);
    case GXN_NUMBER: return Number(n.number);
    case GXN_STRING: return Text(n.text ? n.text : "");
    case GXN_CELL: {
      GX_VALUE v;
      v.type = GXV_CELLREF;
      v.ref = n.ref;
      return v;
    }
    case GXN_RANGE: {
      GX_VALUE v;
      v.type = GXV_RANGE;
      v.ref = n.ref;
      return v;
    }
    case GXN_NAMED_CELL:
    case GXN_NAMED_RANGE: {
      GX_VALUE v;
      v.type = n.Kind() == GXN_NAMED_CELL ? GXV_CELLREF : GXV_RANGE;
      // Reads the reference from the name at evaluation, so the formula follows the name's present
      // target. Without a name the reference is a default one.
      v.ref = n.name ? n.name->ref : GX_RANGE_REF();
      return v;
    }
    case GXN_RELATIVE: {
      DWORD row = c.row, col = c.col;
      // A negative index means no offset expression, and the current cell's own coordinate is
      // used.
      if (n.rowOffset >= 0) row = AddOffset(row, Num(c, n.rowOffset), 24);
      if (n.colOffset >= 0) col = AddOffset(col, Num(c, n.colOffset), 13);
      // Rows start at 1, so row 3 with an offset of -3 raises 110, while column 0 is accepted.
      if (row == 0 || row > GX_MAX_ROW || col > GX_MAX_COL) Raise(110);
      GX_VALUE v;
      v.type = GXV_CELLREF;
      v.ref = GXMakeCellRef(row, col);
      return v;
    }
    default: Raise(278);
  }
}

GX_VALUE Run(int handle, DWORD row, DWORD col, const GX_EXPR_NODE* nodes, int root, bool resolve) {
  Ctx c{handle, gx::Sheet(handle), row, col, nodes};
  // an evaluation asked for while another runs leaves the outer one's state
  const EvalState outer = Evaluation();
  Evaluation() = EvalState{0, 0, true};
  GX_VALUE result;
  int code = 0;
  try {
    result = Eval(c, root);
    // Fetched inside the try, so an error in the referenced cell becomes the result as well.
    if (resolve && result.type == GXV_CELLREF) result = Fetch(c, result);
  } catch (const Raised& r) {
    result = ErrorValue(r.code, r.pos);
    code = r.code;
  }
  // Reached after success and after a caught error alike; an outer evaluation goes on with running
  // still set, so its own errors throw again.
  Evaluation() = outer;
  gx::SetLastError(code, 0);
  return result;
}

}  // namespace

void GXRaise(int code, int position) {
  EvalState& state = Evaluation();
  state.code = code;
  state.pos = position;
  // Outside an evaluation nothing would catch the exception, so the error is only recorded.
  if (state.running) throw Raised{code, position};
}

GX_VALUE GXEvaluate(int handle, DWORD row, DWORD col, const GX_EXPR_NODE* nodes, int root) {
  // Leaves a final cell reference unresolved for the caller; gx::ResolveResult fetches its value
  // instead.
  return Run(handle, row, col, nodes, root, false);
}

GX_VALUE gx::ResolveResult(int handle, DWORD row, DWORD col, const GX_EXPRESSION* e, int root) {
  return Run(handle, row, col, e->nodes, root, true);
}

void gx::SetCellText(GX_CELL* cell, const std::string& text) {
  // The old block has to be freed before value is overwritten, as the pointer to it is kept there.
  if (cell->ValueType() == GX_VT_LONGTEXT) GXFreeBlock(cell->value.longText);
  cell->value.number = 0;
  if (text.size() > 8) {
    cell->value.longText = GXTrackText(text.c_str());
    cell->SetValueType(GX_VT_LONGTEXT);
  } else {
    // Up to 8 bytes are kept in the cell itself, padded with zeros. A text of exactly 8 has no
    // terminator, which is why Text() reads it with strnlen; 9 bytes go to a tracked block.
    std::memset(cell->value.shortText, 0, 8);
    std::memcpy(cell->value.shortText, text.data(), text.size());
    cell->SetValueType(GX_VT_SHORTTEXT);
  }
}

std::string GX_CELL::Text() const {
  if (ValueType() == GX_VT_LONGTEXT) return value.longText ? value.longText : "";
  if (ValueType() == GX_VT_SHORTTEXT) return std::string(value.shortText, strnlen(value.shortText, 8));
  return std::string();
}

BOOL GXStoreResult(int handle, GX_CELL* cell) {
  if (!cell || !cell->formula || cell->formula->root < 0) return FALSE;
  GX_SHEET* sh = gx::Sheet(handle);
  GX_VALUE v = gx::ResolveResult(handle, cell->row, cell->col, cell->formula, cell->formula->root);
  // Only single values can be stored, so a formula that ends in a range gets error 149.
  if (v.type == GXV_RANGE || v.type == GXV_CELLREF) v = ErrorValue(149);
  DWORD vt = cell->ValueType();
  switch (v.type) {
    case GXV_NUMBER:
      // An equal number leaves the cell alone, so GX_CELL_CHANGED marks real changes. NaN equals
      // nothing and counts as changed on each store.
      if (vt != GX_VT_NUMBER || !(cell->value.number == v.number)) {
        if (vt == GX_VT_LONGTEXT) GXFreeBlock(cell->value.longText);
        cell->value.number = v.number;
        cell->SetValueType(GX_VT_NUMBER);
        cell->flags |= GX_CELL_CHANGED;
      }
      break;
    case GXV_TEXT:
      if (v.text.size() > 8) {
        if (!(vt == GX_VT_LONGTEXT && v.text == cell->Text())) {
          gx::SetCellText(cell, v.text);
          cell->flags |= GX_CELL_CHANGED;
        }
      } else {
        char bytes[8] = {};
        std::memcpy(bytes, v.text.data(), v.text.size());
        // Both sides are padded with zeros, so comparing all 8 bytes also compares the lengths.
        if (!(vt == GX_VT_SHORTTEXT && std::memcmp(bytes, cell->value.shortText, 8) == 0)) {
          gx::SetCellText(cell, v.text);
          cell->flags |= GX_CELL_CHANGED;
        }
      }
      break;
    case GXV_NA:
      if (vt == GX_VT_LONGTEXT) GXFreeBlock(cell->value.longText);
      cell->value.number = 0;
      cell->SetValueType(GX_VT_NA);
      break;
    default: {  // error
      bool same = vt == GX_VT_ERROR && cell->value.error.code == v.code && cell->value.error.pos == v.pos;
      if (!same) {
        if (vt == GX_VT_LONGTEXT) GXFreeBlock(cell->value.longText);
        cell->value.error.code = v.code;
        cell->value.error.pos = v.pos;
        cell->SetValueType(GX_VT_ERROR);
        cell->flags |= GX_CELL_CHANGED;
        // The message is set only when the error differs from the one already stored, so
        // recalculating the same error does not repeat it.
        if (sh->armed) {
          char buf[64];
          std::snprintf(buf, sizeof buf, "Cell %s%u: ", GXColumnLetters(cell->col).c_str(), unsigned(cell->row));
          GXSetMessage(handle, std::string(buf) + "ERROR:  " + GXErrorText(v.code) + " ");
        }
      }
      break;
    }
  }
  return TRUE;
}

BOOL GXCheckConstraint(int handle, GX_CELL* cell) {
  if (!cell || !cell->formula || cell->formula->constraint < 0) return TRUE;
  GX_VALUE v = gx::ResolveResult(handle, cell->row, cell->col, cell->formula, cell->formula->constraint);
  // Only the number 0 violates a constraint; an error, text or not-available result counts as met.
  bool violated = v.type == GXV_NUMBER && v.number == 0;
  bool was = (cell->flags & GX_CELL_VIOLATED) != 0;
  if (violated) cell->flags |= GX_CELL_VIOLATED;
  else cell->flags &= ~GX_CELL_VIOLATED;
  // Set only when the state flips, so a constraint that stays violated does not mark the cell
  // again.
  if (violated != was) cell->flags |= GX_CELL_CHANGED;
  return violated ? FALSE : TRUE;
}

std::string GXCellValueText(int handle, GX_CELL* cell) {
  if (!cell) return std::string();
  // Has to come first, because computing may change the flags and the value type read below.
  GXEnsureComputed(handle, cell);
  // With a nonzero iteration limit a cell in a cycle shows its value like any other.
  if ((cell->flags & GX_CELL_CYCLE) && GXGetIterationLimit(handle) == 0) return "Cycle!";
  switch (cell->ValueType()) {
    case GX_VT_NONE: return std::string();
    case GX_VT_NA: return "#N/A";
    case GX_VT_ERROR: return "Error!";
    case GX_VT_NUMBER: return GXShownNumberText(cell->value.number);
    case GX_VT_LONGTEXT:
    case GX_VT_SHORTTEXT: return cell->Text();
    default: return "Value?";
  }
}
