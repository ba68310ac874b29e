#include "race/race_loop.h"
