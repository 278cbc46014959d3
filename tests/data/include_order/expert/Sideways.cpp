#include "news/NNTPAuto.h"
