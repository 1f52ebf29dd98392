// Feeds arbitrary bytes to the MS-NRBF reader and the save decoders. Every
// refusal must name a byte offset; whatever the reader accepts and the writer
// can write must read back and write again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "save/NrbfReader.h"
#include "save/NrbfWriter.h"
#include "save/SaveCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    // Every refusal says where in the stream the fault is.
    auto located = [](const auto& result) {
        if (!result && !result.error().starts_with("at byte ")) std::abort();
    };
    located(knot::DecodeLevels(bytes));
    located(knot::DecodeOther(bytes));
    located(knot::DecodeSkins(bytes));

    auto graph = knot::nrbf::Read(bytes);
    located(graph);
    if (!graph) return 0;
    // A read graph can still be unwritable, e.g. a MemberReference from a
    // String-typed member to a class; the writer must say so, not crash.
    auto written = knot::nrbf::Write(graph.value());
    if (!written) return 0;
    auto reread = knot::nrbf::Read(written.value());
    if (!reread) std::abort();
    auto rewritten = knot::nrbf::Write(reread.value());
    if (!rewritten || rewritten.value() != written.value()) std::abort();
    return 0;
}
