// Umbrella header of the system services.
#pragma once

#include <platform/clock.h>
#include <platform/debug.h>
#include <platform/errors.h>
#include <platform/mapping.h>
#include <platform/process.h>
#include <platform/profile.h>
#include <platform/registry.h>
#include <platform/session.h>
#include <platform/sync.h>
#include <platform/syncobjects.h>
