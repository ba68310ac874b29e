#include "toolkit/random.h"

#include "platform/platform.h"

// The generator itself is inline in the header.
void RandomizeFromTimer() { Randomize(pf::SeedSource()); }
