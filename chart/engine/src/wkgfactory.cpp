// Building components by type id.
#include <chart/wkgbackground.h>
#include <chart/wkgfactory.h>
#include <chart/wkglabel.h>
#include <chart/wkglegend.h>
#include <chart/wkgraph.h>
#include <chart/wkgtextpanel.h>

#include <map>

namespace {
// The map is built on the first call, so static initialisers in other files can register builders
// in whatever order they run.
std::map<int, WKGComponentBuilder>& Builders() {
  static std::map<int, WKGComponentBuilder> builders;
  return builders;
}

// Finds the class by its run-time name, so no header of it is needed here. An object of an
// unrelated type is deleted and counts as not found.
WKGraphComponent* ByName(const char* name) {
  CObject* ob = CRuntimeClass::CreateObject(name);
  if (ob && ob->IsKindOf(RUNTIME_CLASS(WKGraphComponent))) return static_cast<WKGraphComponent*>(ob);
  delete ob;
  return nullptr;
}
}  // namespace

// A null builder removes the entry, which brings the built-in type back.
void WKGRegisterComponentBuilder(int typeId, WKGComponentBuilder builder) {
  if (builder) Builders()[typeId] = builder;
  else Builders().erase(typeId);
}

// A registered builder takes precedence over the built-in types, even if it returns null. On null
// nothing joins the graph and the caller gets null.
WKGraphComponent* WKGraph::CreateComponent(int typeId, int measurement, const RECT* rect, unsigned border,
                                           unsigned shadow, unsigned fill, unsigned graphType, unsigned axisType) {
  WKGraphComponent* c = nullptr;
  auto found = Builders().find(typeId);
  if (found != Builders().end()) {
    c = found->second(graphType, axisType);
  } else {
    switch (typeId) {
      case WKG_TYPE_BACKGROUND: c = new WKGraphBackground; break;
      case WKG_TYPE_TITLE: c = new WKGraphTitle; break;
      case WKG_TYPE_LABEL: c = new WKGraphLabel; break;
      case WKG_TYPE_LABELBLOCK: c = new WKGraphLabelBlock; break;
      case WKG_TYPE_LEGEND: c = new WKGraphLegend; break;
      case WKG_TYPE_TEXTPANEL: c = new WKGTextPanel; break;
      case WKG_TYPE_DISPLAY:
        c = ByName("WKGraphDisplay");
        if (c) {
          c->m_style.SetGraphType(graphType);
          c->m_style.SetAxisType(axisType);
        }
        break;
      default: break;
    }
  }
  if (!c) return nullptr;
  c->SetMeasurement(measurement);
  if (rect) c->SetRect((double)rect->left, (double)rect->top, (double)rect->right, (double)rect->bottom);
  // Border, shadow and fill come already shifted to their own four bits: 0x2, 0x30 and 0x100 give
  // 0x132, while a shadow passed as 3 is masked to 0.
  c->m_style.m_nComponentStyle =
      (c->m_style.m_nComponentStyle & ~0xFFFu) | (border & 0xF) | (shadow & 0xF0) | (fill & 0xF00);
  c->m_style.m_bChanged = 1;
  AddComponent(c);
  return c;
}
