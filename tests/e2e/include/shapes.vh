// Included by preprocessor.vn.
#ifndef SHAPES_INCLUDED
#define SHAPES_INCLUDED
#include "sizes.vh"

int area(int w, int h) { return w * h * SCALE; }
#endif
