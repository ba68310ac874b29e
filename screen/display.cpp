// Showing screen images: line modes, the transitions and the drop shadow.
//
// Every animation step copies from a composite buffer (the screen as it will
// look afterwards) or from a copy of the old screen; the steps are presented
// one by one with their pauses so that the effect is seen in a terminal.
#include <algorithm>

#include "platform/platform.h"
#include "screen/image_codec.h"
#include "screen/screen_internal.h"
#include "screen/scrndisp.h"

namespace {

using scrcodec::Rect;
constexpr int kCols = 80;

// A copy of screen lines 1..rows, 80 cells a line, cell (r, c) at
// (r - 1) * 80 + (c - 1): the layout of video memory.
struct Buffer {
  int rows = 0;
  std::vector<pf::CellWord> cells;
  pf::CellWord At(int r, int c) const { return cells[(r - 1) * kCols + (c - 1)]; }
};

int Rows() { return pf::ScreenRows(); }

Buffer SaveLines(int rows) {
  Buffer b;
  b.rows = rows;
  b.cells.resize(static_cast<std::size_t>(rows) * kCols);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= kCols; ++c) b.cells[(r - 1) * kCols + (c - 1)] = pf::PeekCell(r, c);
  return b;
}

// Copies buffer rows sr1..sr2, columns sc1..sc2 to the screen at (dr1, dc1).
// Everything is clipped to the buffer and to the screen.
void Copy(const Buffer& b, int sr1, int sc1, int sr2, int sc2, int dr1, int dc1) {
  const int screenRows = Rows();
  for (int r = sr1; r <= sr2; ++r) {
    const int dr = dr1 + (r - sr1);
    if (r < 1 || r > b.rows || dr < 1 || dr > screenRows) continue;
    for (int c = sc1; c <= sc2; ++c) {
      const int dc = dc1 + (c - sc1);
      if (c < 1 || c > kCols || dc < 1 || dc > kCols) continue;
      pf::PokeCell(dr, dc, b.At(r, c));
    }
  }
}

// Same rectangle on the buffer and the screen.
void Put(const Buffer& b, int r1, int c1, int r2, int c2) { Copy(b, r1, c1, r2, c2, r1, c1); }
void PutAll(const Buffer& b) { Put(b, 1, 1, b.rows, kCols); }

pf::CellWord Blanked(pf::CellWord w) { return pf::MakeCell(' ', pf::CellAttr(w)); }

// Scrolls of a screen rectangle by one or more cells. Vacated cells get
// blank characters and keep their attributes.
void ScrollRect(int top, int left, int bottom, int right, int dRow, int dCol) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, Rows());
  right = std::min(right, kCols);
  if (top > bottom || left > right) return;
  const int h = bottom - top + 1, w = right - left + 1;
  std::vector<pf::CellWord> src(static_cast<std::size_t>(h) * w);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) src[r * w + c] = pf::PeekCell(top + r, left + c);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const int sr = r - dRow, sc = c - dCol;
      const pf::CellWord here = src[r * w + c];
      pf::PokeCell(top + r, left + c,
                   (sr >= 0 && sr < h && sc >= 0 && sc < w) ? src[sr * w + sc] : Blanked(here));
    }
}

// Pauses. Each presents what the step drew before it waits.
void PauseTicks(int ticks) {
  pf::Present();
  for (int i = 0; i < ticks; ++i) pf::WaitNextTick();
}
// Fine units of about 1.25 ms.
void PauseFine(int units) {
  pf::Present();
  if (units > 0) pf::SleepMicros(static_cast<std::int64_t>(units) * 1250);
}
// The effects that have no delay of their own still show every step: one
// frame each, about 60 a second.
void Frame() {
  pf::Present();
  pf::SleepMicros(16000);
}

void ClearScreen() {
  const int rows = Rows();
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= kCols; ++c) pf::PokeCell(r, c, pf::MakeCell(' ', 0x07));
}

// The decoded cells of an image, mapped by mode, into the screen or a buffer.
template <typename PutCell>
void Expand(const Rect& rect, const std::vector<std::uint16_t>& cells, int mode, PutCell put) {
  const int w = rect.Cols();
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const int r = rect.top + static_cast<int>(k) / w;
    const int c = rect.left + static_cast<int>(k) % w;
    const std::uint16_t cell = cells[k];
    put(r, c, pf::MakeCell(static_cast<std::uint8_t>(cell & 0xFF),
                           scrcodec::MapAttr(mode, static_cast<std::uint8_t>(cell >> 8))));
  }
}

void Doors(const Buffer& nb, const Buffer& old) {
  for (int k = 40; k >= 2; --k) {
    PauseFine(k);
    Copy(old, 1, 42 - k, old.rows, 40, 1, 1);
    Copy(old, 1, 41, old.rows, 39 + k, 1, 82 - k);
    Put(nb, 1, k, nb.rows, 81 - k);
  }
}

void Stipple(const Buffer& nb) {
  const int rows = nb.rows;
  for (int a = 3; a >= 0; --a) {
    for (int g = 1; g <= rows; g += 4) {
      for (int b = 3; b >= 0; --b) {
        const int r = g + b;
        if (r > rows) continue;
        for (int c0 = 1; c0 <= 77; c0 += 4) {
          int c = c0 + a + b;
          if (c > kCols) c -= kCols;
          Put(nb, r, c, r, c);
        }
      }
      if ((g / 4) % 3 == 2) Frame();  // a frame every twelve lines of a pass
    }
    Frame();
  }
}

void Explode(const Buffer& nb, const Rect& rect) {
  const int cr = rect.top + (rect.bottom - rect.top) / 2;
  const int cc = rect.left + (rect.right - rect.left) / 2;
  const int d = std::min(150 / cr, 480 / cc);
  for (int c = cc; c >= rect.left; c -= 2) {
    const int r = std::max(c * cr / cc, rect.top);
    Put(nb, r, c, 2 * cr - r, 2 * cc - c);
    // The step delay is a few milliseconds at most; keep each step a frame.
    PauseFine(std::max(d, 13));
  }
  Put(nb, rect.top, rect.left, rect.bottom, rect.right);
}

void PushDown(const Buffer& nb) {
  const int rows = nb.rows;
  for (int k = 1; k <= rows - 1; ++k) {
    ScrollRect(k, 1, rows, kCols, 1, 0);
    Copy(nb, rows - k + 1, 1, rows, kCols, 1, 1);
    PauseTicks(1);
  }
}

void PushRight(const Buffer& nb) {
  for (int k = 1; k <= 79; k += 2) {
    ScrollRect(1, k, nb.rows, kCols, 0, 1);
    Copy(nb, 1, 81 - k, nb.rows, kCols, 1, 1);
    Frame();
  }
}

void PushLeft(const Buffer& nb) {
  for (int k = 77; k >= 1; k -= 2) {
    ScrollRect(1, 1, nb.rows, k + 2, 0, -1);
    Copy(nb, 1, 1, nb.rows, 81 - k, 1, k);
    Frame();
  }
}

void PushUp(const Buffer& nb) {
  const int rows = nb.rows;
  for (int k = rows; k >= 2; --k) {
    ScrollRect(1, 1, k, kCols, -1, 0);
    Copy(nb, 1, 1, rows - k + 1, kCols, k, 1);
    PauseTicks(1);
  }
}

void Squeeze(const Buffer& nb, const Buffer& old) {
  for (int k = 79; k >= 1; --k) {
    Copy(old, 1, k + 1, old.rows, k + 1, 1, k);
    PauseFine(9);
    if (k > 2) {
      const int w = std::clamp(81 - k, 1, 10);
      ScrollRect(1, std::max(1, k - w), nb.rows, k, 0, -2);
    }
    Put(nb, 1, k, nb.rows, k + 1);
  }
}

void Blinds(const Buffer& nb) {
  for (int a = 0; a <= 9; ++a) {
    for (int b = 1; b <= 71; b += 10) Put(nb, 1, b, nb.rows, b + a);
    PauseTicks(1);
  }
}

void SlideIn(const Buffer& nb) {
  for (int k = 2; k <= 80; k += 2) {
    Copy(nb, 1, 81 - k, nb.rows, kCols, 1, 1);
    Frame();
  }
}

void ShowDecoded(const Rect& rect, const std::vector<std::uint16_t>& cells, int mode, int effect,
                 DisplayCopy copy) {
  if (copy == DisplayCopy::Menu && effect >= 2 && effect != 9) effect = 1;
  if (effect < 2 || effect > 11) {
    if (effect != 0) ClearScreen();
    const int screenRows = Rows();
    Expand(rect, cells, mode, [&](int r, int c, pf::CellWord w) {
      if (r <= screenRows) pf::PokeCell(r, c, w);
    });
    return;
  }
  const int rows = std::min(rect.bottom, Rows());
  Buffer nb = SaveLines(rows);
  Expand(rect, cells, mode, [&](int r, int c, pf::CellWord w) {
    if (r <= rows) nb.cells[(r - 1) * kCols + (c - 1)] = w;
  });
  Buffer old;
  if (effect == 2 || effect == 9) old = SaveLines(rows);
  switch (effect) {
    case 2: Doors(nb, old); break;
    case 3: Stipple(nb); break;
    case 4: Explode(nb, rect); break;
    case 5: PushDown(nb); break;
    case 6: PushRight(nb); break;
    case 7: PushLeft(nb); break;
    case 8: PushUp(nb); break;
    case 9: Squeeze(nb, old); break;
    case 10: Blinds(nb); break;
    case 11: SlideIn(nb); break;
  }
  // Whatever the steps left, the transition ends with exactly the new screen.
  PutAll(nb);
}

bool ShowBounded(const ScreenWords& words, std::size_t start, std::size_t end, int mode,
                 int effect, DisplayCopy copy) {
  Rect rect;
  std::vector<std::uint16_t> cells;
  if (!scrcodec::DecodeImage(words, start, end, rect, cells)) return false;
  ShowDecoded(rect, cells, mode, effect, copy);
  return true;
}

int LinesFor(int wanted) { return wanted <= 25 ? 25 : (wanted <= 43 ? 43 : 50); }

void Shade(int top, int left, int bottom, int right, std::uint8_t attr) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, Rows());
  right = std::min(right, kCols);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      pf::PokeCell(r, c, pf::MakeCell(pf::CellChar(pf::PeekCell(r, c)), attr));
}

}  // namespace

void ShowImage(const ScreenWords& image, int start, int mode, int effect, DisplayCopy copy) {
  if (start < 0) return;
  ShowBounded(image, static_cast<std::size_t>(start), image.size(), mode, effect, copy);
}

namespace scrinternal {

void ShowWithLines(const ScreenWords& words, std::size_t start, std::size_t end, int effectLines,
                   int mode, int& flags, int& status, DisplayCopy copy) {
  Rect rect;
  if (!scrcodec::ReadRect(words, start, end, rect)) {
    status = 1;  // not an image of this screen: nothing to show
    return;
  }
  const int designLines = (effectLines >> 8) & 0xFF;
  const int effect = effectLines & 0xFF;
  // Our display gives every line mode up to 50 lines.
  const int maxLines = std::min(designLines, 50);
  if (maxLines < rect.bottom) {
    status = 2;
    return;
  }
  const int linesBefore = Rows();
  if (linesBefore < maxLines || flags == -1 || flags == -3) pf::SetScreenRows(LinesFor(maxLines));
  ShowBounded(words, start, end, mode, effect, copy);
  if (flags > -2) {
    if (rect.right < 79)
      Shade(rect.top + 1, rect.right + 1, std::min(rect.bottom + 1, linesBefore), rect.right + 2,
            0x08);
    if (linesBefore > rect.bottom) Shade(rect.bottom + 1, rect.left + 2, rect.bottom + 1, rect.right, 0x08);
  }
  flags = effectLines;
  status = 0;
}

}  // namespace scrinternal
