/*
 * Checks the change stamps that tell whether a transform has moved. Reading poses leaves the
 * shared last stamp alone, while a move raises it and marks the moved transform, and its child
 * too, with the newest value.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

using TransformStamp = test::EngineTest;

TEST_F(TransformStamp, LastChangeStampMovesOnlyWhenSomeTransformMoves) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b", &a->transform());
    const auto start = Transform::lastChangeStamp();
    b->transform().position();
    a->transform().lossyScale();
    EXPECT_EQ(Transform::lastChangeStamp(), start) << "reading changes nothing";
    b->transform().SetLocalPosition({1, 0, 0});
    EXPECT_GT(Transform::lastChangeStamp(), start);
    EXPECT_EQ(b->transform().changeStamp(), Transform::lastChangeStamp());
    // A new baseline, so the next check sees the parent's rotation alone.
    const auto afterChild = Transform::lastChangeStamp();
    a->transform().SetRotationZ(10);
    EXPECT_GT(Transform::lastChangeStamp(), afterChild);
    EXPECT_EQ(b->transform().changeStamp(), Transform::lastChangeStamp())
        << "a parent's move reaches the child";
}

}  // namespace
}  // namespace knot
