#pragma once

// The exit status both programs give for a file whose beat strays from the mix it should
// hold: velmira-check --against, and velmira-render --verify on the output it wrote.
inline constexpr int kExitBeatStrayed = 3;
