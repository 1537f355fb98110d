// Umbrella header of the system services.
#pragma once

#include <platform/debug.h>
#include <platform/errors.h>
#include <platform/profile.h>
#include <platform/registry.h>
#include <platform/session.h>
