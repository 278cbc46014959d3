#include "platform/posix/Thing.h"
