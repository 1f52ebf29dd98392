#pragma once
#include <deque>
#include <functional>

#include "audio/SoundObj.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace knot {

// Idle sound emitters, oldest first. A request takes one and the emitter
// comes back by itself when its sound ends; the pool grows when all are busy.
class SoundObjPool : public Component {
  public:
    static inline Ref<SoundObjPool> Instance;

    std::deque<Ref<SoundObj>> pool;
    // Builds a fresh emitter whose AudioSource plays when activated.
    std::function<SoundObj*()> soundObjPrefab = &SoundObj::CreateEmitter;
    int startCount = 10;
    Ref<Transform> PoolParentTransform;

    // Makes `startCount` idle emitters.
    void Awake() override;

    // An idle (inactive) emitter, new when none is left; null only when the
    // template makes none.
    SoundObj* Pull();
    void Push(SoundObj* s);

  private:
    SoundObj* Make();
};

}  // namespace knot
