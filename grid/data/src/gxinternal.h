// Internal records of the formula engine.
#pragma once

#include <grid/gxformula.h>

#include <string>
#include <vector>

constexpr DWORD GX_BUCKETS = 32749;

// 32 cells of one pool; bit i of the occupancy word is slot i in use.
struct GX_CELL_BLOCK {
  DWORD occupancy = 0;
  bool reserved = false;  // no new cell here until the pool's deferral ends
  GX_CELL_BLOCK* next = nullptr;
  GX_CELL_BLOCK* prev = nullptr;
  int pool = -1;
  GX_CELL* cells[32] = {};
};

// Blocks with free slots stay at the front, full blocks at the back.
struct GX_CELL_POOL {
  GX_CELL_BLOCK* head = nullptr;
  GX_CELL_BLOCK* tail = nullptr;
  DWORD count = 0;
  bool deferred = false;
  bool untidy = false;  // blocks to free or reorder when the deferral ends
  DWORD open = 0;       // blocks neither full nor reserved (a deferred pool finds none at once)
};

struct GX_SHEET {
  std::vector<GX_CELL*> table = std::vector<GX_CELL*>(GX_BUCKETS, nullptr);
  GX_CELL_POOL pools[3];  // value, formula, placeholder
  std::vector<GX_RANGE_NAME*> names;
  GX_RANGE_NAME* heldBack = nullptr;
  int manual = 0, method = 0, constraint = 0, iteration = 0, blankZero = 0;
  DWORD cellCount = 0;
  DWORD generation = 0;
  std::vector<DWORD> rowCounts, colCounts;
  GX_RANGE_REF used;
  bool usedValid = false;
  std::vector<GX_RANGE_REF> recalc;
  bool armed = false;
  bool recording = false;
  GX_CELL* recorded = nullptr;
  bool cycleFound = false;
  std::string message;
  void* owner = nullptr;
};

namespace gx {
void SetLastError(int code, int pos);
const GX_STYLE_OPS& StyleOps();
GX_SHEET* Sheet(int handle);  // never null: an unknown handle gives a throw-away empty sheet
int PoolIndexOfKind(DWORD kind);
// Start of the constraint stretch of a formula's nodes and its end (exclusive);
// equal when there is no constraint.
void ConstraintStretch(const GX_EXPRESSION* e, int& begin, int& end);
// Fetch the value of a cell reference for a result to store (error values
// stay values).
GX_VALUE ResolveResult(int handle, DWORD row, DWORD col, const GX_EXPRESSION* e, int root);
void SetCellText(GX_CELL* cell, const std::string& text);  // value types 4/5, no changed flag
// Lays the cells of each pool out again so that the pool walk visits them in
// the given order (each pool's cells in their order of the list; a partly
// filled block first, then full ones): what an archive or a copy listed comes
// back in the same order.  Every cell of the pools must be in the list once.
void RestorePoolOrder(int handle, const std::vector<GX_CELL*>& order);
}  // namespace gx
