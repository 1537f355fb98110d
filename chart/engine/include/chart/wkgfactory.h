// The component factory's table of builders for kinds the engine does not
// build itself (the displays register theirs: the plain display by graph and
// axis type, and the compound display with its parts).
#pragma once

class WKGraphComponent;

using WKGComponentBuilder = WKGraphComponent* (*)(unsigned graphType, unsigned axisType);
// Registers (or with nullptr removes) the builder of a type id.
void WKGRegisterComponentBuilder(int typeId, WKGComponentBuilder builder);
