#pragma once

#include "news/NNTPAuto.h"
