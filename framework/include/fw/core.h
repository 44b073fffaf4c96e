// The core module: the log, the clock, reference counting, value types, the random source and files.
// Depends on: nothing but the C++ library and POSIX; every other module builds on it.
#pragma once

#include "fw/clock.h"
#include "fw/file_io.h"
#include "fw/log.h"
#include "fw/object.h"
#include "fw/random.h"
#include "fw/thread_priority.h"
#include "fw/types.h"
