#pragma once

namespace knot {

class Engine;
class DesktopServices;

// Connects the desktop adverts, analytics, remote configuration, update and
// notification services, set up from "services.json" in the data folder.
// Call once, after the engine is made and before the main scene loads.
DesktopServices& ConnectDesktopServices(Engine& engine);

}  // namespace knot
