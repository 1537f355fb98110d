// Shared inside platform_resources.
#pragma once

#include <platform/resources.h>

namespace quilex::res {
// Resource handles (HRSRC and HGLOBAL) are the addresses of these objects, so they must not move.
struct Entry {
  ResourceRecord rec;
};
const Entry* Find(LPCTSTR type, LPCTSTR name);
bool IsEntry(const void* p);
bool FindString(UINT id, const char*& text, size_t& len);
}  // namespace quilex::res
