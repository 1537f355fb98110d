/*
 * Registers WKGraphBackground for archives as a versionable component class, schema 1.
 */
#include <chart/wkgbackground.h>
IMPLEMENT_SERIAL(WKGraphBackground, WKGraphComponent, VERSIONABLE_SCHEMA | 1)
