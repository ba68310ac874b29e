// seasonbuild [SOURCE_FOLDER OUT_FOLDER]: writes RACE<year> and README.md
// from the race tables; by default seasons/sources into seasons/.
#include <cstdio>
#include <string>

#include "tools/seasonbuild/season_build.h"

int main(int argc, char** argv) {
  if (argc != 1 && argc != 3) {
    std::fprintf(stderr, "usage: seasonbuild [SOURCE_FOLDER OUT_FOLDER]\n");
    return 2;
  }
  std::string sources = argc == 3 ? argv[1] : "seasons/sources";
  std::string out = argc == 3 ? argv[2] : "seasons";
  std::string error;
  if (!seasonbuild::buildAll(sources, out, error)) {
    std::fprintf(stderr, "seasonbuild: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
