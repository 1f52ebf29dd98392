/*
 * Settings are loaded before the service exists, since it takes them on construction; the engine
 * then owns it and the caller gets a reference.
 */
#include "content/Services.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/DesktopServices.h"

namespace knot {

DesktopServices& ConnectDesktopServices(Engine& engine) {
    const auto& dir = Application::persistentDataPath();
    // An empty data path is passed on empty, not turned into a bare relative "services.json".
    ServicesSettings settings = ServicesSettings::Load(dir.empty() ? dir : dir / "services.json");
    return engine.AddSystem(std::make_unique<DesktopServices>(dir, std::move(settings)));
}

}  // namespace knot
