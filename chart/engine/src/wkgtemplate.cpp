// Chart template text: reader and writer.
#include <chart/wkgcomponent.h>
#include <chart/wkgraph.h>
#include <chart/wkgtemplate.h>

int WKGraphComponent::ReadComponentRecord(const char*) { return 0; }
void WKGraphComponent::WriteTemplateLine(WKGTemplateWriter*) {}
void WKGraphComponent::WriteComponentRecord(WKGTemplateWriter*) {}
void WKGraph::LoadChartTemplate(const char*) {}
void WKGraph::LoadTemplateText(const char*, size_t) {}
CString WKGraph::SaveTemplateText() { return CString(); }
