/*
 * Checks the path of a chart error from its code to a string id, then to message text, and finally
 * to a warning box.
 */
#include <chart/wkgexception.h>

#include <platform/msgbox.h>

#include "chart_test_util.h"

TEST(ChartError, CodesSelectTextsAndMessagesAreCut) {
  struct Case {
    int code;
    UINT id;
  } cases[] = {{1, 53560},  {2, 53561},  {3, 53562},  {6, 53513}, {15, 53514},
               {19, 53520}, {23, 53523}, {24, 53517}, {-1, 53517}};
  for (const Case& c : cases) EXPECT_EQ(WKGraphException(c.code).GetStringId(), c.id) << c.code;

  // Ten bytes hold nine characters and the terminator, so the text is cut after "Out of ra".
  char buffer[10];
  UINT help = 0;
  EXPECT_TRUE(WKGraphException(2).GetErrorMessage(buffer, sizeof buffer, &help));
  EXPECT_STREQ(buffer, "Out of ra");
  EXPECT_EQ(help, 53561u);

  // An exception without a code must overwrite both the old text and the help id left by the call
  // above.
  char empty[32] = "x";
  EXPECT_FALSE(WKGraphException().GetErrorMessage(empty, sizeof empty, &help));
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(help, 0u);
}

TEST(ChartError, ReportShowsAWarningBoxEvenWithoutText) {
  quilex::dialogs::MessageBoxAnswerer answerer;
  WKGraphException e(3);
  ReportGraphException(&e);
  WKGraphException none;
  ReportGraphException(&none);
  auto log = answerer.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].call.text, "Out of range accessing INDEX");
  EXPECT_EQ(log[0].call.type & MB_ICONMASK, (UINT)MB_ICONWARNING);
  EXPECT_EQ(log[1].call.text, "");
}
