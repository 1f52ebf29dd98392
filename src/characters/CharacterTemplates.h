#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Prefab.h"

namespace knot {

class CharacterC;
class Explosive;
class FireBall;
class GameObject;
class Glue;
class KillOnTriggerEnter2D;
class ObjectPool;
class ParticleSystem;
class Sharp;
class Transform;

// The characters' and hazards' templates and looks, drawn with vector shapes.
namespace CharacterTemplates {

// Layers of limbs and of the circles that faces look for; content names them.
inline constexpr int kCharacterLayer = 10;
inline constexpr int kEyeTargetLayer = 11;

enum class Look { Boy, Girl, Demon };

// The colours a look is built with.
struct Palette {
    Color skin, shirt, pants, shoes, hair, eyeWhite, pupil, mouth;
};
Palette PaletteOf(Look look);
// The boy's tousled hair, about the centre of his head.
std::vector<Vec2> BoyHairOutline();

struct CharacterSetup {
    Look look = Look::Boy;
    Vec2 position;  // the pelvis
    bool leftHandFree = true;
    bool rightHandFree = true;
};

// A ragdoll of 11 limbs (head, chest, pelvis, upper and lower arms with
// their hands, upper and lower legs) on hinges with natural limits, with a
// face, a health, a rope mass companion and a knob on each free hand. The
// demon is a bad guy that spits fireballs.
CharacterC* CreateCharacter(const CharacterSetup& setup);

// Content dresses each new character for the skins (its CharSkinC and the
// SkinC of what it holds). It runs at the end of CreateCharacter, before the
// character's components wake, so they start in the skin worn. Reset to none
// when an engine starts; the main scene sets it.
using Dresser = void (*)(CharacterC& character, const CharacterSetup& setup);
void SetDresser(Dresser dresser);

Prefab<FireBall> FireBallPrefab();
// One spray of blood; the level's pool hands out copies.
Prefab<GameObject> BloodPrefab();
ObjectPool* CreateBloodPool(Transform* parent = nullptr, int startCount = 6);

// A row of `count` spikes on a base, tips up, centred on `position` (the base's middle).
Sharp* CreateSpikes(Vec2 position, int count, bool canImpale = true);
Glue* CreateGluePad(Vec2 position, float width);
// A switched-on kill zone of `width` with its flames, standing on `position`.
KillOnTriggerEnter2D* CreateFire(Vec2 position, float width);
Explosive* CreateBarrel(Vec2 position);

}  // namespace CharacterTemplates

}  // namespace knot
