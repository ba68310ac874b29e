// KESTRIMO: the season manager.
#include "menu/kestrimo.h"
#include "platform/platform.h"

int main() { return pf::RunOnTerminal(runKestrimo); }
