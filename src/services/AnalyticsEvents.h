#pragma once
#include <string>

namespace knot {

// The catalogue's events that pages send, in one place so that every sender
// uses the same names and parameters. Fire-and-forget.
namespace AnalyticsEvents {

void SkinShopOpened();
// `skinName` is the skin's enumeration name, such as "WhiteCharacter".
void BuySkinByCoin(const std::string& skinName);
void PressedGetSkinByRewardAd(const std::string& skinName);
void RecievedSkinByRewardAd(const std::string& skinName);
// The level as its prefix letter and number ("M3"); the main series has no
// letter ("12"), rather than an invisible NUL character before the number.
void PressedGetMoreTipsButton(char16_t prefix, int levelNumber);
void RecievedTips();
void PressedX3Button();
void RecievedX3();

}  // namespace AnalyticsEvents
}  // namespace knot
