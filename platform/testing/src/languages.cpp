/*
 * Builds a locale for each language whose source in the system's folder is complete, and lets
 * tests use them all through LOCPATH while an EveryLanguage lives. Build reads the sources,
 * follows their copies, writes a shortened source and a small character map, and runs localedef on
 * them. The result stays in a folder shared by the test programs, guarded by a file lock, so
 * normally only the first program pays for it. Within a process the names and tables are kept in
 * statics and made once.
 */
#include <platform/cstring.h>
#include <platform/mbstring.h>
#include <platform/testing/languages.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

extern char** environ;

namespace quilex::testing {

namespace {

namespace fs = std::filesystem;

const char* const kSources = "/usr/share/i18n/locales";
const char* const kCategories[] = {"LC_TIME", "LC_NUMERIC", "LC_MONETARY", "LC_MEASUREMENT"};

fs::path Folder() {
#ifdef QUILEX_TEST_LANGUAGES_DIR
  return QUILEX_TEST_LANGUAGES_DIR;
#else
  // The user's id keeps users of one machine out of each other's folders.
  std::error_code ec;
  return fs::temp_directory_path(ec) / ("quilex-languages-" + std::to_string(getuid()));
#endif
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The bodies of a source's categories that the languages take.
using Sections = std::map<std::string, std::vector<std::string>>;

// An empty category means the reader is between sections. "LC_TIME" alone at the start of a line
// opens one and "END LC_TIME" closes it. Sections outside kCategories are followed too, so that
// their lines are not taken for headers, but they are not kept. One without its END is dropped.
Sections ReadSections(const fs::path& file) {
  Sections out;
  std::ifstream in(file);
  std::string line, category;
  std::vector<std::string> body;
  while (std::getline(in, line)) {
    if (category.empty()) {
      const std::string t = Trim(line);
      if (line.rfind("LC_", 0) == 0 && t.find_first_of(" \t") == std::string::npos) {
        category = t;
        body.clear();
      }
      continue;
    }
    std::istringstream words(line);
    std::string end, which;
    words >> end >> which;
    if (end == "END" && which == category) {
      for (const char* c : kCategories)
        if (category == c) out[category] = body;
      category.clear();
      continue;
    }
    body.push_back(line);
  }
  return out;
}

// A category's body with "copy" followed to the source it names.
const std::vector<std::string>* Resolved(const std::map<std::string, Sections>& all, const std::string& source,
                                         const std::string& category, int depth = 0) {
  // The depth limit ends sources that copy each other in a circle. The result points into all, so
  // the map has to outlive it.
  auto s = all.find(source);
  if (s == all.end() || depth > 8) return nullptr;
  auto c = s->second.find(category);
  if (c == s->second.end()) return nullptr;
  std::vector<std::string> lines;
  for (const std::string& l : c->second) {
    const std::string t = Trim(l);
    if (!t.empty() && t[0] != '%') lines.push_back(t);
  }
  // Blank lines and % comments do not count, so a lone copy is recognised beside them. If de_AT
  // holds only copy "de_DE", the search goes on in de_DE for the same category.
  if (lines.size() == 1 && lines[0].rfind("copy", 0) == 0) {
    const size_t a = lines[0].find('"'), b = lines[0].rfind('"');
    if (a == std::string::npos || b <= a) return nullptr;
    return Resolved(all, lines[0].substr(a + 1, b - a - 1), category, depth + 1);
  }
  return &c->second;
}

// The code points a text names (<U00E4>).
void CodePoints(const std::string& text, std::set<unsigned>& out) {
  // For "<U00E4>" at 0, j stops at 6 on the ">", which leaves four digits and gives 0xE4. Fewer
  // than four or more than eight digits are passed over.
  for (size_t i = text.find("<U"); i != std::string::npos; i = text.find("<U", i + 2)) {
    size_t j = i + 2;
    while (j < text.size() && quilex::IsAsciiXDigit((unsigned char)text[j])) ++j;
    if (j < text.size() && text[j] == '>' && j - i - 2 >= 4 && j - i - 2 <= 8)
      out.insert((unsigned)std::strtoul(text.substr(i + 2, j - i - 2).c_str(), nullptr, 16));
  }
}

// The UTF-8 character map of the characters the languages use: the C
// library's whole map takes localedef most of its time.
std::string CharacterMap(const std::set<unsigned>& used) {
  std::string out =
      "<code_set_name> UTF-8\n<comment_char> %\n<escape_char> /\n<mb_cur_min> 1\n<mb_cur_max> 6\nCHARMAP\n";
  char name[16];
  for (unsigned cp : used) {
    // Surrogates and numbers past the end of Unicode have no UTF-8 form.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) continue;
    std::snprintf(name, sizeof name, cp <= 0xFFFF ? "<U%04X> " : "<U%08X> ", cp);
    out += name;
    // 0xE4 gives the line "<U00E4> /xc3/xa4". One wchar_t holds any code point here, as it has 32
    // bits on Linux.
    for (unsigned char b : quilex::WideToUtf8(std::wstring(1, (wchar_t)cp))) {
      char x[8];
      std::snprintf(x, sizeof x, "/x%02x", b);
      out += x;
    }
    out += '\n';
  }
  return out + "END CHARMAP\n";
}

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // localedef's messages are dropped; Build judges it by the files it leaves.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Builds every language into dir; their names.
std::vector<std::string> Build(const fs::path& dir) {
  std::error_code ec;
  std::map<std::string, Sections> all;
  for (const auto& entry : fs::directory_iterator(kSources, ec)) {
    const std::string name = entry.path().filename().string();
    // the tables of characters, collation and transliteration hold no dates
    if (name.rfind("translit", 0) == 0 || name.rfind("iso14651", 0) == 0 || name.rfind("cns11643", 0) == 0 ||
        name == "i18n_ctype")
      continue;
    all[name] = ReadSections(entry.path());
  }
  std::map<std::string, std::string> sources;  // language -> its source
  std::set<unsigned> used;
  // Sources may write ASCII as plain characters, which CodePoints does not see, so all of it goes
  // in.
  for (unsigned cp = 0; cp < 0x80; ++cp) used.insert(cp);
  for (const auto& [name, sections] : all) {
    if (!sections.count("LC_TIME") || name == "C" || name == "POSIX" || name.rfind("i18n", 0) == 0) continue;
    // The bodies are taken without the head of their source, so the comment and escape characters
    // have to be declared again.
    std::string text = "comment_char %\nescape_char /\n";
    bool whole = true;
    // A language lacking one of the categories, itself or through its copies, is left out
    // altogether.
    for (const char* c : kCategories) {
      const std::vector<std::string>* body = Resolved(all, name, c);
      if (!body) {
        whole = false;
        break;
      }
      text += std::string(c) + "\n";
      for (const std::string& l : *body) text += l + "\n";
      text += std::string("END ") + c + "\n";
    }
    if (!whole) continue;
    text += "LC_COLLATE\ncodepoint_collation\nEND LC_COLLATE\n";
    CodePoints(text, used);
    // The encoding goes before the modifier: ca_ES@valencia becomes ca_ES.UTF-8@valencia, and
    // de_DE becomes de_DE.UTF-8.
    const size_t at = name.find('@');
    const std::string language =
        at == std::string::npos ? name + ".UTF-8" : name.substr(0, at) + ".UTF-8" + name.substr(at);
    sources[language] = text;
  }
  const fs::path work = dir / "sources";
  fs::create_directories(work, ec);
  const fs::path charmap = work / "UTF-8";
  // The unnamed stream is closed at the end of the statement, so localedef finds the whole map on
  // disk.
  std::ofstream(charmap) << CharacterMap(used);
  // a few localedefs at once
  std::deque<std::pair<pid_t, std::string>> running;
  // Waits for the oldest localedef. A language gets its final name only after its LC_TIME is
  // there, so an interrupted build does not pass for a finished one.
  auto finish = [&] {
    int status = 0;
    waitpid(running.front().first, &status, 0);
    const std::string& language = running.front().second;
    if (fs::exists(dir / (language + ".building") / "LC_TIME", ec))
      fs::rename(dir / (language + ".building"), dir / language, ec);
    running.pop_front();
  };
  for (const auto& [language, text] : sources) {
    const fs::path source = work / language;
    std::ofstream(source) << text;
    // An earlier run that was cut off may have left this behind.
    fs::remove_all(dir / (language + ".building"), ec);
    // -c makes localedef write its output in spite of warnings, which the categories left out here
    // would cause.
    const pid_t pid = Spawn(
        {"localedef", "-c", "-i", source.string(), "-f", charmap.string(), (dir / (language + ".building")).string()});
    if (pid > 0) running.emplace_back(pid, language);
    if (running.size() >= 4) finish();
  }
  while (!running.empty()) finish();
  std::vector<std::string> names;
  // Languages that localedef could not build are left out of the list.
  for (const auto& [language, text] : sources)
    if (fs::exists(dir / language / "LC_TIME", ec)) names.push_back(language);
  return names;
}

std::vector<std::string> Languages() {
  static std::vector<std::string> names;
  static bool done = false;
  if (done) return names;
  // Set before the work, so an empty result is kept as well and not tried again in this process.
  done = true;
  std::error_code ec;
  const fs::path dir = Folder();
  fs::create_directories(dir, ec);
  const fs::path list = dir / "languages.txt";
  // one test program builds; the others wait for it
  const int lock = open((dir / ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (lock >= 0) flock(lock, LOCK_EX);
  std::ifstream in(list);
  // The list counts only if every language in it is still on disk; a single missing one has them
  // all built again.
  bool whole = true;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) {
      names.push_back(line);
      whole = whole && fs::exists(dir / line / "LC_TIME", ec);
    }
  if (names.empty() || !whole) {
    names = Build(dir);
    // The stream closes with this block, before the lock is let go, so a waiting program reads the
    // full list.
    std::ofstream out(list);
    for (const std::string& n : names) out << n << "\n";
  }
  if (lock >= 0) close(lock);
  return names;
}

}  // namespace

EveryLanguage::EveryLanguage() {
  static const std::vector<std::string> built = Languages();
  static std::vector<std::string> names;
  static std::vector<quilex::LocaleTable> tables;
  if (built.empty()) return;
  const char* old = std::getenv("LOCPATH");
  // Unset and empty are told apart so that the destructor can put back exactly what was there.
  hadPath_ = old != nullptr;
  oldPath_ = old ? old : "";
  // the languages before any other of their names; the others (C.UTF-8)
  // where they were
  setenv("LOCPATH", (Folder().string() + ":" + (old && *old ? oldPath_ : std::string("/usr/lib/locale"))).c_str(), 1);
  if (names.empty())
    for (const std::string& name : built) {
      quilex::LocaleTable t;
      if (!quilex::LocaleTableFromName(name.c_str(), t)) continue;
      // The built locales have no real character or collation data of their own, so these two come
      // from C.UTF-8.
      t.characters = t.collation = "C.UTF-8";
      // The two vectors grow together: a name and its table share an index.
      names.push_back(name);
      tables.push_back(std::move(t));
    }
  names_ = names;
  // The tables are static, so the pointer stays good after this object is gone.
  tables_ = &tables;
}

EveryLanguage::~EveryLanguage() {
  if (names_.empty()) return;
  if (hadPath_) setenv("LOCPATH", oldPath_.c_str(), 1);
  else unsetenv("LOCPATH");
}

}  // namespace quilex::testing
