#pragma once

// The transport's helper classes in one include: line reader, temporary file,
// timer and time-out counter.
#include "socket/LineStream.h"
#include "socket/TempFileStream.h"
#include "socket/TimeCounter.h"
#include "socket/Timer.h"
