#pragma once

// Positions and sizes of the forms are kept in twips (1/1440 inch) and turned into pixels at the
// screen's logical resolution, so the layout keeps its proportions at any scale.
constexpr int TwipsPerInch = 1440;

int TwipsToPixels(int twips, double dotsPerInch);
