#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "save/Nrbf.h"
#include "save/Result.h"

namespace knot::nrbf {

// Bounds on what a stream may make the reader do. A save file is a few
// kilobytes; the defaults leave ample room and still keep a damaged or hostile
// file from costing more than a few megabytes or a deep stack.
struct ReadLimits {
    int maxDepth = 64;                       // inline objects nested in one another
    int32_t maxObjects = 1 << 16;            // object records in the stream
    size_t maxGraphBytes = size_t{8} << 20;  // rough size of the Graph built in memory
};

// Reads one message: the serialization header, records and MessageEnd.
// Bytes after MessageEnd are not read; Graph::trailingBytes counts them, so
// a caller can report them (a file that was appended to still holds the
// whole message). Accepts every record form .NET's BinaryFormatter writes
// for plain object graphs (the Method* records are refused). References may
// point forward; they are checked once the whole message is read. Any damage
// gives an error naming the byte offset and what was expected; the reader
// never reads outside `bytes` and sizes nothing from a length field before
// checking it against the bytes left and the limits.
Result<Graph> Read(std::span<const uint8_t> bytes, const ReadLimits& limits = {});

}  // namespace knot::nrbf
