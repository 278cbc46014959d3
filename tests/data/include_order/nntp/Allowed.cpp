#include "nntp/Allowed.h"

#include <vector>

#include "Local.h"
#include "codec/Base64.h"
#include "core/Exception.h"
#include "message/nxmsg.h"
#include "platform/AsciiCase.h"
