// The application shell bundle: it calls the application's script bridge by name and
// prints what the application runs in it.
window.bridge = function (method, args) {
    brenn.callMethod(-1, false, "JSBridge", method, JSON.stringify(args));
};
window.changePackChannel = function (channel, appId, platform) {
    print("channel " + JSON.stringify([channel, appId, platform]));
};
window.onVisChange = function (visible) {
    print("visible " + visible);
};
window.loginSuccessCallBack = function (result) {
    print("login " + JSON.stringify(result));
};
window.gameBaseLayer = {
    switchToLogin: function () {
        print("switch to login");
    }
};
