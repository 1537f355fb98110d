#include "SorvaneDoc.h"

void CSorvaneDoc::OnOptions() {}
