// Shared fixture of the reliability tests: each test runs in a fresh folder
// under /tmp (the programs work on the current directory), with the headless
// console started, and can take a snapshot of the folder to prove that a
// refused input changed no file.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/scratch_folder.h"

namespace reltest {

// Every cell of the 43-line screen, row by row, to compare two moments.
using Cells = std::vector<pf::CellWord>;
inline Cells ScreenCells() { return {pf::VideoMemory(), pf::VideoMemory() + 43 * pf::kColumns}; }
inline pf::CellWord CellOf(const Cells& cells, int row, int col) {
  return cells[static_cast<std::size_t>((row - 1) * pf::kColumns + (col - 1))];
}

using support::ReadFile;
using support::Snapshot;
using support::TakeSnapshot;
using support::WriteFile;

class InScratchFolder : public support::InScratchFolder {
 protected:
  InScratchFolder() : support::InScratchFolder("rel") {}
  void SetUp() override {
    support::InScratchFolder::SetUp();
    pf::headless::Start();
  }
};

}  // namespace reltest
