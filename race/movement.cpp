#include "race/movement.h"
