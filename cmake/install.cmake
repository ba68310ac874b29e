# Install rules for the programs, the screen library and the sample seasons.
# Owned by the install work; included last by the top-level CMakeLists.txt.
