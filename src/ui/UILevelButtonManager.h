#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// The level-select page: it knows how many levels each series has.
class UILevelButtonManager : public Component {
  public:
    static inline Ref<UILevelButtonManager> Instance;
    static inline int lastLevelNumber = 103;

    char16_t PrefixMissions = u'M';
    int lastLevelNumberMissions = 5;

    void Awake() override { Instance = this; }
    int GetLevelCounts(char16_t prefix) const {
        if (prefix == 0) return lastLevelNumber;
        if (prefix == PrefixMissions) return lastLevelNumberMissions;
        return -1;
    }
    virtual void UpdateLevelButtons() {}
};

}  // namespace knot
