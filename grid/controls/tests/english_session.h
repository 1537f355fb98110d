// A test session in the English (United States) locale, so names, pictures
// and two-digit years never depend on the machine.
#pragma once

#include <platform/locale.h>
#include <platform/testing/session.h>

#include <memory>

class EnglishSessionTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    locale_ = std::make_unique<quilex::LocaleScope>(quilex::EnglishUSLocale());
  }
  void TearDown() override {
    locale_.reset();
    SessionTest::TearDown();
  }

 private:
  std::unique_ptr<quilex::LocaleScope> locale_;
};
