// Everything of the drawing layer.
#pragma once

#include <platform/gdidefs.h>
#include <platform/gdisurface.h>
#include <platform/cdc.h>
