#pragma once

namespace knot {

// Registers a function that puts run-long statics back to their start values;
// every new Engine calls them all, so tests can start many engines in one
// process. Declare one at namespace scope beside the statics it resets:
//   static StaticReset resetTemps([] { Utility::temps.clear(); });
class StaticReset {
  public:
    using Fn = void (*)();
    explicit StaticReset(Fn fn);
    static void RunAll();
};

}  // namespace knot
