/*
 * Forwards a component's requests to whoever holds the state: transform and name to its
 * GameObject, activation and sequences to the current Engine.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace knot {

Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}

const std::string& Component::name() const {
    return gameObject_->name;
}

std::string Component::typeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter. If it fails, the
    // mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Log lines name the class alone: drop the namespaces before any template arguments.
    std::size_t end = name.find('<');
    // Searching back from the '<' leaves colons inside the arguments alone: a::Box<b::Item>
    // becomes Box<b::Item>.
    std::size_t colons = name.rfind("::", end == std::string::npos ? std::string::npos : end);
    if (colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The engine compares the new flag with the hooks already run and calls OnEnable or OnDisable
    // as needed.
    Engine::Current().RefreshActivation(this);
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    if (!activeAndEnabled_) {
        Log::Error("sequence not started: ", typeName(), " on '", name(), "' is inactive or disabled");
        return {};
    }
    return Engine::Current().scheduler().Start(*this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) {
    Engine::Current().scheduler().Stop(handle);
}

void Component::StopAllSequences() {
    // With no sequence running the engine is not asked for, which would throw if none exists.
    if (runningSequences_ > 0) Engine::Current().scheduler().StopAll(*this);
}

bool Component::IsSequenceRunning(SequenceHandle handle) const {
    return Engine::Current().scheduler().IsRunning(handle);
}

}  // namespace knot
