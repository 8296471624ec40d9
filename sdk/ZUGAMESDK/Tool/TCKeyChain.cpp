// Keychain items by name; see TCKeyChain.h.
#include "sdk/ZUGAMESDK/Tool/TCKeyChain.h"

#include "oskit/Keychain.h"

void TCKeyChain::save(const std::string& service, const nlohmann::json& data) {
    oskit::Keychain::shared().remove(service);
    oskit::Keychain::shared().save(service, data);
}

nlohmann::json TCKeyChain::load(const std::string& service) {
    nlohmann::json value;
    if (!oskit::Keychain::shared().load(service, value)) return nullptr;
    return value;
}

void TCKeyChain::deleteKeyData(const std::string& service) { oskit::Keychain::shared().remove(service); }
