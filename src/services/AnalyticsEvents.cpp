/*
 * Maps game events to Analytics::LogEvent calls, one function for each event, without any state.
 * The string literals are what is sent, so changing one starts a different event.
 */
#include "services/AnalyticsEvents.h"

#include "engine/platform/Analytics.h"

namespace knot::AnalyticsEvents {
namespace {
// Shared by the skin events, which carry the skin name as their one parameter.
void Item(const char* name, const std::string& item) {
    Analytics::LogEvent(name, {{Analytics::ParameterItemName, item}});
}
}  // namespace

void SkinShopOpened() {
    Analytics::LogEvent("SkinShop_Opened");
}
void BuySkinByCoin(const std::string& skinName) {
    Item("Buy_Skin_ByCoin", skinName);
}
void PressedGetSkinByRewardAd(const std::string& skinName) {
    Item("Pressed_GetSkinByRewardAd", skinName);
}
void RecievedSkinByRewardAd(const std::string& skinName) {
    Item("Recieved_Skin_ByRewardAd", skinName);
}
void PressedGetMoreTipsButton(char16_t prefix, int levelNumber) {
    // Prefix 0 adds nothing, so level 12 is sent as "12", while 'M' with 3 gives "M3".
    std::string level = prefix == 0 ? std::string() : std::string(1, static_cast<char>(prefix));
    Analytics::LogEvent("Pressed_GetMoreTips_Button",
                        {{Analytics::ParameterLevelName, level + std::to_string(levelNumber)}});
}
void RecievedTips() {
    Analytics::LogEvent("Recieved_Tips");
}
void PressedX3Button() {
    Analytics::LogEvent("Pressed_X3Button");
}
void RecievedX3() {
    Analytics::LogEvent("Recieved_X3");
}

}  // namespace knot::AnalyticsEvents
