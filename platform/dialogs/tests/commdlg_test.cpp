/*
 * Drives the file, colour, font and print dialogs through hooks that play the user, then checks
 * the results, flags and error codes. FileUser turns a list of choices into a file hook and
 * records every request, so a test sees both what a dialog asked for and what it made of the
 * answer. The hook object has to stay in scope while DoModal runs, as does the MessageBoxAnswerer
 * for any box the dialog raises. The two FileFilter tests call the parsing and matching functions
 * directly and need no fixture.
 */
#include <platform/commdlg.h>
#include <platform/debug.h>
#include <platform/globalmem.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace quilex::dialogs;

class CommonDialogTest : public quilex::testing::SessionTest {
 protected:
  // The temporary stream closes at the end of its statement, so the file is complete on disk
  // before the path is handed out. A file of the same name is overwritten.
  std::string Touch(const std::string& name) {
    std::string path = temp_dir() + "/" + name;
    std::ofstream(path) << "x";
    return path;
  }
  // A file dialog user that answers with the queued choices in turn (then cancels).
  CommonDialogHooks FileUser(std::vector<std::optional<FileDialogChoice>> choices) {
    CommonDialogHooks hooks;
    // Shared ownership lets copies of the hook draw from one queue, so an answer used through one
    // copy is gone for the others.
    auto queue = std::make_shared<std::vector<std::optional<FileDialogChoice>>>(std::move(choices));
    // The hook captures the fixture to reach `requests`, so it must not outlive the test body.
    hooks.file = [this, queue](const FileDialogRequest& req) -> std::optional<FileDialogChoice> {
      requests.push_back(req);
      // An empty queue means cancel, so a dialog that asks more often than the test planned ends
      // instead of asking forever.
      if (queue->empty()) return std::nullopt;
      auto c = queue->front();
      queue->erase(queue->begin());
      return c;
    };
    return hooks;
  }
  // `filter` counts from 1, as nFilterIndex does: 2 names the second description and pattern pair.
  static FileDialogChoice Pick(std::vector<std::string> paths, int filter = 0, bool readOnly = false) {
    return FileDialogChoice{std::move(paths), filter, readOnly};
  }
  // Grows with each opening by any FileUser hook of the test and is not cleared in between, so its
  // size counts the openings so far.
  std::vector<FileDialogRequest> requests;
};

// Bars separate descriptions from pattern lists, and semicolons separate the patterns. In "*.qzd;
// *.sva ;" the blanks are trimmed and the empty piece after the last semicolon is dropped, which
// leaves two patterns.
TEST(FileFilter, ParsesTheBarForm) {
  struct Case {
    const char* bars;
    std::vector<std::pair<std::string, std::vector<std::string>>> expected;
  } cases[] = {
      {"Text (*.txt)|*.txt|All Files (*.*)|*.*||", {{"Text (*.txt)", {"*.txt"}}, {"All Files (*.*)", {"*.*"}}}},
      {"Data|*.qzd;*.sva|", {{"Data", {"*.qzd", "*.sva"}}}},
      {"Data|*.qzd; *.sva ;|", {{"Data", {"*.qzd", "*.sva"}}}},
      {"Lonely description||", {}},     // no pattern: dropped
      {"A|*.a|B||", {{"A", {"*.a"}}}},  // the last one incomplete
      {"", {}},
      {"S|*.S|cfg|*.cfg", {{"S", {"*.S"}}, {"cfg", {"*.cfg"}}}},  // no closing bars
  };
  for (const Case& c : cases) {
    auto got = ParseFilterBars(c.bars);
    // The sizes must agree before the loop indexes `expected`; a longer result would read past its
    // end.
    ASSERT_EQ(got.size(), c.expected.size()) << c.bars;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].description, c.expected[i].first) << c.bars;
      EXPECT_EQ(got[i].patterns, c.expected[i].second) << c.bars;
    }
  }
  EXPECT_TRUE(ParseFilterList(nullptr).empty());
}

TEST(FileFilter, PatternMatching) {
  EXPECT_TRUE(MatchesPattern("run1.QZD", "*.qzd"));
  EXPECT_TRUE(MatchesPattern("README", "*.*"));
  EXPECT_TRUE(MatchesPattern("a.b.c", "*.c"));
  EXPECT_TRUE(MatchesPattern("ch01.dat", "ch??.dat"));
  EXPECT_FALSE(MatchesPattern("ch1.dat", "ch??.dat"));
  EXPECT_FALSE(MatchesPattern("notes.txt", "*.qzd"));
}

TEST_F(CommonDialogTest, OpenReturnsThePathAndItsParts) {
  std::string path = Touch("session.qzd");
  // The answer claims read-only on purpose: with OFN_HIDEREADONLY set, that claim must not reach
  // GetReadOnlyPref.
  ScopedCommonDialogHooks user(FileUser({Pick({path}, 1, true)}));
  CFileDialog dlg(TRUE, "qzd", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  "Quilex files (*.qzd)|*.qzd|All Files (*.*)|*.*||");
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::string(dlg.GetPathName()), path);
  EXPECT_EQ(std::string(dlg.GetFileName()), "session.qzd");
  EXPECT_EQ(std::string(dlg.GetFileExt()), "qzd");
  EXPECT_EQ(std::string(dlg.GetFileTitle()), "session");
  EXPECT_EQ(std::string(dlg.GetFolderPath()), temp_dir());
  EXPECT_FALSE(dlg.GetReadOnlyPref());  // the box is hidden
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].save);
  EXPECT_EQ(requests[0].filters.size(), 2u);
  EXPECT_EQ(requests[0].defaultExt, "qzd");
}

TEST_F(CommonDialogTest, FileMustExistRefusesAMissingFileAndAsksAgain) {
  std::string good = Touch("real.cfg");
  // The first choice does not exist, so it costs one message box and a second opening; the second
  // choice is then accepted.
  ScopedCommonDialogHooks user(FileUser({Pick({temp_dir() + "/missing.cfg"}), Pick({good})}));
  // With no answers queued, it gives each box its default button and logs it.
  MessageBoxAnswerer boxes;
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, "cfg|*.cfg||");
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::string(dlg.GetPathName()), good);
  EXPECT_EQ(requests.size(), 2u);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_NE(boxes.Last().call.text.find("missing.cfg\nFile not found."), std::string::npos);

  // A user who keeps choosing a missing file ends up cancelling.
  ScopedCommonDialogHooks stubborn(FileUser({Pick({temp_dir() + "/gone.cfg"}), std::nullopt}));
  // `boxes` is still in scope and answers the box about gone.cfg; the queued nullopt then cancels
  // the second opening.
  CFileDialog again(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST);
  EXPECT_EQ(again.DoModal(), IDCANCEL);
}

// A file title cut short by its buffer ends before a character it would split.
TEST_F(CommonDialogTest, ShortFileTitleKeepsWholeCharacters) {
  ScopedCommonDialogHooks user(FileUser({Pick({temp_dir() + "/M\xC3\xBCller.jrn"})}));
  // Three bytes hold two and the terminator. The second character of the name takes two bytes (C3
  // BC), so "M" plus its first byte would fit but split it; only "M" may remain.
  char file[512] = "", title[3] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  ASSERT_TRUE(GetSaveFileName(&ofn));
  EXPECT_STREQ(title, "M");
}

TEST_F(CommonDialogTest, SaveAddsTheExtensionAndAsksBeforeReplacing) {
  Touch("journal.jrn");
  // One queue feeds two dialogs. "journal" becomes "journal.jrn", which exists, so the first
  // choice meets No and the second meets Yes; "other.txt" is left for the dialog further down.
  ScopedCommonDialogHooks user(
      FileUser({Pick({temp_dir() + "/journal"}), Pick({temp_dir() + "/journal"}), Pick({temp_dir() + "/other.txt"})}));
  MessageBoxAnswerer boxes({IDNO, IDYES});
  CFileDialog dlg(FALSE, "jrn", "journal.jrn", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "JORN files (*.jrn)|*.jrn|All Files|*.*||");
  ASSERT_EQ(dlg.DoModal(), IDOK);  // refused once (No), replaced on the second (Yes)
  EXPECT_EQ(std::string(dlg.GetPathName()), temp_dir() + "/journal.jrn");
  EXPECT_EQ(requests[0].initialName, "journal.jrn");
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Log()[0].call.text, "journal.jrn already exists.\nDo you want to replace it?");
  EXPECT_EQ(boxes.Log()[0].call.type & MB_TYPEMASK, (UINT)MB_YESNO);
  EXPECT_EQ(boxes.Log()[0].call.caption, "Save As");  // the dialog's title, not "Error"
  EXPECT_FALSE(dlg.m_ofn.Flags & OFN_EXTENSIONDIFFERENT);

  // A typed extension stays; it differs from the default one.
  CFileDialog other(FALSE, "jrn", nullptr, OFN_OVERWRITEPROMPT, "JORN files (*.jrn)|*.jrn||");
  ASSERT_EQ(other.DoModal(), IDOK);
  EXPECT_EQ(std::string(other.GetFileName()), "other.txt");
  EXPECT_TRUE(other.m_ofn.Flags & OFN_EXTENSIONDIFFERENT);

  // A chooser that asked about replacing the name itself (the desktop's) is
  // not asked again; a name that takes the extension afterwards is.
  FileDialogChoice asked = Pick({temp_dir() + "/journal.jrn"});
  asked.replaceAsked = true;
  FileDialogChoice bare = Pick({temp_dir() + "/journal"});
  bare.replaceAsked = true;
  ScopedCommonDialogHooks desktop(FileUser({asked, bare}));
  // This answerer takes over from `boxes`, so its count starts at zero for the two runs below.
  MessageBoxAnswerer again({IDYES});
  CFileDialog replaced(FALSE, "jrn", nullptr, OFN_OVERWRITEPROMPT, "JORN files (*.jrn)|*.jrn||");
  ASSERT_EQ(replaced.DoModal(), IDOK);
  EXPECT_EQ(again.Count(), 0u);
  // The second run takes `bare`: the user agreed to "journal", but the name becomes "journal.jrn",
  // so the earlier question does not cover it.
  ASSERT_EQ(replaced.DoModal(), IDOK);
  ASSERT_EQ(again.Count(), 1u);
  EXPECT_EQ(again.Last().call.text, "journal.jrn already exists.\nDo you want to replace it?");
}

TEST_F(CommonDialogTest, ChosenFilterGivesTheExtension) {
  // Choosing filter 2 makes the extension come from "*.sva" and not from the default "qzd" given
  // to the constructor.
  ScopedCommonDialogHooks user(FileUser({Pick({temp_dir() + "/trace"}, 2)}));
  CFileDialog dlg(FALSE, "qzd", nullptr, 0, "Quilex (*.qzd)|*.qzd|Sorvane (*.sva)|*.sva||");
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::string(dlg.GetFileName()), "trace.sva");
  EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
}

TEST_F(CommonDialogTest, MultipleSelectionWalk) {
  std::string a = Touch("a.dat"), b = Touch("b.dat"), c = Touch("c.dat");
  // The buffer lays out several names differently with and without OFN_EXPLORER; the walk must
  // give the same full paths for both.
  for (DWORD style : {(DWORD)0, (DWORD)OFN_EXPLORER}) {
    ScopedCommonDialogHooks user(FileUser({Pick({a, b, c}), Pick({b})}));
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    // Clearing the bit before adding `style` makes the tested form independent of the flags the
    // constructor sets.
    dlg.m_ofn.Flags = (dlg.m_ofn.Flags & ~(DWORD)OFN_EXPLORER) | style;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::vector<std::string> walked;
    // GetNextPathName moves `pos` on by reference and leaves it null after the last path, which
    // ends the loop.
    for (POSITION pos = dlg.GetStartPosition(); pos;) walked.push_back((LPCTSTR)dlg.GetNextPathName(pos));
    EXPECT_EQ(walked, (std::vector<std::string>{a, b, c})) << style;
    EXPECT_EQ(std::string(dlg.GetPathName()), temp_dir());  // several: the folder

    ASSERT_EQ(dlg.DoModal(), IDOK);  // one file: its full path
    walked.clear();
    for (POSITION pos = dlg.GetStartPosition(); pos;) walked.push_back((LPCTSTR)dlg.GetNextPathName(pos));
    EXPECT_EQ(walked, std::vector<std::string>{b}) << style;
  }
}

TEST_F(CommonDialogTest, TooSmallBufferFailsWithTheNeededSize) {
  std::vector<std::string> many;
  // Each name has 29 to 31 characters. With one separator each, 160 of them need 5010 bytes even
  // before the folder, more than the dialog's own buffer holds.
  for (int i = 0; i < 160; ++i) many.push_back(Touch("a_rather_long_file_name_" + std::to_string(i) + ".dat"));
  ScopedCommonDialogHooks user(FileUser({Pick(many)}));
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
  // A failure also comes back as IDCANCEL, so only CommDlgExtendedError tells it apart from a user
  // who cancelled.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
  WORD needed;
  // On this error the first two bytes of the file buffer carry the needed size instead of a name.
  memcpy(&needed, dlg.m_ofn.lpstrFile, sizeof needed);
  EXPECT_GT(needed, dlg.m_ofn.nMaxFile);
}

TEST_F(CommonDialogTest, WithoutAnswererDialogsCancelAndSaySo) {
  // Earlier output has to go, because the count below expects exactly one entry for each of the
  // three dialogs.
  quilex::ClearDebugOutput();
  CFileDialog file(TRUE);
  EXPECT_EQ(file.DoModal(), IDCANCEL);
  CColorDialog color(RGB(1, 2, 3));
  EXPECT_EQ(color.DoModal(), IDCANCEL);
  EXPECT_EQ(color.GetColor(), RGB(1, 2, 3));
  CPrintDialog print(TRUE);
  EXPECT_EQ(print.DoModal(), IDCANCEL);
  EXPECT_EQ(quilex::DebugOutput().size(), 3u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(CommonDialogTest, ColorDialogRoundTripsResultAndCustomColors) {
  CommonDialogHooks hooks;
  // RGB leaves the top byte zero, so this start value cannot be mistaken for a colour the dialog
  // passed in.
  COLORREF seen = 0xFFFFFFFF;
  bool accept = true;
  // `accept` is captured by reference, so changing it later alters the installed hook. The hook
  // writes its colours even when it refuses, which lets the cancel case show that they are thrown
  // away.
  hooks.color = [&](CHOOSECOLOR& cc) {
    seen = cc.rgbResult;
    cc.rgbResult = RGB(10, 20, 30);
    cc.lpCustColors[3] = RGB(200, 100, 0);
    return accept ? TRUE : FALSE;
  };
  ScopedCommonDialogHooks user(hooks);
  CColorDialog dlg(RGB(255, 0, 0), CC_FULLOPEN);
  // Only CC_FULLOPEN was passed; the constructor has to add CC_RGBINIT, or the initial colour
  // would be ignored.
  EXPECT_TRUE(dlg.m_cc.Flags & CC_RGBINIT);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(seen, RGB(255, 0, 0));
  EXPECT_EQ(dlg.GetColor(), RGB(10, 20, 30));
  EXPECT_EQ(CColorDialog::GetSavedCustomColors()[3], RGB(200, 100, 0));  // kept for the next dialog

  CColorDialog blank;  // no initial colour: the dialog starts on black
  ASSERT_EQ(blank.DoModal(), IDOK);
  EXPECT_EQ(seen, RGB(0, 0, 0));

  accept = false;  // cancel: nothing changes, not even the custom colours
  // A value the hook does not write, so a leak from the cancelled dialog would show.
  CColorDialog::GetSavedCustomColors()[3] = RGB(1, 1, 1);
  CColorDialog cancelled(RGB(5, 5, 5));
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.GetColor(), RGB(5, 5, 5));
  EXPECT_EQ(CColorDialog::GetSavedCustomColors()[3], RGB(1, 1, 1));

  CHOOSECOLOR bad = {};
  EXPECT_FALSE(ChooseColor(&bad));  // no custom colour array
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_INITIALIZATION);
}

TEST_F(CommonDialogTest, FontDialogRoundTripsTheLogFont) {
  LOGFONT initial = {};
  initial.lfHeight = -16;  // 12 pt
  initial.lfWeight = 400;
  strcpy(initial.lfFaceName, "DejaVu Sans");
  LOGFONT seen = {};
  CommonDialogHooks hooks;
  hooks.font = [&](CHOOSEFONT& cf) {
    // The copy has to be taken before the lines below overwrite the same structure.
    seen = *cf.lpLogFont;
    cf.lpLogFont->lfHeight = -13;  // 10 pt
    cf.lpLogFont->lfWeight = 700;
    cf.lpLogFont->lfItalic = 1;
    cf.lpLogFont->lfUnderline = 1;
    strcpy(cf.lpLogFont->lfFaceName, "DejaVu Serif");
    cf.rgbColors = RGB(0, 0, 255);
    return TRUE;
  };
  ScopedCommonDialogHooks user(hooks);
  CFontDialog dlg(&initial);
  EXPECT_EQ(dlg.GetSize(), 120);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_STREQ(seen.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(std::string(dlg.GetFaceName()), "DejaVu Serif");
  // Sizes are in tenths of a point: 16 * 720 / 96 gives 120, and 13 * 720 / 96 gives 97.5, rounded
  // to 98.
  EXPECT_EQ(dlg.GetSize(), 98);  // 13 px at 96 per inch
  EXPECT_TRUE(dlg.IsBold());
  EXPECT_TRUE(dlg.IsItalic());
  EXPECT_TRUE(dlg.IsUnderline());
  EXPECT_EQ(dlg.GetColor(), RGB(0, 0, 255));
  EXPECT_EQ(std::string(dlg.GetStyleName()), "Bold Italic");
  EXPECT_EQ(initial.lfHeight, -16);  // the caller's font is its own

  // The hook still answers with underline and blue; without CF_EFFECTS the dialog must drop both.
  CFontDialog plain(&initial, CF_SCREENFONTS);  // no effects: no underline, no colour
  ASSERT_EQ(plain.DoModal(), IDOK);
  EXPECT_FALSE(plain.IsUnderline());
  EXPECT_EQ(plain.GetColor(), RGB(0, 0, 0));
}

TEST_F(CommonDialogTest, PrintDialogRefusesAPageRangeOutsideTheDocument) {
  int calls = 0;
  CommonDialogHooks hooks;
  hooks.print = [&](PRINTDLG& pd) {
    pd.Flags |= PD_PAGENUMS;
    pd.nFromPage = 2;
    // The first answer, pages 2 to 40, lies outside 1 to 10 and raises a box; the second, 2 to 3,
    // is taken.
    pd.nToPage = ++calls == 1 ? 40 : 3;
    pd.nCopies = 2;
    return TRUE;
  };
  ScopedCommonDialogHooks user(hooks);
  MessageBoxAnswerer boxes;
  CPrintDialog dlg(FALSE, PD_ALLPAGES);
  dlg.m_pd.nMinPage = 1;
  dlg.m_pd.nMaxPage = 10;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_TRUE(dlg.PrintRange());
  EXPECT_EQ(dlg.GetFromPage(), 2);
  EXPECT_EQ(dlg.GetToPage(), 3);
  EXPECT_EQ(dlg.GetCopies(), 2);
}

// A refused range opens the dialog again on the printer and copies the user
// chose; the device blocks of answers that are not taken are freed.
TEST_F(CommonDialogTest, PrintDialogOpenedAgainKeepsTheUsersPrinter) {
  // The block is only a readable marker, not a real DEVNAMES. Text and terminator must fit in 16
  // bytes, and whoever receives the handle has to free it.
  auto block = [](const char* text) {
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, 16);
    strcpy(static_cast<char*>(::GlobalLock(h)), text);
    ::GlobalUnlock(h);
    return h;
  };
  // A null or freed handle reads as empty. The slash parts the name from the copy count that the
  // hook appends, as in "printer1/2".
  auto text = [](HGLOBAL h) {
    std::string t = h && ::GlobalSize(h) ? static_cast<const char*>(::GlobalLock(h)) : "";
    if (h) ::GlobalUnlock(h);
    return t + "/";
  };
  // Each answer names a printer of its own; the range of the first `refused`
  // answers lies outside the document; answer number `cancelAt` cancels.
  struct Case {
    int refused, cancelAt;
    std::vector<std::string> opensOn;
  } cases[] = {
      {1, 0, {"home/1", "printer1/2"}},
      {2, 3, {"home/1", "printer1/2", "printer2/3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancelAt ? "cancelled" : "taken");
    std::vector<HGLOBAL> made;
    std::vector<std::string> seen;
    CommonDialogHooks hooks;
    hooks.print = [&](PRINTDLG& pd) {
      seen.push_back(text(pd.hDevNames) + std::to_string(pd.nCopies));
      // Cancelling before a block is made keeps `made` to the answers that were really given.
      if (int(seen.size()) == c.cancelAt) return FALSE;
      made.push_back(block(("printer" + std::to_string(made.size() + 1)).c_str()));
      pd.hDevNames = made.back();
      pd.Flags |= PD_PAGENUMS;
      pd.nFromPage = 2;
      pd.nToPage = int(made.size()) <= c.refused ? 40 : 3;
      // Answer n names printer n and asks for n + 1 copies, so the opening after the first refusal
      // must show "printer1/2".
      pd.nCopies = WORD(made.size() + 1);
      return TRUE;
    };
    ScopedCommonDialogHooks user(hooks);
    MessageBoxAnswerer boxes;
    CPrintDialog dlg(FALSE, PD_ALLPAGES);
    dlg.m_pd.nMinPage = 1;
    dlg.m_pd.nMaxPage = 10;
    HGLOBAL own = block("home");
    dlg.m_pd.hDevNames = own;
    const INT_PTR answer = dlg.DoModal();
    EXPECT_EQ(c.opensOn, seen);
    // A size of zero shows that the handle has been freed.
    for (int i = 0; i < c.refused; ++i) EXPECT_EQ(::GlobalSize(made[size_t(i)]), 0u) << "refused answer " << i;
    if (c.cancelAt) {
      EXPECT_EQ(answer, IDCANCEL);
      // After a cancel the caller's own block is back in place, although two answers had replaced
      // it in between.
      EXPECT_EQ(dlg.m_pd.hDevNames, own);
    } else {
      ASSERT_EQ(answer, IDOK);
      EXPECT_EQ(text(dlg.m_pd.hDevNames), "printer2/");
      EXPECT_EQ(dlg.GetCopies(), 3);
      ::GlobalFree(dlg.m_pd.hDevNames);
    }
    // The dialog must leave the caller's block alone in both cases; the test frees it itself.
    EXPECT_EQ(text(own), "home/");
    ::GlobalFree(own);
  }
}
