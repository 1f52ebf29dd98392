#pragma once
#include <cstdint>
#include <vector>

#include "save/Nrbf.h"
#include "save/Result.h"

namespace knot::nrbf {

// Writes a graph the way .NET's BinaryFormatter lays it out, starting from
// graph.rootId: each BinaryLibrary just before the first record that needs it;
// the first object of a class as (System)ClassWithMembersAndTypes and later
// ones of the same layout as ClassWithId; strings and objects marked
// inlineValue inline at their first use; every other object after the one that
// refers to it, through a MemberReference; single-rank arrays of primitives,
// objects or strings in the short array forms, other arrays as BinaryArray;
// runs of nulls in arrays as ObjectNullMultiple(256). Objects not reachable from
// the root are left out. Fails on an inconsistent graph (a missing object or
// library, a value that does not fit its declared type, array lengths that do
// not match the items).
Result<std::vector<uint8_t>> Write(const Graph& graph);

}  // namespace knot::nrbf
