// The command document: dispatch by number, the busy guard while forwarding
// to the controller, broadcasting, and the "SEC++ " pseudo path.
#include <toolkit/seccomdoc.h>

#include <gtest/gtest.h>

namespace {

struct CountingDoc : SECComDoc {
  int activated = 0, notified = 0, user = 0;
  SECComDoc* forwardTo = nullptr;
  LRESULT OnActivateCommand() override { return ++activated, 5; }
  LRESULT OnNotifyCommand(LPARAM a, LPARAM) override {
    ++notified;
    // a controller that sends the command back finds this document busy
    return forwardTo ? forwardTo->Dispatch(3, a, 0) : LRESULT(a);
  }
  LRESULT OnUserCommand(int, LPARAM, LPARAM) override { return ++user, 9; }
};

TEST(ToolkitComDoc, DispatchesByNumberAndGuardsTheForward) {
  CountingDoc controller, doc;  // the controller outlives the document
  const struct {
    int type;
    LRESULT result;
  } cases[] = {{0, 1}, {1, 5}, {3, 4}, {7, 0}, {0x8000, 9}};
  for (const auto& c : cases) EXPECT_EQ(doc.Dispatch(c.type, 4, 0), c.result) << c.type;
  EXPECT_EQ(doc.activated, 1);
  EXPECT_EQ(doc.user, 1);
  EXPECT_EQ(doc.SendToController(1, 2), 0);  // no controller
  doc.SetController(&controller);
  controller.forwardTo = &doc;
  EXPECT_EQ(doc.SendToController(6, 0), 1);  // came back while busy: answered 1, not run
  EXPECT_EQ(doc.notified, 1);
  EXPECT_EQ(controller.notified, 1);
  EXPECT_EQ(doc.m_bBusy, 0);
  EXPECT_EQ(doc.Dispatch(0x9000, 0, 0), 9);  // user commands run even while busy
}

TEST(ToolkitComDoc, BroadcastOrsTheAnswersAndDestructionUnhooks) {
  CountingDoc hub;
  auto* a = new CountingDoc;
  auto* b = new CountingDoc;
  hub.AttachDoc(a);
  hub.AttachDoc(b);
  a->SetController(&hub);
  b->SetController(&hub);
  EXPECT_EQ(hub.Broadcast(2, 0), 2);
  EXPECT_EQ(hub.GetDocCount(), 2);
  delete a;  // tells its controller to detach it
  EXPECT_EQ(hub.GetDocCount(), 1);
  {
    CountingDoc temp;
    b->SetController(&temp);
    temp.AttachDoc(b);
  }  // the controller goes: b forgets it
  EXPECT_EQ(b->m_pController, nullptr);
  hub.DetachDoc(b);
  EXPECT_EQ(hub.GetDocCount(), 0);
  delete b;
}

TEST(ToolkitComDoc, PseudoPathsOpenWithoutAFile) {
  const struct {
    const char* path;
    bool pseudo;
    int activated;
  } cases[] = {{"SEC++ 1", true, 1}, {"SEC++ 2", true, 0}, {"SEC++ x", true, 0}, {"SEC++", false, 0}};
  for (const auto& c : cases) {
    CountingDoc doc;
    EXPECT_EQ(SECComDoc::IsPseudoPath(c.path), c.pseudo) << c.path;
    if (c.pseudo) {
      EXPECT_TRUE(doc.OnOpenDocument(c.path)) << c.path;
    }
    EXPECT_EQ(doc.activated, c.activated) << c.path;
  }
}

}  // namespace
