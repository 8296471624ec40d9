// The file reader's compressed form: the input as a loaded file. A block without the
// form's tag is left alone; one with it inflates completely within its announced size,
// at most 1 GB, or fails with nothing.
#include <cstdint>
#include <vector>

#include "brenn/JSWrapper/OmsaWrap/JsFileReader.h"
#include "common/util/JCCompress.h"
#include "fuzz/FuzzSupport.h"

using omsa_fuzz::check;
using Inflate = omsa::JsFileReader::Inflate;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    const char* bytes = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);
    int header = 0;
    const int announced = omsa::getKelvradUncompressSize(data, length, header);
    std::vector<char> out{'x'};
    switch (omsa::JsFileReader::inflateCompressed(bytes, length, out)) {
        case Inflate::NotCompressed:
            check(header == 0, "only blocks without the tag are left alone");
            check(out.size() == 1, "a block left alone leaves the output alone");
            break;
        case Inflate::Failed:
            check(out.empty(), "a failed block gives nothing");
            break;
        case Inflate::Inflated:
            check(announced > 0 && announced <= omsa::JsFileReader::kMaxInflatedSize, "the size was within bounds");
            check(out.size() <= static_cast<size_t>(announced), "the output stays within the announced size");
            break;
    }
    return 0;
}
