#pragma once

#include "engine/measure/BeatWindow.h"

#include <string>
#include <vector>

struct MixDocument;

// Draws a file's beat check into path, a PNG or an SVG picture (by its ending), in the curve
// editor's colours: the beat found over the file's time, unsure windows dashed and windows
// without a tone left out, the music's level beneath, and, with a mix, the mix's curve under
// the beat found. Drawn by cairo. False with the reason, naming the file, in error.
bool DrawCheckPlot(const std::string& path, const std::vector<BeatWindow>& windows, double seconds,
                   const MixDocument* mix, std::string& error);
