// The chart wizard's text resources of type "GRAPHTYPE" (chart types, axis
// lists, value lists) and layout text (the LAYOUT resource, layout files
// and the lines the preview appends), read within their given length.
#pragma once

#include <platform/core.h>

#include <string>
#include <vector>

// One line of a GRAPHTYPE list: code, keyword (chart-type list only) and
// the description shown to the user.
struct WKGGraphTypeLine {
  unsigned code = 0;
  std::string keyword;
  std::string description;
};

// One component of a layout.
struct LayoutEntry {
  std::string name;
  int measurement = 0, border = 0, shadow = 0, fill = 0;
  int left = -1, top = -1, right = -1, bottom = -1;
};
using WKGLayout = std::vector<LayoutEntry>;

namespace wkgwiz {

// The longest line read (longer lines are cut) and the longest name.
constexpr size_t kMaxLine = 1023;
constexpr size_t kMaxName = 255;

// The lines of a resource: white space skipped, up to the next line feed,
// at most kMaxLine characters; "/" lines are comments.
std::vector<std::string> ReadLines(const char* text, size_t length);
// Parses a GRAPHTYPE list; `withKeyword` for GRAPH_TYPES.  A line that does
// not start with a number is skipped.
std::vector<WKGGraphTypeLine> ParseGraphTypeList(const char* text, size_t length, bool withKeyword);
// Parses layout text: each line a layout of entries of nine fields (a name
// of at most 255 characters and eight integers).  An entry whose fields do
// not parse ends its line; a line without one whole entry gives no layout.
// The count of refused lines is returned through `refused` when given.
std::vector<WKGLayout> ParseLayouts(const char* text, size_t length, int* refused = nullptr);
// A layout line as the preview writes it (without the line end).
std::string FormatLayoutEntry(const LayoutEntry& e);

// The bytes of a "GRAPHTYPE" resource of the chart library; empty when missing.
std::string LoadGraphTypeResource(const char* name);

}  // namespace wkgwiz
