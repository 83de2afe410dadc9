#pragma once

struct RenderOptions;

// Renders the playlist of the command line (or of a mix file): validates every file as the
// playlist's add does, refuses to start as the window does (CheckStart), then runs the mix;
// with --save writes the mix file instead. Returns the exit code: 0 completed (or saved),
// 1 failed, 2 an excerpt (--from, --to) outside the mix or a report that would replace a file
// of the run, 128 + the signal cancelled (while
// the lengths are counted too: nothing is then written).
int RunRenderCommand(const RenderOptions& options);

// The whole program: parses argv and renders; 2 for a wrong command line.
int RenderMain(int argc, const char* const* argv);
