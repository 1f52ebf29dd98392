#pragma once
#include <string_view>
#include <vector>

#include "characters/CharacterTemplates.h"
#include "engine/core/Math.h"
#include "skins/Skins.h"

namespace knot {

class CharacterC;

// The characters' looks in each skin: a porcelain white figure, a shadow
// figure with pale outlines, and a red costume with a black mask. The people
// to be saved get a CharSkinC for their body and a SkinC on what they hold;
// bad guys keep their look in every skin so the player always knows them.
// Called by CharacterTemplates for each new character (see SetDresser).
void DressForSkins(CharacterC& character, const CharacterTemplates::CharacterSetup& setup);

// For pictures of the skins, such as the shop's: the colour of a part of
// the boy in `skin` ("Head", "Chest", "UpperArm", "LowerArm", "OpenHand",
// "Stripe", "Pelvis", "UpperLeg", "Shoe", "Hair", "Eye", "Pupil",
// "MouthScared"), the outline colour, and whether the costume's mask shows.
Color SkinPartColor(Skins skin, std::string_view part);
Color SkinOutlineColor(Skins skin);
bool SkinWearsMask(Skins skin);
// The mask's black patch round one eye (side -1 right, +1 left), in head units about the eye.
std::vector<Vec2> MaskPatch(int side);

}  // namespace knot
