#include <jorn/JornFileCommands.h>

namespace quilex::jorn {

namespace {
std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

JornFileCommands::JornFileCommands(JornModel& m, JornFileUi& ui, JornSettings& settings,
                                   std::function<BoxConfig()> reloadConfig, std::function<bool()> isModified)
    : m_model(m),
      m_ui(ui),
      m_settings(settings),
      m_reload(std::move(reloadConfig)),
      m_modified(std::move(isModified)) {}

void JornFileCommands::TakePath(const std::string& path) {
  m_path = path;
  m_settings.defaultdirectory = DirectoryOf(path);
}

bool JornFileCommands::Write() {
  std::string error;
  if (!SaveJrnFile(m_path, WriteJrn(m_model, m_ui.WindowRect(), JrnTimeText()), error)) {
    m_model.host().ShowMessage(error);
    return false;
  }
  m_model.host().Repaint();
  m_model.host().SetModified(false);
  return true;
}

bool JornFileCommands::Save() { return m_path.empty() ? SaveAs() : Write(); }

bool JornFileCommands::SaveAs() {
  std::string chosen;
  if (!m_ui.ChooseSavePath(m_path.empty() ? "untitled.jrn" : m_path, m_settings.defaultdirectory, chosen)) return false;
  TakePath(chosen);
  m_ui.SetCaption(FileName(chosen));
  return Write();
}

bool JornFileCommands::QuerySave() {
  if (!m_modified()) return true;
  const SaveAnswer a = m_ui.AskSave(m_path.empty() ? "Save changes?" : "Save changes to " + m_path + "?");
  if (a == SaveAnswer::Cancel) return false;
  if (a == SaveAnswer::Yes) return SaveAs();
  return true;
}

// The file is read and checked before anything changes: a name that
// cannot be read, or a file that is no referencing set, leaves the set, the
// hardware, the set's file and the caption as they were, so that the next
// Save writes the set's own file.  Only the dialog's folder follows the pick.
bool JornFileCommands::Open() {
  if (!QuerySave()) return false;
  std::string chosen;
  if (!m_ui.ChooseOpenPath(m_settings.defaultdirectory, chosen)) return false;
  m_settings.defaultdirectory = DirectoryOf(chosen);
  std::string data, error;
  bool tooLarge = false;
  if (!ReadJrnFile(chosen, data, error, tooLarge)) {
    m_model.host().ShowMessage(error);
    return false;
  }
  JrnSet set;
  std::string why;
  if (!ParseJrn(data, m_model.boards, m_model.settings, set, why)) {
    if (why == "not a valid .jrn file!") m_model.host().ShowMessage(why);
    m_model.host().ShowMessage("error in .jrn file!");
    return false;
  }
  TakePath(chosen);
  m_ui.SetCaption(FileName(chosen) + " - Jorn");
  JrnRect rect;
  if (LoadJrn(m_model, data, m_reload, rect) == JrnLoad::Bad) return false;
  m_ui.SetWindowRect(rect);
  return true;
}

bool JornFileCommands::New() {
  if (!QuerySave()) return false;
  m_model.config = m_reload();
  m_model.pickMode = -1;
  m_model.ResetAll();
  m_model.GlobalReset();
  m_model.AllOutsOff();
  m_model.AllBncsOff();
  m_model.host().Repaint();
  m_model.host().SetModified(false);
  return true;
}

}  // namespace quilex::jorn
