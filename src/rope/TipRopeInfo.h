#pragma once
#include "engine/core/Object.h"

namespace knot {

class Connectable;

// One hint rope of a tip: the two knobs it joins.
struct TipRopeInfo {
    Ref<Connectable> StartCon;
    Ref<Connectable> EndCon;
};

}  // namespace knot
