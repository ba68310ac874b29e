#include "race/race_screen.h"
