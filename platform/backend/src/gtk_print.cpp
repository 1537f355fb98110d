// The desktop backend's printing: the print dialog, and documents spooled to
// the desktop's printers.
#include "gtk_internal.h"

#include <platform/commdlg.h>
#include <platform/debug.h>
#include <platform/gdisurface.h>
#include <platform/gtk_spool.h>
#include <platform/msgbox.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/session.h>
#include <platform/tempdir.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "input.h"

namespace quilex::backend::gtk {

// ---- printing -----------------------------------------------------------------------------
// The layer prints into PDF files.  A file printed for a printer of the
// desktop is spooled in the session folder and sent to that printer when the
// document ends; "Print to File" writes the file the user named.

// The printer the user chose, with its settings and page setup.  The
// program's printer names the spool file of a choice for as long as it runs,
// so each choice keeps its entry (one for equal choices) and every document
// ended there is sent as a job of its own.
struct Spooled {
  GtkPrinter* printer = nullptr;
  GtkPrintSettings* settings = nullptr;
  GtkPageSetup* setup = nullptr;
  std::string choice;  // the printer's name, settings and setup as text
};
std::mutex g_spoolLock;
std::map<std::string, Spooled> g_spool;
int g_spoolCount = 0, g_jobCount = 0;
std::function<void(const std::string&, const std::string&)> g_sendForTests;

// The folder of the session where documents for the desktop's printers wait;
// when the session folder is not the user's own (another user made it, or it
// is a link), a private folder of this process instead, so that no document
// is written where another user may read it or lead it through a link.
std::string SpoolDir() {
  const std::string refusal = quilex::SessionDirRefusal();
  if (refusal.empty()) return quilex::SessionDir() + "/spool";
  static std::mutex m;
  static std::string own;
  static pid_t ownBy = 0;
  std::lock_guard<std::mutex> g(m);
  if (own.empty() || ownBy != getpid()) {
    own = quilex::MakeTempFolder("quilex-spool");
    ownBy = getpid();
    if (!own.empty())
      quilex::DebugPrintf("printing: %s Documents for printers wait in %s.\n", refusal.c_str(), own.c_str());
    static bool registered = false;
    if (!own.empty() && !registered) {
      registered = true;
      atexit([] {
        if (ownBy == getpid()) rmdir(own.c_str());  // sent documents leave it empty
      });
    }
  }
  return own.empty() ? quilex::SessionDir() + "/spool" : own;
}

// A file the user named, not the spool file of a document for a printer (the
// program's printer names it after that printer's job; it goes with the session).
bool IsUsersFile(const std::string& output) {
  const std::string spool = SpoolDir() + "/";
  return !output.empty() && output[0] == '/' && output.compare(0, spool.size(), spool) != 0;
}

// DEVNAMES: four WORDs (offsets of the driver, device and output names, and
// the default flag) followed by the three names.
HGLOBAL DevNamesBlock(const std::string& driver, const std::string& device, const std::string& output) {
  const size_t size = 8 + driver.size() + 1 + device.size() + 1 + output.size() + 1;
  if (size > 0xFFFF) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!h) return nullptr;
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  const WORD offsets[4] = {8, (WORD)(8 + driver.size() + 1), (WORD)(8 + driver.size() + 1 + device.size() + 1), 0};
  memcpy(p, offsets, sizeof offsets);
  memcpy(p + offsets[0], driver.c_str(), driver.size() + 1);
  memcpy(p + offsets[1], device.c_str(), device.size() + 1);
  memcpy(p + offsets[2], output.c_str(), output.size() + 1);
  GlobalUnlock(h);
  return h;
}

// Where a document that could not be sent is kept for the user: the session
// folder goes with the session.
std::string UnsentDir() { return quilex::HomeDir() + "/unprinted"; }

// Tells that the document in `file` was not printed (`why`) and keeps it in
// the user's folder of unprinted documents, or where it is if it cannot move.
void KeepUnsent(const std::string& file, const std::string& why) {
  namespace fs = std::filesystem;
  std::string kept = file;
  const std::string dir = UnsentDir();
  if (quilex::MakeDirs(dir)) {
    const fs::path name = fs::path(file).filename();
    for (int n = 0; n < 1000 && kept == file; ++n) {
      const fs::path to =
          fs::path(dir) /
          (n ? name.stem().string() + "-" + std::to_string(n) + name.extension().string() : name.string());
      std::error_code ec;
      if (fs::exists(to, ec)) continue;
      if (ec) break;
      fs::rename(file, to, ec);
      if (ec == std::errc::cross_device_link && fs::copy_file(file, to, ec)) {
        std::error_code left;
        fs::remove(file, left);
      }
      if (ec) break;
      kept = to;
    }
  }
  OutputDebugString(("printing: " + why + "; the document is kept as " + kept + "\n").c_str());
}

// A document on its way to a printer: its own file and the choice's objects.
struct Job {
  std::string file;
  Spooled to;
  ~Job() {
    g_clear_object(&to.printer);
    g_clear_object(&to.settings);
    g_clear_object(&to.setup);
  }
};

void JobDone(GtkPrintJob* job, gpointer data, const GError* error) {
  auto* j = static_cast<Job*>(data);
  if (error)
    KeepUnsent(j->file, "the printer " + std::string(gtk_printer_get_name(j->to.printer)) +
                            " refused the job: " + error->message);
  else std::remove(j->file.c_str());
  g_object_unref(job);
}

gboolean SendJob(gpointer p) {
  std::unique_ptr<Job> job(static_cast<Job*>(p));
  if (g_sendForTests) {
    g_sendForTests(job->file, gtk_printer_get_name(job->to.printer));
    std::remove(job->file.c_str());
    return G_SOURCE_REMOVE;
  }
  GtkPrintJob* pj = gtk_print_job_new("Quilex", job->to.printer, job->to.settings, job->to.setup);
  GError* err = nullptr;
  if (gtk_print_job_set_source_file(pj, job->file.c_str(), &err)) {
    gtk_print_job_send(pj, JobDone, job.release(), [](gpointer d) { delete static_cast<Job*>(d); });
  } else {
    KeepUnsent(job->file, "cannot send to " + std::string(gtk_printer_get_name(job->to.printer)) + ": " +
                              (err ? err->message : ""));
    if (err) g_error_free(err);
    g_object_unref(pj);
  }
  return G_SOURCE_REMOVE;
}

// A document ended in `path`: one in the spool folder goes to the printer its
// name was given for, moved to a file of its own job first, so that the next
// document can be written under the spool name while this one is sent.
void OnDocumentDone(const std::string& path) {
  const std::string dir = SpoolDir() + "/";
  if (path.compare(0, dir.size(), dir) != 0) return;  // a file the user named
  auto job = std::make_unique<Job>();
  {
    std::lock_guard<std::mutex> g(g_spoolLock);
    auto it = g_spool.find(path);
    if (it != g_spool.end()) {
      job->to = it->second;
      g_object_ref(job->to.printer);
      g_object_ref(job->to.settings);
      g_object_ref(job->to.setup);
      job->file = dir + "printout-" + std::to_string(getpid()) + "-" + std::to_string(++g_jobCount) + ".pdf";
    }
  }
  if (!job->to.printer) {
    KeepUnsent(path, "no printer was chosen for " + path);
    return;
  }
  if (std::rename(path.c_str(), job->file.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    KeepUnsent(path, "cannot send " + path + " to " + gtk_printer_get_name(job->to.printer) + ": " + why);
    return;
  }
  g_main_context_invoke(nullptr, SendJob, job.release());
}

// The choice as text, to tell equal choices apart from others.
std::string ChoiceText(GtkPrinter* printer, GtkPrintSettings* settings, GtkPageSetup* setup) {
  GKeyFile* keys = g_key_file_new();
  gtk_print_settings_to_key_file(settings, keys, nullptr);
  gtk_page_setup_to_key_file(setup, keys, nullptr);
  gchar* data = g_key_file_to_data(keys, nullptr, nullptr);
  std::string text = std::string(gtk_printer_get_name(printer)) + "\n" + (data ? data : "");
  g_free(data);
  g_key_file_free(keys);
  return text;
}

std::string SpoolFor(GtkPrinter* printer, GtkPrintSettings* settings, GtkPageSetup* setup) {
  std::string dir = SpoolDir();
  quilex::MakeDirs(dir);
  std::string choice = ChoiceText(printer, settings, setup);
  std::lock_guard<std::mutex> g(g_spoolLock);
  for (const auto& [name, s] : g_spool)
    if (s.choice == choice && name.rfind(dir + "/", 0) == 0) return name;
  std::string output = dir + "/job-" + std::to_string(getpid()) + "-" + std::to_string(++g_spoolCount) + ".pdf";
  g_spool[output] = Spooled{GTK_PRINTER(g_object_ref(printer)), GTK_PRINT_SETTINGS(g_object_ref(settings)),
                            GTK_PAGE_SETUP(g_object_ref(setup)), std::move(choice)};
  return output;
}

void SetSpoolSenderForTests(std::function<void(const std::string&, const std::string&)> send) {
  g_sendForTests = std::move(send);
}

BOOL NativePrintDialog(PRINTDLG& pd) {
  if (GetCurrentThreadId() != g_thread) return FALSE;
  const DialogRoom room("the print dialog", "was cancelled");
  if (!room.ok()) return FALSE;
  GtkWidget* d = gtk_print_unix_dialog_new("Print", ParentOf(pd.hwndOwner));
  GtkPrintUnixDialog* u = GTK_PRINT_UNIX_DIALOG(d);
  gtk_print_unix_dialog_set_manual_capabilities(
      u, (GtkPrintCapabilities)(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES |
                                GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_GENERATE_PDF));
  GtkPrintSettings* start = gtk_print_settings_new();
  gtk_print_settings_set_n_copies(start, std::max<int>(1, pd.nCopies));
  gtk_print_settings_set(start, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  // the dialog opens on the program's current printer and file
  if (pd.hDevNames && GlobalSize(pd.hDevNames) >= 8) {
    const auto* p = static_cast<const char*>(GlobalLock(pd.hDevNames));
    const size_t size = GlobalSize(pd.hDevNames);
    WORD off[4];
    memcpy(off, p, sizeof off);
    auto name = [&](WORD o) -> std::string {
      if (o < 8 || o >= size) return {};
      const void* end = memchr(p + o, 0, size - o);
      return end ? std::string(p + o, static_cast<const char*>(end) - (p + o)) : std::string();
    };
    std::string device = name(off[1]), output = name(off[2]);
    GlobalUnlock(pd.hDevNames);
    if (!device.empty()) gtk_print_settings_set_printer(start, device.c_str());
    if (IsUsersFile(output)) {
      gchar* uri = g_filename_to_uri(output.c_str(), nullptr, nullptr);
      if (uri) gtk_print_settings_set(start, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
      g_free(uri);
    }
  }
  if (pd.Flags & PD_PAGENUMS) {
    GtkPageRange range{pd.nFromPage - 1, pd.nToPage - 1};
    gtk_print_settings_set_print_pages(start, GTK_PRINT_PAGES_RANGES);
    gtk_print_settings_set_page_ranges(start, &range, 1);
  }
  gtk_print_unix_dialog_set_settings(u, start);
  g_object_unref(start);
  BOOL ok = FALSE;
  while (RunNativeDialog(GTK_DIALOG(d), pd.hwndOwner) == GTK_RESPONSE_OK) {
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(u);
    GtkPrintSettings* chosen = gtk_print_unix_dialog_get_settings(u);
    GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(u);
    // the program prints one range of pages: ranges that overlap or touch
    // are one, ranges apart ("2,7") are asked again, never printed as 2-7
    std::optional<std::pair<int, int>> pages;
    bool apart = false;
    if (gtk_print_settings_get_print_pages(chosen) == GTK_PRINT_PAGES_RANGES) {
      gint n = 0;
      GtkPageRange* ranges = gtk_print_settings_get_page_ranges(chosen, &n);
      std::vector<GtkPageRange> sorted(ranges, ranges + std::max(0, n));
      g_free(ranges);
      std::sort(sorted.begin(), sorted.end(),
                [](const GtkPageRange& a, const GtkPageRange& b) { return a.start < b.start; });
      for (const GtkPageRange& r : sorted) {
        const int end = std::max(r.start, r.end);
        if (!pages) {
          pages.emplace(r.start, end);
        } else if (r.start <= pages->second + 1) {
          pages->second = std::max(pages->second, end);
        } else {
          apart = true;
        }
      }
    }
    if (apart) {
      g_object_unref(chosen);
      ::MessageBox(pd.hwndOwner, "Only one range of pages can be printed at a time.\nEnter one range, such as 2-5.",
                   "Print", MB_OK | MB_ICONWARNING);
      continue;
    }
    std::string output;
    if (printer && gtk_printer_is_virtual(printer)) {
      const char* uri = gtk_print_settings_get(chosen, GTK_PRINT_SETTINGS_OUTPUT_URI);
      if (gchar* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr) {
        output = path;
        g_free(path);
      }
    } else if (printer) {
      output = SpoolFor(printer, chosen, setup);
    }
    if (!output.empty()) {
      if (HGLOBAL names = DevNamesBlock("pdf", printer ? gtk_printer_get_name(printer) : "PDF", output))
        pd.hDevNames = names;
      pd.nCopies = (WORD)std::max(1, gtk_print_settings_get_n_copies(chosen));
      pd.Flags &= ~(DWORD)(PD_PAGENUMS | PD_SELECTION);
      if (pages) {
        pd.Flags |= PD_PAGENUMS;
        pd.nFromPage = (WORD)(pages->first + 1);
        pd.nToPage = (WORD)(pages->second + 1);
      }
      ok = TRUE;
    }
    g_object_unref(chosen);
    break;
  }
  gtk_widget_destroy(d);
  return ok;
}

}  // namespace quilex::backend::gtk
