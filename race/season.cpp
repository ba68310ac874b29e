#include "race/season.h"
