#pragma once
#include "engine/render/DrawList.h"

namespace knot {

// Puts a finished frame on a screen.
class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual void Present(const DrawList& frame) = 0;
};

}  // namespace knot
