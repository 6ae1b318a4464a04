#pragma once
// An area's share of the widget tree: a struct with one member per control the area uses, each of
// the type and under the name it has in TPultraFormControls, filled from the tree once it is built.
// The area names each control once; the members and their filling are made from that list.
#include "console/mainform/PultraFormControls.h"

// PULTRA_FOR_EACH(m, a, b, ...) is m(a) m(b) ...: each rescan of the expansion takes one name, so
// a list may hold up to 256.
#define PULTRA_PARENS ()
#define PULTRA_EXPAND(...) PULTRA_EXPAND4(PULTRA_EXPAND4(PULTRA_EXPAND4(PULTRA_EXPAND4(__VA_ARGS__))))
#define PULTRA_EXPAND4(...) PULTRA_EXPAND3(PULTRA_EXPAND3(PULTRA_EXPAND3(PULTRA_EXPAND3(__VA_ARGS__))))
#define PULTRA_EXPAND3(...) PULTRA_EXPAND2(PULTRA_EXPAND2(PULTRA_EXPAND2(PULTRA_EXPAND2(__VA_ARGS__))))
#define PULTRA_EXPAND2(...) PULTRA_EXPAND1(PULTRA_EXPAND1(PULTRA_EXPAND1(PULTRA_EXPAND1(__VA_ARGS__))))
#define PULTRA_EXPAND1(...) __VA_ARGS__
#define PULTRA_FOR_EACH(macro, ...) __VA_OPT__(PULTRA_EXPAND(PULTRA_FOR_EACH_NEXT(macro, __VA_ARGS__)))
#define PULTRA_FOR_EACH_NEXT(macro, first, ...)                                                              \
    macro(first) __VA_OPT__(PULTRA_FOR_EACH_AGAIN PULTRA_PARENS(macro, __VA_ARGS__))
#define PULTRA_FOR_EACH_AGAIN() PULTRA_FOR_EACH_NEXT

#define PULTRA_CONTROL_FIELD(name) decltype(TPultraFormControls::name) name{};
#define PULTRA_CONTROL_COPY(name) name = tree.name;

// Inside the area's struct: its controls, empty by default and filled from the tree when made from it.
#define PULTRA_AREA_CONTROLS(Struct, ...)                                                                    \
    PULTRA_FOR_EACH(PULTRA_CONTROL_FIELD, __VA_ARGS__)                                                       \
    Struct() = default;                                                                                      \
    explicit Struct(const TPultraFormControls &tree) {                                                       \
        PULTRA_FOR_EACH(PULTRA_CONTROL_COPY, __VA_ARGS__)                                                    \
    }
