// Music macro strings as the PC's PLAY statement reads them: notes A-G with
// # + - and lengths, N, P, L, O, T, < >, MN ML MS, MF MB. This is the parser
// the speaker plays from; for now the notes only give a tune its duration.
#pragma once

#include <string_view>
#include <vector>

namespace pf {

// Settings that carry over from one tune to the next, as PLAY keeps them.
struct MusicState {
  int tempo = 120;       // quarter notes per minute, 32-255
  int octave = 4;        // 0-6
  int length = 4;        // default note length, 1-64 (4 = quarter)
  double sounding = 7.0 / 8.0;  // part of each note that sounds: MN 7/8, ML 1, MS 3/4
  bool background = false;      // MB: the program goes on while the tune plays
};

struct MusicNote {
  double frequencyHz;  // 0 for a pause
  double seconds;      // the note's full time slot
  double soundSeconds; // the part of it that sounds
};

// Parses a tune, updating `state`; unknown or malformed commands are skipped.
std::vector<MusicNote> ParseMusic(std::string_view macro, MusicState& state);

// Total time of the notes.
double MusicSeconds(const std::vector<MusicNote>& notes);

}  // namespace pf
