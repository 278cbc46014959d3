#pragma once

// The transport's helper classes in one include: line reader, temporary file,
// timer and time-out counter.
#include "core/LineStream.h"
#include "core/TempFileStream.h"
#include "socket/TimeCounter.h"
#include "socket/Timer.h"
