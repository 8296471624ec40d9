// A game that logs in, pays and reports its role through the application's script
// bridge. What the application runs in it is written to sdk.json in the cache, as one
// array of [name, value] entries, rewritten after each: a login's token as its length
// only, since the file lies outside the keychain.
var seen = [];
var path = brenn.getCachePath() + "/sdk.json";
fs_mkdir(brenn.getCachePath());
window.note = function (name, value) {
    seen.push([name, value]);
    fs_writeFileSync(path, JSON.stringify(seen));
};
window.bridge = function (method, args) {
    brenn.callMethod(-1, false, "JSBridge", method, JSON.stringify(args));
};
window.loginSuccessCallBack = function (result) {
    var kept = {};
    for (var key in result) kept[key] = key === "token" ? { length: result.token.length } : result[key];
    note("loginSuccessCallBack", kept);
};
window.gameBaseLayer = {
    switchToLogin: function () {
        note("switchToLogin", null);
    }
};
window.onVisChange = function (visible) {};
window.changePackChannel = function (channel, appId, platform) {};
