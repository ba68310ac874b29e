#include "race/qualifying.h"
