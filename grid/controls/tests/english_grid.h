// A grid test in the English (United States) locale, so amounts, dates,
// names and the grid's separators never depend on the machine.
#pragma once

#include "fixture.h"

#include <platform/locale.h>

#include <memory>

class EnglishGridTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    locale_ = std::make_unique<UserLanguageScope>(quilex::EnglishUSLocale());
  }
  void TearDown() override {
    GridTest::TearDown();
    locale_.reset();
  }

 private:
  std::unique_ptr<UserLanguageScope> locale_;
};
