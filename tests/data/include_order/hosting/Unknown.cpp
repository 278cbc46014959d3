#include "hosting/Unknown.h"

#include "vendor/library.h"
