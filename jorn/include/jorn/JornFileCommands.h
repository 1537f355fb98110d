// New, Open, Save and Save As of the view, and the save question before a
// set is replaced or the program closes.  The file dialogs, the question box
// and the main window are the user interface's (JornFileUi).
#pragma once

#include <jorn/JornFile.h>
#include <jorn/JornSettings.h>

#include <functional>
#include <string>

namespace quilex::jorn {

enum class SaveAnswer { Yes, No, Cancel };

class JornFileUi {
 public:
  virtual ~JornFileUi() = default;
  // "Save changes to %s?" or "Save changes?" with Yes, No and Cancel.
  virtual SaveAnswer AskSave(const std::string& text) = 0;
  // The save dialog (default extension "jrn", overwrite prompt); false on Cancel.
  virtual bool ChooseSavePath(const std::string& initialName, const std::string& directory, std::string& path) = 0;
  // The open dialog; false on Cancel.
  virtual bool ChooseOpenPath(const std::string& directory, std::string& path) = 0;
  virtual JrnRect WindowRect() = 0;
  virtual void SetWindowRect(const JrnRect& r) = 0;
  virtual void SetCaption(const std::string& text) = 0;
};

class JornFileCommands {
 public:
  JornFileCommands(JornModel& m, JornFileUi& ui, JornSettings& settings, std::function<BoxConfig()> reloadConfig,
                   std::function<bool()> isModified);

  // Saves to the current path, or asks for one.  False when cancelled or
  // failed (the cause shown, the modified flag kept, the old file intact).
  bool Save();
  bool SaveAs();
  // The question before the set is replaced or the program closes: true to
  // go on.  A Yes whose save is cancelled or fails stops it.
  bool QuerySave();
  bool Open();
  bool New();

  const std::string& path() const { return m_path; }

 private:
  bool Write();
  void TakePath(const std::string& path);

  JornModel& m_model;
  JornFileUi& m_ui;
  JornSettings& m_settings;
  std::function<BoxConfig()> m_reload;
  std::function<bool()> m_modified;
  std::string m_path;
};

}  // namespace quilex::jorn
