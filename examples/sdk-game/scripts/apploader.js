// The SDK example game. Four buttons on the canvas, "Login", "Pay 6", "Role" and
// "Logout", call the SDK through the application shell's script bridge JSBridge; every
// call the application makes back into the game is written under them, newest last,
// and to the log as "sdk-game: heard ...". At start the game drives the launch screen
// through the same bridge (tips, colours, percentage, labels, removal), asks for its
// channel and says it is visible: it uses every method the bridge has.
console.log("sdk-game: started");
var W = getInnerWidth(), H = getInnerHeight();
if (!brenn.initFreeTypeDefaultFontFromFile("")) console.error("sdk-game: no default font, text is not drawn");
(0, eval)(brenn.readFileFromAsset("scripts/canvas.js", "utf8"));

// A bridge call: the class "JSBridge", the method by name (a colon where it takes an
// argument), the arguments as a JSON array. It runs on the application's main thread.
function bridge(method, args) {
    console.log("sdk-game: JSBridge " + method);
    brenn.callMethod(-1, false, "JSBridge", method, JSON.stringify(args || []));
}

// What the game heard, newest last.
var heard = [];
function hear(text) {
    heard.push(text);
    if (heard.length > 16) heard.shift();
    console.log("sdk-game: heard " + text);
}

// ---- What the application calls in the game ----

// The player logged in (or switched account): the publisher's user id, the account,
// the age and a token for the game's own server, which the game keeps to itself.
var player = null;
window.loginSuccessCallBack = function (result) {
    player = result;
    hear("loginSuccessCallBack: code " + result.code + ", msg " + result.msg + ", userId " + result.userId +
         ", username " + result.username + ", channelUserId " + result.channelUserId);
    hear("    age " + result.age + ", isAuthenticated " + result.isAuthenticated + ", token of " +
         String(result.token).length + " characters");
};
// The player logged out in the SDK's user centre: back to the game's login.
window.gameBaseLayer = {
    switchToLogin: function () {
        player = null;
        hear("gameBaseLayer.switchToLogin()");
    }
};
// The game goes to the background (false) or comes back (true).
window.onVisChange = function (visible) { hear("onVisChange(" + visible + ")"); };
// The answer to getChannel.
window.changePackChannel = function (channel, appId, platform) {
    hear("changePackChannel(" + JSON.stringify(channel) + ", " + JSON.stringify(appId) + ", " +
         JSON.stringify(platform) + ")");
};
// The application sets window.isSDKinit: true once the SDK has started, false when
// the publisher refused it.
var sdkInit;
Object.defineProperty(window, "isSDKinit", {
    get: function () { return sdkInit; },
    set: function (value) {
        sdkInit = value;
        hear("window.isSDKinit = " + value);
    }
});

// ---- What the game hands the SDK ----

// The role: numbers and texts as the bridge takes them.
function role() {
    return {
        serverId: 1, serverName: "Dev server 1", gameRoleName: "Hero", gameRoleID: 10001,
        gameUserBalance: "0", vipLevel: 1, gameUserLevel: 12, partyName: "Guild", creatTime: 1700000000,
        gameAreaId: 1, fightPower: 3200, profession: "Mage"
    };
}
// An order of 6 yuan for this role: "amount" is what the cashier asks for.
var orders = 0;
function payment() {
    var order = role();
    orders += 1;
    order.goodsID = "gems60";
    order.productName = "60 gems";
    order.cpOrderID = "sdkgame-" + orders;
    order.count = 1;
    order.amount = "6";
    order.productDesc = "60 gems for 6 yuan";
    order.callbackUrl = "";
    order.extrasParams = "";
    order.price = 6;
    order.quantifier = "gems";
    order.remarkInfo = "example";
    return order;
}
function roleReport() {
    var r = role();
    r.type = 1;
    return r;
}

// ---- The screen ----

var GAP = 20, BUTTON_H = 60, BUTTON_W = (W - 5 * GAP) / 4;
var buttons = [
    { title: "Login", press: function () { bridge("loginSdk"); } },
    { title: "Pay 6", press: function () { bridge("zuShowPay:", [JSON.stringify(payment())]); } },
    { title: "Role", press: function () { bridge("zuSyncPlayerData:", [JSON.stringify(roleReport())]); } },
    // The game's own logout: the SDK tells the game nothing of it, so the game forgets
    // the player itself.
    { title: "Logout", press: function () { player = null; bridge("logoutSdk"); } }
];
buttons.forEach(function (b, i) {
    b.x = GAP + i * (BUTTON_W + GAP);
    b.y = GAP;
});

// A finger lifted on a button presses it (x and y in pixels).
brenn.setTouchEvtFunction(function (code, id, name, x, y) {
    if (name !== "touchend") return;
    buttons.forEach(function (b) {
        if (x >= b.x && x < b.x + BUTTON_W && y >= b.y && y < b.y + BUTTON_H) b.press();
    });
});

var enc = new CanvasEncoder(1 << 16);
brenn.setCmdBuffer(enc.buffer);
var ctx = new context();
ctx.setSize(W, H);
enc.put(0, 9, "ii", [ctx.brennID, 0]);  // the screen canvas

brenn.setOnDraw(function () {
    var id = ctx.brennID;
    enc.clearRect(id, 0, 0, W, H);
    enc.fillStyle(id, 0xFF182030);
    enc.fillRect(id, 0, 0, W, H);
    enc.font(id, "24px Arial");
    buttons.forEach(function (b) {
        enc.fillStyle(id, 0xFF3070E0);
        enc.fillRect(id, b.x, b.y, BUTTON_W, BUTTON_H);
        enc.fillStyle(id, 0xFFFFFFFF);
        enc.fillText(id, b.title, b.x + 16, b.y + 16);
    });
    enc.font(id, "18px Arial");
    enc.fillStyle(id, 0xFFB0C0D0);
    enc.fillText(id, player ? "Logged in as " + player.username : "Not logged in", GAP, GAP + BUTTON_H + 16);
    enc.fillStyle(id, 0xFFFFFFFF);
    heard.forEach(function (line, i) { enc.fillText(id, line, GAP, GAP + BUTTON_H + 56 + 28 * i); });
});

// ---- The launch screen, through the bridge ----

bridge("setTips:", [["Loading the SDK example", "Starting the SDK"]]);
bridge("setFontColor:", ["#E0E8F0"]);
bridge("bgColor:", ["#203040"]);
bridge("showTextInfo:", [1]);
bridge("getChannel");
bridge("setVisChange:", [true]);
var frames = 0;
brenn.setOnFrame(function () {
    frames += 1;
    if (frames <= 50 && frames % 10 === 0) bridge("loading:", [frames * 2]);
    if (frames === 50) bridge("hideSplash");
});
