// Everything of the core platform module.
#pragma once

#include <platform/types.h>
#include <platform/cstring.h>
#include <platform/object.h>
#include <platform/exceptions.h>
#include <platform/file.h>
#include <platform/archive.h>
#include <platform/collections.h>
#include <platform/datetime.h>
#include <platform/variant.h>
#include <platform/globalmem.h>
#include <platform/mbstring.h>
