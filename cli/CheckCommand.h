#pragma once

// velmira-check: the beat check of each file named, as text or JSON, against a mix when asked.
// The exit status: 0 checked, 1 a file or the mix could not be read, 2 a usage mistake, 3 a
// file strays from the mix.
int CheckMain(int argc, const char* const* argv);
