#pragma once
#include "engine/core/Object.h"
#include "ui/UIPage.h"

namespace knot {

class Button;
class GameObject;
class Text;

// The page that offers a newer version: the remote text, an update button
// that starts the in-app update with a loading mark, and a failure message.
class UIGameUpdate : public UIPage {
  public:
    static inline Ref<UIGameUpdate> Instance;

    Ref<UIPage> uigameupdateMassage;
    Ref<Button> updateButton;
    Ref<GameObject> loading;
    Ref<Text> updatetextinfo;

    void Awake() override;
    void ShowHide(bool show) override;
    void UpdateGameButton();
    virtual void ShowUpdateFailedMassage();
};

}  // namespace knot
