/*
 * Keeps idle emitters in a queue and makes more on demand. Pull takes from the front and Push
 * returns to the back, switched off and under the pool's parent.
 */
#include "audio/SoundObjPool.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace knot {

void SoundObjPool::Awake() {
    Instance = this;
    for (int i = 0; i < startCount; ++i)
        if (SoundObj* s = Make()) pool.push_back(s);
}

SoundObj* SoundObjPool::Make() {
    SoundObj* s = soundObjPrefab ? soundObjPrefab() : nullptr;
    if (!s) {
        Log::Error("SoundObjPool on '", name(), "': the emitter template made no SoundObj");
        return nullptr;
    }
    // Only logged: the emitter is still handed out, and its own Update returns it.
    if (!s->audiosource)
        Log::Error("SoundObjPool on '", name(), "': the emitter template made no audio source");
    s->gameObject().transform().SetParent(PoolParentTransform.get(), false);
    s->gameObject().SetActive(false);
    return s;
}

SoundObj* SoundObjPool::Pull() {
    // An emitter destroyed with something else (a parent that went away) just leaves the queue.
    while (!pool.empty()) {
        Ref<SoundObj> s = pool.front();
        pool.pop_front();
        if (s) return s.get();
    }
    return Make();
}

// Push an emitter once per Pull: duplicates are not checked, and two requests would then share it.
void SoundObjPool::Push(SoundObj* s) {
    if (!s) return;
    s->gameObject().SetActive(false);
    s->gameObject().transform().SetParent(PoolParentTransform.get(), false);
    pool.push_back(s);
}

}  // namespace knot
