// Umbrella header of the system services.
#pragma once

#include <platform/session.h>
