// The settings in the registry, through the profile functions of the
// application "Jorn" with the registry key "Quilex Inc".
#include <jorn/JornSettings.h>

#include <platform/profile.h>

namespace quilex::jorn {

namespace {
constexpr const char* kKey = "Quilex Inc";
constexpr const char* kApp = "Jorn";

class RegistryProfile : public JornProfile {
 public:
  int GetInt(const char* section, const char* entry, int def) override {
    return int(ProfileGetInt(kKey, kApp, section, entry, def));
  }
  std::string GetString(const char* section, const char* entry, const char* def) override {
    const CString s = ProfileGetString(kKey, kApp, section, entry, def);
    return std::string(static_cast<LPCTSTR>(s));
  }
  void WriteInt(const char* section, const char* entry, int value) override {
    ProfileWriteInt(kKey, kApp, section, entry, value);
  }
  void WriteString(const char* section, const char* entry, const std::string& value) override {
    ProfileWriteString(kKey, kApp, section, entry, value.c_str());
  }
};
}  // namespace

std::unique_ptr<JornProfile> MakeRegistryProfile() { return std::make_unique<RegistryProfile>(); }

}  // namespace quilex::jorn
