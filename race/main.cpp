// VANTRO: the race program.
#include "platform/platform.h"
#include "race/vantro.h"

int main() { return pf::RunOnTerminal(runVantro); }
