// The setup wizard: the first-start prompt and six pages, each a modal
// dialog whose buttons run the main frame's and the document's commands.
#pragma once

void RunSetupWizard();
