/*
 * Gives callers one shared object to ask for sounds; the play operations here do nothing until a
 * subclass overrides them.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace knot {

// The game's sounds by named play operation.
class SoundManager : public Component {
  public:
    // The last component to wake wins; it is null before that.
    static inline Ref<SoundManager> Instance;

    void Awake() override { Instance = this; }
    virtual void PlayButtonBack() {}
    virtual void PlayButtonClick3() {}
    virtual void PlayFailStamp() {}
    virtual void PlayWin() {}
    virtual void PlayRopeConnectStart() {}
    virtual void PlayRopeConnectEnd() {}
    virtual void PlayRopeCanceled() {}
    virtual void PlayRopeCut() {}
};

}  // namespace knot
