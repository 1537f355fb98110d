// Formula engine of the grid: a library of plain functions over numbered
// sheets.  A sheet holds cells (numbers, texts, compiled formulas and their
// values, stored styles), range names, recalculation settings and the list of
// ranges whose dependants a recalculation pass recomputes.
//
// Engine rows are 1-based (1 .. GX_MAX_ROW), columns 0-based (0 .. GX_MAX_COL).
// Everything runs on the grid's user-interface thread; nothing is locked.
#pragma once

#include <platform/types.h>

#include <cstdint>
#include <string>
#include <vector>

class CArchive;
class CGXStyle;
class CStringArray;

// ---------------------------------------------------------------------------
// Limits
constexpr DWORD GX_MAX_ROW = 8388607;  // 2^23 - 1
constexpr DWORD GX_MAX_COL = 4095;
constexpr int GX_MAX_NODES = 200;    // nodes of one compiled formula
constexpr int GX_MAX_TEXT = 511;     // characters of a text value
constexpr int GX_MAX_NAME = 31;      // characters of a range name
constexpr int GX_ERROR_TEXTS = 382;  // entries of the error-text table

// ---------------------------------------------------------------------------
// Reference record: three 32-bit words.
//   w1 bits 0-23 top row, w2 bits 0-23 bottom row (bits 24-31 carried),
//   w3 bits 0-12 left column, 13 row1 absolute, 14 col1 absolute,
//      15-27 right column, 28 row2 absolute, 29 col2 absolute, 30 single cell.
struct GX_RANGE_REF {
  DWORD w1 = 0, w2 = 0, w3 = 0;
};

constexpr DWORD GX_REF_ROW1ABS = 1u << 13;
constexpr DWORD GX_REF_COL1ABS = 1u << 14;
constexpr DWORD GX_REF_ROW2ABS = 1u << 28;
constexpr DWORD GX_REF_COL2ABS = 1u << 29;
constexpr DWORD GX_REF_SINGLE = 1u << 30;

inline DWORD GXRefTop(const GX_RANGE_REF& r) { return r.w1 & 0xFFFFFFu; }
inline DWORD GXRefBottom(const GX_RANGE_REF& r) { return r.w2 & 0xFFFFFFu; }
inline DWORD GXRefLeft(const GX_RANGE_REF& r) { return r.w3 & 0x1FFFu; }
inline DWORD GXRefRight(const GX_RANGE_REF& r) { return (r.w3 >> 15) & 0x1FFFu; }
inline bool GXRefIsSingle(const GX_RANGE_REF& r) { return (r.w3 & GX_REF_SINGLE) != 0; }
inline void GXRefSetTop(GX_RANGE_REF& r, DWORD v) { r.w1 = (r.w1 & 0xFF000000u) | (v & 0xFFFFFFu); }
inline void GXRefSetBottom(GX_RANGE_REF& r, DWORD v) { r.w2 = (r.w2 & 0xFF000000u) | (v & 0xFFFFFFu); }
inline void GXRefSetLeft(GX_RANGE_REF& r, DWORD v) { r.w3 = (r.w3 & ~0x1FFFu) | (v & 0x1FFFu); }
inline void GXRefSetRight(GX_RANGE_REF& r, DWORD v) { r.w3 = (r.w3 & ~(0x1FFFu << 15)) | ((v & 0x1FFFu) << 15); }
// A single-cell reference (relative corners).
GX_RANGE_REF GXMakeCellRef(DWORD row, DWORD col);
// A range reference from (top,left) to (bottom,right), relative, normalised.
GX_RANGE_REF GXMakeRangeRef(DWORD top, DWORD left, DWORD bottom, DWORD right);

BOOL GXRefIsValid(const GX_RANGE_REF& r);
BOOL GXNormalizeRange(GX_RANGE_REF& r);
BOOL GXRangesIntersect(const GX_RANGE_REF& a, const GX_RANGE_REF& b);
BOOL GXRangesEqual(const GX_RANGE_REF& a, const GX_RANGE_REF& b);
inline bool GXRefContains(const GX_RANGE_REF& r, DWORD row, DWORD col) {
  return row >= GXRefTop(r) && row <= GXRefBottom(r) && col >= GXRefLeft(r) && col <= GXRefRight(r);
}

// Column letters: 0 -> "A", 25 -> "Z", 26 -> "AA" ... 4095 -> "FAN"; larger -> "".
std::string GXColumnLetters(DWORD column);
// Column of the run of letters at the start of text (either case), or -1.
int GXColumnFromLetters(const char* text);
// "A1", "$A$1", "A1..B2"; empty for an invalid reference.
std::string GXFormatRange(const GX_RANGE_REF& r);
BOOL GXParseRange(const char* text, GX_RANGE_REF& out);

// Backslash escapes of texts; double quotes are escaped only when asked.
std::string GXEscapeText(const char* text, BOOL escapeQuotes);
// The text with its escapes resolved, at most GX_MAX_TEXT characters, written
// into the buffer; returns the buffer.
const char* GXUnescapeText(char (&buffer)[GX_MAX_TEXT + 1], const char* text);
// The same, whole, however long.
std::string GXUnescapeText(const char* text);

// Error texts (table of 382 entries; codes above 381 give entry 0).
const char* GXErrorText(int code);
// Operator names of codes 0..25 ("??" for 26).
const char* GXOperatorName(int code);

// ---------------------------------------------------------------------------
// Scanner tokens
enum GX_TOKEN_KIND {
  GXT_SEMI = 0,
  GXT_COLON,
  GXT_COMMA,
  GXT_QUEST,
  GXT_HASH,
  GXT_BACKSLASH,
  GXT_PLUS,
  GXT_MINUS,
  GXT_STAR,
  GXT_SLASH,
  GXT_PERCENT,
  GXT_BAR,
  GXT_CARET,
  GXT_AMP,
  GXT_NOT,
  GXT_TILDE,
  GXT_LT,
  GXT_GT,
  GXT_LPAREN,
  GXT_RPAREN,
  GXT_LBRACE,
  GXT_RBRACE,
  GXT_ASSIGN,
  GXT_POWER,
  GXT_AND,
  GXT_OR,
  GXT_SHL,
  GXT_SHR,
  GXT_LE,
  GXT_GE,
  GXT_NE,
  GXT_EQ,
  GXT_DOTDOT,
  GXT_CELLNAME,
  GXT_NAME,
  GXT_FUNCNAME,
  GXT_STRING,
  GXT_NUMBER,
  GXT_HEXNUMBER,
  GXT_COMMENT,
  GXT_END,
  GXT_ERROR,
  GXT_DOT,
  GXT_INVALIDREF,
  GXT_KIND_COUNT
};

struct GX_TOKEN {
  int kind = GXT_END;
  std::string text;  // for kinds with a text
  int error = 0;     // 223 for the error token
  int pos = 0;       // character offset in the formula text (line feeds not counted)
};

// Scans one formula text into its tokens, the end-of-formula token last.
std::vector<GX_TOKEN> GXScanFormula(const char* text);

// ---------------------------------------------------------------------------
// Compiled formulas
enum GX_NODE_KIND {
  GXN_OPERATOR = 0,
  GXN_NUMBER,
  GXN_STRING,
  GXN_CELL,
  GXN_RANGE,
  GXN_NAME,
  GXN_NAMED_CELL,
  GXN_NAMED_RANGE,
  GXN_FUNCTION,
  GXN_ARG,
  GXN_RELATIVE,
  GXN_EXTENSION
};
constexpr DWORD GXN_PAREN = 0x100;  // written in parentheses
constexpr DWORD GXN_HEX = 0x200;    // number written in hexadecimal

struct GX_RANGE_NAME;
struct GX_CELL_BLOCK;

struct GX_EXPR_NODE {
  DWORD kind = 0;  // bits 0-7 kind, plus GXN_PAREN / GXN_HEX
  int16_t left = -1;
  int16_t right = -1;
  int op = 0;                              // OPERATOR
  double number = 0;                       // NUMBER
  char* text = nullptr;                    // STRING (owned)
  GX_RANGE_REF ref;                        // CELL, RANGE
  GX_RANGE_NAME* name = nullptr;           // NAMED_CELL, NAMED_RANGE
  int16_t rowOffset = -1, colOffset = -1;  // RELATIVE
  int Kind() const { return int(kind & 0xFF); }
};

struct GX_EXPRESSION {
  int16_t root = -1;
  int16_t constraint = -1;
  int16_t depList = -1;
  int16_t count = 0;
  GX_EXPR_NODE* nodes = nullptr;  // owned
  char* comment = nullptr;        // owned
};

GX_EXPRESSION* GXCopyExpression(const GX_EXPRESSION* e);
void GXFreeExpression(GX_EXPRESSION* e);   // frees the record too
void GXClearExpression(GX_EXPRESSION& e);  // frees the contents, keeps the record

// ---------------------------------------------------------------------------
// Cells
enum : DWORD {
  GX_KIND_PLACEHOLDER = 0,
  GX_KIND_NUMBER = 1,
  GX_KIND_TEXT = 2,
  GX_KIND_FORMULA = 3,
  GX_KIND_CONSTFORMULA = 4
};
enum : DWORD {
  GX_VT_NONE = 0,
  GX_VT_NA = 1,
  GX_VT_ERROR = 2,
  GX_VT_NUMBER = 3,
  GX_VT_LONGTEXT = 4,
  GX_VT_SHORTTEXT = 5
};
constexpr DWORD GX_CELL_INTABLE = 0x100;
constexpr DWORD GX_CELL_SLOTSHIFT = 9;  // bits 9-14: the cell's slot in its pool block
constexpr DWORD GX_CELL_SLOTMASK = 0x3Fu << GX_CELL_SLOTSHIFT;
constexpr DWORD GX_CELL_MUSTRECALC = 0x8000;
constexpr DWORD GX_CELL_COMPUTED = 0x10000;
constexpr DWORD GX_CELL_COMPUTING = 0x20000;
constexpr DWORD GX_CELL_CHANGED = 0x40000;
constexpr DWORD GX_CELL_CYCLE = 0x80000;
constexpr DWORD GX_CELL_VIOLATED = 0x100000;
constexpr DWORD GX_CELL_STATEMASK = 0x7F8000;  // bits 15-22, kept by the archive

struct GX_CELL {
  GX_CELL* hashLink = nullptr;  // bucket chain; also the link of recorded lists
  DWORD row = 0;
  DWORD col = 0;
  union {
    double number;
    char* longText;  // owned
    char shortText[8];
    struct {
      int32_t code, pos;
    } error;
  } value{};
  GX_EXPRESSION* formula = nullptr;  // owned
  DWORD stamp = 0;
  DWORD flags = 0;
  CGXStyle* style = nullptr;  // owned
  // pool membership: the block holding the cell (slot in the flags), its pool
  GX_CELL_BLOCK* block = nullptr;
  GX_CELL* poolPrev = nullptr;  // not used: pools keep their cells in blocks
  GX_CELL* poolNext = nullptr;  // not used
  int pool = -1;

  DWORD Kind() const { return flags & 0xF; }
  DWORD ValueType() const { return (flags >> 4) & 0xF; }
  void SetKind(DWORD k) { flags = (flags & ~0xFu) | (k & 0xF); }
  void SetValueType(DWORD t) { flags = (flags & ~0xF0u) | ((t & 0xF) << 4); }
  std::string Text() const;  // value types 4 and 5
};

// How the engine clones and deletes the styles cells carry.  Installed by the
// owner of the styles (the formula sheet); without it cells carry no style.
struct GX_STYLE_OPS {
  CGXStyle* (*clone)(const CGXStyle*) = nullptr;
  void (*destroy)(CGXStyle*) = nullptr;
  void (*write)(CArchive&, const CGXStyle*) = nullptr;  // an object record (null allowed)
  CGXStyle* (*read)(CArchive&) = nullptr;
};
void GXSetStyleOps(const GX_STYLE_OPS& ops);

struct GX_RANGE_NAME {
  std::string name;  // at most 31 characters
  GX_RANGE_REF ref;
};

// ---------------------------------------------------------------------------
// Evaluation values
enum : int { GXV_NUMBER = 0, GXV_TEXT = 1, GXV_RANGE = 2, GXV_CELLREF = 3, GXV_NA = 5, GXV_ERROR = 6 };
struct GX_VALUE {
  int type = GXV_NUMBER;
  double number = 0;
  std::string text;
  GX_RANGE_REF ref;
  int code = 0, pos = 0;
};

// ---------------------------------------------------------------------------
// Sheets
int GXCreateSheet();
void GXDeleteSheet(int handle);
struct GX_SHEET;
GX_SHEET* GXGetSheet(int handle);  // null for a free handle
void GXSetSheetOwner(int handle, void* owner);
void* GXGetSheetOwner(int handle);

// Engine state: last error of the last compile or evaluation.
int GXGetLastError();
int GXGetLastErrorPos();

// Compiling and text form
BOOL GXCompile(int handle, const char* text, GX_EXPRESSION* out);
std::string GXUnparse(int handle, const GX_EXPRESSION* e);  // full text, never cut
// The text written into the buffer, cut after GX_MAX_TEXT characters (the
// text to edit); returns the buffer.
const char* GXUnparse(int handle, const GX_EXPRESSION* e, char (&buffer)[GX_MAX_TEXT + 1]);
// The shortest text of at least 14 significant digits ("%.14g") that reads
// back to the same double: what formulas, copies and the edit cell write.
std::string GXNumberText(double value);
// A number as a formula sheet shows it in a cell without a format that
// writes it otherwise: "%.14g".
std::string GXShownNumberText(double value);

// Evaluating
GX_VALUE GXEvaluate(int handle, DWORD row, DWORD col, const GX_EXPR_NODE* nodes, int root);
// Stores an error code and position; while an evaluation runs it abandons the
// evaluation, whose result becomes that error.  Outside one it only stores.
void GXRaise(int code, int position);
BOOL GXStoreResult(int handle, GX_CELL* cell);
BOOL GXCheckConstraint(int handle, GX_CELL* cell);

// Pools: bit 1 value pool, 2 formula pool, 4 placeholder pool.  A pool keeps
// its cells in blocks of 32; walking a pool visits the blocks from the head
// and each block's slots in order.  While a pool is deferred, freed blocks
// and blocks that gained or lost room stay where they are until the
// deferral ends.
constexpr int GX_POOL_VALUE = 1, GX_POOL_FORMULA = 2, GX_POOL_PLACEHOLDER = 4, GX_POOL_ALL = 7;
int GXDeferCompaction(int handle, int mask);
void GXEndDeferral(int handle, int mask);

// Cells
GX_CELL* GXFindCell(int handle, DWORD row, DWORD col);
GX_CELL* GXAllocCell(int handle, DWORD kind);  // in the pool of its kind, not in the table
void GXInsertCell(int handle, GX_CELL* cell);  // replaces (removes) a cell at that place
void GXUnlinkCell(int handle, GX_CELL* cell);
void GXRemoveCell(int handle, GX_CELL* cell);  // unlink, record or free
// The engine's blocks of the C run-time allocator (long texts, string
// literals, comments) are entered into a tracking table; GXFreeBlock removes
// a block from it and frees it.  Blocks still held are freed at exit.
void* GXTrackBlock(void* block);  // returns the block
void GXFreeBlock(void* block);
char* GXTrackText(const char* text);  // a tracked copy
size_t GXTrackedBlockCount();
void GXFreeCell(GX_CELL* cell);             // a detached cell (not in a pool)
GX_CELL* GXCloneCell(const GX_CELL* cell);  // detached deep copy
void GXDetachFromPool(int handle, GX_CELL* cell);
void GXAttachToPool(int handle, GX_CELL* cell);  // by kind, at the end of the pool
BOOL GXSetNumber(int handle, DWORD row, DWORD col, double value);
BOOL GXSetText(int handle, DWORD row, DWORD col, const char* text, BOOL unescape = FALSE);
BOOL GXSetFormula(int handle, DWORD row, DWORD col, const char* text);
BOOL GXClearRange(int handle, const GX_RANGE_REF& range);
void GXClearSheet(int handle);  // cells, names, recalc ranges, occupancy; the sheet stays
DWORD GXCellCount(int handle);
BOOL GXGetUsedRange(int handle, GX_RANGE_REF& out);
// Cells of the selected pools inside range (range walk).
std::vector<GX_CELL*> GXIterateRange(int handle, const GX_RANGE_REF& range, int poolMask);
// Cells of the selected pools in pool order (value, formula, placeholder).
std::vector<GX_CELL*> GXPoolCells(int handle, int poolMask, bool inTableOnly = true);

// Settings
BOOL GXSetManualRecalc(int handle, int v);
int GXGetManualRecalc(int handle);
BOOL GXSetRecalcMethod(int handle, int v);  // 1 foreground, 0 as needed
int GXGetRecalcMethod(int handle);
BOOL GXSetConstraintCheck(int handle, int v);
int GXGetConstraintCheck(int handle);
BOOL GXSetIterationLimit(int handle, int v);  // 0..100
int GXGetIterationLimit(int handle);
BOOL GXSetBlankCellsAsZero(int handle, int v);
int GXGetBlankCellsAsZero(int handle);

// Range names
BOOL GXSetRangeName(int handle, const char* name, const GX_RANGE_REF& range);
GX_RANGE_NAME* GXFindRangeName(int handle, const char* name);
BOOL GXDeleteRangeName(int handle, const char* name);
const std::vector<GX_RANGE_NAME*>& GXRangeNames(int handle);
void GXPutBackRangeName(int handle, GX_RANGE_NAME* name);  // at the front (undo)
GX_RANGE_NAME* GXTakeHeldBackName(int handle);

// Recalculation
void GXAddRecalcRange(int handle, const GX_RANGE_REF& range);
std::vector<GX_RANGE_REF> GXRecalcRanges(int handle);
BOOL GXNeedsRecalc(int handle, const GX_CELL* cell);
int GXRecalcPass(int handle);
BOOL GXRecalc(int handle);
BOOL GXForceRecalc(int handle);
void GXComputeCell(int handle, GX_CELL* cell);
// A kind-3 cell not computed in the current pass is computed (with its precedents).
void GXEnsureComputed(int handle, GX_CELL* cell);
BOOL GXCycleFound(int handle);
DWORD GXGeneration(int handle);

// Message capture
void GXArmMessage(int handle);
BOOL GXMessageArmed(int handle);
void GXSetMessage(int handle, const std::string& text);  // writes and disarms
std::string GXGetMessage(int handle);

// Undo recording
BOOL GXSetRecording(int handle, BOOL on);  // returns the previous setting
BOOL GXGetRecording(int handle);
void GXRecordCell(int handle, GX_CELL* cell);  // a detached cell, at the front
GX_CELL* GXTakeRecorded(int handle);           // the recorded list (hash-linked)

// Structural operations (all return 1)
BOOL GXCopyCells(int handle, const GX_RANGE_REF& source, DWORD row, DWORD col, BOOL noRecalc);
BOOL GXMoveCells(int handle, const GX_RANGE_REF& source, DWORD row, DWORD col);
BOOL GXInsertRows(int handle, DWORD row, DWORD count);
BOOL GXInsertCols(int handle, DWORD col, DWORD count);
BOOL GXRemoveRows(int handle, DWORD row, DWORD count);
BOOL GXRemoveCols(int handle, DWORD col, DWORD count);
BOOL GXMoveRowsCols(int handle, BOOL rows, DWORD from, DWORD to, DWORD dest);
// Reorders rows (or columns) first .. first + count - 1 after sorting:
// newOffset[old - first] is the new offset of each; with limited set only
// cells and references within lo .. hi of the other direction take part.
BOOL GXStoreMoveData(int handle, BOOL rows, DWORD first, const std::vector<DWORD>& newOffset, BOOL limited, DWORD lo,
                     DWORD hi);

// Archive form of the engine part of a formula sheet: the five settings, the
// range names and the cell records.  Reading replaces the sheet's contents and
// throws CArchiveException on bad records.
void GXSerializeEngine(CArchive& ar, int handle);
// Range names as "name=reference" texts, in definition order.
void GXGetRangeNameTexts(int handle, CStringArray& names);
void GXSetRangeNameTexts(int handle, const CStringArray& names);

// Display and expression texts of a cell (null cell: empty).
std::string GXCellValueText(int handle, GX_CELL* cell);
