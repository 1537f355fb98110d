// The desktop backend's documents for the desktop's printers, as tests reach
// them: a document printed into a spool file named by the print dialog is
// sent to its printer when the document ends.
#pragma once

#include <functional>
#include <string>

typedef struct _GtkPrinter GtkPrinter;
typedef struct _GtkPrintSettings GtkPrintSettings;
typedef struct _GtkPageSetup GtkPageSetup;

namespace quilex::backend::gtk {

// The spool file that the program's printer names for `printer` with these
// settings and page setup, as the print dialog's answer makes it; documents
// printed into it go to that printer.
std::string SpoolFor(GtkPrinter* printer, GtkPrintSettings* settings, GtkPageSetup* setup);

// Puts `send` in place of the desktop's print jobs (nullptr: the desktop's
// again): it is given each job's file and printer's name on the desktop's
// thread, and the job counts as sent when it returns.
void SetSpoolSenderForTests(std::function<void(const std::string& file, const std::string& printer)> send);

}  // namespace quilex::backend::gtk
