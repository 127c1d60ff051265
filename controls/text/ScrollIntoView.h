#pragma once
// Scrolling a text so that its caret shows.

// How far to move the span [a, b] so that it lies inside [low, high]: the
// least move when it fits, else so that their middles meet.
inline int ScrollIntoView(int a, int b, int low, int high) {
    if (a < low)
        return b <= high ? low - a : (low + high - a - b) / 2;
    return b > high ? high - b : 0;
}
