#pragma once
// What IAPManager tells its delegate about each payment it took: the product, the
// quantity and the game's order id of a purchase the verification server accepted, or
// of one that failed anywhere on the way. Where nothing is known the texts are "nill"
// and the quantity 0. Main thread.
#include <string>

class JCIapProcessCtrlDelegate {
public:
    virtual void onSuccess(const std::string& productId, long quantity, const std::string& orderId) = 0;
    virtual void onFailed(const std::string& productId, long quantity, const std::string& orderId) = 0;

protected:
    ~JCIapProcessCtrlDelegate() = default;
};
