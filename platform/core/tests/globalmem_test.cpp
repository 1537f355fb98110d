#include <gtest/gtest.h>

#include <platform/core.h>

#include <cstring>

TEST(GlobalMemory, HandlesLockSizeReallocAndRefuseUnknownHandles) {
  HGLOBAL h = GlobalAlloc(GHND, 10);
  ASSERT_NE(h, nullptr);
  BYTE* p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(p[9], 0);      // zero-initialised
  EXPECT_NE((void*)p, h);  // a movable block's handle is not its address
  memcpy(p, "abc", 4);
  EXPECT_EQ(GlobalReAlloc(h, 100, GMEM_MOVEABLE), nullptr);  // locked blocks stay put
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GlobalReAlloc(h, 100, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 100u);
  p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_STREQ((char*)p, "abc");
  EXPECT_EQ(p[99], 0);
  EXPECT_EQ(GlobalHandle(p), h);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  int local;
  EXPECT_EQ(GlobalLock(&local), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);  // freed handles are unknown
  EXPECT_EQ(GlobalFree(&local), (HGLOBAL)&local);
  HGLOBAL fixed = GlobalAlloc(GPTR, 4);
  EXPECT_EQ(GlobalLock(fixed), fixed);  // a fixed block's handle is its address
  GlobalFree(fixed);
}

TEST(GlobalMemory, SharedFileGrowsDetachesAndWorksOnACallersBlock) {
  CSharedFile f(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, 4096);
  {
    CArchive ar(&f, CArchive::store);
    for (DWORD i = 0; i < 5000; ++i) ar << i;
  }
  EXPECT_EQ(f.GetLength(), 20000u);
  HGLOBAL h = f.Detach();
  ASSERT_NE(h, nullptr);
  EXPECT_GE(GlobalSize(h), 20000u);
  EXPECT_EQ(f.GetLength(), 0u);

  // read it back through a file on the caller's block, which keeps the block
  {
    CSharedFile g;
    g.SetHandle(h, FALSE);
    CArchive ar(&g, CArchive::load);
    DWORD v = 0;
    for (int i = 0; i < 4999; ++i) ar >> v;
    ar >> v;
    EXPECT_EQ(v, 4999u);
  }
  EXPECT_NE(GlobalSize(h), 0u);  // still there
  GlobalFree(h);
}
