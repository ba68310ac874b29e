#include "race/setup.h"
