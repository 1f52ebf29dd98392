#pragma once
#include "characters/CharacterTemplates.h"

namespace knot {

class CharacterC;

// The characters' looks in each skin: a porcelain white figure, a shadow
// figure with pale outlines, and a red costume with a black mask. The people
// to be saved get a CharSkinC for their body and a SkinC on what they hold;
// bad guys keep their look in every skin so the player always knows them.
// Called by CharacterTemplates for each new character (see SetDresser).
void DressForSkins(CharacterC& character, const CharacterTemplates::CharacterSetup& setup);

}  // namespace knot
