#pragma once
// The small values the layout's rules share with the operator and park-slot panels: a panel's grid
// of buttons and the lamp timer's cadence.

// Rows and columns of a panel's buttons.
struct TGrid {
    int Rows = 0;
    int Columns = 0;
    bool operator==(const TGrid &) const = default;
};

// The lamp timer's counters, which survive between ticks.
struct TLampCounters {
    int A = 0, B = 0;        // style 1: modulo 20 and modulo 2
    int C = 0, D = 0, E = 0; // style 2: modulo 36, 12 and 34
};
struct TLampPhases {
    bool Fast = false, Slow = false;                     // style 1
    bool Phase1 = false, Phase2 = false, Phase3 = false; // style 2
};
