// Keychain items by name; see TCKeyChain.h.
#include "sdk/ZUGAMESDK/Tool/TCKeyChain.h"

#include "oskit/Keychain.h"

// One write replaces the item: a removal and an addition would be two, and a process
// ended between them would lose the item and its old value both.
void TCKeyChain::save(const std::string& service, const nlohmann::json& data) {
    oskit::Keychain::shared().save(service, data);
}

nlohmann::json TCKeyChain::load(const std::string& service) {
    nlohmann::json value;
    if (!oskit::Keychain::shared().load(service, value)) return nullptr;
    return value;
}

void TCKeyChain::deleteKeyData(const std::string& service) { oskit::Keychain::shared().remove(service); }
