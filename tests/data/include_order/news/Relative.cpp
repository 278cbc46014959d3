#include "../codec/Base64.h"
