// The local store's catalogue parser: the input as the text of StoreProducts.json. An
// accepted catalogue holds products with distinct, non-empty identifiers; a refused
// one says why and holds none.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "oskit/StoreKit.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<oskit::Product> products;
    std::string error;
    if (!oskit::parseStoreCatalogue(text, products, error)) {
        check(!error.empty() && products.empty(), "a refused catalogue says why and holds nothing");
        return 0;
    }
    std::set<std::string> ids;
    for (const oskit::Product& p : products) {
        check(!p.productIdentifier.empty(), "a product has an identifier");
        check(ids.insert(p.productIdentifier).second, "identifiers are distinct");
    }
    return 0;
}
