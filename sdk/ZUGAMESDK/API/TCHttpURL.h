/*
 * Supplies the text from which request and page addresses are put together, and sends nothing
 * itself. The functions ask the settings for the server again on each call and return a fresh
 * string, while the constants are fixed when the program is built. A request address is
 * SerVerURL() with a path constant appended: "login/dologin" gives an address ending in
 * "/sdkapicoupon2/login/dologin". Start such a sum with the function's std::string, since two
 * const char* constants cannot be added with +.
 */
#pragma once
// What the platform SDK and the platform server agree on: the version, the base URL and
// the paths that follow it (no leading slash, case as the server has them), the
// game-box scheme and its page names, and a few fixed values. The five URLs that carry
// the server's host come from the settings' "platformServer".
#include <string>

// The base of every request: platformServer + "/sdkapicoupon2/".
std::string SerVerURL();
// The server's host followed by "://".
std::string RefererURL();
// Built on the bare platformServer setting, outside "/sdkapicoupon2/". The path brings its own
// leading slash, so a setting that ends in one yields a double slash.
std::string GameBoxDownloadURL();
// Already a whole address: appending it to SerVerURL() would put a second scheme and host in the
// middle of the text.
std::string HTMLFORUSERCENTER();
// A whole address too, unlike LoginForgetPwdURL, which is only a path and needs the base in front.
std::string HTMLFORGOTPWD();

// Text, not a number: compared as strings, "10" sorts before "8".
inline constexpr const char* VURizVersion = "8";
// Ends in "://", so a page name such as "fanliURL" follows directly, with no slash between.
inline constexpr const char* GameBoxPushURL = "vornBox://";
inline constexpr const char* goToBoxFanli = "fanliURL";
// The trailing underscore belongs to the value; appending 12 gives "tradeDetail_12".
inline constexpr const char* goToBoxTrade = "tradeDetail_";
inline constexpr const char* goToBoxRecycle = "tradeMode";
inline constexpr const char* goToBoxGoldStore = "goldStoreURL";
inline constexpr const char* goToBoxScoreMission = "scoreMissionURL";
inline constexpr const char* goToBoxActivity = "activityURL";
inline constexpr const char* LoginLastCheckURL = "Index/adddllog";
inline constexpr const char* RandomNameURL = "login/oneRegister";
// Capital "Login" here, lower-case "login" in the path above: URL paths are case-sensitive, so
// evening out the spelling would name a different path.
inline constexpr const char* PhoneYzmLoginURL = "Login/telregister";
inline constexpr const char* QuickLoginURL = "Login/auto_login";
inline constexpr const char* LoginForgetPwdURL = "Sdkhome/forgetpassword";
inline constexpr const char* SdkYzmURL = "Sdkhome/yzm";
inline constexpr const char* LoginURL = "login/dologin";
inline constexpr const char* RegisterURL = "login/register";
inline constexpr const char* PostRealNameURL = "login/idcheck";
inline constexpr const char* NewNoticeURL = "Sdkmsg/getmsg";
inline constexpr const char* ChangeRoleinfo = "User/setRole";
inline constexpr const char* GetSubNameListURL = "loginxiao/xiaohao";
inline constexpr const char* GetMySubNameListURL = "Sdkhome/myxiaohao";
inline constexpr const char* AddSubNameURL = "loginxiao/addxiaohao";
inline constexpr const char* RemoveCode = "";
inline constexpr const char* LogOutURL = "login/logout";
inline constexpr const char* UploadTimeURL = "login/setTime";
inline constexpr const char* SuUserHomeURL = "sdkhomexiaov2/index";
inline constexpr const char* SuUserReadNewsURL = "Mynews/news";
inline constexpr const char* SuUserPtbWxURL = "Wxh5ptb/wxpay";
inline constexpr const char* SuUserPtbAlipayURL = "Alipay/alipay";
inline constexpr const char* SuUserWalletURL = "Wallet/pay";
inline constexpr const char* SuUserEditSubNameURL = "Sdkhome/editxiaohao";
inline constexpr const char* SuUserBangURL = "Sdkhome/bdtel";
inline constexpr const char* SuUserJieURL = "Sdkhome/jiebang";
inline constexpr const char* SuUserPtbGetURL = "Userexpand/getptblog";
inline constexpr const char* SuUserPtbPayURL = "Userexpand/payptblog";
inline constexpr const char* SuUserDjqGetURL = "Sdkhome/getdjqlog";
inline constexpr const char* SuUserDjqPayURL = "Sdkhome/paydjqlog";
inline constexpr const char* SuUserStarsGetURL = "Sdkhome/getstarcoinlog";
inline constexpr const char* SuUserStarsPayURL = "Sdkhome/paystarcoinlog";
inline constexpr const char* SuUserOrderURL = "Sdkhome/bookinglist";
inline constexpr const char* SuUserMyOrderURL = "Sdkhome/mybookinglist";
inline constexpr const char* SuUserCouponURL = "Sdkdetailxiaov2/couponlists";
inline constexpr const char* SuUserCouponMyURL = "Sdkhomexiao/mycoupon";
// No "v2" here, though the coupon list and the two getcoupon paths around it have one. The suffix
// is part of each path, so change it path by path.
inline constexpr const char* SuUserCouponXiaoStatusURL = "Sdkdetailxiao/record";
inline constexpr const char* SuUserCouponXiaoStatusAllURL = "Sdkdetailxiao/allRecord";
inline constexpr const char* SuUserCouponGetOneURL = "Sdkdetailxiaov2/getcoupon";
inline constexpr const char* SuUserCouponGetAllURL = "Sdkdetailxiaov2/getcouponall";
inline constexpr const char* SuWelfareURL = "Sdkdetail/fuli";
inline constexpr const char* SuActivityURL = "Sdkdetail/gameActivity";
inline constexpr const char* SuGiftURL = "Sdkdetail1/card";
// Differs from SuGetGiftCodeURL ("Card/receive") by the digit alone; the two are separate paths.
inline constexpr const char* SuGiftGetCodeURL = "Card1/receive";
inline constexpr const char* SuServerURL = "Server/lists2";
inline constexpr const char* SuStrategyURL = "Sdkdetail/gonglue";
inline constexpr const char* SuPingOneURL = "Sdkcomments/get";
inline constexpr const char* SuPingTwoURL = "Sdkcomments/listscomments";
inline constexpr const char* SuPingCommitURL = "Sdkcomments/commit";
inline constexpr const char* SuPingGoodURL = "Sdkcomments/good";
inline constexpr const char* SuUserMsgURL = "Mynews/listnews";
inline constexpr const char* SuRedCountURL = "Home/number";
inline constexpr const char* SuHomeURL = "Home/index";
inline constexpr const char* SuHomeMsgListURL = "News/lists";
inline constexpr const char* SuKaifuURL = "Server/lists";
inline constexpr const char* SuTradeURL = "Transaction/lists";
inline constexpr const char* SuGetGiftCodeURL = "Card/receive";
inline constexpr const char* SuAllCouponListURL = "home/getCoupons";
inline constexpr const char* SuEndCouponListURL = "home/getCouponsLog";
inline constexpr const char* SuServiceURL = "Servicesdk/index";
inline constexpr const char* SuFeedBackURL = "Servicesdk/feedback";
inline constexpr const char* PTBPAYSTYLE = "ptb";
// These three results are strings. Using == on two const char* values compares addresses, so
// compare the contents, for example through std::string.
inline constexpr const char* RECORDOFPSUCESS = "1";
inline constexpr const char* RECORDOFFAIL = "2";
inline constexpr const char* RECORDOFWAIT = "0";
inline constexpr const char* CouponsListURL = "payxiao/getcoupons";
inline constexpr const char* GetPayWayURL = "PayBillionv2/getPayWayios";
inline constexpr const char* GetMyDiscountUrl = "Ttbpay/getDJQ";
inline constexpr const char* DiscountPayInterfaceURL = "TtbpayBillion/djqpay";
inline constexpr const char* StarsPayURL = "TtbpayBillion/starcoinpay";
inline constexpr const char* PTBPayInterfaceURL = "TtbpayBillion/ttbnew";
inline constexpr const char* GetMyPTBUrl = "Ttbpay/getTTB";
inline constexpr const char* ServiceQQAndPhoneUrl = "Service/getkefu";
inline constexpr const char* OrderRecordURL = "pay/payRecords";
inline constexpr const char* H5PayURL = "H5pay/pay";
inline constexpr const char* GFWXH5URL = "Wxh5Billion/h5pay";
// Shares its last segment, "h5pay", with GFWXH5URL; only the first segment tells the two apart, as
// with the two "apppay" paths below.
inline constexpr const char* GFWXH5TwoURL = "Wxh5otherBillion/h5pay";
inline constexpr const char* AlipayURL = "AlipayappBillion/apppay";
inline constexpr const char* AlipayTwoURL = "AlipayappotherBillion/apppay";
inline constexpr const char* WalletPayURL = "TtbpayBillionv2/wallet";
inline constexpr const char* PayResultURL = "Pay/getUserSuccess";
// A path constant despite its likeness to HTMLFORUSERCENTER(), which is called and returns a whole
// address.
inline constexpr const char* HTMLFORUSERAGREE = "Agreement/xieyi";
inline constexpr const char* HTMLPrivacyURL = "User/yinsi";
