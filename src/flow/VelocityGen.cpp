/*
 * Gives a body its starting velocities from a sequence, freezing it first if there is a delay.
 */
#include "flow/VelocityGen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace knot {

void VelocityGen::Start() {
    if (!rigid) rigid = GetComponent<Rigidbody2D>();
    starttime = Time::time;
    if (delay != 0 && rigid) {
        // Held in place until its moment comes, whatever its type was.
        originalBodyType = rigid->bodyType();
        rigid->SetBodyType(RigidbodyType2D::Static);
    }
    StartSequence(launch());
}

Sequence VelocityGen::launch() {
    co_await WaitForSeconds{delay};
    co_await WaitForEndOfFrame{};
    Rigidbody2D* rb = rigid.get();
    if (!rb) co_return;
    // The type must come back before the velocities, since a static body does not take any.
    if (delay != 0) rb->SetBodyType(originalBodyType);
    // Squared length, so speeds under 0.00001 count as unset and leave the body's own velocity
    // alone.
    if (startVelocity.x * startVelocity.x + startVelocity.y * startVelocity.y >= 1e-10f)
        rb->SetVelocity(startVelocity);
    if (startAngVelocity != 0) rb->SetAngularVelocity(startAngVelocity);
}

}  // namespace knot
